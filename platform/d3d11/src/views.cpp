#include "views.h"

#include <algorithm>

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

namespace {

const char* DimensionName(D3D11_RESOURCE_DIMENSION dimension)
{
    switch (dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D: return "1D";
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D: return "3D";
    default: return "2D";
    }
}

// The texture of a view, or null (after one message) when it cannot have one with bindFlag.
Texture* ViewedTexture(const char* call, ID3D11Resource* resource, UINT bindFlag, const char* bindName)
{
    if (!resource) {
        Report("%s: pResource is null", call);
        return nullptr;
    }
    Texture* texture = AsTexture(resource);
    if (!texture) {
        Report("%s: only textures can be viewed", call);
        return nullptr;
    }
    if (!(texture->Desc().BindFlags & bindFlag)) {
        Report("%s: the texture was not created with %s", call, bindName);
        return nullptr;
    }
    return texture;
}

bool CheckViewFormat(const char* call, const Texture& texture, DXGI_FORMAT& format)
{
    if (format == DXGI_FORMAT_UNKNOWN)
        format = texture.Desc().Format;
    if (!gl::ViewFormatCompatible(texture.Desc().Format, format)) {
        Report("%s: Format %d is not compatible with the texture's format %d", call, static_cast<int>(format),
               static_cast<int>(texture.Desc().Format));
        return false;
    }
    if (gl::FindFormat(format)->typeless) {
        Report("%s: Format %d is typeless; a view needs a fully typed format", call, static_cast<int>(format));
        return false;
    }
    return true;
}

bool CheckDimension(const char* call, int viewDimension, const Texture& texture, D3D11_RESOURCE_DIMENSION needed)
{
    if (texture.Desc().Dimension == needed)
        return true;
    Report("%s: ViewDimension %d does not fit a %s texture", call, viewDimension,
           DimensionName(texture.Desc().Dimension));
    return false;
}

// A multisampled texture has only TEXTURE2DMS and TEXTURE2DMSARRAY views, which a
// single-sampled one has not.
bool CheckSampling(const char* call, int viewDimension, const Texture& texture, bool multisampleView)
{
    if (texture.IsMultisampled() == multisampleView)
        return true;
    if (texture.IsMultisampled())
        Report("%s: ViewDimension %d does not fit a multisampled texture; its views are TEXTURE2DMS or "
               "TEXTURE2DMSARRAY",
               call, viewDimension);
    else
        Report("%s: ViewDimension %d needs a multisampled texture", call, viewDimension);
    return false;
}

GLenum InternalFormatOf(const Texture& texture, DXGI_FORMAT format)
{
    return gl::StorageFormat(*gl::FindFormat(format), texture.Desc().BindFlags & D3D11_BIND_DEPTH_STENCIL);
}

// What a shader-resource view reads, in GL's terms.
struct ReadRange {
    GLenum target;
    UINT firstLevel;
    UINT levelCount;
    UINT firstSlice;
    UINT sliceCount;
};

D3D11_SHADER_RESOURCE_VIEW_DESC DefaultShaderResourceView(const Texture& texture)
{
    const TextureDesc& desc = texture.Desc();
    D3D11_SHADER_RESOURCE_VIEW_DESC view {};
    view.Format = desc.Format;
    const bool array = desc.ArraySize > 1;
    switch (desc.Dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        view.ViewDimension = array ? D3D11_SRV_DIMENSION_TEXTURE1DARRAY : D3D11_SRV_DIMENSION_TEXTURE1D;
        view.Texture1DArray = {0, desc.MipLevels, 0, desc.ArraySize};
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        view.Texture3D = {0, desc.MipLevels};
        break;
    default:
        if (desc.SampleDesc.Count > 1) {
            view.ViewDimension = array ? D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY : D3D11_SRV_DIMENSION_TEXTURE2DMS;
            view.Texture2DMSArray = {0, desc.ArraySize};
        } else if (desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) {
            view.ViewDimension = desc.ArraySize == 6 ? D3D11_SRV_DIMENSION_TEXTURECUBE
                                                     : D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
            view.TextureCubeArray = {0, desc.MipLevels, 0, desc.ArraySize / 6};
        } else {
            view.ViewDimension = array ? D3D11_SRV_DIMENSION_TEXTURE2DARRAY : D3D11_SRV_DIMENSION_TEXTURE2D;
            view.Texture2DArray = {0, desc.MipLevels, 0, desc.ArraySize};
        }
        break;
    }
    return view;
}

// Checks the view's dimension against the texture and its ranges against the texture's levels
// and slices, resolving "all the rest" counts in desc.
bool ResolveReadRange(const char* call, const Texture& texture, D3D11_SHADER_RESOURCE_VIEW_DESC& desc, ReadRange& range)
{
    const TextureDesc& resource = texture.Desc();
    UINT* mostDetailedMip = nullptr;
    UINT* mipLevels = nullptr;
    range.firstSlice = 0;
    range.sliceCount = 1;
    auto checkSlices = [&](UINT first, UINT& count, const RangeFields& fields = kSliceRange) {
        range.firstSlice = first;
        const bool inside = CheckRange(call, fields, first, count, resource.ArraySize);
        range.sliceCount = count;
        return inside;
    };
    const auto dimension = static_cast<int>(desc.ViewDimension);
    const bool multisampleView = desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2DMS ||
                                 desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY;
    if (!CheckSampling(call, dimension, texture, multisampleView))
        return false;
    UINT onlyLevel = 0; // of a multisampled texture
    UINT oneLevel = 1;
    switch (desc.ViewDimension) {
    case D3D11_SRV_DIMENSION_TEXTURE1D:
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE1D))
            return false;
        range.target = GL_TEXTURE_1D;
        mostDetailedMip = &desc.Texture1D.MostDetailedMip;
        mipLevels = &desc.Texture1D.MipLevels;
        break;
    case D3D11_SRV_DIMENSION_TEXTURE1DARRAY:
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE1D) ||
            !checkSlices(desc.Texture1DArray.FirstArraySlice, desc.Texture1DArray.ArraySize))
            return false;
        range.target = GL_TEXTURE_1D_ARRAY;
        mostDetailedMip = &desc.Texture1DArray.MostDetailedMip;
        mipLevels = &desc.Texture1DArray.MipLevels;
        break;
    case D3D11_SRV_DIMENSION_TEXTURE2D:
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D))
            return false;
        range.target = GL_TEXTURE_2D;
        mostDetailedMip = &desc.Texture2D.MostDetailedMip;
        mipLevels = &desc.Texture2D.MipLevels;
        break;
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D) ||
            !checkSlices(desc.Texture2DArray.FirstArraySlice, desc.Texture2DArray.ArraySize))
            return false;
        range.target = GL_TEXTURE_2D_ARRAY;
        mostDetailedMip = &desc.Texture2DArray.MostDetailedMip;
        mipLevels = &desc.Texture2DArray.MipLevels;
        break;
    case D3D11_SRV_DIMENSION_TEXTURE2DMS:
    case D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY:
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D))
            return false;
        if (desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY &&
            !checkSlices(desc.Texture2DMSArray.FirstArraySlice, desc.Texture2DMSArray.ArraySize))
            return false;
        range.target = desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2DMS ? GL_TEXTURE_2D_MULTISAMPLE
                                                                             : GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        mostDetailedMip = &onlyLevel;
        mipLevels = &oneLevel;
        break;
    case D3D11_SRV_DIMENSION_TEXTURECUBE:
    case D3D11_SRV_DIMENSION_TEXTURECUBEARRAY: {
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D))
            return false;
        if (!(resource.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE)) {
            Report("%s: a cube view needs a texture created with D3D11_RESOURCE_MISC_TEXTURECUBE", call);
            return false;
        }
        const bool cubeArray = desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
        UINT faces = cubeArray ? desc.TextureCubeArray.NumCubes * 6 : 6;
        if ((cubeArray && desc.TextureCubeArray.NumCubes == 0) ||
            !checkSlices(cubeArray ? desc.TextureCubeArray.First2DArrayFace : 0, faces, kCubeRange))
            return false;
        range.target = cubeArray ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
        mostDetailedMip = cubeArray ? &desc.TextureCubeArray.MostDetailedMip : &desc.TextureCube.MostDetailedMip;
        mipLevels = cubeArray ? &desc.TextureCubeArray.MipLevels : &desc.TextureCube.MipLevels;
        break;
    }
    case D3D11_SRV_DIMENSION_TEXTURE3D:
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE3D))
            return false;
        range.target = GL_TEXTURE_3D;
        mostDetailedMip = &desc.Texture3D.MostDetailedMip;
        mipLevels = &desc.Texture3D.MipLevels;
        break;
    default:
        Report("%s: ViewDimension %d does not fit a %s texture", call, dimension, DimensionName(resource.Dimension));
        return false;
    }
    if (!CheckRange(call, kMipRange, *mostDetailedMip, *mipLevels, resource.MipLevels))
        return false;
    range.firstLevel = *mostDetailedMip;
    range.levelCount = *mipLevels;
    return true;
}

// What a render-target or depth-stencil view writes: one level, and one slice or a layered range.
struct WriteRange {
    UINT level;
    UINT firstSlice;
    UINT sliceCount;
};

// The GL texture, level and layer a target view attaches: the texture itself where its format and
// slices fit, else a GL texture view of the one level (and of the slices, for arrays).
struct AttachedTexture {
    GLuint texture;
    bool owned;
    GLint level;
    GLint layer;
};

AttachedTexture AttachTexture(const Texture& texture, DXGI_FORMAT format, const WriteRange& range)
{
    const GLenum target = texture.GlTarget();
    const bool array = target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY ||
                       target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    const bool slices = array || target == GL_TEXTURE_3D;
    const bool layered = range.sliceCount > 1;
    const auto first = static_cast<GLint>(range.firstSlice);
    const GLenum internalFormat = InternalFormatOf(texture, format);
    if (internalFormat == texture.StorageFormat() &&
        (!array || !layered || range.sliceCount == texture.Desc().ArraySize))
        return {texture.Name(), false, static_cast<GLint>(range.level), layered || !slices ? -1 : first};
    GLuint view = 0;
    glGenTextures(1, &view);
    if (array) {
        glTextureView(view, target, texture.Name(), internalFormat, range.level, 1, range.firstSlice, range.sliceCount);
        return {view, true, 0, layered ? -1 : 0};
    }
    glTextureView(view, target, texture.Name(), internalFormat, range.level, 1, 0, 1);
    return {view, true, 0, layered || !slices ? -1 : first};
}

// Resolves the slices of an array view (or the one slice of a single view on an array texture).
bool ResolveSlices(const char* call, const Texture& texture, UINT first, UINT& count, WriteRange& range)
{
    if (!CheckRange(call, kSliceRange, first, count, texture.Desc().ArraySize))
        return false;
    range.firstSlice = first;
    range.sliceCount = count;
    return true;
}

} // namespace

ViewStorage::ViewStorage(Texture& texture, GLuint glTexture, bool ownsGlTexture, GLint level, GLint layer)
    : mTexture(texture), mGlTexture(glTexture), mOwnsGlTexture(ownsGlTexture), mLevel(level), mLayer(layer)
{
}

ViewStorage::~ViewStorage()
{
    const GlScope glScope(mTexture.Owner());
    if (mOwnsGlTexture)
        glDeleteTextures(1, &mGlTexture);
}

// --- Shader-resource views ---

HRESULT ShaderResourceView::Validate(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     D3D11_SHADER_RESOURCE_VIEW_DESC& resolved)
{
    constexpr const char* kCall = "CreateShaderResourceView";
    if (const Buffer* buffer = AsBuffer(resource))
        return ValidateBufferShaderResourceView(*buffer, desc, resolved);
    const Texture* texture = ViewedTexture(kCall, resource, D3D11_BIND_SHADER_RESOURCE, "D3D11_BIND_SHADER_RESOURCE");
    if (!texture)
        return E_INVALIDARG;
    resolved = desc ? *desc : DefaultShaderResourceView(*texture);
    ReadRange range {};
    if (!ResolveReadRange(kCall, *texture, resolved, range))
        return E_INVALIDARG;
    if (!CheckViewFormat(kCall, *texture, resolved.Format))
        return E_INVALIDARG;
    if (gl::FindFormat(resolved.Format)->depth) {
        Report("%s: depth Format %d cannot be sampled; view the typeless texture with a colour format", kCall,
               static_cast<int>(resolved.Format));
        return E_INVALIDARG;
    }
    return S_OK;
}

ShaderResourceView::ShaderResourceView(Device& device, ID3D11Resource& resource, Texture& texture,
                                       const D3D11_SHADER_RESOURCE_VIEW_DESC& desc, GLuint glTexture,
                                       bool ownsGlTexture, std::optional<gl::DepthCopyShape> depthCopyShape)
    : View(device, "ID3D11ShaderResourceView", resource, desc), mDepthCopyShape(depthCopyShape)
{
    mStorage.emplace(texture, glTexture, ownsGlTexture, 0, -1);
}

ShaderResourceView::ShaderResourceView(Device& device, ID3D11Resource& resource,
                                       const D3D11_SHADER_RESOURCE_VIEW_DESC& desc, const Buffer& buffer,
                                       const BufferViewRange& range, GLuint bufferTexture,
                                       std::unique_ptr<BufferViewShadow> shadow)
    : View(device, "ID3D11ShaderResourceView", resource, desc), mBuffer(&buffer), mRange(range),
      mBufferTexture(bufferTexture), mShadow(std::move(shadow))
{
}

GLuint ShaderResourceView::SampledTexture(bool compared) const
{
    if (mShadow) {
        mShadow->Refresh(mDevice.ElementCodec(), *mBuffer);
        return mShadow->Texture();
    }
    if (!compared || !mDepthCopyShape)
        return GlTexture();
    if (!mDepthCopy)
        mDepthCopy = std::make_unique<gl::DepthCopy>(*mDepthCopyShape);
    mDepthCopy->Refresh(mStorage->GlTexture(), mStorage->Resource().ContentVersion());
    return mDepthCopy->Texture();
}

bool ShaderResourceView::BindStorage(GLuint binding) const
{
    if (!mRange.storage)
        return false;
    if (mShadow) {
        mShadow->Refresh(mDevice.ElementCodec(), *mBuffer);
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, mShadow->Name(), 0, mShadow->Size());
    } else {
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, mBuffer->Name(), mRange.offset, mRange.size);
    }
    return true;
}

ShaderResourceView::~ShaderResourceView()
{
    if (!mBufferTexture && !mShadow && !mDepthCopy)
        return;
    const GlScope glScope(mDevice);
    glDeleteTextures(1, &mBufferTexture);
    mShadow.reset();
    mDepthCopy.reset();
}

namespace {

// Direct3D compares R32_FLOAT and R16_UNORM views of colour textures as it compares depth; GL
// compares depth textures only, so such a view is compared through a depth copy of its texels.
std::optional<gl::DepthCopyShape> DepthCopyShapeOf(const Texture& texture, DXGI_FORMAT viewFormat,
                                                   const ReadRange& range)
{
    const bool depthTexels = texture.StorageFormat() == GL_DEPTH_COMPONENT32F ||
                             texture.StorageFormat() == GL_DEPTH_COMPONENT16;
    if (depthTexels || texture.IsMultisampled() || range.target == GL_TEXTURE_3D ||
        (viewFormat != DXGI_FORMAT_R32_FLOAT && viewFormat != DXGI_FORMAT_R16_UNORM))
        return std::nullopt;
    const TextureDesc& desc = texture.Desc();
    const bool oneDimensional = range.target == GL_TEXTURE_1D || range.target == GL_TEXTURE_1D_ARRAY;
    const bool layered = range.target == GL_TEXTURE_1D_ARRAY || range.target == GL_TEXTURE_2D_ARRAY ||
                         range.target == GL_TEXTURE_CUBE_MAP_ARRAY;
    return gl::DepthCopyShape {range.target,
                               static_cast<GLsizei>(range.levelCount),
                               static_cast<GLsizei>(std::max(1u, desc.Width >> range.firstLevel)),
                               oneDimensional ? 1 : static_cast<GLsizei>(std::max(1u, desc.Height >> range.firstLevel)),
                               layered ? static_cast<GLsizei>(range.sliceCount) : 1,
                               viewFormat == DXGI_FORMAT_R32_FLOAT ? GLenum {GL_DEPTH_COMPONENT32F}
                                                                   : GLenum {GL_DEPTH_COMPONENT16}};
}

// A buffer view's shadow, for views GL cannot bind in place; null for the others.
std::unique_ptr<BufferViewShadow> ShadowOf(const D3D11_SHADER_RESOURCE_VIEW_DESC& desc, const BufferViewRange& range)
{
    if (range.storage)
        return BindsInPlace(range) ? nullptr : std::make_unique<BufferViewShadow>(range, 0, std::nullopt);
    const TypedElements elements = *TypedElementsOf(*gl::FindFormat(desc.Format));
    if (!elements.decode && BindsInPlace(range))
        return nullptr;
    return std::make_unique<BufferViewShadow>(range, elements.textureFormat, elements.decode);
}

} // namespace

HRESULT ShaderResourceView::Create(Device& device, ID3D11Resource* resource,
                                   const D3D11_SHADER_RESOURCE_VIEW_DESC* desc, ShaderResourceView** view)
{
    D3D11_SHADER_RESOURCE_VIEW_DESC resolved;
    const HRESULT valid = Validate(resource, desc, resolved);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    if (const Buffer* buffer = AsBuffer(resource)) {
        const BufferViewRange range = RangeOfBufferView(*buffer, resolved);
        std::unique_ptr<BufferViewShadow> shadow = ShadowOf(resolved, range);
        const GLuint bufferTexture = range.storage || shadow ? 0 : CreateBufferTexture(*buffer, resolved, range);
        *view = new ShaderResourceView(device, *resource, resolved, *buffer, range, bufferTexture, std::move(shadow));
        return S_OK;
    }
    Texture& texture = *AsTexture(resource);
    ReadRange range {};
    ResolveReadRange("CreateShaderResourceView", texture, resolved, range);
    const gl::DecodedView sampled = texture.SampledAs(resolved.Format);
    const TextureDesc& whole = texture.Desc();
    const bool owned = !(range.target == texture.GlTarget() && sampled.viewFormat == sampled.storageFormat &&
                         range.firstLevel == 0 && range.levelCount == whole.MipLevels && range.firstSlice == 0 &&
                         range.sliceCount == whole.ArraySize);
    GLuint glTexture = sampled.texture;
    if (owned) {
        glGenTextures(1, &glTexture);
        glTextureView(glTexture, range.target, sampled.texture, sampled.viewFormat, range.firstLevel, range.levelCount,
                      range.firstSlice, range.sliceCount);
    }
    *view = new ShaderResourceView(device, *resource, texture, resolved, glTexture, owned,
                                   DepthCopyShapeOf(texture, resolved.Format, range));
    return S_OK;
}

// --- Render-target views ---

namespace {

D3D11_RENDER_TARGET_VIEW_DESC DefaultRenderTargetView(const Texture& texture)
{
    const TextureDesc& desc = texture.Desc();
    D3D11_RENDER_TARGET_VIEW_DESC view {};
    view.Format = desc.Format;
    const bool array = desc.ArraySize > 1;
    switch (desc.Dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        view.ViewDimension = array ? D3D11_RTV_DIMENSION_TEXTURE1DARRAY : D3D11_RTV_DIMENSION_TEXTURE1D;
        view.Texture1DArray = {0, 0, desc.ArraySize};
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        view.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE3D;
        view.Texture3D = {0, 0, desc.Depth};
        break;
    default:
        if (desc.SampleDesc.Count > 1) {
            view.ViewDimension = array ? D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY : D3D11_RTV_DIMENSION_TEXTURE2DMS;
            view.Texture2DMSArray = {0, desc.ArraySize};
        } else {
            view.ViewDimension = array ? D3D11_RTV_DIMENSION_TEXTURE2DARRAY : D3D11_RTV_DIMENSION_TEXTURE2D;
            view.Texture2DArray = {0, 0, desc.ArraySize};
        }
        break;
    }
    return view;
}

bool ResolveRenderTargetRange(const char* call, const Texture& texture, D3D11_RENDER_TARGET_VIEW_DESC& desc,
                              WriteRange& range)
{
    const auto dimension = static_cast<int>(desc.ViewDimension);
    range = {0, 0, 1};
    if (!CheckSampling(call, dimension, texture,
                       desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2DMS ||
                           desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY))
        return false;
    switch (desc.ViewDimension) {
    case D3D11_RTV_DIMENSION_TEXTURE1D:
        range.level = desc.Texture1D.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE1D) &&
               CheckMipSlice(call, range.level, texture);
    case D3D11_RTV_DIMENSION_TEXTURE1DARRAY:
        range.level = desc.Texture1DArray.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE1D) &&
               CheckMipSlice(call, range.level, texture) &&
               ResolveSlices(call, texture, desc.Texture1DArray.FirstArraySlice, desc.Texture1DArray.ArraySize, range);
    case D3D11_RTV_DIMENSION_TEXTURE2D:
        range.level = desc.Texture2D.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D) &&
               CheckMipSlice(call, range.level, texture);
    case D3D11_RTV_DIMENSION_TEXTURE2DARRAY:
        range.level = desc.Texture2DArray.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D) &&
               CheckMipSlice(call, range.level, texture) &&
               ResolveSlices(call, texture, desc.Texture2DArray.FirstArraySlice, desc.Texture2DArray.ArraySize, range);
    case D3D11_RTV_DIMENSION_TEXTURE2DMS:
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
    case D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY:
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D) &&
               ResolveSlices(call, texture, desc.Texture2DMSArray.FirstArraySlice, desc.Texture2DMSArray.ArraySize,
                             range);
    case D3D11_RTV_DIMENSION_TEXTURE3D: {
        range.level = desc.Texture3D.MipSlice;
        if (!CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE3D) ||
            !CheckMipSlice(call, range.level, texture))
            return false;
        const UINT depth = texture.DepthOf(range.level);
        if (!CheckRange(call, kWSliceRange, desc.Texture3D.FirstWSlice, desc.Texture3D.WSize, depth))
            return false;
        range.firstSlice = desc.Texture3D.FirstWSlice;
        range.sliceCount = desc.Texture3D.WSize;
        return true;
    }
    default:
        Report("%s: ViewDimension %d does not fit a %s texture", call, dimension,
               DimensionName(texture.Desc().Dimension));
        return false;
    }
}

} // namespace

HRESULT RenderTargetView::Validate(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   D3D11_RENDER_TARGET_VIEW_DESC& resolved)
{
    constexpr const char* kCall = "CreateRenderTargetView";
    const Texture* texture = ViewedTexture(kCall, resource, D3D11_BIND_RENDER_TARGET, "D3D11_BIND_RENDER_TARGET");
    if (!texture)
        return E_INVALIDARG;
    resolved = desc ? *desc : DefaultRenderTargetView(*texture);
    WriteRange range {};
    if (!ResolveRenderTargetRange(kCall, *texture, resolved, range))
        return E_INVALIDARG;
    if (!CheckViewFormat(kCall, *texture, resolved.Format))
        return E_INVALIDARG;
    if (!gl::FindFormat(resolved.Format)->renderable) {
        Report("%s: Format %d cannot be rendered to", kCall, static_cast<int>(resolved.Format));
        return E_INVALIDARG;
    }
    return S_OK;
}

RenderTargetView::RenderTargetView(Device& device, ID3D11Resource& resource, Texture& texture,
                                   const D3D11_RENDER_TARGET_VIEW_DESC& desc, GLuint glTexture, bool ownsGlTexture,
                                   GLint level, GLint layer, LayerRange layers, bool volumeRange, GLenum internalFormat)
    : View(device, "ID3D11RenderTargetView", resource, desc), mStorage(texture, glTexture, ownsGlTexture, level, layer),
      mLayers(layers), mVolumeRange(volumeRange), mInternalFormat(internalFormat)
{
}

RenderTargetView::~RenderTargetView()
{
    if (!mScratch)
        return;
    const GlScope glScope(mDevice);
    glDeleteTextures(1, &mScratch);
}

// The scratch array's layer key: no view attaches a layer below -1.
constexpr GLint kScratchLayer = -2;

gl::Attachment RenderTargetView::ScratchAttachment() const
{
    if (!mScratch) {
        const TextureDesc& desc = mStorage.Resource().Desc();
        const UINT level = mDesc.Texture3D.MipSlice;
        glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &mScratch);
        glTextureStorage3D(mScratch, 1, mInternalFormat, static_cast<GLsizei>(std::max(1u, desc.Width >> level)),
                           static_cast<GLsizei>(std::max(1u, desc.Height >> level)), mLayers.count);
    }
    return {Id(), mScratch, 0, kScratchLayer};
}

void RenderTargetView::CopyToScratch() const
{
    CopyScratch(true);
}

void RenderTargetView::CopyFromScratch() const
{
    CopyScratch(false);
}

void RenderTargetView::CopyScratch(bool toScratch) const
{
    const TextureDesc& desc = mStorage.Resource().Desc();
    const UINT level = mDesc.Texture3D.MipSlice;
    const auto width = static_cast<GLsizei>(std::max(1u, desc.Width >> level));
    const auto height = static_cast<GLsizei>(std::max(1u, desc.Height >> level));
    const GLuint volume = mStorage.GlTexture();
    if (toScratch)
        glCopyImageSubData(volume, GL_TEXTURE_3D, mStorage.Level(), 0, 0, mLayers.first, mScratch, GL_TEXTURE_2D_ARRAY,
                           0, 0, 0, 0, width, height, mLayers.count);
    else
        glCopyImageSubData(mScratch, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, volume, GL_TEXTURE_3D, mStorage.Level(), 0, 0,
                           mLayers.first, width, height, mLayers.count);
}

HRESULT RenderTargetView::Create(Device& device, ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                 RenderTargetView** view)
{
    D3D11_RENDER_TARGET_VIEW_DESC resolved;
    const HRESULT valid = Validate(resource, desc, resolved);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    Texture& texture = *AsTexture(resource);
    WriteRange range {};
    ResolveRenderTargetRange("CreateRenderTargetView", texture, resolved, range);
    const AttachedTexture attached = AttachTexture(texture, resolved.Format, range);
    // A volume's W slices are layers of its whole level; an array's range is a texture view of it.
    const bool volume = texture.GlTarget() == GL_TEXTURE_3D;
    const auto count = static_cast<GLint>(range.sliceCount);
    const LayerRange layers {volume ? static_cast<GLint>(range.firstSlice) : 0, count};
    const bool volumeRange = volume && range.sliceCount > 1 && range.sliceCount != texture.DepthOf(range.level);
    *view = new RenderTargetView(device, *resource, texture, resolved, attached.texture, attached.owned, attached.level,
                                 attached.layer, layers, volumeRange, InternalFormatOf(texture, resolved.Format));
    return S_OK;
}

// --- Depth-stencil views ---

namespace {

D3D11_DEPTH_STENCIL_VIEW_DESC DefaultDepthStencilView(const Texture& texture)
{
    const TextureDesc& desc = texture.Desc();
    D3D11_DEPTH_STENCIL_VIEW_DESC view {};
    view.Format = desc.Format;
    const bool array = desc.ArraySize > 1;
    if (desc.Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) {
        view.ViewDimension = array ? D3D11_DSV_DIMENSION_TEXTURE1DARRAY : D3D11_DSV_DIMENSION_TEXTURE1D;
        view.Texture1DArray = {0, 0, desc.ArraySize};
    } else if (desc.SampleDesc.Count > 1) {
        view.ViewDimension = array ? D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY : D3D11_DSV_DIMENSION_TEXTURE2DMS;
        view.Texture2DMSArray = {0, desc.ArraySize};
    } else {
        view.ViewDimension = array ? D3D11_DSV_DIMENSION_TEXTURE2DARRAY : D3D11_DSV_DIMENSION_TEXTURE2D;
        view.Texture2DArray = {0, 0, desc.ArraySize};
    }
    return view;
}

bool ResolveDepthStencilRange(const char* call, const Texture& texture, D3D11_DEPTH_STENCIL_VIEW_DESC& desc,
                              WriteRange& range)
{
    const auto dimension = static_cast<int>(desc.ViewDimension);
    range = {0, 0, 1};
    if (!CheckSampling(call, dimension, texture,
                       desc.ViewDimension == D3D11_DSV_DIMENSION_TEXTURE2DMS ||
                           desc.ViewDimension == D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY))
        return false;
    switch (desc.ViewDimension) {
    case D3D11_DSV_DIMENSION_TEXTURE1D:
        range.level = desc.Texture1D.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE1D) &&
               CheckMipSlice(call, range.level, texture);
    case D3D11_DSV_DIMENSION_TEXTURE1DARRAY:
        range.level = desc.Texture1DArray.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE1D) &&
               CheckMipSlice(call, range.level, texture) &&
               ResolveSlices(call, texture, desc.Texture1DArray.FirstArraySlice, desc.Texture1DArray.ArraySize, range);
    case D3D11_DSV_DIMENSION_TEXTURE2D:
        range.level = desc.Texture2D.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D) &&
               CheckMipSlice(call, range.level, texture);
    case D3D11_DSV_DIMENSION_TEXTURE2DARRAY:
        range.level = desc.Texture2DArray.MipSlice;
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D) &&
               CheckMipSlice(call, range.level, texture) &&
               ResolveSlices(call, texture, desc.Texture2DArray.FirstArraySlice, desc.Texture2DArray.ArraySize, range);
    case D3D11_DSV_DIMENSION_TEXTURE2DMS:
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
    case D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY:
        return CheckDimension(call, dimension, texture, D3D11_RESOURCE_DIMENSION_TEXTURE2D) &&
               ResolveSlices(call, texture, desc.Texture2DMSArray.FirstArraySlice, desc.Texture2DMSArray.ArraySize,
                             range);
    default:
        Report("%s: ViewDimension %d does not fit a %s texture", call, dimension,
               DimensionName(texture.Desc().Dimension));
        return false;
    }
}

} // namespace

HRESULT DepthStencilView::Validate(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   D3D11_DEPTH_STENCIL_VIEW_DESC& resolved)
{
    constexpr const char* kCall = "CreateDepthStencilView";
    const Texture* texture = ViewedTexture(kCall, resource, D3D11_BIND_DEPTH_STENCIL, "D3D11_BIND_DEPTH_STENCIL");
    if (!texture)
        return E_INVALIDARG;
    resolved = desc ? *desc : DefaultDepthStencilView(*texture);
    if (resolved.Flags & ~static_cast<UINT>(D3D11_DSV_READ_ONLY_DEPTH | D3D11_DSV_READ_ONLY_STENCIL)) {
        Report("%s: Flags 0x%X is invalid", kCall, resolved.Flags);
        return E_INVALIDARG;
    }
    WriteRange range {};
    if (!ResolveDepthStencilRange(kCall, *texture, resolved, range))
        return E_INVALIDARG;
    if (!CheckViewFormat(kCall, *texture, resolved.Format))
        return E_INVALIDARG;
    if (!gl::FindFormat(resolved.Format)->depth) {
        Report("%s: Format %d is not a depth format", kCall, static_cast<int>(resolved.Format));
        return E_INVALIDARG;
    }
    return S_OK;
}

DepthStencilView::DepthStencilView(Device& device, ID3D11Resource& resource, Texture& texture,
                                   const D3D11_DEPTH_STENCIL_VIEW_DESC& desc, GLuint glTexture, bool ownsGlTexture,
                                   GLint level, GLint layer, bool hasStencil, GLint layerCount)
    : View(device, "ID3D11DepthStencilView", resource, desc), mStorage(texture, glTexture, ownsGlTexture, level, layer),
      mHasStencil(hasStencil), mLayerCount(layerCount)
{
}

HRESULT DepthStencilView::Create(Device& device, ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                 DepthStencilView** view)
{
    D3D11_DEPTH_STENCIL_VIEW_DESC resolved;
    const HRESULT valid = Validate(resource, desc, resolved);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    Texture& texture = *AsTexture(resource);
    WriteRange range {};
    ResolveDepthStencilRange("CreateDepthStencilView", texture, resolved, range);
    const AttachedTexture attached = AttachTexture(texture, resolved.Format, range);
    *view = new DepthStencilView(device, *resource, texture, resolved, attached.texture, attached.owned, attached.level,
                                 attached.layer, gl::FindFormat(resolved.Format)->stencil,
                                 static_cast<GLint>(range.sliceCount));
    return S_OK;
}

} // namespace d3d11
