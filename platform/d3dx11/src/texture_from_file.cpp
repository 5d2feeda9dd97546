// Textures from image files or memory with D3DX11's default load: the image's size and (for
// DDS) format, every mip level, default usage, bound as a shader resource, created on the
// caller's device, as a view or as the texture itself. Every form of a call (A, W, from memory)
// ends in one load, so that each refuses and reports alike, naming itself.
#include <d3dx11.h>

#include <new>
#include <string>
#include <vector>

#include <regular_file.h>

#include "call_support.h"
#include "image_decoder.h"
#include "load_info.h"

namespace {

HRESULT Finish(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

// The texture (a 1D one for a 1D image, a 3D one for a volume), and a view of it when ppView is given (the view keeps the
// texture alive).
HRESULT CreateTexture(ID3D11Device* pDevice, const d3dx11::TextureContents& contents, ID3D11Resource** ppTexture,
                      ID3D11ShaderResourceView** ppView)
{
    std::vector<D3D11_SUBRESOURCE_DATA> levels;
    for (const d3dx11::MipLevel& level : contents.image.levels)
        levels.push_back({level.bytes.data(), level.rowPitch, static_cast<UINT>(level.bytes.size() / level.depth)});
    ID3D11Resource* texture = nullptr;
    HRESULT hr = S_OK;
    const D3D11_TEXTURE2D_DESC& desc = contents.desc;
    if (contents.image.oneDimensional) {
        const D3D11_TEXTURE1D_DESC line {desc.Width, desc.MipLevels, desc.ArraySize,      desc.Format,
                                         desc.Usage, desc.BindFlags, desc.CPUAccessFlags, desc.MiscFlags};
        ID3D11Texture1D* created = nullptr;
        hr = pDevice->CreateTexture1D(&line, levels.data(), &created);
        texture = created;
    } else if (contents.image.volume) {
        const D3D11_TEXTURE3D_DESC volume {desc.Width,     desc.Height,         contents.image.levels[0].depth,
                                           desc.MipLevels, desc.Format,         desc.Usage,
                                           desc.BindFlags, desc.CPUAccessFlags, desc.MiscFlags};
        ID3D11Texture3D* created = nullptr;
        hr = pDevice->CreateTexture3D(&volume, levels.data(), &created);
        texture = created;
    } else {
        ID3D11Texture2D* created = nullptr;
        hr = pDevice->CreateTexture2D(&desc, levels.data(), &created);
        texture = created;
    }
    if (FAILED(hr))
        return hr;
    if (ppView) {
        hr = pDevice->CreateShaderResourceView(texture, nullptr, ppView);
        texture->Release();
        return hr;
    }
    *ppTexture = texture;
    return S_OK;
}

// What every form shares once the bytes are in memory: the decode and the creation. name says
// where the bytes came from in messages.
HRESULT Load(const char* function, ID3D11Device* pDevice, const uint8_t* data, size_t size, const std::string& name,
             const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3D11Resource** ppTexture, ID3D11ShaderResourceView** ppView)
{
    d3dx11::Image stored;
    d3dx11::ImageFile kind = d3dx11::ImageFile::Png;
    std::string error;
    if (!d3dx11::DecodeStoredImage(data, size, stored, kind, error)) {
        d3dx11::ReportCall(function, "cannot load " + name + ": " + error);
        return error.find("not enough memory") != std::string::npos ? E_OUTOFMEMORY : E_FAIL;
    }
    d3dx11::TextureContents contents;
    if (!d3dx11::ApplyLoadInfo(std::move(stored), kind, pLoadInfo, contents, error)) {
        d3dx11::ReportCall(function, "cannot load " + name + ": " + error);
        return E_INVALIDARG;
    }
    return CreateTexture(pDevice, contents, ppTexture, ppView);
}

// Clears the result, checks what every call needs; S_OK when the load may go on.
template <typename Out>
HRESULT Begin(const char* function, ID3D11Device* pDevice, const void* pSource, ID3DX11ThreadPump* pPump, Out** ppOut,
              const char* names)
{
    if (ppOut)
        *ppOut = nullptr;
    if (!pDevice || !pSource || !ppOut) {
        d3dx11::ReportCall(function, std::string(names) + " are required");
        return E_INVALIDARG;
    }
    if (pPump) {
        d3dx11::ReportCall(function, "thread pumps are not supported; pass NULL");
        return E_NOTIMPL;
    }
    return S_OK;
}

HRESULT LoadFile(const char* function, ID3D11Device* pDevice, const std::string& path,
                 const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3D11Resource** ppTexture, ID3D11ShaderResourceView** ppView)
{
    try {
        const files::FileContents file = files::ReadWholeFile(path, d3dx11::kMaxImageFileBytes);
        if (file.failure != files::Failure::None) {
            d3dx11::ReportCall(function, file.message);
            // What cannot be opened as a file, Windows' own loader reports as not found.
            const bool opened = file.failure == files::Failure::TooLarge || file.failure == files::Failure::ReadError;
            return file.failure == files::Failure::OutOfMemory ? E_OUTOFMEMORY
                   : opened                                    ? E_FAIL
                                                               : D3D11_ERROR_FILE_NOT_FOUND;
        }
        return Load(function, pDevice, file.bytes.data(), file.bytes.size(), "'" + path + "'", pLoadInfo, ppTexture,
                    ppView);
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
    HRESULT hr = Begin(function, pDevice, pSrcFile, pPump, ppShaderResourceView, kViewNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, pSrcFile, pLoadInfo, nullptr, ppShaderResourceView);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateShaderResourceViewFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                       ID3D11ShaderResourceView** ppShaderResourceView,
                                                       HRESULT* pHResult)
{
    const char* function = "D3DX11CreateShaderResourceViewFromFileW";
    HRESULT hr = Begin(function, pDevice, pSrcFile, pPump, ppShaderResourceView, kViewNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, d3dx11::Utf8Path(pSrcFile), pLoadInfo, nullptr, ppShaderResourceView);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                                        D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                        ID3D11ShaderResourceView** ppShaderResourceView,
                                                        HRESULT* pHResult)
{
    const char* function = "D3DX11CreateShaderResourceViewFromMemory";
    HRESULT hr = Begin(function, pDevice, pSrcData, pPump, ppShaderResourceView, kViewMemoryNames);
    if (SUCCEEDED(hr))
        hr = LoadMemory(function, pDevice, pSrcData, SrcDataSize, pLoadInfo, nullptr, ppShaderResourceView);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromFileA";
    HRESULT hr = Begin(function, pDevice, pSrcFile, pPump, ppTexture, kTextureNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, pSrcFile, pLoadInfo, ppTexture, nullptr);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromFileW";
    HRESULT hr = Begin(function, pDevice, pSrcFile, pPump, ppTexture, kTextureNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, d3dx11::Utf8Path(pSrcFile), pLoadInfo, ppTexture, nullptr);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                             D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                             ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromMemory";
    HRESULT hr = Begin(function, pDevice, pSrcData, pPump, ppTexture, kTextureMemoryNames);
    if (SUCCEEDED(hr))
        hr = LoadMemory(function, pDevice, pSrcData, SrcDataSize, pLoadInfo, ppTexture, nullptr);
    return Finish(hr, pHResult);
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

HRESULT InfoFromFile(const char* function, const std::string& path, ID3DX11ThreadPump* pPump,
                     D3DX11_IMAGE_INFO* pSrcInfo)
{
    if (!pSrcInfo) {
        d3dx11::ReportCall(function, "pSrcFile and pSrcInfo are required");
        return E_INVALIDARG;
    }
    if (pPump) {
        d3dx11::ReportCall(function, "thread pumps are not supported; pass NULL");
        return E_NOTIMPL;
    }
    try {
        const files::FileContents file = files::ReadWholeFile(path, d3dx11::kMaxImageFileBytes);
        if (file.failure != files::Failure::None) {
            d3dx11::ReportCall(function, file.message);
            return file.failure == files::Failure::OutOfMemory ? E_OUTOFMEMORY : D3D11_ERROR_FILE_NOT_FOUND;
        }
        return InfoFromBytes(function, file.bytes.data(), file.bytes.size(), "'" + path + "'", pSrcInfo);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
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
    return Finish(InfoFromFile(function, pSrcFile, pPump, pSrcInfo), pHResult);
}

HRESULT WINAPI D3DX11GetImageInfoFromFileW(LPCWSTR pSrcFile, ID3DX11ThreadPump* pPump, D3DX11_IMAGE_INFO* pSrcInfo,
                                           HRESULT* pHResult)
{
    const char* function = "D3DX11GetImageInfoFromFileW";
    if (!pSrcFile) {
        d3dx11::ReportCall(function, "pSrcFile and pSrcInfo are required");
        return Finish(E_INVALIDARG, pHResult);
    }
    return Finish(InfoFromFile(function, d3dx11::Utf8Path(pSrcFile), pPump, pSrcInfo), pHResult);
}

HRESULT WINAPI D3DX11GetImageInfoFromMemory(LPCVOID pSrcData, SIZE_T SrcDataSize, ID3DX11ThreadPump* pPump,
                                            D3DX11_IMAGE_INFO* pSrcInfo, HRESULT* pHResult)
{
    const char* function = "D3DX11GetImageInfoFromMemory";
    if (!pSrcData || !pSrcInfo) {
        d3dx11::ReportCall(function, "pSrcData and pSrcInfo are required");
        return Finish(E_INVALIDARG, pHResult);
    }
    if (pPump) {
        d3dx11::ReportCall(function, "thread pumps are not supported; pass NULL");
        return Finish(E_NOTIMPL, pHResult);
    }
    try {
        return Finish(InfoFromBytes(function, static_cast<const uint8_t*>(pSrcData), SrcDataSize, "the image in memory",
                                    pSrcInfo),
                      pHResult);
    } catch (const std::bad_alloc&) {
        return Finish(E_OUTOFMEMORY, pHResult);
    }
}
