// Feeds arbitrary bytes to the texture-file decoder as an image file: PNG, JPEG, BMP and TGA
// through stb, DDS through our own reader, each followed by the mip chain the load builds.
// A refused file must say why; a decoded one must be an image Direct3D 11 could hold.

#include "image_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3dx11::Image image;
    std::string error;
    if (!d3dx11::DecodeImage(data, size, image, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (image.levels.empty() || image.levels[0].width == 0 || image.levels[0].height == 0 ||
        image.levels[0].width > d3dx11::kMaxTextureSide || image.levels[0].height > d3dx11::kMaxTextureSide)
        std::abort();
    for (const d3dx11::MipLevel& level : image.levels) {
        if (level.bytes.size() < static_cast<size_t>(level.rowPitch))
            std::abort();
    }
    return 0;
}
