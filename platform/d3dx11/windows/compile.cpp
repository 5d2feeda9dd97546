// D3DX11's HLSL compilation over the system's compiler (d3dcompiler_47). As in D3DX11, a null
// include handler still resolves #include next to the including file, and a missing source
// file is D3D11_ERROR_FILE_NOT_FOUND.
#include <d3dx11.h>

#include <d3dcompiler.h>

#include <string>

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

ID3DInclude* IncludeHandler(LPD3D10INCLUDE pInclude)
{
    return pInclude ? pInclude : D3D_COMPILE_STANDARD_FILE_INCLUDE;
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
    if (GetFileAttributesA(pSrcFile) == INVALID_FILE_ATTRIBUTES)
        return Finish(D3D11_ERROR_FILE_NOT_FOUND, pHResult);
    const HRESULT hr = D3DCompileFromFile(Widen(pSrcFile).c_str(), pDefines, IncludeHandler(pInclude), pFunctionName,
                                          pProfile, Flags1, Flags2, ppShader, ppErrorMsgs);
    return Finish(hr, pHResult);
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
    const HRESULT hr = D3DCompile(pSrcData, SrcDataLen, pFileName, pDefines, IncludeHandler(pInclude), pFunctionName,
                                  pProfile, Flags1, Flags2, ppShader, ppErrorMsgs);
    return Finish(hr, pHResult);
}
