#include "texture_creation.h"

#include <regular_file.h>

#include "call_support.h"
#include "image_decoder.h"

namespace d3dx11 {

HRESULT PrepareTexture(const char* function, const uint8_t* data, size_t size, const std::string& name,
                       const D3DX11_IMAGE_LOAD_INFO* pLoadInfo, TextureContents& contents)
{
    Image stored;
    ImageFile kind = ImageFile::Png;
    std::string error;
    if (!DecodeStoredImage(data, size, stored, kind, error)) {
        ReportCall(function, "cannot load " + name + ": " + error);
        return error.find("not enough memory") != std::string::npos ? E_OUTOFMEMORY : E_FAIL;
    }
    if (!ApplyLoadInfo(std::move(stored), kind, pLoadInfo, contents, error)) {
        ReportCall(function, "cannot load " + name + ": " + error);
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CreateTexture(ID3D11Device* pDevice, const TextureContents& contents, ID3D11Resource** ppTexture,
                      ID3D11ShaderResourceView** ppView)
{
    std::vector<D3D11_SUBRESOURCE_DATA> levels;
    for (const MipLevel& level : contents.image.levels)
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

HRESULT ReadSourceFile(const char* function, const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    files::FileContents file = files::ReadWholeFile(path, maxBytes);
    if (file.failure == files::Failure::None) {
        bytes = std::move(file.bytes);
        return S_OK;
    }
    ReportCall(function, file.message);
    const bool opened = file.failure == files::Failure::TooLarge || file.failure == files::Failure::ReadError;
    return file.failure == files::Failure::OutOfMemory ? E_OUTOFMEMORY : opened ? E_FAIL : D3D11_ERROR_FILE_NOT_FOUND;
}

} // namespace d3dx11
