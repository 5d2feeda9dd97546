// The mip levels of volumes of 8-bit four-channel texels, as the default load makes them: each
// level a box filter of the one above over all three axes, an odd side folding its last texel
// into the previous one's average, as the 2D chain does. (Resized volumes, and other formats, are
// filtered in float colours: level_conversion.h.)
#pragma once

#include <vector>

#include "image.h"

namespace d3dx11 {

// Appends the levels below levels.back() until a 1 x 1 x 1 level exists.
void GenerateVolumeMipChain(std::vector<MipLevel>& levels);

} // namespace d3dx11
