#include "image_encoder.h"

#include <cstring>

#include "texel_codec.h"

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

// The DDS header with the DX10 extension, which names any DXGI format, the dimension, the cube
// flag and the array size (cubes counted, not faces), then every level of every slice.
void EncodeDds(const Image& image, std::vector<uint8_t>& bytes)
{
    const MipLevel& top = image.levels[0];
    const uint32_t mips = image.MipCount();
    bytes.clear();
    Put(bytes, 0x20534444, 4); // "DDS "
    Put(bytes, 124, 4);
    // caps, height, width, pixel format, mip count, linear size, and depth for volumes
    Put(bytes, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000 | (image.volume ? 0x800000 : 0), 4);
    Put(bytes, top.height, 4);
    Put(bytes, top.width, 4);
    Put(bytes, static_cast<uint32_t>(top.bytes.size()), 4);
    Put(bytes, image.volume ? top.depth : 0, 4);
    Put(bytes, mips, 4);
    for (int i = 0; i < 11; ++i)
        Put(bytes, 0, 4);
    Put(bytes, 32, 4); // pixel format size
    Put(bytes, 0x4, 4); // four-character code
    Put(bytes, 0x30315844, 4); // "DX10"
    for (int i = 0; i < 5; ++i)
        Put(bytes, 0, 4);
    const bool complex = mips > 1 || image.cube || image.volume || image.arraySize > 1;
    Put(bytes, 0x1000 | (complex ? 0x8 : 0) | (mips > 1 ? 0x400000 : 0), 4); // texture, complex, mip map
    Put(bytes, (image.cube ? 0x200 | 0xFC00 : 0) | (image.volume ? 0x200000 : 0), 4); // cube faces, volume
    for (int i = 0; i < 3; ++i)
        Put(bytes, 0, 4);
    Put(bytes, static_cast<uint32_t>(image.format), 4);
    Put(bytes, image.volume ? 4 : image.oneDimensional ? 2 : 3, 4); // 3D, 1D or 2D
    Put(bytes, image.cube ? 0x4 : 0, 4);
    Put(bytes, image.cube ? image.arraySize / 6 : image.arraySize, 4);
    Put(bytes, 0, 4);
    for (const MipLevel& level : image.levels)
        bytes.insert(bytes.end(), level.bytes.begin(), level.bytes.end());
}

} // namespace

bool TopLevelAsRgba(const Image& image, std::vector<uint8_t>& rgba, std::string& error)
{
    const DXGI_FORMAT format = image.format;
    if (!CanDecode(format)) {
        error = "DXGI format " + std::to_string(static_cast<int>(format)) + " is not decoded here; save it as DDS";
        return false;
    }
    // A volume's first depth slice.
    MipLevel top = image.levels[0];
    top.depth = 1;
    if (std::string undecoded = UndecodedBlock(format, top); !undecoded.empty()) {
        error = undecoded + "; save it as DDS";
        return false;
    }
    uint32_t rowBytes = 0, rows = 0;
    LevelLayout(format, top.width, top.height, rowBytes, rows);
    top.bytes.resize(static_cast<size_t>(rowBytes) * rows);
    const std::vector<Color> texels = DecodeLevel(format, top);
    rgba = EncodeLevel(DXGI_FORMAT_R8G8B8A8_UNORM, texels, top.width, top.height, 1).bytes;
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
