#include "enum_ranges.h"

namespace d3d11 {

namespace {

template <typename Enum>
bool InRange(Enum value, Enum first, Enum last)
{
    return value >= first && value <= last;
}

} // namespace

bool ValidFillMode(D3D11_FILL_MODE mode)
{
    return InRange(mode, D3D11_FILL_WIREFRAME, D3D11_FILL_SOLID);
}

bool ValidCullMode(D3D11_CULL_MODE mode)
{
    return InRange(mode, D3D11_CULL_NONE, D3D11_CULL_BACK);
}

bool ValidComparisonFunc(D3D11_COMPARISON_FUNC func)
{
    return InRange(func, D3D11_COMPARISON_NEVER, D3D11_COMPARISON_ALWAYS);
}

bool ValidStencilOp(D3D11_STENCIL_OP op)
{
    return InRange(op, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_DECR);
}

// Values 12 and 13 are not blend factors.
bool ValidBlend(D3D11_BLEND blend)
{
    return InRange(blend, D3D11_BLEND_ZERO, D3D11_BLEND_SRC_ALPHA_SAT) ||
           InRange(blend, D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_INV_SRC1_ALPHA);
}

bool ValidBlendOp(D3D11_BLEND_OP op)
{
    return InRange(op, D3D11_BLEND_OP_ADD, D3D11_BLEND_OP_MAX);
}

bool ValidAddressMode(D3D11_TEXTURE_ADDRESS_MODE mode)
{
    return InRange(mode, D3D11_TEXTURE_ADDRESS_WRAP, D3D11_TEXTURE_ADDRESS_MIRROR_ONCE);
}

// A filter is bit 0 (linear mip), bit 2 (linear magnification) and bit 4 (linear
// minification), or 0x55 (anisotropic), either optionally with 0x80 (comparison).
bool ValidFilter(D3D11_FILTER filter)
{
    const unsigned value = static_cast<unsigned>(filter);
    const unsigned base = value & ~0x80u;
    return (base == 0x55 || (base & ~0x15u) == 0) && value <= 0xd5;
}

bool ComparisonFilter(D3D11_FILTER filter)
{
    return static_cast<unsigned>(filter) & 0x80u;
}

bool ValidTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    return InRange(topology, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP) ||
           InRange(topology, D3D11_PRIMITIVE_TOPOLOGY_LINELIST_ADJ, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ) ||
           InRange(topology, D3D11_PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST,
                   D3D11_PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST);
}

} // namespace d3d11
