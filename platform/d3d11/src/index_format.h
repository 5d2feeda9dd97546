// How a Direct3D index buffer's format and offsets reach GL's indexed draws.
#pragma once

#include <d3d11.h>
#include <epoxy/gl.h>

#include <cstdint>

namespace d3d11 {

inline GLenum IndexType(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R32_UINT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
}

inline UINT IndexSize(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R32_UINT ? 4 : 2;
}

// The element-buffer offset GL reads from: the bound offset plus the first index.
inline const void* IndexOffset(UINT baseOffset, UINT startIndex, DXGI_FORMAT format)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(baseOffset) +
                                         uintptr_t {startIndex} * IndexSize(format));
}

} // namespace d3d11
