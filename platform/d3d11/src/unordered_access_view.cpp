#include "unordered_access_view.h"

#include <hlsl/gl_bindings.h>

#include <algorithm>
#include <array>

#include "buffer.h"
#include "buffer_shader_resource.h"
#include "debug_message.h"
#include "device.h"
#include "gl/formats.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

namespace {

constexpr const char* kCall = "CreateUnorderedAccessView";

// What a typed unordered-access view of a buffer stores through: a GL image of a buffer texture
// of this format, over the buffer or (with decode) over its elements decoded into 32-bit
// components; null for the formats Direct3D stores in no typed view. GL images have no 96-bit
// formats, so decoded three-component elements take four.
std::optional<TypedElements> ImageElementsOf(const gl::FormatInfo& format)
{
    std::optional<TypedElements> elements = TypedElementsOf(format);
    if (!elements || format.format == DXGI_FORMAT_B8G8R8A8_UNORM)
        return std::nullopt;
    const GLenum texels = elements->textureFormat;
    if (texels != GL_RGB32F && texels != GL_RGB32UI && texels != GL_RGB32I)
        return elements;
    if (!elements->decode)
        return std::nullopt;
    elements->textureFormat = GL_RGBA32F;
    elements->decode->stride = 4;
    return elements;
}

// One element as the Uint clear stores it: the low bits of each value in its channel, with no
// conversion; the channels' widths follow the layout (SNORM channels take 8 or 16 bits).
std::array<uint8_t, 8> ElementBitsOf(const gl::ElementDecode& decode, const UINT values[4])
{
    std::array<uint8_t, 8> bytes {};
    uint64_t bits = 0;
    switch (decode.layout) {
    case gl::ElementLayout::Rgb10A2Unorm:
    case gl::ElementLayout::Rgb10A2Uint:
        bits = (values[0] & 0x3FFu) | (values[1] & 0x3FFu) << 10 | (values[2] & 0x3FFu) << 20 |
               (values[3] & 0x3u) << 30;
        break;
    case gl::ElementLayout::Rg11B10Float:
        bits = (values[0] & 0x7FFu) | (values[1] & 0x7FFu) << 11 | (values[2] & 0x3FFu) << 22;
        break;
    default: {
        const uint32_t channelBits = decode.elementBytes / decode.components * 8;
        for (uint32_t i = 0; i < decode.components; ++i)
            bits |= (uint64_t {values[i]} & ((1u << channelBits) - 1)) << (i * channelBits);
        break;
    }
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return bytes;
}

// The GL format of one whole element, for clearing a range with its bits repeated.
GLenum ElementWordFormat(uint32_t elementBytes)
{
    switch (elementBytes) {
    case 1: return GL_R8UI;
    case 2: return GL_R16UI;
    case 4: return GL_R32UI;
    default: return GL_RG32UI;
    }
}

// Raw views are R32_TYPELESS over a buffer that allows them; structured views have no format
// and take the buffer's stride; typed views take a typed format.
HRESULT ValidateBufferView(const Buffer& buffer, const D3D11_UNORDERED_ACCESS_VIEW_DESC& desc)
{
    const D3D11_BUFFER_DESC& bufferDesc = buffer.Desc();
    const UINT flags = desc.Buffer.Flags;
    const bool raw = flags & D3D11_BUFFER_UAV_FLAG_RAW;
    const bool structured = bufferDesc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    UINT elementSize = 0;
    if (raw) {
        if (desc.Format != DXGI_FORMAT_R32_TYPELESS ||
            !(bufferDesc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS)) {
            Report("%s: a raw view needs Format R32_TYPELESS over a buffer with BUFFER_ALLOW_RAW_VIEWS", kCall);
            return E_INVALIDARG;
        }
        elementSize = 4;
    } else if (structured) {
        if (desc.Format != DXGI_FORMAT_UNKNOWN) {
            Report("%s: a view of a structured buffer has Format UNKNOWN, not %d", kCall,
                   static_cast<int>(desc.Format));
            return E_INVALIDARG;
        }
        elementSize = bufferDesc.StructureByteStride;
    } else {
        const gl::FormatInfo* format = gl::FindFormat(desc.Format);
        if (!format || format->typeless || format->compressed || format->depth || !format->internalFormat) {
            Report("%s: Format %d cannot be the element of a typed buffer view", kCall, static_cast<int>(desc.Format));
            return E_INVALIDARG;
        }
        if (!ImageElementsOf(*format)) {
            Report("%s: Format %d cannot be the element of a typed unordered-access view (Direct3D stores no "
                   "BGRA, sRGB, shared-exponent or 96-bit elements)",
                   kCall, static_cast<int>(desc.Format));
            return E_INVALIDARG;
        }
        elementSize = format->bytes;
    }
    if (flags &
        ~static_cast<UINT>(D3D11_BUFFER_UAV_FLAG_RAW | D3D11_BUFFER_UAV_FLAG_APPEND | D3D11_BUFFER_UAV_FLAG_COUNTER)) {
        Report("%s: Buffer.Flags 0x%X has unknown flags", kCall, flags);
        return E_INVALIDARG;
    }
    const UINT counterFlags = flags & (D3D11_BUFFER_UAV_FLAG_APPEND | D3D11_BUFFER_UAV_FLAG_COUNTER);
    if (counterFlags &&
        (!structured || raw || counterFlags == (D3D11_BUFFER_UAV_FLAG_APPEND | D3D11_BUFFER_UAV_FLAG_COUNTER))) {
        Report("%s: Buffer.Flags 0x%X: an append or counter view (one of the two) is a view of a structured buffer",
               kCall, flags);
        return E_INVALIDARG;
    }
    const uint64_t end = (uint64_t {desc.Buffer.FirstElement} + desc.Buffer.NumElements) * elementSize;
    if (desc.Buffer.NumElements == 0 || end > bufferDesc.ByteWidth) {
        Report("%s: elements %u to %u of %u bytes each do not lie within the buffer's %u bytes", kCall,
               desc.Buffer.FirstElement, desc.Buffer.FirstElement + desc.Buffer.NumElements, elementSize,
               bufferDesc.ByteWidth);
        return E_INVALIDARG;
    }
    return S_OK;
}

// One level and a range of slices of a texture, as a texture view names them.
struct ImageRange {
    UINT level;
    UINT firstSlice;
    UINT sliceCount;
    bool layered;
};

bool ResolveImageRange(const Texture& texture, D3D11_UNORDERED_ACCESS_VIEW_DESC& desc, ImageRange& range)
{
    const TextureDesc& resource = texture.Desc();
    D3D11_RESOURCE_DIMENSION needed = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    UINT* first = nullptr;
    UINT* count = nullptr;
    UINT total = resource.ArraySize;
    range = {0, 0, 1, false};
    switch (desc.ViewDimension) {
    case D3D11_UAV_DIMENSION_TEXTURE1D:
        needed = D3D11_RESOURCE_DIMENSION_TEXTURE1D;
        range.level = desc.Texture1D.MipSlice;
        break;
    case D3D11_UAV_DIMENSION_TEXTURE1DARRAY:
        needed = D3D11_RESOURCE_DIMENSION_TEXTURE1D;
        range.level = desc.Texture1DArray.MipSlice;
        first = &desc.Texture1DArray.FirstArraySlice;
        count = &desc.Texture1DArray.ArraySize;
        break;
    case D3D11_UAV_DIMENSION_TEXTURE2D: range.level = desc.Texture2D.MipSlice; break;
    case D3D11_UAV_DIMENSION_TEXTURE2DARRAY:
        range.level = desc.Texture2DArray.MipSlice;
        first = &desc.Texture2DArray.FirstArraySlice;
        count = &desc.Texture2DArray.ArraySize;
        break;
    case D3D11_UAV_DIMENSION_TEXTURE3D:
        needed = D3D11_RESOURCE_DIMENSION_TEXTURE3D;
        range.level = desc.Texture3D.MipSlice;
        first = &desc.Texture3D.FirstWSlice;
        count = &desc.Texture3D.WSize;
        break;
    default: needed = D3D11_RESOURCE_DIMENSION_UNKNOWN; break;
    }
    if (resource.Dimension != needed) {
        Report("%s: ViewDimension %d does not fit this texture's dimension %d", kCall,
               static_cast<int>(desc.ViewDimension), static_cast<int>(resource.Dimension));
        return false;
    }
    if (!CheckMipSlice(kCall, range.level, texture))
        return false;
    if (!first)
        return true;
    if (needed == D3D11_RESOURCE_DIMENSION_TEXTURE3D)
        total = texture.DepthOf(range.level);
    if (!CheckRange(kCall, needed == D3D11_RESOURCE_DIMENSION_TEXTURE3D ? kWSliceRange : kSliceRange, *first, *count,
                    total))
        return false;
    range.firstSlice = *first;
    range.sliceCount = *count;
    range.layered = true;
    return true;
}

HRESULT ValidateTextureView(const Texture& texture, D3D11_UNORDERED_ACCESS_VIEW_DESC& desc)
{
    if (!gl::ViewFormatCompatible(texture.Desc().Format, desc.Format) || gl::FindFormat(desc.Format)->typeless) {
        Report("%s: Format %d is not a typed format of the texture's format %d", kCall, static_cast<int>(desc.Format),
               static_cast<int>(texture.Desc().Format));
        return E_INVALIDARG;
    }
    const gl::FormatInfo& format = *gl::FindFormat(desc.Format);
    if (format.compressed || format.depth || desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
        desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB) {
        Report("%s: Format %d cannot be written through an unordered-access view", kCall,
               static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    ImageRange range {};
    return ResolveImageRange(texture, desc, range) ? S_OK : E_INVALIDARG;
}

D3D11_UNORDERED_ACCESS_VIEW_DESC DefaultTextureView(const Texture& texture)
{
    const TextureDesc& resource = texture.Desc();
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc {};
    desc.Format = resource.Format;
    const bool array = resource.ArraySize > 1;
    switch (resource.Dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        desc.ViewDimension = array ? D3D11_UAV_DIMENSION_TEXTURE1DARRAY : D3D11_UAV_DIMENSION_TEXTURE1D;
        desc.Texture1DArray = {0, 0, resource.ArraySize};
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
        desc.Texture3D = {0, 0, resource.Depth};
        break;
    default:
        desc.ViewDimension = array ? D3D11_UAV_DIMENSION_TEXTURE2DARRAY : D3D11_UAV_DIMENSION_TEXTURE2D;
        desc.Texture2DArray = {0, 0, resource.ArraySize};
        break;
    }
    return desc;
}

} // namespace

HRESULT UnorderedAccessView::Validate(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                      D3D11_UNORDERED_ACCESS_VIEW_DESC& resolved)
{
    if (!resource) {
        Report("%s: pResource is null", kCall);
        return E_INVALIDARG;
    }
    const D3D11_RESOURCE_DIMENSION dimension = DimensionOf(resource);
    if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
        const Buffer& buffer = *AsBuffer(resource);
        if (!(buffer.Desc().BindFlags & D3D11_BIND_UNORDERED_ACCESS)) {
            Report("%s: the buffer was not created with D3D11_BIND_UNORDERED_ACCESS", kCall);
            return E_INVALIDARG;
        }
        if (!desc) {
            const bool structured = buffer.Desc().MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
            if (!structured) {
                Report("%s: a view of a buffer that is not structured needs a description", kCall);
                return E_INVALIDARG;
            }
            resolved = {};
            resolved.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
            resolved.Buffer.NumElements = buffer.Desc().ByteWidth / buffer.Desc().StructureByteStride;
        } else {
            resolved = *desc;
        }
        if (resolved.ViewDimension != D3D11_UAV_DIMENSION_BUFFER) {
            Report("%s: ViewDimension %d does not fit a buffer", kCall, static_cast<int>(resolved.ViewDimension));
            return E_INVALIDARG;
        }
        return ValidateBufferView(buffer, resolved);
    }
    const Texture* viewed = AsTexture(resource);
    if (!viewed) {
        Report("%s: only buffers and textures can be viewed", kCall);
        return E_INVALIDARG;
    }
    const Texture& texture = *viewed;
    if (!(texture.Desc().BindFlags & D3D11_BIND_UNORDERED_ACCESS)) {
        Report("%s: the texture was not created with D3D11_BIND_UNORDERED_ACCESS", kCall);
        return E_INVALIDARG;
    }
    if (desc) {
        resolved = *desc;
        if (resolved.Format == DXGI_FORMAT_UNKNOWN)
            resolved.Format = texture.Desc().Format;
    } else {
        resolved = DefaultTextureView(texture);
    }
    return ValidateTextureView(texture, resolved);
}

HRESULT UnorderedAccessView::Create(Device& device, ID3D11Resource* resource,
                                    const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc, UnorderedAccessView** view)
{
    D3D11_UNORDERED_ACCESS_VIEW_DESC resolved;
    const HRESULT valid = Validate(resource, desc, resolved);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    *view = new UnorderedAccessView(device, *resource, resolved);
    return S_OK;
}

UnorderedAccessView::UnorderedAccessView(Device& device, ID3D11Resource& resource,
                                         const D3D11_UNORDERED_ACCESS_VIEW_DESC& desc)
    : View(device, "ID3D11UnorderedAccessView", resource, desc)
{
    if (desc.ViewDimension != D3D11_UAV_DIMENSION_BUFFER) {
        mTexture = AsTexture(&resource);
        D3D11_UNORDERED_ACCESS_VIEW_DESC resolved = desc;
        ImageRange range {};
        ResolveImageRange(*mTexture, resolved, range);
        mImageTexture = mTexture->Name();
        mImageFormat = gl::FindFormat(desc.Format)->internalFormat;
        mLevel = static_cast<GLint>(range.level);
        mLayered = range.layered ? GL_TRUE : GL_FALSE;
        const GLenum target = mTexture->GlTarget();
        if (target == GL_TEXTURE_3D)
            mWSlices = {static_cast<GLint>(range.firstSlice), static_cast<GLint>(range.sliceCount)};
        const bool arrayTexture = target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY;
        if (range.layered && arrayTexture && range.sliceCount != mTexture->Desc().ArraySize) {
            // Some slices of an array: a GL texture view of them, bound layered.
            glGenTextures(1, &mImageTexture);
            glTextureView(mImageTexture, target, mTexture->Name(), mTexture->StorageFormat(), range.level, 1,
                          range.firstSlice, range.sliceCount);
            mOwnsImageTexture = true;
            mLevel = 0;
        }
        return;
    }
    mBuffer = AsBuffer(&resource);
    const bool structured = mBuffer->Desc().MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    const bool raw = desc.Buffer.Flags & D3D11_BUFFER_UAV_FLAG_RAW;
    const UINT elementSize = raw          ? 4
                             : structured ? mBuffer->Desc().StructureByteStride
                                          : gl::FindFormat(desc.Format)->bytes;
    mOffset = static_cast<GLintptr>(desc.Buffer.FirstElement) * elementSize;
    mSize = static_cast<GLsizeiptr>(desc.Buffer.NumElements) * elementSize;
    if (desc.Buffer.Flags & (D3D11_BUFFER_UAV_FLAG_APPEND | D3D11_BUFFER_UAV_FLAG_COUNTER)) {
        const GLuint zero = 0;
        glCreateBuffers(1, &mCounter);
        glNamedBufferStorage(mCounter, sizeof(zero), &zero, GL_DYNAMIC_STORAGE_BIT);
    }
    // GL binds images and storage ranges of a buffer only at multiples of its alignment: a range
    // starting elsewhere is a buffer of its own, filled before each use and copied back after.
    // Elements GL images cannot hold are decoded into one and encoded back.
    const std::optional<TypedElements> elements = raw || structured ? std::nullopt
                                                                    : ImageElementsOf(*gl::FindFormat(desc.Format));
    mDecode = elements ? elements->decode : std::nullopt;
    if (mDecode || !BindsInPlace({raw || structured, elementSize, mOffset, mSize})) {
        const GLsizeiptr shadowSize = mDecode ? GLsizeiptr {desc.Buffer.NumElements} * mDecode->stride * 4 : mSize;
        glCreateBuffers(1, &mShadow);
        glNamedBufferData(mShadow, shadowSize, nullptr, GL_STREAM_COPY);
    }
    if (raw || structured)
        return;
    // A typed buffer view is an image of a buffer texture over the range.
    mImageFormat = elements->textureFormat;
    glCreateTextures(GL_TEXTURE_BUFFER, 1, &mImageTexture);
    if (mShadow)
        glTextureBuffer(mImageTexture, mImageFormat, mShadow);
    else
        glTextureBufferRange(mImageTexture, mImageFormat, mBuffer->Name(), mOffset, mSize);
    mOwnsImageTexture = true;
}

UnorderedAccessView::~UnorderedAccessView()
{
    if (!mOwnsImageTexture && !mCounter && !mShadow)
        return;
    const GlScope glScope(mDevice);
    if (mOwnsImageTexture)
        glDeleteTextures(1, &mImageTexture);
    glDeleteBuffers(1, &mCounter);
    glDeleteBuffers(1, &mShadow);
}

void UnorderedAccessView::Bind(GLuint slot) const
{
    if (mDecode)
        mDevice.ElementCodec().Decode(*mDecode, mBuffer->Name(), static_cast<uint64_t>(mOffset), ElementCount(),
                                      mShadow);
    else if (mShadow)
        glCopyNamedBufferSubData(mBuffer->Name(), mShadow, mOffset, 0, mSize);
    if (IsImage())
        glBindImageTexture(slot, mImageTexture, mLevel, mLayered, mLayer, GL_READ_WRITE, mImageFormat);
    else if (mShadow)
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, slot, mShadow, 0, mSize);
    else
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, slot, mBuffer->Name(), mOffset, mSize);
    if (mCounter)
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, hlsl::CounterBufferBinding(slot), mCounter);
}

void UnorderedAccessView::WriteBack() const
{
    if (mDecode)
        mDevice.ElementCodec().Encode(*mDecode, mShadow, mBuffer->Name(), static_cast<uint64_t>(mOffset),
                                      ElementCount());
    else if (mShadow)
        glCopyNamedBufferSubData(mShadow, mBuffer->Name(), 0, mOffset, mSize);
}

uint32_t UnorderedAccessView::ElementCount() const
{
    return static_cast<uint32_t>(mDesc.Buffer.NumElements);
}

void UnorderedAccessView::SetCounter(UINT value) const
{
    glNamedBufferSubData(mCounter, 0, sizeof(value), &value);
}

void UnorderedAccessView::ClearUint(const UINT values[4]) const
{
    Clear(values, false);
}

void UnorderedAccessView::ClearFloat(const FLOAT values[4]) const
{
    Clear(values, true);
}

// Direct3D clears a raw or structured view with the first value in every 32-bit word. The Float
// form converts to a float or normalised format (other formats are invalid for it); the Uint form
// stores the low bits of each value in its channel, without conversion.
void UnorderedAccessView::Clear(const void* values, bool asFloat) const
{
    const GlScope glScope(mDevice);
    if (mDecode) {
        ClearDecoded(values, asFloat);
        return;
    }
    if (!mTexture && !mOwnsImageTexture) {
        glClearNamedBufferSubData(mBuffer->Name(), asFloat ? GL_R32F : GL_R32UI, mOffset, mSize,
                                  asFloat ? GL_RED : GL_RED_INTEGER, asFloat ? GL_FLOAT : GL_UNSIGNED_INT, values);
        return;
    }
    const gl::FormatInfo& format = *gl::FindFormat(mDesc.Format);
    const UINT* uints = static_cast<const UINT*>(values);
    GLenum pixelFormat = GL_RGBA;
    GLenum pixelType = GL_FLOAT;
    uint8_t bytes[4];
    uint16_t shorts[4];
    const void* data = values;
    if (asFloat) {
        if (format.kind != gl::ComponentKind::Float) {
            Report("ClearUnorderedAccessViewFloat: the view's format %d is an integer format; use the Uint form",
                   static_cast<int>(mDesc.Format));
            return;
        }
    } else if (format.kind != gl::ComponentKind::Float) {
        pixelFormat = GL_RGBA_INTEGER;
        pixelType = format.kind == gl::ComponentKind::SInt ? GL_INT : GL_UNSIGNED_INT;
    } else {
        pixelFormat = format.pixelFormat;
        pixelType = format.pixelType;
        switch (pixelType) {
        case GL_UNSIGNED_BYTE:
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<uint8_t>(uints[i]);
            data = bytes;
            break;
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT:
            for (int i = 0; i < 4; ++i)
                shorts[i] = static_cast<uint16_t>(uints[i]);
            data = shorts;
            break;
        case GL_FLOAT: break; // the values' bits are the floats
        default:
            Report("ClearUnorderedAccessViewUint: the bits of packed format %d are not written by this device",
                   static_cast<int>(mDesc.Format));
            return;
        }
    }
    if (mTexture && mTexture->GlTarget() == GL_TEXTURE_3D) {
        // Only the view's W slices of the whole level the image holds.
        const TextureDesc& desc = mTexture->Desc();
        const auto width = static_cast<GLsizei>(std::max(1u, desc.Width >> mLevel));
        const auto height = static_cast<GLsizei>(std::max(1u, desc.Height >> mLevel));
        glClearTexSubImage(mImageTexture, mLevel, 0, 0, mWSlices[0], width, height, mWSlices[1], pixelFormat, pixelType,
                           data);
    } else if (mTexture) {
        glClearTexImage(mImageTexture, mLevel, pixelFormat, pixelType, data);
    } else {
        glClearNamedBufferSubData(mBuffer->Name(), mImageFormat, mOffset, mSize, pixelFormat, pixelType, data);
    }
}

// Views of elements GL images cannot hold. The Float form clears the decoded shadow and encodes
// it into the buffer (integer formats are invalid for it); the Uint form writes the bits straight
// into the range, which the shadow decodes again when the view is next bound.
void UnorderedAccessView::ClearDecoded(const void* values, bool asFloat) const
{
    if (!asFloat) {
        const std::array<uint8_t, 8> bits = ElementBitsOf(*mDecode, static_cast<const UINT*>(values));
        const GLenum word = ElementWordFormat(mDecode->elementBytes);
        glClearNamedBufferSubData(mBuffer->Name(), word, mOffset, mSize,
                                  word == GL_RG32UI ? GL_RG_INTEGER : GL_RED_INTEGER,
                                  word == GL_R8UI    ? GL_UNSIGNED_BYTE
                                  : word == GL_R16UI ? GL_UNSIGNED_SHORT
                                                     : GL_UNSIGNED_INT,
                                  bits.data());
        return;
    }
    if (gl::FindFormat(mDesc.Format)->kind != gl::ComponentKind::Float) {
        Report("ClearUnorderedAccessViewFloat: the view's format %d is an integer format; use the Uint form",
               static_cast<int>(mDesc.Format));
        return;
    }
    const GLenum format = mDecode->stride == 4 ? GL_RGBA : mDecode->stride == 2 ? GL_RG : GL_RED;
    glClearNamedBufferData(mShadow, mImageFormat, format, GL_FLOAT, values);
    mDevice.ElementCodec().Encode(*mDecode, mShadow, mBuffer->Name(), static_cast<uint64_t>(mOffset), ElementCount());
}

} // namespace d3d11
