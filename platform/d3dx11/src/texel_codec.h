// Texels of every format the loader reads, as four floats (r, g, b, a) and back: 8-, 16- and
// 32-bit UNORM, SNORM and float channels in any of the layouts Direct3D names, the packed
// R10G10B10A2, R11G11B10 and B5G6R5 formats, and BC1 to BC7 blocks (BC6H and BC7 in their
// one-subset modes, see bc6h_bc7_blocks.h). Values are as stored: sRGB formats give their encoded values, which
// SrgbToLinear turns into light.
#pragma once

#include <dxgiformat.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace d3dx11 {

using Color = std::array<float, 4>;

bool CanDecode(DXGI_FORMAT format);
bool CanEncode(DXGI_FORMAT format);
bool IsSrgbFormat(DXGI_FORMAT format);

// Bytes per 4 x 4 block of a block-compressed format, or 0 for any other.
uint32_t BlockBytes(DXGI_FORMAT format);
// Bytes per texel of an uncompressed format the codec knows, or 0.
uint32_t TexelBytes(DXGI_FORMAT format);

// Bytes from one row (of blocks) of a level to the next, and how many rows it has; false for a
// format neither the codec nor the block table knows.
bool LevelLayout(DXGI_FORMAT format, uint32_t width, uint32_t height, uint32_t& rowBytes, uint32_t& rows);

// Every texel of the level, x fastest, then y, then z; the format is one CanDecode takes.
std::vector<Color> DecodeLevel(DXGI_FORMAT format, const MipLevel& level);
// The level of that size holding texels (as DecodeLevel orders them); the format is one
// CanEncode takes.
MipLevel EncodeLevel(DXGI_FORMAT format, const std::vector<Color>& texels, uint32_t width, uint32_t height,
                     uint32_t depth);

// What keeps a level from being decoded (a BC6H or BC7 block in a partitioned mode, named with
// its place), or empty when every block decodes.
std::string UndecodedBlock(DXGI_FORMAT format, const MipLevel& level);
// The same over every level of every slice.
std::string UndecodedBlock(const Image& image);

float HalfToFloat(uint16_t half);
// Rounded to nearest, finite values past the largest half clamped to it.
uint16_t FloatToHalf(float value);

float SrgbToLinear(float value);
float LinearToSrgb(float value);

} // namespace d3dx11
