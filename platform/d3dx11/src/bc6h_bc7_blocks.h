// One 4 x 4 block of BC6H or BC7 as sixteen colours (row by row) and back, for the modes with a
// single subset: BC7 modes 4, 5 and 6 and BC6H's one-region modes (11 to 14) decode, as do the
// blocks both formats reserve (to zero). The partitioned modes select their subsets through
// shape tables that Direct3D's block documentation does not list, so their blocks are reported
// as such rather than guessed. The encoders write BC7 mode 6 and BC6H mode 11, with end points
// at the extremes of the texels along their main direction.
#pragma once

#include <dxgiformat.h>

#include <cstdint>

#include "texel_codec.h"

namespace d3dx11 {

bool IsBc6hOrBc7(DXGI_FORMAT format);
// The mode of a block that uses more than one subset (BC7 0 to 3 and 7, BC6H 1 to 10), or -1.
int PartitionedMode(DXGI_FORMAT format, const uint8_t* block);

// The block is not one PartitionedMode names.
void DecodeBc6hBc7Block(DXGI_FORMAT format, const uint8_t* block, Color texels[16]);
void EncodeBc6hBc7Block(DXGI_FORMAT format, const Color texels[16], uint8_t* block);

} // namespace d3dx11
