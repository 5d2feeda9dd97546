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

// Typed views: a format Direct3D takes in buffers.
HRESULT ValidateTypedElement(DXGI_FORMAT element)
{
    const gl::FormatInfo* format = gl::FindFormat(element);
    if (!format || !format->internalFormat || !TypedElementsOf(*format)) {
        Report("%s: Format %d cannot be the element of a typed buffer view (typeless, depth, block-compressed, "
               "sRGB and shared-exponent formats are not buffer formats)",
               kCall, static_cast<int>(element));
        return E_INVALIDARG;
    }
    return S_OK;
}

GLenum FloatFormatOf(GLint components)
{
    switch (components) {
    case 1: return GL_R32F;
    case 2: return GL_RG32F;
    case 3: return GL_RGB32F;
    default: return GL_RGBA32F;
    }
}

} // namespace

std::optional<TypedElements> TypedElementsOf(const gl::FormatInfo& format)
{
    if (format.typeless || format.compressed || format.depth)
        return std::nullopt;
    using gl::ElementLayout;
    switch (format.format) {
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        return TypedElements {GL_RGBA32F, gl::ElementDecode {ElementLayout::Bgra8Unorm, 4, 4, 4}};
    case DXGI_FORMAT_R10G10B10A2_UNORM:
        return TypedElements {GL_RGBA32F, gl::ElementDecode {ElementLayout::Rgb10A2Unorm, 4, 4, 4}};
    case DXGI_FORMAT_R10G10B10A2_UINT:
        return TypedElements {GL_RGBA32UI, gl::ElementDecode {ElementLayout::Rgb10A2Uint, 4, 4, 4}};
    case DXGI_FORMAT_R11G11B10_FLOAT:
        return TypedElements {GL_RGB32F, gl::ElementDecode {ElementLayout::Rg11B10Float, 3, 4, 3}};
    case DXGI_FORMAT_R8G8B8A8_SNORM:
    case DXGI_FORMAT_R8G8_SNORM:
    case DXGI_FORMAT_R8_SNORM:
    case DXGI_FORMAT_R16G16B16A16_SNORM:
    case DXGI_FORMAT_R16G16_SNORM:
    case DXGI_FORMAT_R16_SNORM:
        return TypedElements {FloatFormatOf(format.components),
                              gl::ElementDecode {ElementLayout::Snorm, static_cast<uint32_t>(format.components),
                                                 format.bytes, static_cast<uint32_t>(format.components)}};
    default: break;
    }
    if (!IsBufferTextureFormat(format.internalFormat) || format.pixelFormat == GL_BGRA)
        return std::nullopt;
    return TypedElements {format.internalFormat, std::nullopt};
}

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

bool BindsInPlace(const BufferViewRange& range)
{
    const GLint alignment = OffsetAlignment(range.storage ? GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT
                                                          : GL_TEXTURE_BUFFER_OFFSET_ALIGNMENT);
    return range.offset % alignment == 0;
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
