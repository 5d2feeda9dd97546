// PNG and JPEG for the Windows build through stb, which the cross compiler can build; the
// Linux build uses libpng and libjpeg-turbo. The size is checked from the header first.
#include <stb_image.h>
// The writer is compiled in here with its functions kept to this file, so that a program that
// links its own copy of stb's writer links ours too.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <climits>
#include <cstring>
#include <memory>

#include "image_encoder.h"
#include "image_formats.h"

namespace d3dx11 {
namespace {

// stb's writers hand the file's bytes over in pieces.
void Append(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

struct StbDeleter {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool Decode(const char* format, const uint8_t* data, size_t size, RgbaImage& image, std::string& error)
{
    if (size > INT_MAX) {
        error = std::string("the ") + format + " file is too large";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        error = std::string("the image data is damaged (") + format + ": " + stbi_failure_reason() + ")";
        return false;
    }
    error = CheckImageSize(format, width, height);
    if (!error.empty())
        return false;
    const std::unique_ptr<stbi_uc, StbDeleter> pixels(
        stbi_load_from_memory(data, length, &width, &height, &channels, 4));
    if (!pixels) {
        error = std::string("the image data is damaged (") + format + ": " + stbi_failure_reason() + ")";
        return false;
    }
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.texels.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

} // namespace

bool IsPng(const uint8_t* data, size_t size)
{
    return size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool IsJpeg(const uint8_t* data, size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodePng(const uint8_t* data, size_t size, RgbaImage& image, std::string& error)
{
    return Decode("PNG", data, size, image, error);
}

bool DecodeJpeg(const uint8_t* data, size_t size, RgbaImage& image, std::string& error)
{
    return Decode("JPEG", data, size, image, error);
}

bool EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& bytes,
               std::string& error)
{
    bytes.clear();
    if (stbi_write_png_to_func(Append, &bytes, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                               static_cast<int>(width * 4)))
        return true;
    error = "the PNG encoder failed";
    return false;
}

bool EncodeJpeg(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& bytes,
                std::string& error)
{
    bytes.clear();
    if (stbi_write_jpg_to_func(Append, &bytes, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(), 90))
        return true;
    error = "the JPEG encoder failed";
    return false;
}

} // namespace d3dx11
