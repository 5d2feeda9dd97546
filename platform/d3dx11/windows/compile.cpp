// D3DX11's HLSL compilation over the system's compiler (d3dcompiler_47). As in D3DX11, a null
// include handler still resolves #include next to the including file, a missing source file
// is D3D11_ERROR_FILE_NOT_FOUND with a message that names it, and messages end with a NUL.
#include <d3dx11.h>

#include <d3dcompiler.h>

#include <cstring>
#include <string>

#include "file_includes.h"

namespace {

HRESULT Finish(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

void Report(const char* function, const char* text)
{
    OutputDebugStringA((std::string(function) + ": " + text + "\n").c_str());
}

HRESULT CheckArguments(const char* function, LPCSTR pFunctionName, LPCSTR pProfile, ID3DX11ThreadPump* pPump,
                       ID3D10Blob** ppShader)
{
    if (!pFunctionName || !pProfile || !ppShader) {
        Report(function, "pFunctionName, pProfile and ppShader are required");
        return E_INVALIDARG;
    }
    if (pPump) {
        Report(function, "thread pumps are not supported; pass NULL");
        return E_NOTIMPL;
    }
    return S_OK;
}

// A NUL-terminated message blob, or null when memory runs out.
ID3D10Blob* MessageBlob(const std::string& text)
{
    ID3D10Blob* blob = nullptr;
    if (FAILED(D3DCreateBlob(text.size() + 1, &blob)))
        return nullptr;
    std::memcpy(blob->GetBufferPointer(), text.c_str(), text.size() + 1);
    return blob;
}

// Callers print the message blob as a C string; some compilers (Wine's) end it without a NUL.
HRESULT TerminateMessages(ID3D10Blob** ppErrorMsgs)
{
    if (!ppErrorMsgs || !*ppErrorMsgs)
        return S_OK;
    ID3D10Blob* messages = *ppErrorMsgs;
    const char* text = static_cast<const char*>(messages->GetBufferPointer());
    const SIZE_T size = messages->GetBufferSize();
    if (size > 0 && text[size - 1] == '\0')
        return S_OK;
    *ppErrorMsgs = MessageBlob(std::string(text, size));
    messages->Release();
    return *ppErrorMsgs ? S_OK : E_OUTOFMEMORY;
}

// The compiler's result, or E_OUTOFMEMORY when its messages could not be terminated.
HRESULT Deliver(HRESULT compiled, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs)
{
    if (SUCCEEDED(TerminateMessages(ppErrorMsgs)))
        return compiled;
    if (ppShader && *ppShader) {
        (*ppShader)->Release();
        *ppShader = nullptr;
    }
    return E_OUTOFMEMORY;
}

std::wstring Widen(LPCSTR text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

} // namespace

HRESULT WINAPI D3DX11CompileFromFileA(LPCSTR pSrcFile, CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                      LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                      HRESULT* pHResult)
{
    constexpr const char* kFunction = "D3DX11CompileFromFileA";
    if (ppShader)
        *ppShader = nullptr;
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    if (!pSrcFile)
        return Finish(E_INVALIDARG, pHResult);
    const HRESULT checked = CheckArguments(kFunction, pFunctionName, pProfile, pPump, ppShader);
    if (FAILED(checked))
        return Finish(checked, pHResult);
    if (GetFileAttributesA(pSrcFile) == INVALID_FILE_ATTRIBUTES) {
        if (ppErrorMsgs)
            *ppErrorMsgs = MessageBlob(std::string(pSrcFile) + ": error: cannot open the file");
        return Finish(D3D11_ERROR_FILE_NOT_FOUND, pHResult);
    }
    d3dx11::FileIncludes files(pSrcFile);
    const HRESULT hr = D3DCompileFromFile(Widen(pSrcFile).c_str(), pDefines, pInclude ? pInclude : &files,
                                          pFunctionName, pProfile, Flags1, Flags2, ppShader, ppErrorMsgs);
    return Finish(Deliver(hr, ppShader, ppErrorMsgs), pHResult);
}

HRESULT WINAPI D3DX11CompileFromFileW(LPCWSTR pSrcFile, CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                      LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                      ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                      HRESULT* pHResult)
{
    if (!pSrcFile) {
        if (ppShader)
            *ppShader = nullptr;
        if (ppErrorMsgs)
            *ppErrorMsgs = nullptr;
        return Finish(E_INVALIDARG, pHResult);
    }
    const int length = WideCharToMultiByte(CP_ACP, 0, pSrcFile, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(length > 0 ? static_cast<size_t>(length) : 1u, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, 0, pSrcFile, -1, narrow.data(), length, nullptr, nullptr);
    return D3DX11CompileFromFileA(narrow.c_str(), pDefines, pInclude, pFunctionName, pProfile, Flags1, Flags2, pPump,
                                  ppShader, ppErrorMsgs, pHResult);
}

HRESULT WINAPI D3DX11CompileFromMemory(LPCSTR pSrcData, SIZE_T SrcDataLen, LPCSTR pFileName,
                                       CONST D3D10_SHADER_MACRO* pDefines, LPD3D10INCLUDE pInclude,
                                       LPCSTR pFunctionName, LPCSTR pProfile, UINT Flags1, UINT Flags2,
                                       ID3DX11ThreadPump* pPump, ID3D10Blob** ppShader, ID3D10Blob** ppErrorMsgs,
                                       HRESULT* pHResult)
{
    constexpr const char* kFunction = "D3DX11CompileFromMemory";
    if (ppShader)
        *ppShader = nullptr;
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    if (!pSrcData && SrcDataLen != 0)
        return Finish(E_INVALIDARG, pHResult);
    const HRESULT checked = CheckArguments(kFunction, pFunctionName, pProfile, pPump, ppShader);
    if (FAILED(checked))
        return Finish(checked, pHResult);
    d3dx11::FileIncludes files(pFileName ? pFileName : "");
    const HRESULT hr = D3DCompile(pSrcData, SrcDataLen, pFileName, pDefines, pInclude ? pInclude : &files,
                                  pFunctionName, pProfile, Flags1, Flags2, ppShader, ppErrorMsgs);
    return Finish(Deliver(hr, ppShader, ppErrorMsgs), pHResult);
}
