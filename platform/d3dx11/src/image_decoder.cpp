#include "image_decoder.h"

#include <cstring>
#include <new>

#include "dds_reader.h"
#include "image_formats.h"
#include "load_info.h"

namespace d3dx11 {
namespace {

// Image formats that are told apart by their first bytes but not read.
struct KnownFormat {
    const char* signature;
    size_t length;
    const char* name;
};

constexpr KnownFormat kUnreadFormats[] = {
    {"GIF87a", 6, "a GIF image"},
    {"GIF89a", 6, "a GIF image"},
    {"8BPS", 4, "a Photoshop (PSD) image"},
    {"#?RADIANCE", 10, "a Radiance HDR image"},
    {"#?RGBE", 6, "a Radiance HDR image"},
    {"II*\0", 4, "a TIFF image"},
    {"MM\0*", 4, "a TIFF image"},
    {"qoif", 4, "a QOI image"},
    {"\x53\x80\xF6\x34", 4, "a Softimage PIC image"},
};

// The name of a format this loader knows but does not read, or null.
const char* UnreadFormat(const uint8_t* data, size_t size)
{
    for (const KnownFormat& format : kUnreadFormats) {
        if (size >= format.length && std::memcmp(data, format.signature, format.length) == 0)
            return format.name;
    }
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return "a WebP image";
    // Portable anymaps: "P1" to "P7" and a blank.
    if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
        (data[2] == ' ' || data[2] == '\n' || data[2] == '\r' || data[2] == '\t'))
        return "a portable anymap (PNM) image";
    return nullptr;
}

bool DecodeRgba(const uint8_t* data, size_t size, RgbaImage& rgba, std::string& error)
{
    if (IsPng(data, size))
        return DecodePng(data, size, rgba, error);
    if (IsJpeg(data, size))
        return DecodeJpeg(data, size, rgba, error);
    if (IsBmp(data, size))
        return DecodeBmp(data, size, rgba, error);
    if (const char* name = UnreadFormat(data, size)) {
        error = std::string(name) + " is not read; the formats read are PNG, JPEG, BMP, TGA and DDS";
        return false;
    }
    if (LooksLikeTga(data, size))
        return DecodeTga(data, size, rgba, error);
    error = size == 0 ? "not a PNG, JPEG, BMP, TGA or DDS image (the file is empty)"
                      : "not a PNG, JPEG, BMP, TGA or DDS image (its first bytes match none of them)";
    return false;
}

} // namespace

std::string CheckImageSize(const char* format, int64_t width, int64_t height)
{
    const std::string size = std::string(format) + " image of " + std::to_string(width) + " x " +
                             std::to_string(height);
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        return "a " + size + ": size " + std::to_string(width) + " x " + std::to_string(height) +
               " is outside 1 to 16384 per side";
    const uint64_t decodedBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (decodedBytes > kMaxDecodedBytes)
        return "a " + size + ": size " + std::to_string(width) + " x " + std::to_string(height) + " decodes to " +
               std::to_string(decodedBytes >> 20) + " MiB, more than the " + std::to_string(kMaxDecodedBytes >> 20) +
               " MiB an image may take";
    return std::string();
}

bool CanMakeMips(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
           format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB ||
           format == DXGI_FORMAT_B8G8R8X8_UNORM;
}

bool DecodeStoredImage(const uint8_t* data, size_t size, Image& image, ImageFile& kind, std::string& error)
{
    try {
        if (IsDds(data, size)) {
            kind = ImageFile::Dds;
            return ReadDds(data, size, image, error);
        }
        kind = IsPng(data, size)    ? ImageFile::Png
               : IsJpeg(data, size) ? ImageFile::Jpeg
               : IsBmp(data, size)  ? ImageFile::Bmp
                                    : ImageFile::Tga;
        RgbaImage rgba;
        if (!DecodeRgba(data, size, rgba, error))
            return false;
        MipLevel top;
        top.width = rgba.width;
        top.height = rgba.height;
        top.rowPitch = rgba.width * 4;
        top.bytes = std::move(rgba.texels);
        Image result;
        result.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        result.levels.push_back(std::move(top));
        image = std::move(result);
        return true;
    } catch (const std::bad_alloc&) {
        image = Image();
        error = "there is not enough memory to decode it";
        return false;
    }
}

bool DecodeImage(const uint8_t* data, size_t size, Image& image, std::string& error)
{
    ImageFile kind = ImageFile::Png;
    Image stored;
    if (!DecodeStoredImage(data, size, stored, kind, error))
        return false;
    // The default load makes the chain: each slice of an array or cube map its own, a volume over
    // its depth too; compressed and float files keep the levels they hold.
    try {
        TextureContents texture;
        if (!ApplyLoadInfo(std::move(stored), kind, nullptr, texture, error))
            return false;
        image = std::move(texture.image);
        return true;
    } catch (const std::bad_alloc&) {
        image = Image();
        error = "there is not enough memory to decode it";
        return false;
    }
}

} // namespace d3dx11
