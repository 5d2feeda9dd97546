#include "load_info.h"

#include <algorithm>
#include <cmath>

#include "mip_chain.h"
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

// Where each of r, g, b, a sits in a texel of the format; alpha -1 when the format has none.
bool ChannelOrder(DXGI_FORMAT format, int order[4])
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB: order[0] = 0, order[1] = 1, order[2] = 2, order[3] = 3; return true;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: order[0] = 2, order[1] = 1, order[2] = 0, order[3] = 3; return true;
    case DXGI_FORMAT_B8G8R8X8_UNORM: order[0] = 2, order[1] = 1, order[2] = 0, order[3] = -1; return true;
    default: return false;
    }
}

void Convert(Image& image, DXGI_FORMAT to)
{
    int from[4] = {0, 1, 2, 3};
    int into[4] = {0, 1, 2, 3};
    ChannelOrder(image.format, from);
    ChannelOrder(to, into);
    for (MipLevel& level : image.levels) {
        for (size_t i = 0; i + 4 <= level.bytes.size(); i += 4) {
            uint8_t texel[4];
            for (int c = 0; c < 4; ++c)
                texel[c] = from[c] < 0 ? 255 : level.bytes[i + static_cast<size_t>(from[c])];
            for (int c = 0; c < 4; ++c) {
                if (into[c] >= 0)
                    level.bytes[i + static_cast<size_t>(into[c])] = texel[c];
            }
            if (into[3] < 0)
                level.bytes[i + 3] = 255;
        }
    }
    image.format = to;
}

bool IsPointFilter(UINT filter)
{
    const UINT chosen = IsDefault(filter) ? static_cast<UINT>(D3DX11_FILTER_TRIANGLE) : filter & 0xFF;
    return chosen == D3DX11_FILTER_POINT || chosen == D3DX11_FILTER_NONE;
}

// A volume at the size pLoadInfo gives, from its top level; its mip levels are made again.
bool ResizeVolume(Image& image, uint32_t width, uint32_t height, uint32_t depth, UINT filter, std::string& error)
{
    if (width > kMaxVolumeSide || height > kMaxVolumeSide || depth > kMaxVolumeSide) {
        error = "pLoadInfo->Width, Height and Depth " + std::to_string(width) + " x " + std::to_string(height) + " x " +
                std::to_string(depth) + " are outside 1 to " + std::to_string(kMaxVolumeSide) + " for a volume";
        return false;
    }
    if (!CanMakeMips(image.format)) {
        error = "pLoadInfo->Width, Height and Depth: compressed and float volumes are not resized";
        return false;
    }
    if (uint64_t {width} * height * depth * 4 > kMaxDecodedBytes) {
        error = "pLoadInfo->Width, Height and Depth " + std::to_string(width) + " x " + std::to_string(height) + " x " +
                std::to_string(depth) + " would take more than the " + std::to_string(kMaxDecodedBytes >> 20) +
                " MiB a decoded image may";
        return false;
    }
    MipLevel top = ResampleVolume(image.levels[0], width, height, depth, IsPointFilter(filter));
    image.levels.clear();
    image.levels.push_back(std::move(top));
    return true;
}

// The top level at a new size: the nearest texel for the point filter (and none), otherwise
// bilinear between the four nearest.
MipLevel Resample(const MipLevel& source, uint32_t width, uint32_t height, bool point)
{
    MipLevel level;
    level.width = width;
    level.height = height;
    level.rowPitch = width * 4;
    level.bytes.resize(static_cast<size_t>(level.rowPitch) * height);
    const auto at = [&](uint32_t x, uint32_t y, int c) {
        return static_cast<float>(
            source.bytes[static_cast<size_t>(y) * source.rowPitch + x * 4 + static_cast<uint32_t>(c)]);
    };
    for (uint32_t y = 0; y < height; ++y) {
        const float sy = std::clamp((static_cast<float>(y) + 0.5f) * source.height / height - 0.5f, 0.0f,
                                    static_cast<float>(source.height - 1));
        for (uint32_t x = 0; x < width; ++x) {
            const float sx = std::clamp((static_cast<float>(x) + 0.5f) * source.width / width - 0.5f, 0.0f,
                                        static_cast<float>(source.width - 1));
            uint8_t* out = &level.bytes[static_cast<size_t>(y) * level.rowPitch + x * 4];
            if (point) {
                const uint32_t nx = std::min(static_cast<uint32_t>(x * source.width / width), source.width - 1);
                const uint32_t ny = std::min(static_cast<uint32_t>(y * source.height / height), source.height - 1);
                for (int c = 0; c < 4; ++c)
                    out[c] = static_cast<uint8_t>(at(nx, ny, c));
                continue;
            }
            const uint32_t x0 = static_cast<uint32_t>(sx), y0 = static_cast<uint32_t>(sy);
            const uint32_t x1 = std::min(x0 + 1, source.width - 1), y1 = std::min(y0 + 1, source.height - 1);
            const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * fx;
                const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * fx;
                out[c] = static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
            }
        }
    }
    return level;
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
    Image image = std::move(stored);
    const uint32_t storedWidth = image.levels[0].width;
    const uint32_t storedHeight = image.levels[0].height;
    const uint32_t storedDepth = image.levels[0].depth;
    const uint32_t storedLevels = image.MipCount();
    const bool makeable = CanMakeMips(image.format);

    // Format: the file's, or one of the 8-bit four-channel formats the file's converts to.
    const DXGI_FORMAT format = load.Format == DXGI_FORMAT_FROM_FILE ||
                                       load.Format == static_cast<DXGI_FORMAT>(D3DX11_DEFAULT) ||
                                       load.Format == DXGI_FORMAT_UNKNOWN
                                   ? image.format
                                   : load.Format;
    int order[4];
    if (format != image.format && !(makeable && ChannelOrder(format, order))) {
        error = "pLoadInfo->Format " + std::to_string(static_cast<int>(format)) + " is not one that a file of format " +
                std::to_string(static_cast<int>(image.format)) +
                " converts to (8-bit RGBA and BGRA formats convert into each other)";
        return false;
    }

    // Size: a new size resamples the top level and makes the chain again; Depth applies to
    // volumes only.
    const uint32_t width = IsDefault(load.Width) ? storedWidth : load.Width;
    const uint32_t height = IsDefault(load.Height) ? storedHeight : load.Height;
    const uint32_t depth = IsDefault(load.Depth) || !image.volume ? storedDepth : load.Depth;
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        error = "pLoadInfo->Width and Height " + std::to_string(width) + " x " + std::to_string(height) +
                " are outside 1 to 16384";
        return false;
    }
    if (image.oneDimensional && height != 1) {
        error = "pLoadInfo->Height " + std::to_string(height) + ": a 1D texture is one texel high";
        return false;
    }
    if (image.volume && (width != storedWidth || height != storedHeight || depth != storedDepth)) {
        if (!ResizeVolume(image, width, height, depth, load.Filter, error))
            return false;
    } else if (width != storedWidth || height != storedHeight) {
        if (!image.SingleImage()) {
            error = "pLoadInfo->Width and Height: cube maps, arrays and volumes are not resized";
            return false;
        }
        if (!makeable) {
            error = "pLoadInfo->Width and Height: compressed and float images are not resized";
            return false;
        }
        const UINT filter = IsDefault(load.Filter) ? static_cast<UINT>(D3DX11_FILTER_TRIANGLE) : load.Filter & 0xFF;
        MipLevel top = Resample(image.levels[0], width, height,
                                filter == D3DX11_FILTER_POINT || filter == D3DX11_FILTER_NONE);
        image.levels.clear();
        image.levels.push_back(std::move(top));
    }

    // Levels: the full chain by default, the file's with D3DX11_FROM_FILE, or as many as asked;
    // each slice, and a volume over its depth, makes its own.
    const uint32_t full = FullChainLength(width, height, depth);
    uint32_t levels = load.MipLevels == D3DX11_FROM_FILE ? storedLevels
                      : (load.MipLevels == D3DX11_DEFAULT || load.MipLevels == 0)
                          ? full
                          : std::min<uint32_t>(load.MipLevels, full);
    const uint32_t first = IsDefault(load.FirstMipLevel) ? 0 : load.FirstMipLevel;
    std::vector<std::vector<MipLevel>> slices = SplitSlices(image);
    for (std::vector<MipLevel>& slice : slices) {
        if (makeable && !image.volume && slice.size() < levels) {
            Image chain;
            chain.format = image.format;
            chain.levels = std::move(slice);
            GenerateMipChain(chain);
            slice = std::move(chain.levels);
        } else if (makeable && image.volume && slice.size() < levels) {
            GenerateVolumeMipChain(slice);
        }
        levels = std::min<uint32_t>(levels, static_cast<uint32_t>(slice.size()));
    }
    if (first >= levels) {
        error = "pLoadInfo->FirstMipLevel " + std::to_string(first) + " is past the image's " + std::to_string(levels) +
                " mip levels";
        return false;
    }
    for (std::vector<MipLevel>& slice : slices) {
        slice.resize(levels);
        for (uint32_t level = first; level < levels; ++level)
            image.levels.push_back(std::move(slice[level]));
    }
    if (format != image.format)
        Convert(image, format);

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
