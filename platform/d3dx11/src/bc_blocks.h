// One 4 x 4 block of BC1 to BC7 as sixteen colours (row by row) and back (BC6H and BC7 through
// bc6h_bc7_blocks.h). The BC1 to BC5 encoder fits each block's end points to the extremes of its
// texels, which is what a quick compressor does; it does not search for the best end points.
#pragma once

#include <dxgiformat.h>

#include <cstdint>

#include "texel_codec.h"

namespace d3dx11 {

void DecodeBlock(DXGI_FORMAT format, const uint8_t* block, Color texels[16]);
void EncodeBlock(DXGI_FORMAT format, const Color texels[16], uint8_t* block);

} // namespace d3dx11
