// Textures from image files or memory with D3DX11's default load: the image's size and (for
// DDS) format, every mip level, default usage, bound as a shader resource, created on the
// caller's device, as a view or as the texture itself. Every form of a call (A, W, from memory)
// ends in one load, so that each refuses and reports alike, naming itself.
#include <d3dx11.h>

#include <new>
#include <string>
#include <vector>

#include <regular_file.h>

#include "image_decoder.h"

namespace {

HRESULT Finish(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

void Report(const char* function, const std::string& text)
{
    const std::string line = std::string(function) + ": " + text + "\n";
    std::wstring wide;
    for (char c : line)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    OutputDebugStringW(wide.c_str());
}

// A wide path as UTF-8, for the file helper; UTF-16 pairs are joined where wchar_t is 16 bits.
std::string Utf8Path(LPCWSTR text)
{
    std::string path;
    for (; *text; ++text) {
        char32_t c = static_cast<char32_t>(*text);
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(*++text) - 0xDC00);
        if (c < 0x80) {
            path += static_cast<char>(c);
        } else if (c < 0x800) {
            path += static_cast<char>(0xC0 | c >> 6);
            path += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            path += static_cast<char>(0xE0 | c >> 12);
            path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            path += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            path += static_cast<char>(0xF0 | c >> 18);
            path += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            path += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return path;
}

// The texture, and a view of it when ppView is given (the view keeps the texture alive).
HRESULT CreateTexture(ID3D11Device* pDevice, const d3dx11::Image& image, ID3D11Resource** ppTexture,
                      ID3D11ShaderResourceView** ppView)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = image.levels[0].width;
    desc.Height = image.levels[0].height;
    desc.MipLevels = static_cast<UINT>(image.levels.size());
    desc.ArraySize = 1;
    desc.Format = image.format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    std::vector<D3D11_SUBRESOURCE_DATA> levels;
    for (const d3dx11::MipLevel& level : image.levels)
        levels.push_back({level.bytes.data(), level.rowPitch, static_cast<UINT>(level.bytes.size())});

    ID3D11Texture2D* texture = nullptr;
    HRESULT hr = pDevice->CreateTexture2D(&desc, levels.data(), &texture);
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
             ID3D11Resource** ppTexture, ID3D11ShaderResourceView** ppView)
{
    d3dx11::Image image;
    std::string error;
    if (!d3dx11::DecodeImage(data, size, image, error)) {
        Report(function, "cannot load " + name + ": " + error);
        return error.find("not enough memory") != std::string::npos ? E_OUTOFMEMORY : E_FAIL;
    }
    return CreateTexture(pDevice, image, ppTexture, ppView);
}

// Clears the result, checks what every call needs; S_OK when the load may go on.
template <typename Out>
HRESULT Begin(const char* function, ID3D11Device* pDevice, const void* pSource, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
              ID3DX11ThreadPump* pPump, Out** ppOut, const char* names)
{
    if (ppOut)
        *ppOut = nullptr;
    if (!pDevice || !pSource || !ppOut) {
        Report(function, std::string(names) + " are required");
        return E_INVALIDARG;
    }
    if (pLoadInfo || pPump) {
        Report(function, "load information and thread pumps are not supported; pass NULL");
        return E_NOTIMPL;
    }
    return S_OK;
}

HRESULT LoadFile(const char* function, ID3D11Device* pDevice, const std::string& path, ID3D11Resource** ppTexture,
                 ID3D11ShaderResourceView** ppView)
{
    try {
        const files::FileContents file = files::ReadWholeFile(path, d3dx11::kMaxImageFileBytes);
        if (file.failure != files::Failure::None) {
            Report(function, file.message);
            // What cannot be opened as a file, Windows' own loader reports as not found.
            const bool opened = file.failure == files::Failure::TooLarge || file.failure == files::Failure::ReadError;
            return file.failure == files::Failure::OutOfMemory ? E_OUTOFMEMORY
                   : opened                                     ? E_FAIL
                                                                : D3D11_ERROR_FILE_NOT_FOUND;
        }
        return Load(function, pDevice, file.bytes.data(), file.bytes.size(), "'" + path + "'", ppTexture, ppView);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT LoadMemory(const char* function, ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T size,
                   ID3D11Resource** ppTexture, ID3D11ShaderResourceView** ppView)
{
    try {
        return Load(function, pDevice, static_cast<const uint8_t*>(pSrcData), size, "the image in memory", ppTexture,
                    ppView);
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
    HRESULT hr = Begin(function, pDevice, pSrcFile, pLoadInfo, pPump, ppShaderResourceView, kViewNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, pSrcFile, nullptr, ppShaderResourceView);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateShaderResourceViewFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                       ID3D11ShaderResourceView** ppShaderResourceView,
                                                       HRESULT* pHResult)
{
    const char* function = "D3DX11CreateShaderResourceViewFromFileW";
    HRESULT hr = Begin(function, pDevice, pSrcFile, pLoadInfo, pPump, ppShaderResourceView, kViewNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, Utf8Path(pSrcFile), nullptr, ppShaderResourceView);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateShaderResourceViewFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                                        D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                        ID3D11ShaderResourceView** ppShaderResourceView,
                                                        HRESULT* pHResult)
{
    const char* function = "D3DX11CreateShaderResourceViewFromMemory";
    HRESULT hr = Begin(function, pDevice, pSrcData, pLoadInfo, pPump, ppShaderResourceView, kViewMemoryNames);
    if (SUCCEEDED(hr))
        hr = LoadMemory(function, pDevice, pSrcData, SrcDataSize, nullptr, ppShaderResourceView);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromFileA";
    HRESULT hr = Begin(function, pDevice, pSrcFile, pLoadInfo, pPump, ppTexture, kTextureNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, pSrcFile, ppTexture, nullptr);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromFileW(ID3D11Device* pDevice, LPCWSTR pSrcFile, D3DX11_IMAGE_LOAD_INFO* pLoadInfo,
                                            ID3DX11ThreadPump* pPump, ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromFileW";
    HRESULT hr = Begin(function, pDevice, pSrcFile, pLoadInfo, pPump, ppTexture, kTextureNames);
    if (SUCCEEDED(hr))
        hr = LoadFile(function, pDevice, Utf8Path(pSrcFile), ppTexture, nullptr);
    return Finish(hr, pHResult);
}

HRESULT WINAPI D3DX11CreateTextureFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                             D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                             ID3D11Resource** ppTexture, HRESULT* pHResult)
{
    const char* function = "D3DX11CreateTextureFromMemory";
    HRESULT hr = Begin(function, pDevice, pSrcData, pLoadInfo, pPump, ppTexture, kTextureMemoryNames);
    if (SUCCEEDED(hr))
        hr = LoadMemory(function, pDevice, pSrcData, SrcDataSize, ppTexture, nullptr);
    return Finish(hr, pHResult);
}
