// Image files into textures' contents: PNG, JPEG, BMP and TGA through stb as R8G8B8A8_UNORM
// with a full mip chain; DDS through our reader, its chain completed for uncompressed 8-bit
// files as the default load completes it (compressed and float ones keep the levels they hold).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image.h"

namespace d3dx11 {

enum class ImageFile { Png, Jpeg, Bmp, Tga, Dds };

// The image as the file holds it, with only the mip levels it stores, and the file's kind.
// False with a reason in error when the bytes are no image of these kinds, or one too large.
bool DecodeStoredImage(const uint8_t* data, size_t size, Image& image, ImageFile& kind, std::string& error);

// As the default load makes it (ApplyLoadInfo without load information): the stored image with
// the chain of each slice, or of a volume over all three axes, completed where it can be.
bool DecodeImage(const uint8_t* data, size_t size, Image& image, std::string& error);

// Whether the default load completes the mip chain of this format (8-bit, four channels); other
// formats get levels when the load information asks for them.
bool CanMakeMips(DXGI_FORMAT format);

} // namespace d3dx11
