// DDS files: 2D textures, uncompressed 32-bit (RGBA, BGRA, and their X8 forms) or 24-bit, and
// BC1 to BC7 (DXT1 to DXT5, ATI1, ATI2, BC4U/S and BC5U/S, or the DX10 header with the DXGI
// format, sRGB forms included), kept compressed, with the mip levels the file holds. Cube maps,
// volumes and arrays are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image.h"

namespace d3dx11 {

bool IsDds(const uint8_t* data, size_t size);

// False with a reason in error for anything that is not a complete DDS file of these kinds.
bool ReadDds(const uint8_t* data, size_t size, Image& image, std::string& error);

} // namespace d3dx11
