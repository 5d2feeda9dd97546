// D3DX11SaveTextureToFile: a 2D texture read back through a staging copy (every level of array
// slice 0, whose subresources come first) and written as PNG, JPEG, BMP or DDS, so that programs can take screenshots of a back
// buffer. A multisampled texture is refused: it would need resolving first.
#include <d3dx11.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "call_support.h"
#include "image.h"
#include "image_encoder.h"

namespace {

// Bytes from one row of a level to the next, and how many rows it has, in the level's format.
bool RowLayout(DXGI_FORMAT format, uint32_t width, uint32_t height, uint32_t& rowBytes, uint32_t& rows)
{
    switch (format) {
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM:
        rowBytes = std::max(1u, (width + 3) / 4) * 8;
        rows = std::max(1u, (height + 3) / 4);
        return true;
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
    case DXGI_FORMAT_BC5_UNORM:
    case DXGI_FORMAT_BC5_SNORM:
    case DXGI_FORMAT_BC6H_UF16:
    case DXGI_FORMAT_BC6H_SF16:
    case DXGI_FORMAT_BC7_UNORM:
    case DXGI_FORMAT_BC7_UNORM_SRGB:
        rowBytes = std::max(1u, (width + 3) / 4) * 16;
        rows = std::max(1u, (height + 3) / 4);
        return true;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_R10G10B10A2_UNORM:
    case DXGI_FORMAT_R32_FLOAT:
    case DXGI_FORMAT_R16G16_FLOAT:
        rowBytes = width * 4;
        rows = height;
        return true;
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    case DXGI_FORMAT_R32G32_FLOAT:
        rowBytes = width * 8;
        rows = height;
        return true;
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
        rowBytes = width * 16;
        rows = height;
        return true;
    default: return false;
    }
}

// The texture's levels, read through a staging copy.
HRESULT ReadBack(const char* function, ID3D11DeviceContext* pContext, ID3D11Texture2D* pTexture, d3dx11::Image& image)
{
    D3D11_TEXTURE2D_DESC desc = {};
    pTexture->GetDesc(&desc);
    if (desc.SampleDesc.Count > 1) {
        d3dx11::ReportCall(function,
                           "a multisampled texture cannot be read back; resolve it into a single-sampled one first");
        return E_FAIL;
    }
    uint32_t rowBytes = 0, rows = 0;
    if (!RowLayout(desc.Format, desc.Width, desc.Height, rowBytes, rows)) {
        d3dx11::ReportCall(function, "DXGI format " + std::to_string(static_cast<int>(desc.Format)) + " is not saved");
        return E_FAIL;
    }
    D3D11_TEXTURE2D_DESC stagingDesc = desc;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.BindFlags = 0;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    stagingDesc.MiscFlags = 0;
    ID3D11Device* device = nullptr;
    pContext->GetDevice(&device);
    ID3D11Texture2D* staging = nullptr;
    HRESULT hr = device->CreateTexture2D(&stagingDesc, nullptr, &staging);
    device->Release();
    if (FAILED(hr))
        return hr;
    pContext->CopyResource(staging, pTexture);
    image.format = desc.Format;
    for (UINT level = 0; level < desc.MipLevels && SUCCEEDED(hr); ++level) {
        const uint32_t width = std::max(1u, desc.Width >> level);
        const uint32_t height = std::max(1u, desc.Height >> level);
        RowLayout(desc.Format, width, height, rowBytes, rows);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        hr = pContext->Map(staging, level, D3D11_MAP_READ, 0, &mapped);
        if (FAILED(hr))
            break;
        d3dx11::MipLevel out;
        out.width = width;
        out.height = height;
        out.rowPitch = rowBytes;
        out.bytes.resize(static_cast<size_t>(rowBytes) * rows);
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(&out.bytes[static_cast<size_t>(row) * rowBytes],
                        static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                        rowBytes);
        pContext->Unmap(staging, level);
        image.levels.push_back(std::move(out));
    }
    staging->Release();
    return hr;
}

HRESULT Save(const char* function, ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
             D3DX11_IMAGE_FILE_FORMAT format, std::string path)
{
    if (!pContext || !pSrcTexture) {
        d3dx11::ReportCall(function, "pContext, pSrcTexture and pDestFile are required");
        return E_INVALIDARG;
    }
    ID3D11Texture2D* texture = nullptr;
    if (FAILED(pSrcTexture->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)))) {
        d3dx11::ReportCall(function, "pSrcTexture is not a 2D texture; only 2D textures are saved");
        return E_NOTIMPL;
    }
    try {
        d3dx11::Image image;
        HRESULT hr = ReadBack(function, pContext, texture, image);
        texture->Release();
        if (FAILED(hr))
            return hr;
        if (format != D3DX11_IFF_DDS)
            image.levels.resize(1);
        std::vector<uint8_t> bytes;
        std::string error;
        if (!d3dx11::EncodeImage(format, image, bytes, error)) {
            d3dx11::ReportCall(function, error);
            return E_FAIL;
        }
        std::replace(path.begin(), path.end(), '\\', '/');
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file && std::fclose(file) != 0)
            return E_FAIL;
        if (!written) {
            d3dx11::ReportCall(function, "cannot write '" + path + "'");
            return E_FAIL;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace

HRESULT WINAPI D3DX11SaveTextureToFileA(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                        D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCSTR pDestFile)
{
    const char* function = "D3DX11SaveTextureToFileA";
    if (!pDestFile) {
        d3dx11::ReportCall(function, "pContext, pSrcTexture and pDestFile are required");
        return E_INVALIDARG;
    }
    return Save(function, pContext, pSrcTexture, DestFormat, pDestFile);
}

HRESULT WINAPI D3DX11SaveTextureToFileW(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                        D3DX11_IMAGE_FILE_FORMAT DestFormat, LPCWSTR pDestFile)
{
    const char* function = "D3DX11SaveTextureToFileW";
    if (!pDestFile) {
        d3dx11::ReportCall(function, "pContext, pSrcTexture and pDestFile are required");
        return E_INVALIDARG;
    }
    return Save(function, pContext, pSrcTexture, DestFormat, d3dx11::Utf8Path(pDestFile));
}
