#include "image_encoder.h"

#include <cstring>

#include "image_decoder.h"

namespace d3dx11 {
namespace {

void Put(std::vector<uint8_t>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// 24 bits per pixel, bottom row first, rows padded to four bytes.
void EncodeBmp(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& bytes)
{
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowBytes * height;
    bytes.clear();
    bytes.push_back('B');
    bytes.push_back('M');
    Put(bytes, 54 + pixelBytes, 4);
    Put(bytes, 0, 4);
    Put(bytes, 54, 4);
    Put(bytes, 40, 4);
    Put(bytes, width, 4);
    Put(bytes, height, 4);
    Put(bytes, 1, 2);
    Put(bytes, 24, 2);
    Put(bytes, 0, 4);
    Put(bytes, pixelBytes, 4);
    Put(bytes, 2835, 4); // 72 dots per inch
    Put(bytes, 2835, 4);
    Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* row = &rgba[static_cast<size_t>(y) * width * 4];
        for (uint32_t x = 0; x < width; ++x) {
            bytes.push_back(row[x * 4 + 2]);
            bytes.push_back(row[x * 4 + 1]);
            bytes.push_back(row[x * 4 + 0]);
        }
        for (uint32_t pad = width * 3; pad < rowBytes; ++pad)
            bytes.push_back(0);
    }
}

// The DDS header with the DX10 extension, which names any DXGI format, then every level.
void EncodeDds(const Image& image, std::vector<uint8_t>& bytes)
{
    const MipLevel& top = image.levels[0];
    bytes.clear();
    Put(bytes, 0x20534444, 4); // "DDS "
    Put(bytes, 124, 4);
    Put(bytes, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000,
        4); // caps, height, width, pixel format, mip count, linear size
    Put(bytes, top.height, 4);
    Put(bytes, top.width, 4);
    Put(bytes, static_cast<uint32_t>(top.bytes.size()), 4);
    Put(bytes, 0, 4);
    Put(bytes, static_cast<uint32_t>(image.levels.size()), 4);
    for (int i = 0; i < 11; ++i)
        Put(bytes, 0, 4);
    Put(bytes, 32, 4); // pixel format size
    Put(bytes, 0x4, 4); // four-character code
    Put(bytes, 0x30315844, 4); // "DX10"
    for (int i = 0; i < 5; ++i)
        Put(bytes, 0, 4);
    Put(bytes, 0x1000 | 0x8 | (image.levels.size() > 1 ? 0x400000 : 0), 4); // texture, complex, mip map
    for (int i = 0; i < 4; ++i)
        Put(bytes, 0, 4);
    Put(bytes, static_cast<uint32_t>(image.format), 4);
    Put(bytes, 3, 4); // a 2D texture
    Put(bytes, 0, 4);
    Put(bytes, 1, 4); // one array element
    Put(bytes, 0, 4);
    for (const MipLevel& level : image.levels)
        bytes.insert(bytes.end(), level.bytes.begin(), level.bytes.end());
}

} // namespace

bool TopLevelAsRgba(const Image& image, std::vector<uint8_t>& rgba, std::string& error)
{
    const DXGI_FORMAT format = image.format;
    const bool bgra = format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB ||
                      format == DXGI_FORMAT_B8G8R8X8_UNORM;
    if (!CanMakeMips(format)) {
        error = "DXGI format " + std::to_string(static_cast<int>(format)) +
                " is not an 8-bit RGBA or BGRA format; save it as DDS";
        return false;
    }
    const MipLevel& top = image.levels[0];
    rgba.resize(static_cast<size_t>(top.width) * top.height * 4);
    for (uint32_t y = 0; y < top.height; ++y) {
        const uint8_t* row = &top.bytes[static_cast<size_t>(y) * top.rowPitch];
        uint8_t* out = &rgba[static_cast<size_t>(y) * top.width * 4];
        for (uint32_t x = 0; x < top.width; ++x, out += 4) {
            std::memcpy(out, row + x * 4, 4);
            if (bgra)
                std::swap(out[0], out[2]);
            if (format == DXGI_FORMAT_B8G8R8X8_UNORM)
                out[3] = 255;
        }
    }
    return true;
}

bool EncodeImage(D3DX11_IMAGE_FILE_FORMAT format, const Image& image, std::vector<uint8_t>& bytes, std::string& error)
{
    if (format == D3DX11_IFF_DDS) {
        EncodeDds(image, bytes);
        return true;
    }
    if (format != D3DX11_IFF_PNG && format != D3DX11_IFF_JPG && format != D3DX11_IFF_BMP) {
        error = "DestFormat " + std::to_string(static_cast<int>(format)) +
                " is not written; PNG, JPEG, BMP and DDS are";
        return false;
    }
    std::vector<uint8_t> rgba;
    if (!TopLevelAsRgba(image, rgba, error))
        return false;
    const uint32_t width = image.levels[0].width;
    const uint32_t height = image.levels[0].height;
    if (format == D3DX11_IFF_BMP) {
        EncodeBmp(width, height, rgba, bytes);
        return true;
    }
    return format == D3DX11_IFF_PNG ? EncodePng(width, height, rgba, bytes, error)
                                    : EncodeJpeg(width, height, rgba, bytes, error);
}

} // namespace d3dx11
