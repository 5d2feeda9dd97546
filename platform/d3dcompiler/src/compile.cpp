// D3DCompile and its relatives over our HLSL compiler: the byte-code blob holds the serialised
// hlsl::Bytecode, the message blob the compiler's NUL-terminated text (warnings too, on
// success). Every out-pointer is written on every path: null where there is nothing to give.
#include <d3dcompiler.h>

#include <new>
#include <string>
#include <vector>

#include "blob.h"
#include "regular_file.h"
#include "caller_includes.h"
#include "compile_flags.h"
#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"
#include "wide_path.h"

namespace {

// Shader sources larger than this are refused: no real shader comes near it.
constexpr size_t kMaxSourceBytes = 8u << 20;

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002); // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)

void Report(const char* function, const std::string& text)
{
    OutputDebugStringA((std::string(function) + ": " + text + "\n").c_str());
}

void ClearOut(ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs)
{
    if (ppCode)
        *ppCode = nullptr;
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
}

// For a failure after blobs were made: releases them and leaves null.
void ReleaseOut(ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs)
{
    for (ID3DBlob** out : {ppCode, ppErrorMsgs}) {
        if (out && *out) {
            (*out)->Release();
            *out = nullptr;
        }
    }
}

std::vector<hlsl::Define> Defines(const D3D_SHADER_MACRO* pDefines)
{
    std::vector<hlsl::Define> defines;
    for (const D3D_SHADER_MACRO* macro = pDefines; macro && macro->Name; ++macro)
        defines.push_back({macro->Name, macro->Definition ? macro->Definition : ""});
    return defines;
}

// The messages into *ppErrorMsgs (when asked for and not empty); false when memory ran out.
bool DeliverMessages(const std::string& messages, ID3DBlob** ppErrorMsgs)
{
    if (!ppErrorMsgs || messages.empty())
        return true;
    *ppErrorMsgs = d3dcompiler::CreateTextBlob(messages);
    return *ppErrorMsgs != nullptr;
}

HRESULT DeliverCompile(const hlsl::CompileResult& result, ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs)
{
    if (!DeliverMessages(result.messages, ppErrorMsgs))
        return E_OUTOFMEMORY;
    if (!result.succeeded) {
        // The messages name the file and the line; callers that drop the error blob would
        // otherwise leave only the result code to go by.
        OutputDebugStringA(result.messages.c_str());
        return E_FAIL;
    }
    *ppCode = d3dcompiler::CreateBlob(hlsl::Serialize(result.bytecode));
    if (*ppCode)
        return S_OK;
    ReleaseOut(ppCode, ppErrorMsgs);
    return E_OUTOFMEMORY;
}

HRESULT Compile(const char* function, const std::string& source, LPCSTR pSourceName, const D3D_SHADER_MACRO* pDefines,
                ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, ID3DBlob** ppCode,
                ID3DBlob** ppErrorMsgs)
{
    hlsl::CompileOptions options;
    const HRESULT flags = d3dcompiler::ReadCompileFlags(function, Flags1, options);
    if (FAILED(flags))
        return flags;
    try {
        d3dcompiler::CallerIncludes caller(pInclude);
        hlsl::IncludeHandler* includes = nullptr;
        d3dcompiler::ApplyIncludeArgument(pInclude, caller, includes, options);
        const hlsl::CompileResult result = hlsl::CompileSource(
            source, pSourceName ? pSourceName : "memory", pEntrypoint, pTarget, Defines(pDefines), includes, options);
        return DeliverCompile(result, ppCode, ppErrorMsgs);
    } catch (const std::bad_alloc&) {
        Report(function, "out of memory");
        ReleaseOut(ppCode, ppErrorMsgs);
        return E_OUTOFMEMORY;
    }
}

// What every compile call needs; E_INVALIDARG with a debugger line naming the missing one.
HRESULT CheckRequired(const char* function, LPCSTR pEntrypoint, LPCSTR pTarget, ID3DBlob** ppCode)
{
    if (!pTarget || !pEntrypoint || !ppCode) {
        Report(function, std::string(!pTarget ? "pTarget" : !pEntrypoint ? "pEntrypoint" : "ppCode") + " is required");
        return E_INVALIDARG;
    }
    return S_OK;
}

} // namespace

HRESULT WINAPI D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, CONST D3D_SHADER_MACRO* pDefines,
                          ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT /*Flags2*/,
                          ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs)
{
    // Flags2 holds effect flags, which a shader compile ignores.
    constexpr const char* kFunction = "D3DCompile";
    ClearOut(ppCode, ppErrorMsgs);
    if (!pSrcData && SrcDataSize != 0) {
        Report(kFunction, "pSrcData is null but SrcDataSize is not 0");
        return E_INVALIDARG;
    }
    const HRESULT required = CheckRequired(kFunction, pEntrypoint, pTarget, ppCode);
    if (FAILED(required))
        return required;
    if (SrcDataSize > kMaxSourceBytes) {
        Report(kFunction, "SrcDataSize " + std::to_string(SrcDataSize) +
                              " is larger than a shader source can be here (" + std::to_string(kMaxSourceBytes >> 20) +
                              " MiB)");
        return E_OUTOFMEMORY;
    }
    try {
        const std::string source(static_cast<const char*>(pSrcData), SrcDataSize);
        return Compile(kFunction, source, pSourceName, pDefines, pInclude, pEntrypoint, pTarget, Flags1, ppCode,
                       ppErrorMsgs);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT WINAPI D3DCompile2(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, CONST D3D_SHADER_MACRO* pDefines,
                           ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT Flags2,
                           UINT SecondaryDataFlags, LPCVOID pSecondaryData, SIZE_T SecondaryDataSize, ID3DBlob** ppCode,
                           ID3DBlob** ppErrorMsgs)
{
    ClearOut(ppCode, ppErrorMsgs);
    // Secondary data merges the slots of a library compiled before; our byte code has none.
    if (pSecondaryData || SecondaryDataSize != 0 || SecondaryDataFlags != 0) {
        Report("D3DCompile2", "secondary data (pSecondaryData, SecondaryDataSize, SecondaryDataFlags) is not "
                              "supported; pass NULL, 0 and 0");
        return E_NOTIMPL;
    }
    return D3DCompile(pSrcData, SrcDataSize, pSourceName, pDefines, pInclude, pEntrypoint, pTarget, Flags1, Flags2,
                      ppCode, ppErrorMsgs);
}

HRESULT WINAPI D3DCompileFromFile(LPCWSTR pFileName, CONST D3D_SHADER_MACRO* pDefines, ID3DInclude* pInclude,
                                  LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT /*Flags2*/, ID3DBlob** ppCode,
                                  ID3DBlob** ppErrorMsgs)
{
    constexpr const char* kFunction = "D3DCompileFromFile";
    ClearOut(ppCode, ppErrorMsgs);
    if (!pFileName) {
        Report(kFunction, "pFileName is required");
        return E_INVALIDARG;
    }
    const HRESULT required = CheckRequired(kFunction, pEntrypoint, pTarget, ppCode);
    if (FAILED(required))
        return required;
    try {
        const std::string name = d3dcompiler::Utf8FromWide(pFileName);
        const files::FileContents file = files::ReadWholeFile(name, kMaxSourceBytes);
        if (file.failure != files::Failure::None) {
            const std::string message = name + ": error: " + file.message + "\n";
            OutputDebugStringA(message.c_str());
            if (!DeliverMessages(message, ppErrorMsgs))
                return E_OUTOFMEMORY;
            if (file.failure == files::Failure::OutOfMemory)
                return E_OUTOFMEMORY;
            return file.failure == files::Failure::CannotOpen ? kFileNotFound : E_FAIL;
        }
        const std::string source(file.bytes.begin(), file.bytes.end());
        return Compile(kFunction, source, name.c_str(), pDefines, pInclude, pEntrypoint, pTarget, Flags1, ppCode,
                       ppErrorMsgs);
    } catch (const std::bad_alloc&) {
        ReleaseOut(ppCode, ppErrorMsgs);
        return E_OUTOFMEMORY;
    }
}

HRESULT WINAPI D3DPreprocess(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, CONST D3D_SHADER_MACRO* pDefines,
                             ID3DInclude* pInclude, ID3DBlob** ppCodeText, ID3DBlob** ppErrorMsgs)
{
    constexpr const char* kFunction = "D3DPreprocess";
    ClearOut(ppCodeText, ppErrorMsgs);
    if ((!pSrcData && SrcDataSize != 0) || !ppCodeText) {
        Report(kFunction, !ppCodeText ? "ppCodeText is required" : "pSrcData is null but SrcDataSize is not 0");
        return E_INVALIDARG;
    }
    if (SrcDataSize > kMaxSourceBytes) {
        Report(kFunction, "SrcDataSize " + std::to_string(SrcDataSize) + " is larger than a shader source can be here");
        return E_OUTOFMEMORY;
    }
    try {
        const std::string source(static_cast<const char*>(pSrcData), SrcDataSize);
        hlsl::CompileOptions options;
        d3dcompiler::CallerIncludes caller(pInclude);
        hlsl::IncludeHandler* includes = nullptr;
        d3dcompiler::ApplyIncludeArgument(pInclude, caller, includes, options);
        const hlsl::PreprocessResult result = hlsl::PreprocessSource(source, pSourceName ? pSourceName : "memory",
                                                                     Defines(pDefines), includes, options);
        if (!DeliverMessages(result.messages, ppErrorMsgs))
            return E_OUTOFMEMORY;
        if (!result.succeeded) {
            OutputDebugStringA(result.messages.c_str());
            return E_FAIL;
        }
        *ppCodeText = d3dcompiler::CreateTextBlob(result.text);
        if (*ppCodeText)
            return S_OK;
        ReleaseOut(ppCodeText, ppErrorMsgs);
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        ReleaseOut(ppCodeText, ppErrorMsgs);
        return E_OUTOFMEMORY;
    }
}
