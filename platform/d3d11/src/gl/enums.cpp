#include "enums.h"

namespace d3d11::gl {

GLenum ComparisonFunc(D3D11_COMPARISON_FUNC func)
{
    switch (func) {
    case D3D11_COMPARISON_NEVER: return GL_NEVER;
    case D3D11_COMPARISON_LESS: return GL_LESS;
    case D3D11_COMPARISON_EQUAL: return GL_EQUAL;
    case D3D11_COMPARISON_LESS_EQUAL: return GL_LEQUAL;
    case D3D11_COMPARISON_GREATER: return GL_GREATER;
    case D3D11_COMPARISON_NOT_EQUAL: return GL_NOTEQUAL;
    case D3D11_COMPARISON_GREATER_EQUAL: return GL_GEQUAL;
    case D3D11_COMPARISON_ALWAYS: return GL_ALWAYS;
    }
    return kInvalid;
}

GLenum StencilOp(D3D11_STENCIL_OP op)
{
    switch (op) {
    case D3D11_STENCIL_OP_KEEP: return GL_KEEP;
    case D3D11_STENCIL_OP_ZERO: return GL_ZERO;
    case D3D11_STENCIL_OP_REPLACE: return GL_REPLACE;
    case D3D11_STENCIL_OP_INCR_SAT: return GL_INCR;
    case D3D11_STENCIL_OP_DECR_SAT: return GL_DECR;
    case D3D11_STENCIL_OP_INVERT: return GL_INVERT;
    case D3D11_STENCIL_OP_INCR: return GL_INCR_WRAP;
    case D3D11_STENCIL_OP_DECR: return GL_DECR_WRAP;
    }
    return kInvalid;
}

GLenum BlendFactor(D3D11_BLEND blend)
{
    switch (blend) {
    case D3D11_BLEND_ZERO: return GL_ZERO;
    case D3D11_BLEND_ONE: return GL_ONE;
    case D3D11_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR: return GL_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    case D3D11_BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case D3D11_BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    case D3D11_BLEND_SRC1_COLOR: return GL_SRC1_COLOR;
    case D3D11_BLEND_INV_SRC1_COLOR: return GL_ONE_MINUS_SRC1_COLOR;
    case D3D11_BLEND_SRC1_ALPHA: return GL_SRC1_ALPHA;
    case D3D11_BLEND_INV_SRC1_ALPHA: return GL_ONE_MINUS_SRC1_ALPHA;
    }
    return kInvalid;
}

GLenum BlendOp(D3D11_BLEND_OP op)
{
    switch (op) {
    case D3D11_BLEND_OP_ADD: return GL_FUNC_ADD;
    case D3D11_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3D11_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3D11_BLEND_OP_MIN: return GL_MIN;
    case D3D11_BLEND_OP_MAX: return GL_MAX;
    }
    return kInvalid;
}

GLenum AddressMode(D3D11_TEXTURE_ADDRESS_MODE mode)
{
    switch (mode) {
    case D3D11_TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case D3D11_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3D11_TEXTURE_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3D11_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3D11_TEXTURE_ADDRESS_MIRROR_ONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return kInvalid;
}

GLenum FillMode(D3D11_FILL_MODE mode)
{
    switch (mode) {
    case D3D11_FILL_WIREFRAME: return GL_LINE;
    case D3D11_FILL_SOLID: return GL_FILL;
    }
    return kInvalid;
}

SamplerFilter Filter(D3D11_FILTER filter)
{
    // Bit 0: linear mip, bit 2: linear magnification, bit 4: linear minification,
    // 0x55: anisotropic, 0x80: comparison.
    const unsigned value = static_cast<unsigned>(filter);
    const unsigned base = value & ~0x80u;
    SamplerFilter out {};
    const bool mipLinear = base & 0x1;
    const bool magLinear = base & 0x4;
    const bool minLinear = base & 0x10;
    out.anisotropic = base == 0x55;
    out.comparison = value & 0x80;
    out.magFilter = magLinear ? GL_LINEAR : GL_NEAREST;
    if (minLinear)
        out.minFilter = mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    else
        out.minFilter = mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    return out;
}

Topology PrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_POINTLIST: return {GL_POINTS, 0, false};
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST: return {GL_LINES, 0, false};
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP: return {GL_LINE_STRIP, 0, true};
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return {GL_TRIANGLES, 0, false};
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return {GL_TRIANGLE_STRIP, 0, true};
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST_ADJ: return {GL_LINES_ADJACENCY, 0, false};
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ: return {GL_LINE_STRIP_ADJACENCY, 0, true};
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ: return {GL_TRIANGLES_ADJACENCY, 0, false};
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ: return {GL_TRIANGLE_STRIP_ADJACENCY, 0, true};
    default: break;
    }
    const int value = static_cast<int>(topology);
    if (value >= D3D11_PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST &&
        value <= D3D11_PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST)
        return {GL_PATCHES, value - D3D11_PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST + 1, false};
    return {kInvalid, 0, false};
}

} // namespace d3d11::gl
