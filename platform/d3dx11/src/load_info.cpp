#include "load_info.h"

#include <algorithm>

#include "level_conversion.h"
#include "mip_chain.h"
#include "texel_codec.h"
#include "volume_levels.h"

namespace d3dx11 {
namespace {

bool IsDefault(UINT value)
{
    return value == D3DX11_DEFAULT || value == D3DX11_FROM_FILE || value == 0;
}

uint32_t FullChainLength(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1 || depth > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        depth = std::max(1u, depth / 2);
        ++levels;
    }
    return levels;
}

// The mip chain of each slice, in subresource order.
std::vector<std::vector<MipLevel>> SplitSlices(Image& image)
{
    std::vector<std::vector<MipLevel>> slices(image.arraySize);
    const uint32_t levels = image.MipCount();
    for (uint32_t slice = 0; slice < image.arraySize; ++slice)
        for (uint32_t level = 0; level < levels; ++level)
            slices[slice].push_back(std::move(image.levels[size_t {slice} * levels + level]));
    image.levels.clear();
    return slices;
}

bool IsDefaultFormat(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_FROM_FILE || format == static_cast<DXGI_FORMAT>(D3DX11_DEFAULT) ||
           format == DXGI_FORMAT_UNKNOWN;
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}

std::string Size(uint32_t width, uint32_t height, uint32_t depth, bool volume)
{
    return Number(width) + " x " + Number(height) + (volume ? " x " + Number(depth) : std::string());
}

// Why a texture of this shape is not made from image, or empty: Direct3D's limits, and the memory
// a decoded image (and a slice filtered in float colours, 16 bytes a texel) may take.
std::string CheckTarget(const Image& image, uint32_t width, uint32_t height, uint32_t depth, DXGI_FORMAT format,
                        bool filtered)
{
    const uint32_t limit = image.volume ? kMaxVolumeSide : kMaxTextureSide;
    const char* fields = image.volume ? "pLoadInfo->Width, Height and Depth " : "pLoadInfo->Width and Height ";
    if (width > limit || height > limit || depth > limit)
        return fields + Size(width, height, depth, image.volume) + " are outside 1 to " + Number(limit) +
               (image.volume ? " for a volume" : "");
    if (image.oneDimensional && height != 1)
        return "pLoadInfo->Height " + Number(height) + ": a 1D texture is one texel high";
    if (image.cube && width != height)
        return fields + Size(width, height, depth, false) + ": the faces of a cube map are square";
    uint32_t rowBytes = 0, rows = 0;
    LevelLayout(format, width, height, rowBytes, rows);
    if (uint64_t {rowBytes} * rows * depth * image.arraySize > kMaxDecodedBytes ||
        (filtered && uint64_t {width} * height * depth * sizeof(Color) > kMaxFilteredBytes))
        return fields + Size(width, height, depth, image.volume) + " would take more than the " +
               Number(kMaxDecodedBytes >> 20) + " MiB a decoded image may";
    const MipLevel& top = image.levels[0];
    if (filtered && uint64_t {top.width} * top.height * top.depth * sizeof(Color) > kMaxFilteredBytes)
        return "pLoadInfo: a " + Size(top.width, top.height, top.depth, image.volume) +
               " image is too large to be resized, converted or given mip levels here (" +
               Number(kMaxFilteredBytes >> 20) + " MiB of float texels at most)";
    return std::string();
}

} // namespace

D3DX11_IMAGE_INFO DescribeStoredImage(const Image& stored, ImageFile kind)
{
    D3DX11_IMAGE_INFO info = {};
    info.Width = stored.levels[0].width;
    info.Height = stored.levels[0].height;
    info.Depth = stored.levels[0].depth;
    info.ArraySize = stored.arraySize;
    info.MipLevels = stored.MipCount();
    info.MiscFlags = stored.cube ? static_cast<UINT>(D3D11_RESOURCE_MISC_TEXTURECUBE) : 0;
    info.Format = stored.format;
    info.ResourceDimension = stored.volume           ? D3D11_RESOURCE_DIMENSION_TEXTURE3D
                             : stored.oneDimensional ? D3D11_RESOURCE_DIMENSION_TEXTURE1D
                                                     : D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    switch (kind) {
    case ImageFile::Bmp: info.ImageFileFormat = D3DX11_IFF_BMP; break;
    case ImageFile::Jpeg: info.ImageFileFormat = D3DX11_IFF_JPG; break;
    case ImageFile::Png: info.ImageFileFormat = D3DX11_IFF_PNG; break;
    case ImageFile::Dds: info.ImageFileFormat = D3DX11_IFF_DDS; break;
    // D3DX11 names no TGA format; 2 is the value its predecessor gave TGA files.
    case ImageFile::Tga: info.ImageFileFormat = static_cast<D3DX11_IMAGE_FILE_FORMAT>(2); break;
    }
    return info;
}

bool ApplyLoadInfo(Image stored, ImageFile kind, const D3DX11_IMAGE_LOAD_INFO* info, TextureContents& texture,
                   std::string& error)
{
    const D3DX11_IMAGE_LOAD_INFO defaults;
    const D3DX11_IMAGE_LOAD_INFO& load = info ? *info : defaults;
    if (load.pSrcInfo)
        *load.pSrcInfo = DescribeStoredImage(stored, kind);
    const MipLevel& top = stored.levels[0];
    const uint32_t storedLevels = stored.MipCount();

    // Format, size and levels: the file's by default; a new format or size means decoding every
    // slice to float colours and encoding it again.
    const DXGI_FORMAT format = IsDefaultFormat(load.Format) ? stored.format : load.Format;
    const uint32_t width = IsDefault(load.Width) ? top.width : load.Width;
    const uint32_t height = IsDefault(load.Height) ? top.height : load.Height;
    const uint32_t depth = IsDefault(load.Depth) || !stored.volume ? top.depth : load.Depth;
    const bool resize = width != top.width || height != top.height || depth != top.depth;
    const bool convert = format != stored.format;
    if ((resize || convert) && !CanDecode(stored.format)) {
        error = std::string(resize ? "pLoadInfo->Width and Height"
                                   : "pLoadInfo->Format " + Number(static_cast<int>(format))) +
                ": images of DXGI format " + Number(static_cast<int>(stored.format)) +
                " are kept as stored, not decoded to be resized or converted";
        return false;
    }
    if (convert && !CanEncode(format)) {
        error = "pLoadInfo->Format " + Number(static_cast<int>(format)) + " is not one that a file of format " +
                Number(static_cast<int>(stored.format)) + " converts to (the formats the loader reads are written)";
        return false;
    }

    // Levels: the full chain by default, the file's with D3DX11_FROM_FILE, or as many as asked.
    // The default load completes the chain of 8-bit colour images only; compressed and float
    // files keep the levels they hold unless more are asked for.
    const uint32_t full = FullChainLength(width, height, depth);
    const bool asked = load.MipLevels != D3DX11_DEFAULT && load.MipLevels != 0 && load.MipLevels != D3DX11_FROM_FILE;
    uint32_t levels = load.MipLevels == D3DX11_FROM_FILE ? std::min(storedLevels, full)
                      : asked                            ? std::min<uint32_t>(load.MipLevels, full)
                                                         : full;
    if (!asked && !resize && !convert && !CanMakeMips(stored.format))
        levels = std::min(levels, storedLevels);
    const bool fastMips = !resize && !convert && CanMakeMips(stored.format) && !IsSrgbFormat(stored.format) &&
                          (IsDefault(load.MipFilter) || (load.MipFilter & 0xFF) == D3DX11_FILTER_BOX);
    const bool generate = levels > storedLevels;
    if (generate && !CanDecode(stored.format)) {
        error = "pLoadInfo->MipLevels " + Number(levels) + ": the mip levels of DXGI format " +
                Number(static_cast<int>(stored.format)) + " are not made here; the file holds " + Number(storedLevels);
        return false;
    }
    const bool filtered = resize || convert || (generate && !fastMips);
    if (filtered) {
        if (std::string undecoded = UndecodedBlock(stored); !undecoded.empty()) {
            error = "the image is kept as stored, not filtered: " + undecoded;
            return false;
        }
    }
    const std::string refused = CheckTarget(stored, width, height, depth, format, filtered);
    if (!refused.empty()) {
        error = refused;
        return false;
    }
    const uint32_t first = IsDefault(load.FirstMipLevel) ? 0 : load.FirstMipLevel;
    if (first >= levels) {
        error = "pLoadInfo->FirstMipLevel " + Number(first) + " is past the image's " + Number(levels) + " mip levels";
        return false;
    }

    Image image = std::move(stored);
    SliceConversion conversion;
    conversion.from = image.format;
    conversion.to = format;
    conversion.resize = resize;
    conversion.width = width;
    conversion.height = height;
    conversion.depth = depth;
    conversion.levels = levels;
    conversion.filter = load.Filter;
    conversion.mipFilter = load.MipFilter;
    std::vector<std::vector<MipLevel>> slices = SplitSlices(image);
    for (std::vector<MipLevel>& slice : slices) {
        if (filtered) {
            slice = ConvertSlice(slice, conversion);
        } else if (generate && image.volume) {
            GenerateVolumeMipChain(slice);
        } else if (generate) {
            Image chain;
            chain.format = image.format;
            chain.levels = std::move(slice);
            GenerateMipChain(chain);
            slice = std::move(chain.levels);
        }
        slice.resize(levels);
        for (uint32_t level = first; level < levels; ++level)
            image.levels.push_back(std::move(slice[level]));
    }
    image.format = format;

    D3D11_TEXTURE2D_DESC& desc = texture.desc;
    desc = {};
    desc.Width = image.levels[0].width;
    desc.Height = image.levels[0].height;
    desc.MipLevels = image.MipCount();
    desc.ArraySize = image.arraySize;
    desc.Format = image.format;
    desc.SampleDesc.Count = 1;
    desc.Usage = load.Usage == static_cast<D3D11_USAGE>(D3DX11_DEFAULT) ? D3D11_USAGE_DEFAULT : load.Usage;
    desc.BindFlags = load.BindFlags == D3DX11_DEFAULT ? static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE) : load.BindFlags;
    desc.CPUAccessFlags = load.CpuAccessFlags == D3DX11_DEFAULT ? 0 : load.CpuAccessFlags;
    desc.MiscFlags = load.MiscFlags == D3DX11_DEFAULT ? 0 : load.MiscFlags;
    if (image.cube)
        desc.MiscFlags |= D3D11_RESOURCE_MISC_TEXTURECUBE;
    texture.image = std::move(image);
    return true;
}

} // namespace d3dx11
