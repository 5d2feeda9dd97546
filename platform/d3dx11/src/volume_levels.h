// Volumes of 8-bit four-channel texels as the loader resizes them (D3DX11_IMAGE_LOAD_INFO's
// Width, Height and Depth) and makes their mip levels: each level a box filter of the one above
// over all three axes, an odd side folding its last texel into the previous one's average, as
// the 2D chain does.
#pragma once

#include <vector>

#include "image.h"

namespace d3dx11 {

// The level at a new size: the nearest texel for the point filter, otherwise trilinear between
// the eight nearest.
MipLevel ResampleVolume(const MipLevel& source, uint32_t width, uint32_t height, uint32_t depth, bool point);

// Appends the levels below levels.back() until a 1 x 1 x 1 level exists.
void GenerateVolumeMipChain(std::vector<MipLevel>& levels);

} // namespace d3dx11
