// D3DX11LoadTextureFromTexture: a texture's slices and levels resized (with the load's Filter)
// and converted into another texture's, in the float colours the loader filters in. Levels the
// source lacks are made from the destination's previous level with the MipFilter; pSrcBox and
// pDstBox choose the regions of the first level. Both textures are read whole; each level written
// goes back whole, by UpdateSubresource (default usage) or a mapped write (staging).
#include <d3dx11.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "call_support.h"
#include "resample.h"
#include "texel_codec.h"
#include "texture_readback.h"

namespace {

constexpr const char* kFunction = "D3DX11LoadTextureFromTexture";

D3D11_USAGE UsageOf(ID3D11Resource* texture)
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    texture->GetType(&dimension);
    if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) {
        D3D11_TEXTURE1D_DESC desc = {};
        static_cast<ID3D11Texture1D*>(texture)->GetDesc(&desc);
        return desc.Usage;
    }
    if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D) {
        D3D11_TEXTURE3D_DESC desc = {};
        static_cast<ID3D11Texture3D*>(texture)->GetDesc(&desc);
        return desc.Usage;
    }
    D3D11_TEXTURE2D_DESC desc = {};
    static_cast<ID3D11Texture2D*>(texture)->GetDesc(&desc);
    return desc.Usage;
}

// The box of a level, or the whole level without one; false when the box leaves the level.
bool Region(const D3D11_BOX* box, const d3dx11::MipLevel& level, D3D11_BOX& region)
{
    region = box ? *box : D3D11_BOX {0, 0, 0, level.width, level.height, level.depth};
    return region.left < region.right && region.top < region.bottom && region.front < region.back &&
           region.right <= level.width && region.bottom <= level.height && region.back <= level.depth;
}

d3dx11::FloatImage Crop(const std::vector<d3dx11::Color>& texels, const d3dx11::MipLevel& level, const D3D11_BOX& box)
{
    d3dx11::FloatImage image;
    image.width = box.right - box.left;
    image.height = box.bottom - box.top;
    image.depth = box.back - box.front;
    for (UINT z = box.front; z < box.back; ++z)
        for (UINT y = box.top; y < box.bottom; ++y)
            for (UINT x = box.left; x < box.right; ++x)
                image.texels.push_back(texels[(size_t {z} * level.height + y) * level.width + x]);
    return image;
}

void Paste(const d3dx11::FloatImage& image, const D3D11_BOX& box, const d3dx11::MipLevel& level,
           std::vector<d3dx11::Color>& texels)
{
    size_t t = 0;
    for (UINT z = box.front; z < box.back; ++z)
        for (UINT y = box.top; y < box.bottom; ++y)
            for (UINT x = box.left; x < box.right; ++x)
                texels[(size_t {z} * level.height + y) * level.width + x] = image.texels[t++];
}

void ToLight(d3dx11::FloatImage& image, bool srgb, bool encode)
{
    if (!srgb)
        return;
    for (d3dx11::Color& texel : image.texels)
        for (int c = 0; c < 3; ++c)
            texel[c] = encode ? d3dx11::LinearToSrgb(texel[c]) : d3dx11::SrgbToLinear(texel[c]);
}

HRESULT Write(ID3D11DeviceContext* context, ID3D11Resource* texture, bool staging, UINT subresource,
              const d3dx11::MipLevel& level)
{
    const UINT depthPitch = static_cast<UINT>(level.bytes.size() / level.depth);
    if (!staging) {
        context->UpdateSubresource(texture, subresource, nullptr, level.bytes.data(), level.rowPitch, depthPitch);
        return S_OK;
    }
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    const HRESULT hr = context->Map(texture, subresource, D3D11_MAP_WRITE, 0, &mapped);
    if (FAILED(hr))
        return hr;
    const UINT rows = depthPitch / level.rowPitch;
    for (UINT z = 0; z < level.depth; ++z)
        for (UINT row = 0; row < rows; ++row)
            std::memcpy(static_cast<uint8_t*>(mapped.pData) + size_t {z} * mapped.DepthPitch +
                            size_t {row} * mapped.RowPitch,
                        &level.bytes[size_t {z} * depthPitch + size_t {row} * level.rowPitch], level.rowPitch);
    context->Unmap(texture, subresource);
    return S_OK;
}

bool FitsInFloats(const d3dx11::MipLevel& level)
{
    return uint64_t {level.width} * level.height * level.depth * sizeof(d3dx11::Color) <= d3dx11::kMaxFilteredBytes;
}

HRESULT Load(ID3D11DeviceContext* context, ID3D11Resource* source, const D3DX11_TEXTURE_LOAD_INFO& info,
             ID3D11Resource* destination)
{
    d3dx11::Image from;
    d3dx11::Image to;
    HRESULT hr = d3dx11::ReadBack(kFunction, context, source, from);
    if (SUCCEEDED(hr))
        hr = d3dx11::ReadBack(kFunction, context, destination, to);
    if (FAILED(hr))
        return hr;
    const D3D11_USAGE usage = UsageOf(destination);
    if (usage != D3D11_USAGE_DEFAULT && usage != D3D11_USAGE_STAGING) {
        d3dx11::ReportCall(kFunction, "pDstTexture must have default or staging usage to be written");
        return E_INVALIDARG;
    }
    if (!d3dx11::CanDecode(from.format) || !d3dx11::CanEncode(to.format)) {
        d3dx11::ReportCall(kFunction, "DXGI format " + std::to_string(static_cast<int>(from.format)) + " into " +
                                          std::to_string(static_cast<int>(to.format)) + " is not converted");
        return E_FAIL;
    }
    if (const std::string undecoded = d3dx11::UndecodedBlock(from); !undecoded.empty()) {
        d3dx11::ReportCall(kFunction, "pSrcTexture: " + undecoded);
        return E_FAIL;
    }
    const UINT fromMips = from.MipCount(), toMips = to.MipCount();
    if (info.SrcFirstMip >= fromMips || info.DstFirstMip >= toMips || info.SrcFirstElement >= from.arraySize ||
        info.DstFirstElement >= to.arraySize) {
        d3dx11::ReportCall(kFunction, "pLoadInfo->SrcFirstMip, DstFirstMip, SrcFirstElement or DstFirstElement is "
                                      "past the textures' levels or slices");
        return E_INVALIDARG;
    }
    const UINT elements = std::min({info.NumElements == D3DX11_DEFAULT ? UINT_MAX : info.NumElements,
                                    from.arraySize - info.SrcFirstElement, to.arraySize - info.DstFirstElement});
    const UINT mips = std::min(info.NumMips == D3DX11_DEFAULT || info.NumMips == 0 ? UINT_MAX : info.NumMips,
                               toMips - info.DstFirstMip);
    const bool srgbIn = d3dx11::IsSrgbFormat(from.format) ||
                        (info.Filter != D3DX11_DEFAULT && (info.Filter & D3DX11_FILTER_SRGB_IN));
    const bool srgbOut = d3dx11::IsSrgbFormat(to.format) ||
                         (info.Filter != D3DX11_DEFAULT && (info.Filter & D3DX11_FILTER_SRGB_OUT));
    const bool staging = usage == D3D11_USAGE_STAGING;
    for (UINT e = 0; e < elements; ++e) {
        d3dx11::FloatImage previous;
        for (UINT m = 0; m < mips; ++m) {
            const UINT toIndex = (info.DstFirstElement + e) * toMips + info.DstFirstMip + m;
            d3dx11::MipLevel& target = to.levels[toIndex];
            D3D11_BOX targetBox = {};
            if (!Region(m == 0 ? info.pDstBox : nullptr, target, targetBox)) {
                d3dx11::ReportCall(kFunction, "pLoadInfo->pDstBox is empty or outside the destination level");
                return E_INVALIDARG;
            }
            const UINT fromLevel = info.SrcFirstMip + m;
            const d3dx11::MipLevel& largest = fromLevel < fromMips ? from.levels[fromLevel] : target;
            if (!FitsInFloats(target) || !FitsInFloats(largest)) {
                d3dx11::ReportCall(
                    kFunction, "level " + std::to_string(info.DstFirstMip + m) + " is too large to be filtered here (" +
                                   std::to_string(d3dx11::kMaxFilteredBytes >> 20) + " MiB of float texels at most)");
                return E_OUTOFMEMORY;
            }
            d3dx11::FloatImage image;
            if (fromLevel < fromMips) {
                const d3dx11::MipLevel& level = from.levels[(info.SrcFirstElement + e) * fromMips + fromLevel];
                D3D11_BOX sourceBox = {};
                if (!Region(m == 0 ? info.pSrcBox : nullptr, level, sourceBox)) {
                    d3dx11::ReportCall(kFunction, "pLoadInfo->pSrcBox is empty or outside the source level");
                    return E_INVALIDARG;
                }
                image = Crop(d3dx11::DecodeLevel(from.format, level), level, sourceBox);
                ToLight(image, srgbIn, false);
                image = d3dx11::Resize(image, targetBox.right - targetBox.left, targetBox.bottom - targetBox.top,
                                       targetBox.back - targetBox.front, info.Filter, D3DX11_FILTER_TRIANGLE);
            } else {
                image = d3dx11::Resize(previous, targetBox.right, targetBox.bottom, targetBox.back, info.MipFilter,
                                       D3DX11_FILTER_BOX);
            }
            previous = image;
            // What the box leaves of the level is kept, so that part must decode.
            const bool whole = targetBox.left == 0 && targetBox.top == 0 && targetBox.front == 0 &&
                               targetBox.right == target.width && targetBox.bottom == target.height &&
                               targetBox.back == target.depth;
            if (const std::string undecoded = whole ? std::string() : d3dx11::UndecodedBlock(to.format, target);
                !undecoded.empty()) {
                d3dx11::ReportCall(kFunction, "pDstTexture: " + undecoded);
                return E_FAIL;
            }
            std::vector<d3dx11::Color> texels = whole ? std::vector<d3dx11::Color>(size_t {target.width} *
                                                                                   target.height * target.depth)
                                                      : d3dx11::DecodeLevel(to.format, target);
            ToLight(image, srgbOut, true);
            Paste(image, targetBox, target, texels);
            target = d3dx11::EncodeLevel(to.format, texels, target.width, target.height, target.depth);
            hr = Write(context, destination, staging, toIndex, target);
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

} // namespace

HRESULT WINAPI D3DX11LoadTextureFromTexture(ID3D11DeviceContext* pContext, ID3D11Resource* pSrcTexture,
                                            D3DX11_TEXTURE_LOAD_INFO* pLoadInfo, ID3D11Resource* pDstTexture)
{
    if (!pContext || !pSrcTexture || !pDstTexture) {
        d3dx11::ReportCall(kFunction, "pContext, pSrcTexture and pDstTexture are required");
        return E_INVALIDARG;
    }
    try {
        return Load(pContext, pSrcTexture, pLoadInfo ? *pLoadInfo : D3DX11_TEXTURE_LOAD_INFO(), pDstTexture);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
