#include "texture_readback.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "call_support.h"
#include "texel_codec.h"

namespace d3dx11 {
namespace {

// What ReadBack needs of a texture of any dimension, and its staging copy.
struct Shape {
    UINT width = 1, height = 1, depth = 1, mipLevels = 1, arraySize = 1, samples = 1, misc = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    bool volume = false;
    bool oneDimensional = false;
};

HRESULT CreateStaging(ID3D11Device* device, ID3D11Resource* texture, Shape& shape, ID3D11Resource** staging)
{
    ID3D11Texture1D* line = nullptr;
    ID3D11Texture2D* flat = nullptr;
    ID3D11Texture3D* volume = nullptr;
    HRESULT hr = E_NOINTERFACE;
    if (SUCCEEDED(texture->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&flat)))) {
        D3D11_TEXTURE2D_DESC desc = {};
        flat->GetDesc(&desc);
        flat->Release();
        shape = {desc.Width,     desc.Height, 1, desc.MipLevels, desc.ArraySize, desc.SampleDesc.Count,
                 desc.MiscFlags, desc.Format};
        if (shape.samples > 1)
            return hr;
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture2D* created = nullptr;
        hr = device->CreateTexture2D(&desc, nullptr, &created);
        *staging = created;
    } else if (SUCCEEDED(texture->QueryInterface(IID_ID3D11Texture1D, reinterpret_cast<void**>(&line)))) {
        D3D11_TEXTURE1D_DESC desc = {};
        line->GetDesc(&desc);
        line->Release();
        shape = {desc.Width, 1, 1, desc.MipLevels, desc.ArraySize, 1, desc.MiscFlags, desc.Format};
        shape.oneDimensional = true;
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture1D* created = nullptr;
        hr = device->CreateTexture1D(&desc, nullptr, &created);
        *staging = created;
    } else if (SUCCEEDED(texture->QueryInterface(IID_ID3D11Texture3D, reinterpret_cast<void**>(&volume)))) {
        D3D11_TEXTURE3D_DESC desc = {};
        volume->GetDesc(&desc);
        volume->Release();
        shape = {desc.Width, desc.Height, desc.Depth, desc.MipLevels, 1, 1, desc.MiscFlags, desc.Format};
        shape.volume = true;
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture3D* created = nullptr;
        hr = device->CreateTexture3D(&desc, nullptr, &created);
        *staging = created;
    }
    return hr;
}

// Every subresource of the texture (each array slice's, or cube face's, mip levels in turn),
// read through a staging copy.
} // namespace

HRESULT ReadBack(const char* function, ID3D11DeviceContext* pContext, ID3D11Resource* pTexture, Image& image)
{
    ID3D11Device* device = nullptr;
    pContext->GetDevice(&device);
    Shape shape;
    ID3D11Resource* staging = nullptr;
    HRESULT hr = CreateStaging(device, pTexture, shape, &staging);
    device->Release();
    if (shape.samples > 1) {
        ReportCall(function, "a multisampled texture cannot be read back; resolve it into a single-sampled one first");
        return E_FAIL;
    }
    if (hr == E_NOINTERFACE) {
        ReportCall(function, "pSrcTexture is not a texture; only textures are saved");
        return E_NOTIMPL;
    }
    uint32_t rowBytes = 0, rows = 0;
    if (SUCCEEDED(hr) && !LevelLayout(shape.format, shape.width, shape.height, rowBytes, rows)) {
        ReportCall(function, "DXGI format " + std::to_string(static_cast<int>(shape.format)) + " is not saved");
        staging->Release();
        return E_FAIL;
    }
    if (FAILED(hr))
        return hr;
    pContext->CopyResource(staging, pTexture);
    image.format = shape.format;
    image.arraySize = shape.arraySize;
    image.cube = (shape.misc & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
    image.volume = shape.volume;
    image.oneDimensional = shape.oneDimensional;
    for (UINT slice = 0; slice < shape.arraySize && SUCCEEDED(hr); ++slice) {
        for (UINT level = 0; level < shape.mipLevels && SUCCEEDED(hr); ++level) {
            MipLevel out;
            out.width = std::max(1u, shape.width >> level);
            out.height = std::max(1u, shape.height >> level);
            out.depth = std::max(1u, shape.depth >> level);
            LevelLayout(shape.format, out.width, out.height, out.rowPitch, rows);
            const UINT subresource = level + slice * shape.mipLevels;
            D3D11_MAPPED_SUBRESOURCE mapped = {};
            hr = pContext->Map(staging, subresource, D3D11_MAP_READ, 0, &mapped);
            if (FAILED(hr))
                break;
            out.bytes.resize(static_cast<size_t>(out.rowPitch) * rows * out.depth);
            for (uint32_t z = 0; z < out.depth; ++z)
                for (uint32_t row = 0; row < rows; ++row)
                    std::memcpy(&out.bytes[(static_cast<size_t>(z) * rows + row) * out.rowPitch],
                                static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(z) * mapped.DepthPitch +
                                    static_cast<size_t>(row) * mapped.RowPitch,
                                out.rowPitch);
            pContext->Unmap(staging, subresource);
            image.levels.push_back(std::move(out));
        }
    }
    staging->Release();
    return hr;
}

} // namespace d3dx11
