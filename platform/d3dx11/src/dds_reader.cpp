#include "dds_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "texel_codec.h"

namespace d3dx11 {
namespace {

constexpr size_t kMagicBytes = 4;
constexpr size_t kHeaderBytes = 124;
constexpr size_t kDx10HeaderBytes = 20;

constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr uint32_t kDimensionTexture1D = 2;
constexpr uint32_t kDimensionTexture2D = 3;
constexpr uint32_t kDimensionTexture3D = 4;
constexpr uint32_t kDx10MiscTextureCube = 0x4;

constexpr uint32_t FourCc(const char (&code)[5])
{
    return static_cast<uint32_t>(code[0]) | static_cast<uint32_t>(code[1]) << 8 | static_cast<uint32_t>(code[2]) << 16 |
           static_cast<uint32_t>(code[3]) << 24;
}

uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// How the file stores its texels, and what the texture will hold.
struct Layout {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t blockBytes = 0; // compressed: bytes per 4 x 4 block
    uint32_t fileTexelBytes = 0; // uncompressed: bytes per texel in the file
    // Uncompressed files the texture cannot hold as stored become R8G8B8A8: the file byte of
    // each of r, g, b (and a, or -1 for opaque).
    bool convert = false;
    int source[4] = {0, 1, 2, 3};
};

// Any block-compressed format, and every uncompressed one the texel codec knows.
std::optional<Layout> FromDxgiFormat(uint32_t value)
{
    const DXGI_FORMAT format = static_cast<DXGI_FORMAT>(value);
    if (const uint32_t block = BlockBytes(format))
        return Layout {format, block};
    if (const uint32_t texel = TexelBytes(format))
        return Layout {format, 0, texel};
    return std::nullopt;
}

std::optional<Layout> FromFourCc(uint32_t fourCc)
{
    if (fourCc == FourCc("DXT1"))
        return Layout {DXGI_FORMAT_BC1_UNORM, 8};
    if (fourCc == FourCc("DXT2") || fourCc == FourCc("DXT3"))
        return Layout {DXGI_FORMAT_BC2_UNORM, 16};
    if (fourCc == FourCc("DXT4") || fourCc == FourCc("DXT5"))
        return Layout {DXGI_FORMAT_BC3_UNORM, 16};
    if (fourCc == FourCc("ATI1") || fourCc == FourCc("BC4U"))
        return Layout {DXGI_FORMAT_BC4_UNORM, 8};
    if (fourCc == FourCc("BC4S"))
        return Layout {DXGI_FORMAT_BC4_SNORM, 8};
    if (fourCc == FourCc("ATI2") || fourCc == FourCc("BC5U"))
        return Layout {DXGI_FORMAT_BC5_UNORM, 16};
    if (fourCc == FourCc("BC5S"))
        return Layout {DXGI_FORMAT_BC5_SNORM, 16};
    // Files of 16- and 32-bit channels name their Direct3D 9 format number in the code.
    switch (fourCc) {
    case 36: return FromDxgiFormat(DXGI_FORMAT_R16G16B16A16_UNORM);
    case 110: return FromDxgiFormat(DXGI_FORMAT_R16G16B16A16_SNORM);
    case 111: return FromDxgiFormat(DXGI_FORMAT_R16_FLOAT);
    case 112: return FromDxgiFormat(DXGI_FORMAT_R16G16_FLOAT);
    case 113: return FromDxgiFormat(DXGI_FORMAT_R16G16B16A16_FLOAT);
    case 114: return FromDxgiFormat(DXGI_FORMAT_R32_FLOAT);
    case 115: return FromDxgiFormat(DXGI_FORMAT_R32G32_FLOAT);
    case 116: return FromDxgiFormat(DXGI_FORMAT_R32G32B32A32_FLOAT);
    default: return std::nullopt;
    }
}

std::optional<Layout> FromMasks(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    Layout layout {DXGI_FORMAT_R8G8B8A8_UNORM, 0, bits / 8};
    // A channel is one whole byte of the texel; a mask past a 24-bit texel's third byte names none.
    auto byteOf = [bits](uint32_t mask) {
        for (int i = 0; i < 4 && i < static_cast<int>(bits / 8); ++i)
            if (mask == 0xFFu << (8 * i))
                return i;
        return -2;
    };
    const int rgb[3] = {byteOf(r), byteOf(g), byteOf(b)};
    if (std::find(rgb, rgb + 3, -2) != rgb + 3 || (bits != 24 && bits != 32))
        return std::nullopt;
    const int alpha = a ? byteOf(a) : -1;
    if (alpha == -2)
        return std::nullopt;
    if (bits == 32 && alpha == 3 && rgb[0] == 0 && rgb[1] == 1 && rgb[2] == 2)
        return layout;
    if (bits == 32 && alpha == 3 && rgb[0] == 2 && rgb[1] == 1 && rgb[2] == 0)
        return Layout {DXGI_FORMAT_B8G8R8A8_UNORM, 0, 4};
    layout.convert = true;
    layout.source[0] = rgb[0];
    layout.source[1] = rgb[1];
    layout.source[2] = rgb[2];
    layout.source[3] = alpha;
    return layout;
}

MipLevel CopyLevel(const Layout& layout, uint32_t width, uint32_t height, const uint8_t* at)
{
    MipLevel level;
    level.width = width;
    level.height = height;
    if (layout.blockBytes) {
        level.rowPitch = std::max(1u, (width + 3) / 4) * layout.blockBytes;
        level.bytes.assign(at, at + static_cast<size_t>(level.rowPitch) * std::max(1u, (height + 3) / 4));
        return level;
    }
    if (!layout.convert) {
        level.rowPitch = width * layout.fileTexelBytes;
        level.bytes.assign(at, at + static_cast<size_t>(level.rowPitch) * height);
        return level;
    }
    level.rowPitch = width * 4;
    level.bytes.resize(static_cast<size_t>(level.rowPitch) * height);
    const size_t texels = static_cast<size_t>(width) * height;
    for (size_t t = 0; t < texels; ++t) {
        const uint8_t* texel = at + t * layout.fileTexelBytes;
        for (int c = 0; c < 4; ++c)
            level.bytes[t * 4 + c] = layout.source[c] < 0 ? 0xFF : texel[layout.source[c]];
    }
    return level;
}

size_t FileLevelBytes(const Layout& layout, uint32_t width, uint32_t height)
{
    if (layout.blockBytes)
        return static_cast<size_t>(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4) * layout.blockBytes;
    return static_cast<size_t>(width) * height * layout.fileTexelBytes;
}

} // namespace

bool IsDds(const uint8_t* data, size_t size)
{
    return size >= kMagicBytes && std::memcmp(data, "DDS ", kMagicBytes) == 0;
}

// The shape a header gives: slices (six per cube) and depth, checked against Direct3D's limits.
struct Shape {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t arraySize = 1;
    bool cube = false;
    bool volume = false;
    bool oneDimensional = false;
};

bool CheckShape(const Shape& shape, std::string& error)
{
    const uint32_t limit = shape.volume ? kMaxVolumeSide : kMaxTextureSide;
    if (shape.width == 0 || shape.height == 0 || shape.depth == 0 || shape.width > limit || shape.height > limit ||
        shape.depth > limit) {
        error = "size " + std::to_string(shape.width) + " x " + std::to_string(shape.height) + " x " +
                std::to_string(shape.depth) + " is outside 1 to " + std::to_string(limit) + " per side";
        return false;
    }
    if (shape.oneDimensional && shape.height != 1) {
        error = "a 1D texture is one texel high, not " + std::to_string(shape.height);
        return false;
    }
    if (shape.cube && shape.width != shape.height) {
        error = "cube maps need square faces, not " + std::to_string(shape.width) + " x " +
                std::to_string(shape.height);
        return false;
    }
    if (shape.arraySize == 0 || shape.arraySize > kMaxArraySize) {
        error = "an array of " + std::to_string(shape.arraySize) + " slices is outside 1 to " +
                std::to_string(kMaxArraySize);
        return false;
    }
    return true;
}

bool ReadDds(const uint8_t* data, size_t size, Image& image, std::string& error)
{
    if (!IsDds(data, size) || size < kMagicBytes + kHeaderBytes || ReadU32(data + kMagicBytes) != kHeaderBytes) {
        error = "not a DDS file, or its header is cut short";
        return false;
    }
    const uint8_t* header = data + kMagicBytes;
    const uint32_t flags = ReadU32(header + 4);
    const uint32_t pixelFlags = ReadU32(header + 76);
    const uint32_t fourCc = ReadU32(header + 80);
    const uint32_t caps2 = ReadU32(header + 108);
    const uint32_t mipCount = (flags & kFlagMipMapCount) && ReadU32(header + 24) ? ReadU32(header + 24) : 1;
    size_t at = kMagicBytes + kHeaderBytes;
    Shape shape;
    shape.height = ReadU32(header + 8);
    shape.width = ReadU32(header + 12);
    shape.volume = (caps2 & kCaps2Volume) != 0;
    if (shape.volume)
        shape.depth = (flags & kFlagDepth) ? ReadU32(header + 20) : 0;
    if (caps2 & kCaps2CubeMap) {
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) {
            error = "cube maps without all six faces are not supported";
            return false;
        }
        shape.cube = true;
        shape.arraySize = 6;
    }

    std::optional<Layout> layout;
    if ((pixelFlags & kPixelFourCc) && fourCc == FourCc("DX10")) {
        if (size < at + kDx10HeaderBytes) {
            error = "the DX10 header is cut short";
            return false;
        }
        const uint8_t* dx10 = data + at;
        at += kDx10HeaderBytes;
        const uint32_t dimension = ReadU32(dx10 + 4);
        if (dimension != kDimensionTexture1D && dimension != kDimensionTexture2D && dimension != kDimensionTexture3D) {
            error = "resource dimension " + std::to_string(dimension) + " is not a texture's (1D, 2D or 3D)";
            return false;
        }
        shape.volume = dimension == kDimensionTexture3D;
        shape.oneDimensional = dimension == kDimensionTexture1D;
        shape.depth = shape.volume ? ReadU32(header + 20) : 1;
        shape.cube = (ReadU32(dx10 + 8) & kDx10MiscTextureCube) != 0;
        const uint32_t arraySize = ReadU32(dx10 + 12);
        if ((shape.volume && (arraySize > 1 || shape.cube)) || (shape.oneDimensional && shape.cube) ||
            arraySize > kMaxArraySize) {
            error = "array size " + std::to_string(arraySize) + (shape.cube ? " of cubes" : "") + " does not fit a " +
                    (shape.volume           ? "3D"
                     : shape.oneDimensional ? "1D"
                                            : "2D") +
                    " texture";
            return false;
        }
        shape.arraySize = std::max(1u, arraySize) * (shape.cube ? 6 : 1);
        layout = FromDxgiFormat(ReadU32(dx10));
    } else if (pixelFlags & kPixelFourCc) {
        layout = FromFourCc(fourCc);
    } else if (pixelFlags & kPixelRgb) {
        layout = FromMasks(ReadU32(header + 84), ReadU32(header + 88), ReadU32(header + 92), ReadU32(header + 96),
                           (pixelFlags & kPixelAlpha) ? ReadU32(header + 100) : 0);
    }
    if (!CheckShape(shape, error))
        return false;
    uint32_t maxLevels = 1;
    while ((std::max({shape.width, shape.height, shape.depth}) >> maxLevels) > 0)
        ++maxLevels;
    if (mipCount > maxLevels) {
        error = std::to_string(mipCount) + " mip levels is more than a " + std::to_string(shape.width) + " x " +
                std::to_string(shape.height) + " x " + std::to_string(shape.depth) + " image has";
        return false;
    }
    if (!layout) {
        error = "its pixel format is not supported (uncompressed 24- or 32-bit, a DXGI format the loader reads, or BC1 "
                "to BC7)";
        return false;
    }
    if (shape.oneDimensional && layout->blockBytes) {
        error = "block-compressed formats have no 1D textures";
        return false;
    }

    // Every slice holds its whole mip chain; a volume level holds its depth slices, which are
    // read as further rows of the level.
    Image result;
    result.format = layout->format;
    result.arraySize = shape.arraySize;
    result.cube = shape.cube;
    result.volume = shape.volume;
    result.oneDimensional = shape.oneDimensional;
    for (uint32_t slice = 0; slice < shape.arraySize; ++slice) {
        for (uint32_t level = 0; level < mipCount; ++level) {
            const uint32_t levelWidth = std::max(1u, shape.width >> level);
            const uint32_t levelHeight = std::max(1u, shape.height >> level);
            const uint32_t levelDepth = std::max(1u, shape.depth >> level);
            const uint64_t bytes = uint64_t {FileLevelBytes(*layout, levelWidth, levelHeight)} * levelDepth;
            if (bytes > size - at) {
                error = "the data of mip level " + std::to_string(level) +
                        (shape.arraySize > 1 ? " of slice " + std::to_string(slice) : std::string()) + " is cut short";
                return false;
            }
            MipLevel read = CopyLevel(*layout, levelWidth,
                                      (layout->blockBytes ? (levelHeight + 3) / 4 * 4 : levelHeight) * levelDepth,
                                      data + at);
            read.height = levelHeight;
            read.depth = levelDepth;
            result.levels.push_back(std::move(read));
            at += static_cast<size_t>(bytes);
        }
    }
    image = std::move(result);
    return true;
}

} // namespace d3dx11
