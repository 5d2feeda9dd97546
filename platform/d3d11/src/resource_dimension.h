// The dimension a resource answers GetType with: whether it is a buffer or which kind of texture.
#pragma once

#include <d3d11.h>

namespace d3d11 {

inline D3D11_RESOURCE_DIMENSION DimensionOf(ID3D11Resource* resource)
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    return dimension;
}

} // namespace d3d11
