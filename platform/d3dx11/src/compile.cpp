// D3DX11's HLSL compilation over Direct3D's compiler interface, as D3DX11 itself is built:
// Flags1 takes the compile flags (D3D10_SHADER_* are D3DCOMPILE_* bits), Flags2 the effect
// flags, which a shader compile ignores. Without a handler, #include is opened next to the
// including file. Every out-pointer and *pHResult is written on every path.
#include <d3dx11.h>

#include <d3dcompiler.h>

#include <cstring>
#include <new>
#include <string>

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

HRESULT CheckArguments(const char* function, LPCSTR pFunctionName, LPCSTR pProfile, ID3DX11ThreadPump* pPump,
                       ID3D10Blob** ppShader)
{
    if (!pFunctionName || !pProfile || !ppShader) {
        Report(function, std::string(!pFunctionName ? "pFunctionName"
                                     : !pProfile    ? "pProfile"
                                                    : "ppShader") +
                             " is required");
        return E_INVALIDARG;
    }
    if (pPump) {
        Report(function, "thread pumps are not supported; pass NULL");
        return E_NOTIMPL;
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

HRESULT CompileFile(const char* function, const std::string& name, CONST D3D10_SHADER_MACRO* pDefines,
                    LPD3D10INCLUDE pInclude, LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                    ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs)
{
    const HRESULT checked = CheckArguments(function, pFunctionName, pProfile, pPump, ppShader);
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
    return Finish(CompileFile(kFunction, pSrcFile, pDefines, pInclude, pFunctionName, pProfile, Flags1, Flags2, pPump,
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
        return Finish(CompileFile(kFunction, d3dcompiler::Utf8FromWide(pSrcFile), pDefines, pInclude, pFunctionName,
                                  pProfile, Flags1, Flags2, pPump, ppShader, ppErrorMsgs),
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
    const HRESULT checked = CheckArguments(kFunction, pFunctionName, pProfile, pPump, ppShader);
    if (FAILED(checked))
        return Finish(checked, pHResult);
    // D3DCompile needs a pointer even for an empty source.
    return Finish(D3DCompile(pSrcData ? pSrcData : "", SrcDataLen, pFileName, pDefines,
                             pInclude ? pInclude : D3D_COMPILE_STANDARD_FILE_INCLUDE, pFunctionName, pProfile, Flags1,
                             Flags2, ppShader, ppErrorMsgs),
                  pHResult);
}
