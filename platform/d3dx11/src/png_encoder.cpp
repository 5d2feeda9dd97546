// PNG files written by libpng's simplified writer.
#include <png.h>

#include "image_encoder.h"

namespace d3dx11 {

bool EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& bytes,
               std::string& error)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        bytes.resize(size);
        if (png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
            bytes.resize(size);
            return true;
        }
    }
    error = std::string("the PNG encoder failed: ") + png.message;
    png_image_free(&png);
    return false;
}

} // namespace d3dx11
