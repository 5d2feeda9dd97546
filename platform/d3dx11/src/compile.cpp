// D3DX11's HLSL compilation over Direct3D's compiler interface, as D3DX11 itself is built:
// Flags1 takes the compile flags (D3D10_SHADER_* are D3DCOMPILE_* bits), Flags2 the effect
// flags, which a shader compile ignores. Without a handler, #include is opened next to the
// including file. Every out-pointer and *pHResult is written on every path; with a thread pump
// the compile is queued on it and they are written when its work item completes.
#include <d3dx11.h>

#include <d3dcompiler.h>

#include <cstring>
#include <new>
#include <string>

#include "async_work.h"
#include "regular_file.h"
#include "wide_path.h"

namespace {

// Shader sources larger than this are refused: no real shader comes near it.
constexpr size_t kMaxSourceBytes = 8u << 20;

HRESULT Finish(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

void Report(const char* function, const std::string& text)
{
    OutputDebugStringA((std::string(function) + ": " + text + "\n").c_str());
}

HRESULT CheckArguments(const char* function, LPCSTR pFunctionName, LPCSTR pProfile, ID3D10Blob** ppShader)
{
    if (!pFunctionName || !pProfile || !ppShader) {
        Report(function, std::string(!pFunctionName ? "pFunctionName"
                                     : !pProfile    ? "pProfile"
                                                    : "ppShader") +
                             " is required");
        return E_INVALIDARG;
    }
    return S_OK;
}

void ClearOut(ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs)
{
    if (ppShader)
        *ppShader = nullptr;
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
}

HRESULT MessageOnly(const std::string& message, ID3D10Blob** ppErrorMsgs)
{
    OutputDebugStringA(message.c_str());
    if (!ppErrorMsgs)
        return S_OK;
    if (FAILED(D3DCreateBlob(message.size() + 1, ppErrorMsgs)))
        return E_OUTOFMEMORY;
    std::memcpy((*ppErrorMsgs)->GetBufferPointer(), message.c_str(), message.size() + 1);
    return S_OK;
}

// The compile as a work item on the pump: the blobs and *pHResult are written when it completes.
HRESULT Queue(ID3DX11ThreadPump* pPump, ID3DX11DataLoader* loader, LPCSTR pFileName, CONST D3D10_SHADER_MACRO* pDefines,
              LPD3D10INCLUDE pInclude, LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
              ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs, HRESULT* pHResult)
{
    ID3DX11DataProcessor* processor = nullptr;
    try {
        if (loader)
            processor = d3dx11::NewCompilerProcessor(pFileName, pDefines, pInclude, pFunctionName, pProfile, Flags1,
                                                     Flags2, ppShader, ppErrorMsgs);
    } catch (const std::bad_alloc&) {
    }
    const HRESULT hr = d3dx11::QueueWorkItem(pPump, loader, processor, pHResult, nullptr);
    return FAILED(hr) ? Finish(hr, pHResult) : hr;
}

HRESULT CompileFile(const char* function, const std::string& name, CONST D3D10_SHADER_MACRO* pDefines,
                    LPD3D10INCLUDE pInclude, LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                    ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs)
{
    const HRESULT checked = CheckArguments(function, pFunctionName, pProfile, ppShader);
    if (FAILED(checked))
        return checked;
    try {
        const files::FileContents file = files::ReadWholeFile(name, kMaxSourceBytes);
        if (file.failure != files::Failure::None) {
            const HRESULT delivered = MessageOnly(name + ": error: " + file.message + "\n", ppErrorMsgs);
            if (FAILED(delivered))
                return delivered;
            if (file.failure == files::Failure::OutOfMemory)
                return E_OUTOFMEMORY;
            return file.failure == files::Failure::CannotOpen ? D3D11_ERROR_FILE_NOT_FOUND : E_FAIL;
        }
        return D3DCompile(file.bytes.data(), file.bytes.size(), name.c_str(), pDefines,
                          pInclude ? pInclude : D3D_COMPILE_STANDARD_FILE_INCLUDE, pFunctionName, pProfile, Flags1,
                          Flags2, ppShader, ppErrorMsgs);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The loader of a source file for the pump, or null when there is no memory for it.
ID3DX11DataLoader* NewSourceLoader(const char* function, const std::string& name)
{
    try {
        return d3dx11::NewFileLoader(function, name, kMaxSourceBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

HRESULT WINAPI D3DX11CompileFromFileA(LPCSTR pSrcFile, CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                      LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                      HRESULT* pHResult)
{
    constexpr const char* kFunction = "D3DX11CompileFromFileA";
    ClearOut(ppShader, ppErrorMsgs);
    if (!pSrcFile) {
        Report(kFunction, "pSrcFile is required");
        return Finish(E_INVALIDARG, pHResult);
    }
    if (pPump && SUCCEEDED(CheckArguments(kFunction, pFunctionName, pProfile, ppShader)))
        return Queue(pPump, NewSourceLoader(kFunction, pSrcFile), pSrcFile, pDefines, pInclude, pFunctionName, pProfile,
                     Flags1, Flags2, ppShader, ppErrorMsgs, pHResult);
    return Finish(CompileFile(kFunction, pSrcFile, pDefines, pInclude, pFunctionName, pProfile, Flags1, Flags2,
                              ppShader, ppErrorMsgs),
                  pHResult);
}

HRESULT WINAPI D3DX11CompileFromFileW(LPCWSTR pSrcFile, CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                      LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                      HRESULT* pHResult)
{
    constexpr const char* kFunction = "D3DX11CompileFromFileW";
    ClearOut(ppShader, ppErrorMsgs);
    if (!pSrcFile) {
        Report(kFunction, "pSrcFile is required");
        return Finish(E_INVALIDARG, pHResult);
    }
    try {
        const std::string name = d3dcompiler::Utf8FromWide(pSrcFile);
        if (pPump && SUCCEEDED(CheckArguments(kFunction, pFunctionName, pProfile, ppShader)))
            return Queue(pPump, NewSourceLoader(kFunction, name), name.c_str(), pDefines, pInclude, pFunctionName,
                         pProfile, Flags1, Flags2, ppShader, ppErrorMsgs, pHResult);
        return Finish(CompileFile(kFunction, name, pDefines, pInclude, pFunctionName, pProfile, Flags1, Flags2,
                                  ppShader, ppErrorMsgs),
                      pHResult);
    } catch (const std::bad_alloc&) {
        return Finish(E_OUTOFMEMORY, pHResult);
    }
}

HRESULT WINAPI D3DX11CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                       CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                       LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                       ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                       HRESULT* pHResult)
{
    constexpr const char* kFunction = "D3DX11CompileFromMemory";
    ClearOut(ppShader, ppErrorMsgs);
    if (!pSrcData && SrcDataLen != 0) {
        Report(kFunction, "pSrcData is null but SrcDataLen is not 0");
        return Finish(E_INVALIDARG, pHResult);
    }
    const HRESULT checked = CheckArguments(kFunction, pFunctionName, pProfile, ppShader);
    if (FAILED(checked))
        return Finish(checked, pHResult);
    if (pPump) {
        ID3DX11DataLoader* loader = nullptr;
        try {
            loader = d3dx11::NewMemoryLoader(pSrcData ? pSrcData : "", SrcDataLen);
        } catch (const std::bad_alloc&) {
        }
        return Queue(pPump, loader, pFileName, pDefines, pInclude, pFunctionName, pProfile, Flags1, Flags2, ppShader,
                     ppErrorMsgs, pHResult);
    }
    // D3DCompile needs a pointer even for an empty source.
    return Finish(D3DCompile(pSrcData ? pSrcData : "", SrcDataLen, pFileName, pDefines,
                             pInclude ? pInclude : D3D_COMPILE_STANDARD_FILE_INCLUDE, pFunctionName, pProfile, Flags1,
                             Flags2, ppShader, ppErrorMsgs),
                  pHResult);
}
