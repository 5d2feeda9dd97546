// The processors of the pump's work items: image bytes into a texture or a view (decoded on the
// processing thread, created on the device on the program's thread), into image information,
// or HLSL source into byte code. Each copies what the caller passed, so that the caller's load
// information, macros and names may go once the call returns; the out-pointers stay the
// caller's until the item completes.
#include <d3dx11.h>

#include <d3dcompiler.h>

#include <new>
#include <string>
#include <vector>

#include "async_work.h"
#include "call_support.h"
#include "image_decoder.h"
#include "texture_creation.h"

namespace {

class TextureProcessor final : public ID3DX11DataProcessor {
public:
    TextureProcessor(const char* function, ID3D11Device* device, const D3DX11_IMAGE_LOAD_INFO* loadInfo, bool view)
        : mFunction(function), mDevice(device), mView(view), mHasLoadInfo(loadInfo != nullptr)
    {
        if (loadInfo)
            mLoadInfo = *loadInfo;
        mDevice->AddRef();
    }

    HRESULT STDMETHODCALLTYPE Process(void* pData, SIZE_T cBytes) override
    {
        try {
            return d3dx11::PrepareTexture(mFunction, static_cast<const uint8_t*>(pData), cBytes, "the loaded image",
                                          mHasLoadInfo ? &mLoadInfo : nullptr, mContents);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE CreateDeviceObject(void** ppDataObject) override
    {
        if (!ppDataObject)
            return E_INVALIDARG;
        *ppDataObject = nullptr;
        try {
            return mView ? d3dx11::CreateTexture(mDevice, mContents, nullptr,
                                                 reinterpret_cast<ID3D11ShaderResourceView**>(ppDataObject))
                         : d3dx11::CreateTexture(mDevice, mContents, reinterpret_cast<ID3D11Resource**>(ppDataObject),
                                                 nullptr);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE Destroy() override
    {
        delete this;
        return S_OK;
    }

private:
    ~TextureProcessor() { mDevice->Release(); }

    const char* mFunction;
    ID3D11Device* mDevice;
    bool mView;
    bool mHasLoadInfo;
    D3DX11_IMAGE_LOAD_INFO mLoadInfo;
    d3dx11::TextureContents mContents;
};

class InfoProcessor final : public ID3DX11DataProcessor {
public:
    InfoProcessor(const char* function, D3DX11_IMAGE_INFO* info) : mFunction(function), mInfo(info) {}

    HRESULT STDMETHODCALLTYPE Process(void* pData, SIZE_T cBytes) override
    {
        d3dx11::Image stored;
        d3dx11::ImageFile kind = d3dx11::ImageFile::Png;
        std::string error;
        try {
            if (!d3dx11::DecodeStoredImage(static_cast<const uint8_t*>(pData), cBytes, stored, kind, error)) {
                d3dx11::ReportCall(mFunction, "cannot read the loaded image: " + error);
                return error.find("not enough memory") != std::string::npos ? E_OUTOFMEMORY : E_FAIL;
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        mRead = d3dx11::DescribeStoredImage(stored, kind);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateDeviceObject(void**) override
    {
        *mInfo = mRead;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Destroy() override
    {
        delete this;
        return S_OK;
    }

private:
    ~InfoProcessor() = default;

    const char* mFunction;
    D3DX11_IMAGE_INFO* mInfo;
    D3DX11_IMAGE_INFO mRead = {};
};

class CompilerProcessor final : public ID3DX11DataProcessor {
public:
    CompilerProcessor(const char* fileName, const D3D10_SHADER_MACRO* defines, ID3DInclude* include,
                      const char* functionName, const char* profile, UINT flags1, UINT flags2, ID3D10Blob** shader,
                      ID3D10Blob** errors)
        : mFileName(fileName ? fileName : ""), mInclude(include ? include : D3D_COMPILE_STANDARD_FILE_INCLUDE),
          mFunctionName(functionName), mProfile(profile), mFlags1(flags1), mFlags2(flags2), mShaderOut(shader),
          mErrorsOut(errors)
    {
        for (; defines && defines->Name; ++defines)
            mDefines.push_back({defines->Name, defines->Definition ? defines->Definition : ""});
        if (mShaderOut)
            *mShaderOut = nullptr;
        if (mErrorsOut)
            *mErrorsOut = nullptr;
    }

    // The compile's own result waits for CreateDeviceObject, which delivers the error messages
    // of a failed compile too.
    HRESULT STDMETHODCALLTYPE Process(void* pData, SIZE_T cBytes) override
    {
        try {
            std::vector<D3D10_SHADER_MACRO> macros;
            for (const auto& [name, definition] : mDefines)
                macros.push_back({name.c_str(), definition.c_str()});
            macros.push_back({nullptr, nullptr});
            mResult = D3DCompile(pData, cBytes, mFileName.empty() ? nullptr : mFileName.c_str(), macros.data(),
                                 mInclude, mFunctionName.c_str(), mProfile.c_str(), mFlags1, mFlags2, &mShader,
                                 &mErrors);
        } catch (const std::bad_alloc&) {
            mResult = E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateDeviceObject(void** ppDataObject) override
    {
        if (ppDataObject) {
            *ppDataObject = mShader;
            if (mShader && mShaderOut)
                mShader->AddRef();
        }
        if (mShaderOut)
            *mShaderOut = mShader;
        else if (!ppDataObject && mShader)
            mShader->Release();
        mShader = nullptr;
        if (mErrorsOut)
            *mErrorsOut = mErrors;
        else if (mErrors)
            mErrors->Release();
        mErrors = nullptr;
        return mResult;
    }

    HRESULT STDMETHODCALLTYPE Destroy() override
    {
        delete this;
        return S_OK;
    }

private:
    ~CompilerProcessor()
    {
        if (mShader)
            mShader->Release();
        if (mErrors)
            mErrors->Release();
    }

    std::string mFileName;
    std::vector<std::pair<std::string, std::string>> mDefines;
    ID3DInclude* mInclude;
    std::string mFunctionName;
    std::string mProfile;
    UINT mFlags1;
    UINT mFlags2;
    ID3D10Blob** mShaderOut;
    ID3D10Blob** mErrorsOut;
    ID3D10Blob* mShader = nullptr;
    ID3D10Blob* mErrors = nullptr;
    HRESULT mResult = E_FAIL;
};

} // namespace

namespace d3dx11 {

ID3DX11DataProcessor* NewTextureProcessor(const char* function, ID3D11Device* device,
                                          const D3DX11_IMAGE_LOAD_INFO* loadInfo, bool view)
{
    return new TextureProcessor(function, device, loadInfo, view);
}

ID3DX11DataProcessor* NewInfoProcessor(const char* function, D3DX11_IMAGE_INFO* info)
{
    return new InfoProcessor(function, info);
}

ID3DX11DataProcessor* NewCompilerProcessor(const char* fileName, const D3D10_SHADER_MACRO* defines,
                                           ID3DInclude* include, const char* functionName, const char* profile,
                                           UINT flags1, UINT flags2, ID3D10Blob** shader, ID3D10Blob** errors)
{
    return new CompilerProcessor(fileName, defines, include, functionName, profile, flags1, flags2, shader, errors);
}

} // namespace d3dx11

namespace {

template <typename Make>
HRESULT MakeProcessor(const char* function, bool given, ID3DX11DataProcessor** ppDataProcessor, const char* names,
                      Make make)
{
    if (!given || !ppDataProcessor) {
        d3dx11::ReportCall(function, std::string(names) + " are required");
        return E_INVALIDARG;
    }
    try {
        *ppDataProcessor = make();
        return S_OK;
    } catch (const std::bad_alloc&) {
        *ppDataProcessor = nullptr;
        return E_OUTOFMEMORY;
    }
}

} // namespace

HRESULT WINAPI D3DX11CreateAsyncTextureProcessor(ID3D11Device* pDevice, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                                 ID3DX11DataProcessor** ppDataProcessor)
{
    const char* function = "D3DX11CreateAsyncTextureProcessor";
    return MakeProcessor(function, pDevice != nullptr, ppDataProcessor, "pDevice and ppDataProcessor",
                         [&] { return d3dx11::NewTextureProcessor(function, pDevice, pLoadInfo, false); });
}

HRESULT WINAPI D3DX11CreateAsyncShaderResourceViewProcessor(ID3D11Device* pDevice, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                                            ID3DX11DataProcessor** ppDataProcessor)
{
    const char* function = "D3DX11CreateAsyncShaderResourceViewProcessor";
    return MakeProcessor(function, pDevice != nullptr, ppDataProcessor, "pDevice and ppDataProcessor",
                         [&] { return d3dx11::NewTextureProcessor(function, pDevice, pLoadInfo, true); });
}

HRESULT WINAPI D3DX11CreateAsyncTextureInfoProcessor(D3DX11_IMAGE_INFO* pImageInfo,
                                                     ID3DX11DataProcessor** ppDataProcessor)
{
    const char* function = "D3DX11CreateAsyncTextureInfoProcessor";
    return MakeProcessor(function, pImageInfo != nullptr, ppDataProcessor, "pImageInfo and ppDataProcessor",
                         [&] { return d3dx11::NewInfoProcessor(function, pImageInfo); });
}

HRESULT WINAPI D3DX11CreateAsyncCompilerProcessor(LPCSTR pFileName, CONST D3D10_SHADER_MACRO* pDefines,
                                                  LPD3D10INCLUDE pInclude, LPCSTR pFunctionName, LPCSTR pProfile,
                                                  UINT Flags1, UINT Flags2, ID3D10Blob** ppCompiledShader,
                                                  ID3D10Blob** ppErrorBuffer, ID3DX11DataProcessor** ppDataProcessor)
{
    return MakeProcessor("D3DX11CreateAsyncCompilerProcessor", pFunctionName && pProfile, ppDataProcessor,
                         "pFunctionName, pProfile and ppDataProcessor", [&] {
                             return d3dx11::NewCompilerProcessor(pFileName, pDefines, pInclude, pFunctionName, pProfile,
                                                                 Flags1, Flags2, ppCompiledShader, ppErrorBuffer);
                         });
}
