// Image files into textures' contents: PNG, JPEG, BMP and TGA through stb as R8G8B8A8_UNORM
// with a full mip chain; DDS through our reader, its chain completed for uncompressed 8-bit
// files (compressed and float ones keep the levels they hold).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image.h"

namespace d3dx11 {

// False with a reason in error when the bytes are no image of these kinds, or one too large.
bool DecodeImage(const uint8_t* data, size_t size, Image& image, std::string& error);

} // namespace d3dx11
