// Shader-resource views of typed buffers (Buffer<T> in HLSL): a GL buffer texture over the
// view's elements, which the device binds to a texture unit like any texture.
#pragma once

#include <epoxy/gl.h>

#include "buffer.h"

namespace d3d11 {

// Checks a view description of a buffer as the runtime does, resolving a null one (structured
// buffers only) into the whole buffer.
HRESULT ValidateBufferShaderResourceView(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                         D3D11_SHADER_RESOURCE_VIEW_DESC& resolved);

// The GL buffer texture of a validated view; the caller's GL context is current.
GLuint CreateBufferTexture(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc);

} // namespace d3d11
