#include "buffer_shader_resource.h"

#include "debug_message.h"
#include "gl/formats.h"

namespace d3d11 {

namespace {

constexpr const char* kCall = "CreateShaderResourceView";

// The formats a GL buffer texture holds (GL 4.5, table 8.16); the others of Direct3D's buffer
// formats (SNORM, BGRA, packed and sRGB ones) have no GL buffer texture.
bool IsBufferTextureFormat(GLenum internalFormat)
{
    switch (internalFormat) {
    case GL_R8:
    case GL_R16:
    case GL_R16F:
    case GL_R32F:
    case GL_R8I:
    case GL_R16I:
    case GL_R32I:
    case GL_R8UI:
    case GL_R16UI:
    case GL_R32UI:
    case GL_RG8:
    case GL_RG16:
    case GL_RG16F:
    case GL_RG32F:
    case GL_RG8I:
    case GL_RG16I:
    case GL_RG32I:
    case GL_RG8UI:
    case GL_RG16UI:
    case GL_RG32UI:
    case GL_RGB32F:
    case GL_RGB32I:
    case GL_RGB32UI:
    case GL_RGBA8:
    case GL_RGBA16:
    case GL_RGBA16F:
    case GL_RGBA32F:
    case GL_RGBA8I:
    case GL_RGBA16I:
    case GL_RGBA32I:
    case GL_RGBA8UI:
    case GL_RGBA16UI:
    case GL_RGBA32UI: return true;
    default: return false;
    }
}

struct Elements {
    UINT first;
    UINT count;
};

Elements ElementsOf(const D3D11_SHADER_RESOURCE_VIEW_DESC& desc)
{
    if (desc.ViewDimension == D3D11_SRV_DIMENSION_BUFFEREX)
        return {desc.BufferEx.FirstElement, desc.BufferEx.NumElements};
    return {desc.Buffer.FirstElement, desc.Buffer.NumElements};
}

GLint OffsetAlignment(GLenum name)
{
    GLint alignment = 1;
    glGetIntegerv(name, &alignment);
    return alignment;
}

// Typed views: a format GL buffer textures hold.
HRESULT ValidateTypedElement(DXGI_FORMAT element)
{
    const gl::FormatInfo* format = gl::FindFormat(element);
    if (!format || format->typeless || format->compressed || format->depth || !format->internalFormat) {
        Report("%s: Format %d cannot be the element of a typed buffer view", kCall, static_cast<int>(element));
        return E_INVALIDARG;
    }
    if (!IsBufferTextureFormat(format->internalFormat) || element == DXGI_FORMAT_B8G8R8A8_UNORM ||
        element == DXGI_FORMAT_B8G8R8X8_UNORM) {
        Report("%s: Format %d has no GL buffer texture; typed buffer views here hold 8-, 16- and 32-bit "
               "R, RG and RGBA elements (UNORM, UINT, SINT, FLOAT) and 32-bit RGB ones",
               kCall, static_cast<int>(element));
        return E_INVALIDARG;
    }
    return S_OK;
}

} // namespace

HRESULT ValidateBufferShaderResourceView(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                         D3D11_SHADER_RESOURCE_VIEW_DESC& resolved)
{
    const D3D11_BUFFER_DESC& bufferDesc = buffer.Desc();
    if (!(bufferDesc.BindFlags & D3D11_BIND_SHADER_RESOURCE)) {
        Report("%s: the buffer was not created with D3D11_BIND_SHADER_RESOURCE", kCall);
        return E_INVALIDARG;
    }
    const bool structured = bufferDesc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    if (!desc && !structured) {
        Report("%s: a view of a buffer that is not structured needs a description", kCall);
        return E_INVALIDARG;
    }
    if (desc) {
        resolved = *desc;
    } else {
        resolved = {};
        resolved.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        resolved.Buffer.NumElements = bufferDesc.ByteWidth / bufferDesc.StructureByteStride;
    }
    if (resolved.ViewDimension != D3D11_SRV_DIMENSION_BUFFER &&
        resolved.ViewDimension != D3D11_SRV_DIMENSION_BUFFEREX) {
        Report("%s: ViewDimension %d does not fit a buffer", kCall, static_cast<int>(resolved.ViewDimension));
        return E_INVALIDARG;
    }
    const bool ex = resolved.ViewDimension == D3D11_SRV_DIMENSION_BUFFEREX;
    if (ex && (resolved.BufferEx.Flags & ~static_cast<UINT>(D3D11_BUFFEREX_SRV_FLAG_RAW))) {
        Report("%s: BufferEx.Flags 0x%X has unknown flags", kCall, resolved.BufferEx.Flags);
        return E_INVALIDARG;
    }
    const bool raw = ex && (resolved.BufferEx.Flags & D3D11_BUFFEREX_SRV_FLAG_RAW);
    if (raw) {
        if (resolved.Format != DXGI_FORMAT_R32_TYPELESS ||
            !(bufferDesc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS)) {
            Report("%s: a raw view needs Format R32_TYPELESS over a buffer with BUFFER_ALLOW_RAW_VIEWS", kCall);
            return E_INVALIDARG;
        }
    } else if (structured) {
        if (resolved.Format != DXGI_FORMAT_UNKNOWN) {
            Report("%s: a view of a structured buffer has Format UNKNOWN, not %d", kCall,
                   static_cast<int>(resolved.Format));
            return E_INVALIDARG;
        }
    } else if (const HRESULT typed = ValidateTypedElement(resolved.Format); FAILED(typed)) {
        return typed;
    }
    const BufferViewRange range = RangeOfBufferView(buffer, resolved);
    const Elements elements = ElementsOf(resolved);
    if (elements.count == 0 ||
        static_cast<uint64_t>(range.offset) + static_cast<uint64_t>(range.size) > bufferDesc.ByteWidth) {
        Report("%s: FirstElement %u and NumElements %u (of %u bytes each) do not lie within the buffer's %u bytes",
               kCall, elements.first, elements.count, range.elementBytes, bufferDesc.ByteWidth);
        return E_INVALIDARG;
    }
    return S_OK;
}

BufferViewRange RangeOfBufferView(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc)
{
    const bool raw = desc.ViewDimension == D3D11_SRV_DIMENSION_BUFFEREX &&
                     (desc.BufferEx.Flags & D3D11_BUFFEREX_SRV_FLAG_RAW);
    const bool structured = buffer.Desc().MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    BufferViewRange range;
    range.storage = raw || structured;
    range.elementBytes = raw ? 4 : structured ? buffer.Desc().StructureByteStride : gl::FindFormat(desc.Format)->bytes;
    const Elements elements = ElementsOf(desc);
    range.offset = static_cast<GLintptr>(elements.first) * range.elementBytes;
    range.size = static_cast<GLsizeiptr>(elements.count) * range.elementBytes;
    return range;
}

bool CheckBufferViewAlignment(const BufferViewRange& range)
{
    const GLint alignment = OffsetAlignment(range.storage ? GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT
                                                          : GL_TEXTURE_BUFFER_OFFSET_ALIGNMENT);
    if (range.offset % alignment == 0)
        return true;
    Report("%s: FirstElement puts the view at byte %lld of the buffer; GL %s here start at multiples of %d bytes",
           kCall, static_cast<long long>(range.offset), range.storage ? "storage ranges" : "buffer textures",
           alignment);
    return false;
}

GLuint CreateBufferTexture(const Buffer& buffer, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                           const BufferViewRange& range)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_BUFFER, 1, &texture);
    glTextureBufferRange(texture, gl::FindFormat(desc.Format)->internalFormat, buffer.Name(), range.offset, range.size);
    return texture;
}

} // namespace d3d11
