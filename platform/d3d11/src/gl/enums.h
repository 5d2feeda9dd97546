// Direct3D 11 enums on GL: one switch per enum, kInvalid for a value Direct3D does not
// define, so that validation asks the same place the backend uses.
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
bool ValidCullMode(D3D11_CULL_MODE mode);

struct SamplerFilter {
    GLenum minFilter;
    GLenum magFilter;
    bool anisotropic;
    bool comparison;
};
// False for a value that is not a D3D11_FILTER.
bool Filter(D3D11_FILTER filter, SamplerFilter& out);

struct Topology {
    GLenum mode; // kInvalid for an undefined topology
    GLint patchVertices; // for GL_PATCHES
    bool strip; // strips honour the cut index
};
Topology PrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology);

} // namespace d3d11::gl
