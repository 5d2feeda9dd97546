// A 1D, 2D or 3D texture read whole through a staging copy: every subresource, in subresource
// order, with its slice count and cube, volume and 1D marks. A multisampled texture is refused
// (it would need resolving first), as is a format neither the codec nor the block table knows.
#pragma once

#include <d3d11.h>

#include "image.h"

namespace d3dx11 {

// function names the call in the debugger line of a failure.
HRESULT ReadBack(const char* function, ID3D11DeviceContext* pContext, ID3D11Resource* pTexture, Image& image);

} // namespace d3dx11
