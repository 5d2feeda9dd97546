// Shader-resource views of buffers: a typed view (Buffer<T> in HLSL) is a GL buffer texture over
// its elements, which the device binds to a texture unit like any texture; a structured or raw
// view (StructuredBuffer, ByteAddressBuffer) is a range of the buffer that the device binds at
// the shader-storage binding of the reading block.
#pragma once

#include <epoxy/gl.h>

#include "buffer.h"

namespace d3d11 {

// Checks a view description of a buffer as the runtime does, resolving a null one (structured
// buffers only) into the whole buffer.
HRESULT ValidateBufferShaderResourceView(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                         D3D11_SHADER_RESOURCE_VIEW_DESC& resolved);

// Where a view's elements lie in its buffer, and whether shaders read them as storage.
struct BufferViewRange {
    bool storage = false; // structured and raw views
    uint32_t elementBytes = 0;
    GLintptr offset = 0;
    GLsizeiptr size = 0;
};
BufferViewRange RangeOfBufferView(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc);

// GL binds buffer textures and storage ranges at multiples of an alignment of its own; false,
// after a message, for a view that starts elsewhere. The caller's GL context is current.
bool CheckBufferViewAlignment(const BufferViewRange& range);

// The GL buffer texture of a validated typed view; the caller's GL context is current.
GLuint CreateBufferTexture(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                           const BufferViewRange& range);

} // namespace d3d11
