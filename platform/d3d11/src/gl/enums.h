// Direct3D 11 enums on GL: one switch per enum, for values validation has accepted
// (enum_ranges.h); anything else translates to kInvalid.
#pragma once

#include <d3d11.h>
#include <epoxy/gl.h>

namespace d3d11::gl {

// Not a GL enum (GL_ZERO is 0, so 0 cannot mark invalid values).
constexpr GLenum kInvalid = 0xFFFFFFFFu;

GLenum ComparisonFunc(D3D11_COMPARISON_FUNC func);
GLenum StencilOp(D3D11_STENCIL_OP op);
GLenum BlendFactor(D3D11_BLEND blend);
GLenum BlendOp(D3D11_BLEND_OP op);
GLenum AddressMode(D3D11_TEXTURE_ADDRESS_MODE mode);
GLenum FillMode(D3D11_FILL_MODE mode);

struct SamplerFilter {
    GLenum minFilter;
    GLenum magFilter;
    bool anisotropic;
    bool comparison;
};
SamplerFilter Filter(D3D11_FILTER filter);

struct Topology {
    GLenum mode;
    GLint patchVertices; // for GL_PATCHES
    bool strip; // strips honour the cut index
};
Topology PrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology);

} // namespace d3d11::gl
