// Which values each Direct3D 11 enum defines, as Direct3D documents them. Validation asks
// here; the GL backend's tables (gl/enums.h) only translate values that passed.
#pragma once

#include <d3d11.h>

namespace d3d11 {

bool ValidFillMode(D3D11_FILL_MODE mode);
bool ValidCullMode(D3D11_CULL_MODE mode);
bool ValidComparisonFunc(D3D11_COMPARISON_FUNC func);
bool ValidStencilOp(D3D11_STENCIL_OP op);
bool ValidBlend(D3D11_BLEND blend);
bool ValidBlendOp(D3D11_BLEND_OP op);
bool ValidAddressMode(D3D11_TEXTURE_ADDRESS_MODE mode);
bool ValidFilter(D3D11_FILTER filter);
// True for a comparison filter (whose sampler also needs a ComparisonFunc).
bool ComparisonFilter(D3D11_FILTER filter);
bool ValidTopology(D3D11_PRIMITIVE_TOPOLOGY topology);

} // namespace d3d11
