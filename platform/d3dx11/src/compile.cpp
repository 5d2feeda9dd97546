// D3DX11's HLSL compilation over the HLSL compiler stand-in: the byte code blob holds the
// serialised hlsl::Bytecode, the message blob the compiler's NUL-terminated text.
#include <d3dx11.h>

#include <cstdio>
#include <string>
#include <vector>

#include "blob.h"
#include "hlsl/bytecode.h"

namespace {

HRESULT Finish(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

std::string Hex(UINT value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

void Report(const char* function, const std::string& text)
{
    OutputDebugStringA((std::string(function) + ": " + text + "\n").c_str());
}

// Arguments this library cannot honour are refused, not ignored.
HRESULT CheckArguments(const char* function, LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                       ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader)
{
    if (!pFunctionName || !pProfile || !ppShader) {
        Report(function, "pFunctionName, pProfile and ppShader are required");
        return E_INVALIDARG;
    }
    if (pPump) {
        Report(function, "thread pumps are not supported; pass NULL");
        return E_NOTIMPL;
    }
    if (Flags1 != 0 || Flags2 != 0) {
        Report(function, "Flags1 " + Hex(Flags1) + ", Flags2 " + Hex(Flags2) + ": only 0 is supported");
        return E_INVALIDARG;
    }
    return S_OK;
}

// Hands #include requests to the caller's handler. Every file opened stays open until the
// compile ends: a nested include names its parent by the parent's data pointer.
class CallerIncludes final : public hlsl::IncludeHandler {
public:
    explicit CallerIncludes(ID3DInclude* handler) : mpHandler(handler) {}
    ~CallerIncludes() override
    {
        for (auto opened = mOpened.rbegin(); opened != mOpened.rend(); ++opened)
            mpHandler->Close(opened->data);
    }
    CallerIncludes(const CallerIncludes&) = delete;
    CallerIncludes& operator=(const CallerIncludes&) = delete;

    bool Open(bool systemInclude, const std::string& name, const std::string& includingFile,
              std::string& content) override
    {
        LPCVOID parent = nullptr;  // the top-level file has none
        for (const Opened& opened : mOpened)
            if (opened.name == includingFile)
                parent = opened.data;
        LPCVOID data = nullptr;
        UINT bytes = 0;
        if (FAILED(mpHandler->Open(systemInclude ? D3D_INCLUDE_SYSTEM : D3D_INCLUDE_LOCAL, name.c_str(), parent, &data,
                                   &bytes)))
            return false;
        mOpened.push_back({name, data});
        if (!data && bytes > 0)
            return false;
        content.assign(static_cast<const char*>(data), bytes);
        return true;
    }

private:
    struct Opened {
        std::string name;
        LPCVOID data;
    };
    ID3DInclude* mpHandler;
    std::vector<Opened> mOpened;
};

std::vector<hlsl::Define> Defines(const D3D10_SHADER_MACRO* pDefines)
{
    std::vector<hlsl::Define> defines;
    for (const D3D10_SHADER_MACRO* macro = pDefines; macro && macro->Name; ++macro)
        defines.push_back({macro->Name, macro->Definition ? macro->Definition : ""});
    return defines;
}

HRESULT Deliver(const hlsl::CompileResult& result, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs)
{
    *ppShader = nullptr;
    if (ppErrorMsgs) {
        *ppErrorMsgs = nullptr;
        if (!result.messages.empty()) {
            *ppErrorMsgs = d3dx11::CreateBlob(result.messages.c_str(), result.messages.size() + 1);
            if (!*ppErrorMsgs)
                return E_OUTOFMEMORY;
        }
    }
    if (!result.succeeded) {
        // The messages name the file and the line; callers that drop the error blob would
        // otherwise leave only the result code to go by.
        OutputDebugStringA(result.messages.c_str());
        return result.sourceMissing ? D3D11_ERROR_FILE_NOT_FOUND : E_FAIL;
    }
    const std::vector<uint8_t> bytes = hlsl::Serialize(result.bytecode);
    *ppShader = d3dx11::CreateBlob(bytes.data(), bytes.size());
    if (*ppShader)
        return S_OK;
    if (ppErrorMsgs && *ppErrorMsgs) {
        (*ppErrorMsgs)->Release();
        *ppErrorMsgs = nullptr;
    }
    return E_OUTOFMEMORY;
}

} // namespace

HRESULT WINAPI D3DX11CompileFromFileA(LPCSTR pSrcFile, CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                      LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                      HRESULT* pHResult)
{
    constexpr const char* kFunction = "D3DX11CompileFromFileA";
    if (!pSrcFile) {
        Report(kFunction, "pSrcFile is required");
        return Finish(E_INVALIDARG, pHResult);
    }
    const HRESULT checked = CheckArguments(kFunction, pFunctionName, pProfile, Flags1, Flags2, pPump, ppShader);
    if (FAILED(checked))
        return Finish(checked, pHResult);
    CallerIncludes includes(pInclude);
    const hlsl::CompileResult result =
        hlsl::CompileFile(pSrcFile, pFunctionName, pProfile, Defines(pDefines), pInclude ? &includes : nullptr);
    return Finish(Deliver(result, ppShader, ppErrorMsgs), pHResult);
}

HRESULT WINAPI D3DX11CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                       CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                       LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                       ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                       HRESULT* pHResult)
{
    constexpr const char* kFunction = "D3DX11CompileFromMemory";
    if (!pSrcData && SrcDataLen != 0) {
        Report(kFunction, "pSrcData is null but SrcDataLen is not 0");
        return Finish(E_INVALIDARG, pHResult);
    }
    const HRESULT checked = CheckArguments(kFunction, pFunctionName, pProfile, Flags1, Flags2, pPump, ppShader);
    if (FAILED(checked))
        return Finish(checked, pHResult);
    const std::string source = SrcDataLen ? std::string(pSrcData, SrcDataLen) : std::string();
    CallerIncludes includes(pInclude);
    const hlsl::CompileResult result = hlsl::CompileSource(source, pFileName ? pFileName : "memory", pFunctionName,
                                                           pProfile, Defines(pDefines), pInclude ? &includes : nullptr);
    return Finish(Deliver(result, ppShader, ppErrorMsgs), pHResult);
}
