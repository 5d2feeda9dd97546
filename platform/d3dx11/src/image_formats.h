// The readers of the image formats other than DDS, each into 8-bit RGBA, top row first. Each
// refuses with a reason that names the format and what of the file it does not take; sizes go
// through CheckImageSize before a texel is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3dx11 {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> texels; // width * height * 4 bytes
};

// Why an image of this size is not read (a side outside 1 to 16384, or more than the decoded
// size limit), or empty when it is.
std::string CheckImageSize(const char* format, int64_t width, int64_t height);

bool IsPng(const uint8_t* data, size_t size);
bool IsJpeg(const uint8_t* data, size_t size);
bool IsBmp(const uint8_t* data, size_t size);
// TGA files carry no signature: this tells whether the header reads as a TGA header.
bool LooksLikeTga(const uint8_t* data, size_t size);

bool DecodePng(const uint8_t* data, size_t size, RgbaImage& image, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, RgbaImage& image, std::string& error);
bool DecodeBmp(const uint8_t* data, size_t size, RgbaImage& image, std::string& error);
bool DecodeTga(const uint8_t* data, size_t size, RgbaImage& image, std::string& error);

} // namespace d3dx11
