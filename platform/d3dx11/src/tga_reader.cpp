// TGA files: colour-mapped, true-colour and grey images, stored plain or run-length encoded, in
// any of the four corner orders. A file whose data ends before its last pixel is refused.
#include <algorithm>

#include "image_formats.h"

namespace d3dx11 {
namespace {

constexpr size_t kHeaderBytes = 18;

uint32_t U16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}

bool IsImageType(uint32_t type)
{
    return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
}

// A 15/16-bit, 24-bit or 32-bit colour (blue first), or an 8-bit grey, as RGBA.
void ReadColour(const uint8_t* p, uint32_t bits, bool grey, uint8_t* out)
{
    if (grey) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = bits == 16 ? p[1] : 255;
    } else if (bits == 15 || bits == 16) {
        const uint32_t v = U16(p);
        out[0] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
        out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
        out[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
        out[3] = 255;
    } else {
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
        out[3] = bits == 32 ? p[3] : 255;
    }
}

bool Refuse(const std::string& what, std::string& error)
{
    error = "TGA: " + what;
    return false;
}

} // namespace

bool LooksLikeTga(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes)
        return false;
    const uint32_t mapType = data[1];
    const uint32_t type = data[2];
    const uint32_t bits = data[16];
    return mapType <= 1 && (IsImageType(type) || type == 0 || type == 32 || type == 33) &&
           (type == 0 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32) && (data[17] & 0xC0) == 0;
}

bool DecodeTga(const uint8_t* data, size_t size, RgbaImage& image, std::string& error)
{
    const uint32_t idLength = data[0];
    const bool mapped = data[1] == 1;
    const uint32_t type = data[2];
    const uint32_t mapFirst = U16(data + 3);
    const uint32_t mapLength = U16(data + 5);
    const uint32_t mapBits = data[7];
    const uint32_t width = U16(data + 12);
    const uint32_t height = U16(data + 14);
    const uint32_t bits = data[16];
    const uint32_t descriptor = data[17];

    if (type == 0)
        return Refuse("the file holds no image data (image type 0)", error);
    if (!IsImageType(type))
        return Refuse("Huffman-compressed images (image type " + std::to_string(type) + ") are not supported", error);
    const bool colourMapped = (type & 7) == 1;
    const bool grey = (type & 7) == 3;
    if (colourMapped != mapped)
        return Refuse(colourMapped ? "a colour-mapped image without its colour map"
                                   : "a colour map on an image that uses none",
                      error);
    if (colourMapped && bits != 8)
        return Refuse(std::to_string(bits) + "-bit colour-map indices are not supported", error);
    if (grey && bits != 8 && bits != 16)
        return Refuse(std::to_string(bits) + "-bit grey pixels are not supported", error);
    if (!grey && !colourMapped && bits == 8)
        return Refuse("8-bit true-colour pixels are not supported", error);
    if (mapped && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return Refuse(std::to_string(mapBits) + "-bit colour-map entries are not supported", error);
    error = CheckImageSize("TGA", width, height);
    if (!error.empty())
        return false;

    const uint32_t pixelBytes = (bits + 7) / 8;
    const uint32_t mapEntryBytes = mapped ? (mapBits + 7) / 8 : 0;
    const uint64_t mapStart = kHeaderBytes + idLength;
    const uint64_t pixelStart = mapStart + static_cast<uint64_t>(mapLength) * mapEntryBytes;
    if (pixelStart > size)
        return Refuse("the file ends inside its colour map", error);

    const uint8_t* const end = data + size;
    const uint8_t* p = data + pixelStart;
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    const bool encoded = type >= 9;
    const auto ended = [&](uint64_t n) {
        error = "the image data is damaged (TGA: the file ends after " + std::to_string(n) + " of its " +
                std::to_string(pixels) + " pixels)";
        return false;
    };
    // The fewest bytes that can hold every pixel (runs of 128, when encoded), checked before
    // the texels are allocated.
    const uint64_t fewest = encoded ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    if (static_cast<uint64_t>(end - p) < fewest && !encoded)
        return ended(static_cast<uint64_t>(end - p) / pixelBytes);
    if (static_cast<uint64_t>(end - p) < fewest) {
        error = "the image data is damaged (TGA: " + std::to_string(end - p) + " bytes cannot hold its " +
                std::to_string(pixels) + " pixels)";
        return false;
    }
    image.width = width;
    image.height = height;
    image.texels.resize(static_cast<size_t>(width) * height * 4);
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;

    // One stored pixel into its place: stored order runs along the rows from the file's origin.
    const auto put = [&](uint64_t n, const uint8_t* stored) {
        const uint32_t storedX = static_cast<uint32_t>(n % width);
        const uint32_t storedY = static_cast<uint32_t>(n / width);
        const uint32_t x = rightToLeft ? width - 1 - storedX : storedX;
        const uint32_t y = topDown ? storedY : height - 1 - storedY;
        uint8_t* out = &image.texels[(static_cast<size_t>(y) * width + x) * 4];
        if (colourMapped) {
            const uint32_t index = stored[0];
            if (index < mapFirst || index - mapFirst >= mapLength) {
                out[0] = out[1] = out[2] = 0, out[3] = 255;
                return;
            }
            ReadColour(data + mapStart + static_cast<uint64_t>(index - mapFirst) * mapEntryBytes, mapBits, false, out);
        } else {
            ReadColour(stored, bits, grey, out);
        }
    };

    uint64_t n = 0;
    while (n < pixels) {
        if (!encoded) {
            if (static_cast<uint64_t>(end - p) < pixelBytes)
                return ended(n);
            put(n++, p);
            p += pixelBytes;
            continue;
        }
        if (p == end)
            return ended(n);
        const uint32_t packet = *p++;
        const uint64_t count = std::min<uint64_t>((packet & 0x7F) + 1, pixels - n);
        if (packet & 0x80) {
            if (static_cast<uint64_t>(end - p) < pixelBytes)
                return ended(n);
            for (uint64_t i = 0; i < count; ++i)
                put(n++, p);
            p += pixelBytes;
        } else {
            for (uint64_t i = 0; i < count; ++i) {
                if (static_cast<uint64_t>(end - p) < pixelBytes)
                    return ended(n);
                put(n++, p);
                p += pixelBytes;
            }
        }
    }
    return true;
}

} // namespace d3dx11
