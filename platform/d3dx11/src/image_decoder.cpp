#include "image_decoder.h"

#include <stb_image.h>

#include <climits>
#include <memory>

#include "dds_reader.h"
#include "jpeg_check.h"
#include "mip_chain.h"

namespace d3dx11 {
namespace {

struct StbDeleter {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

} // namespace

bool DecodeImage(const uint8_t* data, size_t size, Image& image, std::string& error)
{
    if (IsDds(data, size)) {
        if (!ReadDds(data, size, image, error))
            return false;
        // The default load makes a full chain; the levels a file lacks are made here for
        // 8-bit four-channel formats, while compressed and float files keep the levels they hold.
        const DXGI_FORMAT format = image.format;
        if (format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
            format == DXGI_FORMAT_B8G8R8A8_UNORM)
            GenerateMipChain(image);
        return true;
    }
    if (size > INT_MAX) {
        error = "the file is too large";
        return false;
    }
    // Before stb reads the header: its header reader already builds the Huffman tables.
    const std::string jpegFault = FindJpegTableFault(data, size);
    if (!jpegFault.empty()) {
        error = "the image data is damaged (" + jpegFault + ")";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    // The size comes from the header first, so an oversized image is refused before decoding.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        error = std::string("not a PNG, JPEG, BMP, TGA or DDS image (") + stbi_failure_reason() + ")";
        return false;
    }
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxTextureSide) ||
        height > static_cast<int>(kMaxTextureSide)) {
        error = "size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1 to 16384 per side";
        return false;
    }
    const size_t decodedBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (decodedBytes > kMaxDecodedBytes) {
        error = "size " + std::to_string(width) + " x " + std::to_string(height) + " decodes to " +
                std::to_string(decodedBytes >> 20) + " MiB, more than the 256 MiB an image may take";
        return false;
    }
    const std::unique_ptr<stbi_uc, StbDeleter> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4));
    if (!pixels) {
        error = std::string("the image data is damaged (") + stbi_failure_reason() + ")";
        return false;
    }
    MipLevel top;
    top.width = static_cast<uint32_t>(width);
    top.height = static_cast<uint32_t>(height);
    top.rowPitch = top.width * 4;
    top.bytes.assign(pixels.get(), pixels.get() + static_cast<size_t>(top.rowPitch) * top.height);
    Image result;
    result.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    result.levels.push_back(std::move(top));
    GenerateMipChain(result);
    image = std::move(result);
    return true;
}

} // namespace d3dx11
