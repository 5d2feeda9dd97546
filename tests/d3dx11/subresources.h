// Every subresource of a 1D, 2D or 3D texture, read through a staging copy and Map(READ), rows
// packed, in subresource order, for comparing textures byte for byte or decoding their texels.
#pragma once

#include <d3d11.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "texel_codec.h"

namespace d3dx11_test {

struct Subresources {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT mipLevels = 0;
    UINT arraySize = 0;
    UINT miscFlags = 0;
    std::vector<d3dx11::MipLevel> levels;

    const d3dx11::MipLevel& At(UINT slice, UINT level) const { return levels[slice * mipLevels + level]; }
};

inline Subresources ReadSubresources(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Resource* texture)
{
    Subresources out;
    UINT width = 1, height = 1, depth = 1;
    ID3D11Resource* staging = nullptr;
    ID3D11Texture1D* line = nullptr;
    ID3D11Texture2D* flat = nullptr;
    ID3D11Texture3D* volume = nullptr;
    if (SUCCEEDED(texture->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&flat)))) {
        D3D11_TEXTURE2D_DESC desc = {};
        flat->GetDesc(&desc);
        flat->Release();
        width = desc.Width, height = desc.Height;
        out = {desc.Format, desc.MipLevels, desc.ArraySize, desc.MiscFlags, {}};
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture2D* created = nullptr;
        device->CreateTexture2D(&desc, nullptr, &created);
        staging = created;
    } else if (SUCCEEDED(texture->QueryInterface(IID_ID3D11Texture1D, reinterpret_cast<void**>(&line)))) {
        D3D11_TEXTURE1D_DESC desc = {};
        line->GetDesc(&desc);
        line->Release();
        width = desc.Width;
        out = {desc.Format, desc.MipLevels, desc.ArraySize, desc.MiscFlags, {}};
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture1D* created = nullptr;
        device->CreateTexture1D(&desc, nullptr, &created);
        staging = created;
    } else if (SUCCEEDED(texture->QueryInterface(IID_ID3D11Texture3D, reinterpret_cast<void**>(&volume)))) {
        D3D11_TEXTURE3D_DESC desc = {};
        volume->GetDesc(&desc);
        volume->Release();
        width = desc.Width, height = desc.Height, depth = desc.Depth;
        out = {desc.Format, desc.MipLevels, 1, desc.MiscFlags, {}};
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture3D* created = nullptr;
        device->CreateTexture3D(&desc, nullptr, &created);
        staging = created;
    }
    if (!staging)
        return out;
    context->CopyResource(staging, texture);
    for (UINT slice = 0; slice < out.arraySize; ++slice)
        for (UINT level = 0; level < out.mipLevels; ++level) {
            d3dx11::MipLevel read;
            read.width = std::max(1u, width >> level);
            read.height = std::max(1u, height >> level);
            read.depth = std::max(1u, depth >> level);
            uint32_t rows = 0;
            d3dx11::LevelLayout(out.format, read.width, read.height, read.rowPitch, rows);
            D3D11_MAPPED_SUBRESOURCE mapped = {};
            const UINT subresource = level + slice * out.mipLevels;
            if (FAILED(context->Map(staging, subresource, D3D11_MAP_READ, 0, &mapped)))
                break;
            read.bytes.resize(size_t {read.rowPitch} * rows * read.depth);
            for (UINT z = 0; z < read.depth; ++z)
                for (UINT row = 0; row < rows; ++row)
                    std::memcpy(&read.bytes[(size_t {z} * rows + row) * read.rowPitch],
                                static_cast<const uint8_t*>(mapped.pData) + size_t {z} * mapped.DepthPitch +
                                    size_t {row} * mapped.RowPitch,
                                read.rowPitch);
            context->Unmap(staging, subresource);
            out.levels.push_back(std::move(read));
        }
    staging->Release();
    return out;
}

} // namespace d3dx11_test
