// Shader-resource views of buffers: a typed view (Buffer<T> in HLSL) is a GL buffer texture over
// its elements, which the device binds to a texture unit like any texture; a structured or raw
// view (StructuredBuffer, ByteAddressBuffer) is a range of the buffer that the device binds at
// the shader-storage binding of the reading block. Views GL cannot bind in place read a shadow
// (buffer_view_shadow.h).
#pragma once

#include <epoxy/gl.h>

#include <optional>

#include "buffer.h"
#include "gl/element_codec.h"
#include "gl/formats.h"

namespace d3d11 {

// How a typed view's elements reach the shader: through a GL buffer texture of textureFormat,
// over the buffer itself or, for the formats GL buffer textures lack (SNORM, BGRA, 10:10:10:2
// and 11:11:10), over the elements decoded into 32-bit components. Null for the formats
// Direct3D refuses in buffers (typeless, depth, block-compressed, sRGB and shared-exponent);
// CheckFormatSupport's D3D11_FORMAT_SUPPORT_BUFFER answers from the same.
struct TypedElements {
    GLenum textureFormat;
    std::optional<gl::ElementDecode> decode;
};
std::optional<TypedElements> TypedElementsOf(const gl::FormatInfo& format);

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

// Whether GL can bind the range in place: it binds buffer textures and storage ranges only at
// multiples of an alignment of its own. The caller's GL context is current.
bool BindsInPlace(const BufferViewRange& range);

// The GL buffer texture of a validated typed view; the caller's GL context is current.
GLuint CreateBufferTexture(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                           const BufferViewRange& range);

} // namespace d3d11
