// PNG through libpng's simplified reader, which checks every chunk's CRC and reports damage
// as an error message instead of jumping out of the caller.
#include <png.h>

#include <cstring>

#include "image_formats.h"

namespace d3dx11 {
namespace {

struct PngImage {
    png_image image = {};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

bool Damaged(const png_image& png, std::string& error)
{
    error = std::string("the image data is damaged (PNG: ") + png.message + ")";
    return false;
}

} // namespace

bool IsPng(const uint8_t* data, size_t size)
{
    return size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool DecodePng(const uint8_t* data, size_t size, RgbaImage& image, std::string& error)
{
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, data, size))
        return Damaged(png.image, error);
    error = CheckImageSize("PNG", png.image.width, png.image.height);
    if (!error.empty())
        return false;
    png.image.format = PNG_FORMAT_RGBA;
    image.width = png.image.width;
    image.height = png.image.height;
    image.texels.resize(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, image.texels.data(), 0, nullptr))
        return Damaged(png.image, error);
    // A damaged ancillary chunk is only a warning to libpng; a checksum that fails anywhere
    // means the file is not what was written.
    if ((png.image.warning_or_error & PNG_IMAGE_WARNING) && std::strstr(png.image.message, "CRC"))
        return Damaged(png.image, error);
    return true;
}

} // namespace d3dx11
