// Textures from image files with D3DX11's default load: the file's size and (for DDS) format,
// every mip level, default usage, bound as a shader resource, created on the caller's device.
#include <d3dx11.h>

#include <string>
#include <vector>

#include <regular_file.h>

#include "image_decoder.h"

namespace {

constexpr const char* kFunction = "D3DX11CreateShaderResourceViewFromFileA";

HRESULT Finish(HRESULT hr, HRESULT* pHResult)
{
    if (pHResult)
        *pHResult = hr;
    return hr;
}

void Report(const std::string& text)
{
    const std::string line = std::string(kFunction) + ": " + text + "\n";
    std::wstring wide;
    for (char c : line)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    OutputDebugStringW(wide.c_str());
}

HRESULT CreateView(ID3D11Device* pDevice, const d3dx11::Image& image, ID3D11ShaderResourceView** ppView)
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
    // The view keeps the texture alive.
    hr = pDevice->CreateShaderResourceView(texture, nullptr, ppView);
    texture->Release();
    return hr;
}

} // namespace

HRESULT WINAPI D3DX11CreateShaderResourceViewFromFileA(ID3D11Device* pDevice, LPCSTR pSrcFile,
                                                       D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                                       ID3D11ShaderResourceView** ppShaderResourceView,
                                                       HRESULT* pHResult)
{
    if (ppShaderResourceView)
        *ppShaderResourceView = nullptr;
    if (!pDevice || !pSrcFile || !ppShaderResourceView) {
        Report("pDevice, pSrcFile and ppShaderResourceView are required");
        return Finish(E_INVALIDARG, pHResult);
    }
    if (pLoadInfo || pPump) {
        Report("load information and thread pumps are not supported; pass NULL");
        return Finish(E_NOTIMPL, pHResult);
    }
    const files::FileContents file = files::ReadWholeFile(pSrcFile, d3dx11::kMaxImageFileBytes);
    if (file.failure != files::Failure::None) {
        Report(file.message);
        // What cannot be opened as a file, Windows' own loader reports as not found.
        const bool opened = file.failure == files::Failure::TooLarge || file.failure == files::Failure::ReadError;
        return Finish(file.failure == files::Failure::OutOfMemory ? E_OUTOFMEMORY
                      : opened                                     ? E_FAIL
                                                                   : D3D11_ERROR_FILE_NOT_FOUND,
                      pHResult);
    }
    d3dx11::Image image;
    std::string error;
    if (!d3dx11::DecodeImage(file.bytes.data(), file.bytes.size(), image, error)) {
        Report("cannot load '" + std::string(pSrcFile) + "': " + error);
        return Finish(E_FAIL, pHResult);
    }
    return Finish(CreateView(pDevice, image, ppShaderResourceView), pHResult);
}
