// Textures from image files or memory with D3DX11's default load: the image's size and (for
// DDS) format, every mip level, default usage, bound as a shader resource, created on the
// caller's device, as a view or as the texture itself. Every form of a call (A, W, from memory)
// ends in one load, so that each refuses and reports alike, naming itself. With a thread pump the
// load becomes a work item on it: the call returns once the item is queued.
#include <d3dx11.h>

#include <new>
#include <string>
#include <vector>

#include <regular_file.h>

#include "async_work.h"
#include "call_support.h"
#include "image_decoder.h"
#include "load_info.h"
#include "texture_creation.h"

namespace {

HRESULT Finish(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

// What every form shares once the bytes are in memory: the decode and the creation. name says
// where the bytes came from in messages.
HRESULT Load(const char* function, ID3D11Device* pDevice, const uint8_t* data, size_t size, const std::string& name,
             const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3D11Resource** ppTexture, ID3D11ShaderResourceView** ppView)
{
    d3dx11::TextureContents contents;
    const HRESULT hr = d3dx11::PrepareTexture(function, data, size, name, pLoadInfo, contents);
    return FAILED(hr) ? hr : d3dx11::CreateTexture(pDevice, contents, ppTexture, ppView);
}

// Clears the result, checks what every call needs; S_OK when the load may go on.
template <typename Out>
HRESULT Begin(const char* function, ID3D11Device* pDevice, const void* pSource, Out** ppOut, const char* names)
{
    if (ppOut)
        *ppOut = nullptr;
    if (!pDevice || !pSource || !ppOut) {
        d3dx11::ReportCall(function, std::string(names) + " are required");
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT LoadFile(const char* function, ID3D11Device* pDevice, const std::string& path,
                 const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3D11Resource** ppTexture, ID3D11ShaderResourceView** ppView)
{
    try {
        std::vector<uint8_t> bytes;
        const HRESULT hr = d3dx11::ReadSourceFile(function, path, d3dx11::kMaxImageFileBytes, bytes);
        if (FAILED(hr))
            return hr;
        return Load(function, pDevice, bytes.data(), bytes.size(), "'" + path + "'", pLoadInfo, ppTexture, ppView);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT LoadMemory(const char* function, ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T size,
                   const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3D11Resource** ppTexture,
                   ID3D11ShaderResourceView** ppView)
{
    try {
        return Load(function, pDevice, static_cast<const uint8_t*>(pSrcData), size, "the image in memory", pLoadInfo,
                    ppTexture, ppView);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// With a pump, the load is queued (loader first, so that a processor failing to be made frees
// it) and *pHResult is written when the item completes; without, it happens here.
HRESULT Queue(const char* function, ID3DX11ThreadPump* pPump, ID3DX11DataLoader* loader, ID3D11Device* pDevice,
              const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, void** ppOut, bool view, HRESULT* pHResult)
{
    ID3DX11DataProcessor* processor = nullptr;
    try {
        if (loader)
            processor = d3dx11::NewTextureProcessor(function, pDevice, pLoadInfo, view);
    } catch (const std::bad_alloc&) {
    }
    const HRESULT hr = d3dx11::QueueWorkItem(pPump, loader, processor, pHResult, ppOut);
    return FAILED(hr) ? Finish(hr, pHResult) : hr;
}

HRESULT FromFile(const char* function, ID3D11Device* pDevice, const std::string& path,
                 const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture,
                 ID3D11ShaderResourceView** ppView, HRESULT* pHResult)
{
    if (!pPump)
        return Finish(LoadFile(function, pDevice, path, pLoadInfo, ppTexture, ppView), pHResult);
    ID3DX11DataLoader* loader = nullptr;
    try {
        loader = d3dx11::NewFileLoader(function, path, d3dx11::kMaxImageFileBytes);
    } catch (const std::bad_alloc&) {
    }
    return Queue(function, pPump, loader, pDevice, pLoadInfo,
                 ppView ? reinterpret_cast<void**>(ppView) : reinterpret_cast<void**>(ppTexture), ppView != nullptr,
                 pHResult);
}

HRESULT FromMemory(const char* function, ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T size,
                   const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture,
                   ID3D11ShaderResourceView** ppView, HRESULT* pHResult)
{
    if (!pPump)
        return Finish(LoadMemory(function, pDevice, pSrcData, size, pLoadInfo, ppTexture, ppView), pHResult);
    ID3DX11DataLoader* loader = nullptr;
    try {
        loader = d3dx11::NewMemoryLoader(pSrcData, size);
    } catch (const std::bad_alloc&) {
    }
    return Queue(function, pPump, loader, pDevice, pLoadInfo,
                 ppView ? reinterpret_cast<void**>(ppView) : reinterpret_cast<void**>(ppTexture), ppView != nullptr,
                 pHResult);
}

constexpr const char* kViewNames = "pDevice, pSrcFile and ppShaderResourceView";
constexpr const char* kViewMemoryNames = "pDevice, pSrcData and ppShaderResourceView";
constexpr const char* kTextureNames = "pDevice, pSrcFile and ppTexture";
constexpr const char* kTextureMemoryNames = "pDevice, pSrcData and ppTexture";

} // namespace

HRESULT WINAPI D3DX11CreateShaderResourceViewFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                       ID3D11ShaderResourceView** ppShaderResourceView,
                                                       HRESULT* pHResult)
{
    const char* function = "D3DX11CreateShaderResourceViewFromFileA";
    const HRESULT hr = Begin(function, pDevice, pSrcFile, ppShaderResourceView, kViewNames);
    if (FAILED(hr))
        return Finish(hr, pHResult);
    return FromFile(function, pDevice, pSrcFile, pLoadInfo, pPump, nullptr, ppShaderResourceView, pHResult);
}

HRESULT WINAPI D3DX11CreateShaderResourceViewFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                       ID3D11ShaderResourceView** ppShaderResourceView,
                                                       HRESULT* pHResult)
{
    const char* function = "D3DX11CreateShaderResourceViewFromFileW";
    const HRESULT hr = Begin(function, pDevice, pSrcFile, ppShaderResourceView, kViewNames);
    if (FAILED(hr))
        return Finish(hr, pHResult);
    return FromFile(function, pDevice, d3dx11::Utf8Path(pSrcFile), pLoadInfo, pPump, nullptr, ppShaderResourceView,
                    pHResult);
}

HRESULT WINAPI D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                                        D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                        ID3D11ShaderResourceView** ppShaderResourceView,
                                                        HRESULT* pHResult)
{
    const char* function = "D3DX11CreateShaderResourceViewFromMemory";
    const HRESULT hr = Begin(function, pDevice, pSrcData, ppShaderResourceView, kViewMemoryNames);
    if (FAILED(hr))
        return Finish(hr, pHResult);
    return FromMemory(function, pDevice, pSrcData, SrcDataSize, pLoadInfo, pPump, nullptr, ppShaderResourceView,
                      pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromFileA";
    const HRESULT hr = Begin(function, pDevice, pSrcFile, ppTexture, kTextureNames);
    if (FAILED(hr))
        return Finish(hr, pHResult);
    return FromFile(function, pDevice, pSrcFile, pLoadInfo, pPump, ppTexture, nullptr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromFileW";
    const HRESULT hr = Begin(function, pDevice, pSrcFile, ppTexture, kTextureNames);
    if (FAILED(hr))
        return Finish(hr, pHResult);
    return FromFile(function, pDevice, d3dx11::Utf8Path(pSrcFile), pLoadInfo, pPump, ppTexture, nullptr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                             D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                             ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromMemory";
    const HRESULT hr = Begin(function, pDevice, pSrcData, ppTexture, kTextureMemoryNames);
    if (FAILED(hr))
        return Finish(hr, pHResult);
    return FromMemory(function, pDevice, pSrcData, SrcDataSize, pLoadInfo, pPump, ppTexture, nullptr, pHResult);
}

namespace {

HRESULT InfoFromBytes(const char* function, const uint8_t* data, size_t size, const std::string& name,
                      D3DX11_IMAGE_INFO* pSrcInfo)
{
    d3dx11::Image stored;
    d3dx11::ImageFile kind = d3dx11::ImageFile::Png;
    std::string error;
    if (!d3dx11::DecodeStoredImage(data, size, stored, kind, error)) {
        d3dx11::ReportCall(function, "cannot read " + name + ": " + error);
        return error.find("not enough memory") != std::string::npos ? E_OUTOFMEMORY : E_FAIL;
    }
    *pSrcInfo = d3dx11::DescribeStoredImage(stored, kind);
    return S_OK;
}

// With a pump, the information is written, with *pHResult, when the work item completes.
HRESULT QueueInfo(const char* function, ID3DX11ThreadPump* pPump, ID3DX11DataLoader* loader,
                  D3DX11_IMAGE_INFO* pSrcInfo, HRESULT* pHResult)
{
    ID3DX11DataProcessor* processor = nullptr;
    try {
        if (loader)
            processor = d3dx11::NewInfoProcessor(function, pSrcInfo);
    } catch (const std::bad_alloc&) {
    }
    const HRESULT hr = d3dx11::QueueWorkItem(pPump, loader, processor, pHResult, nullptr);
    return FAILED(hr) ? Finish(hr, pHResult) : hr;
}

HRESULT InfoFromFile(const char* function, const std::string& path, ID3DX11ThreadPump* pPump,
                     D3DX11_IMAGE_INFO* pSrcInfo, HRESULT* pHResult)
{
    if (!pSrcInfo) {
        d3dx11::ReportCall(function, "pSrcFile and pSrcInfo are required");
        return Finish(E_INVALIDARG, pHResult);
    }
    try {
        if (pPump)
            return QueueInfo(function, pPump, d3dx11::NewFileLoader(function, path, d3dx11::kMaxImageFileBytes),
                             pSrcInfo, pHResult);
        const files::FileContents file = files::ReadWholeFile(path, d3dx11::kMaxImageFileBytes);
        if (file.failure != files::Failure::None) {
            d3dx11::ReportCall(function, file.message);
            return Finish(file.failure == files::Failure::OutOfMemory ? E_OUTOFMEMORY : D3D11_ERROR_FILE_NOT_FOUND,
                          pHResult);
        }
        return Finish(InfoFromBytes(function, file.bytes.data(), file.bytes.size(), "'" + path + "'", pSrcInfo),
                      pHResult);
    } catch (const std::bad_alloc&) {
        return Finish(E_OUTOFMEMORY, pHResult);
    }
}

} // namespace

HRESULT WINAPI D3DX11GetImageInfoFromFileA(LPCSTR pSrcFile, ID3DX11ThreadPump* pPump, D3DX11_IMAGE_INFO* pSrcInfo,
                                           HRESULT* pHResult)
{
    const char* function = "D3DX11GetImageInfoFromFileA";
    if (!pSrcFile) {
        d3dx11::ReportCall(function, "pSrcFile and pSrcInfo are required");
        return Finish(E_INVALIDARG, pHResult);
    }
    return InfoFromFile(function, pSrcFile, pPump, pSrcInfo, pHResult);
}

HRESULT WINAPI D3DX11GetImageInfoFromFileW(LPCWSTR pSrcFile, ID3DX11ThreadPump* pPump, D3DX11_IMAGE_INFO* pSrcInfo,
                                           HRESULT* pHResult)
{
    const char* function = "D3DX11GetImageInfoFromFileW";
    if (!pSrcFile) {
        d3dx11::ReportCall(function, "pSrcFile and pSrcInfo are required");
        return Finish(E_INVALIDARG, pHResult);
    }
    return InfoFromFile(function, d3dx11::Utf8Path(pSrcFile), pPump, pSrcInfo, pHResult);
}

HRESULT WINAPI D3DX11GetImageInfoFromMemory(LPCVOID pSrcData, SIZE_T SrcDataSize, ID3DX11ThreadPump* pPump,
                                            D3DX11_IMAGE_INFO* pSrcInfo, HRESULT* pHResult)
{
    const char* function = "D3DX11GetImageInfoFromMemory";
    if (!pSrcData || !pSrcInfo) {
        d3dx11::ReportCall(function, "pSrcData and pSrcInfo are required");
        return Finish(E_INVALIDARG, pHResult);
    }
    try {
        if (pPump)
            return QueueInfo(function, pPump, d3dx11::NewMemoryLoader(pSrcData, SrcDataSize), pSrcInfo, pHResult);
        return Finish(InfoFromBytes(function, static_cast<const uint8_t*>(pSrcData), SrcDataSize, "the image in memory",
                                    pSrcInfo),
                      pHResult);
    } catch (const std::bad_alloc&) {
        return Finish(E_OUTOFMEMORY, pHResult);
    }
}
