// BMP files: the core header and the info headers (versions 1 to 5), bottom-up or top-down,
// 1, 4 and 8 bits through a palette, 16 and 32 bits with or without channel masks, and 24 bits.
// Compressed files (RLE, embedded JPEG or PNG) are refused, as is a file shorter than its
// header makes it.
#include <bit>
#include <cstring>

#include "image_formats.h"

namespace d3dx11 {
namespace {

uint32_t U16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// One channel of a masked pixel, scaled to 0..255; a channel without a mask reads as absent.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    explicit Channel(uint32_t channelMask) : mask(channelMask)
    {
        if (mask) {
            shift = std::countr_zero(mask);
            maximum = mask >> shift;
        }
    }
    uint8_t Read(uint32_t pixel, uint8_t absent) const
    {
        if (!mask)
            return absent;
        return static_cast<uint8_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
    }
};

const char* CompressionName(uint32_t compression)
{
    switch (compression) {
    case 1: return "RLE8 compression";
    case 2: return "RLE4 compression";
    case 4: return "embedded JPEG data";
    case 5: return "embedded PNG data";
    default: return "an unknown compression";
    }
}

bool Refuse(const std::string& what, std::string& error)
{
    error = "BMP: " + what;
    return false;
}

} // namespace

bool IsBmp(const uint8_t* data, size_t size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

bool DecodeBmp(const uint8_t* data, size_t size, RgbaImage& image, std::string& error)
{
    if (size < 26)
        return Refuse("the file ends inside its headers", error);
    const uint32_t dataOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    const bool core = headerSize == 12;
    if (!core && headerSize < 40)
        return Refuse("an info header of " + std::to_string(headerSize) + " bytes is not one of the known versions",
                      error);
    if (size < 14 + static_cast<uint64_t>(headerSize))
        return Refuse("the file ends inside its headers", error);
    const uint8_t* header = data + 14;
    const int64_t width = core ? static_cast<int16_t>(U16(header + 4)) : static_cast<int32_t>(U32(header + 4));
    const int64_t signedHeight = core ? static_cast<int16_t>(U16(header + 6)) : static_cast<int32_t>(U32(header + 8));
    const uint32_t bits = U16(header + (core ? 10 : 14));
    const uint32_t compression = core ? 0 : U32(header + 16);
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -signedHeight : signedHeight;

    if (compression != 0 && compression != 3 && compression != 6)
        return Refuse(std::string(CompressionName(compression)) + " is not supported; only uncompressed BMPs are read",
                      error);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Refuse(std::to_string(bits) + " bits per pixel is not a BMP pixel size", error);
    if (compression != 0 && bits != 16 && bits != 32)
        return Refuse("channel masks with " + std::to_string(bits) + " bits per pixel are not supported", error);
    error = CheckImageSize("BMP", width, height);
    if (!error.empty())
        return false;

    // Masks sit in the header from version 2 on, or just after a version 1 header.
    uint32_t masks[4] = {0, 0, 0, 0};
    const uint64_t tableStart = 14 + static_cast<uint64_t>(headerSize);
    uint64_t paletteStart = tableStart;
    if (compression == 3 || compression == 6) {
        const int count = compression == 6 ? 4 : 3;
        const uint8_t* at = header + 40;
        if (headerSize == 40) {
            paletteStart += 4 * static_cast<uint64_t>(count);
            if (size < paletteStart)
                return Refuse("the file ends inside its channel masks", error);
            at = data + tableStart;
        }
        for (int i = 0; i < count && (headerSize == 40 || 40 + 4 * i + 4 <= static_cast<int>(headerSize)); ++i)
            masks[i] = U32(at + 4 * i);
        if (headerSize >= 56 && compression == 3)
            masks[3] = U32(header + 52);
    } else if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
    }

    // Palette entries are blue, green, red and (except in the core header) one unused byte.
    const uint32_t entryBytes = core ? 3 : 4;
    uint64_t paletteEntries = 0;
    if (bits <= 8) {
        const uint32_t used = core ? 0 : U32(header + 32);
        paletteEntries = used == 0 || used > (1u << bits) ? (1u << bits) : used;
        if (paletteStart + paletteEntries * entryBytes > size)
            return Refuse("the file ends inside its palette of " + std::to_string(paletteEntries) + " colours", error);
    }

    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t promised = rowBytes * static_cast<uint64_t>(height);
    if (dataOffset > size || size - dataOffset < promised) {
        error = "the image data is damaged (BMP: the file holds " +
                std::to_string(dataOffset > size ? 0 : size - dataOffset) + " of the " + std::to_string(promised) +
                " bytes of pixels its header promises)";
        return false;
    }

    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.texels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const uint8_t* palette = data + paletteStart;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint32_t storedRow = topDown ? y : image.height - 1 - y;
        const uint8_t* row = data + dataOffset + storedRow * rowBytes;
        uint8_t* out = &image.texels[static_cast<size_t>(y) * image.width * 4];
        for (uint32_t x = 0; x < image.width; ++x, out += 4) {
            if (bits <= 8) {
                const uint32_t index = (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
                if (index < paletteEntries) {
                    const uint8_t* entry = palette + index * entryBytes;
                    out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
                } else {
                    out[0] = out[1] = out[2] = 0;
                }
                out[3] = 255;
            } else if (bits == 24) {
                const uint8_t* pixel = row + x * 3;
                out[0] = pixel[2], out[1] = pixel[1], out[2] = pixel[0], out[3] = 255;
            } else {
                const uint32_t pixel = bits == 16 ? U16(row + x * 2) : U32(row + x * 4);
                out[0] = red.Read(pixel, 0), out[1] = green.Read(pixel, 0), out[2] = blue.Read(pixel, 0);
                out[3] = alpha.Read(pixel, 255);
            }
        }
    }
    return true;
}

} // namespace d3dx11
