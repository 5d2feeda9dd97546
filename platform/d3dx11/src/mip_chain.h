// The full mip chain of an R8G8B8A8 image, down to 1 x 1, each level a box filter of the one
// above (odd sides fold their last row or column into the previous one's average).
#pragma once

#include "image.h"

namespace d3dx11 {

// Appends the levels below levels[0] until a 1 x 1 level exists.
void GenerateMipChain(Image& image);

} // namespace d3dx11
