// DDS files: 1D textures (through the DX10 header), 2D textures, cube maps (all six faces),
// arrays of any of them (the DX10 header's array size) and volumes, uncompressed 32-bit (RGBA,
// BGRA, and their X8 forms) or 24-bit by masks, 16- and 32-bit channels by their Direct3D 9
// format numbers, every uncompressed DXGI format of the texel codec (texel_codec.h) through the
// DX10 header, and BC1 to BC7 (DXT1 to DXT5, ATI1, ATI2, BC4U/S and BC5U/S, or the DX10 header
// with the DXGI format, sRGB forms included), kept compressed, with
// the mip levels the file holds. Every size is checked against the file's length before a byte
// is read; block-compressed 1D textures are refused.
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
