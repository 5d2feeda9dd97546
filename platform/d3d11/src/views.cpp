#include "views.h"

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "multisample_views.h"
#include "texture.h"

namespace d3d11 {

namespace {

Texture2D* AsTexture2D(ID3D11Resource* resource)
{
    if (!resource)
        return nullptr;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D)
        return nullptr;
    return static_cast<Texture2D*>(static_cast<ID3D11Texture2D*>(resource));
}

// The texture of a view, or null (after one message) when it cannot have one with bindFlag.
Texture2D* ViewedTexture(const char* call, ID3D11Resource* resource, UINT bindFlag, const char* bindName)
{
    if (!resource) {
        Report("%s: pResource is null", call);
        return nullptr;
    }
    Texture2D* texture = AsTexture2D(resource);
    if (!texture) {
        Report("%s: only 2D textures can be viewed", call);
        return nullptr;
    }
    if (!(texture->Desc().BindFlags & bindFlag)) {
        Report("%s: the texture was not created with %s", call, bindName);
        return nullptr;
    }
    return texture;
}

bool CheckViewFormat(const char* call, const Texture2D& texture, DXGI_FORMAT& format)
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

// The GL texture for a view of levels [first, first + count) in format: the texture itself
// when nothing differs, else a GL texture view.
GLuint ViewTexture(const Texture2D& texture, DXGI_FORMAT format, UINT first, UINT count, bool& owned)
{
    const GLenum internalFormat = gl::StorageFormat(*gl::FindFormat(format),
                                                    texture.Desc().BindFlags & D3D11_BIND_DEPTH_STENCIL);
    owned = !(internalFormat == texture.StorageFormat() && first == 0 && count == texture.Desc().MipLevels);
    if (!owned)
        return texture.Name();
    GLuint view = 0;
    glGenTextures(1, &view);
    glTextureView(view, texture.Target(), texture.Name(), internalFormat, first, count, 0, 1);
    return view;
}

} // namespace

ViewStorage::ViewStorage(Texture2D& texture, GLuint glTexture, bool ownsGlTexture, GLint level)
    : mTexture(texture), mGlTexture(glTexture), mOwnsGlTexture(ownsGlTexture), mLevel(level)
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
    const Texture2D* texture = ViewedTexture(kCall, resource, D3D11_BIND_SHADER_RESOURCE, "D3D11_BIND_SHADER_RESOURCE");
    if (!texture)
        return E_INVALIDARG;
    const UINT levels = texture->Desc().MipLevels;
    resolved = {};
    resolved.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    resolved.Texture2D = {0, levels};
    if (texture->IsMultisampled()) {
        if (!ResolveMultisampleView(kCall, desc, D3D11_SRV_DIMENSION_TEXTURE2DMS, resolved))
            return E_INVALIDARG;
    } else if (desc) {
        resolved = *desc;
        if (!CheckViewDimension(kCall, desc->ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D))
            return E_INVALIDARG;
        UINT& mipLevels = resolved.Texture2D.MipLevels;
        const UINT first = resolved.Texture2D.MostDetailedMip;
        if (mipLevels == UINT(-1) && first < levels)
            mipLevels = levels - first;
        if (first >= levels || mipLevels == 0 || mipLevels > levels - first) {
            Report("%s: MostDetailedMip %u + MipLevels %u are outside the texture's %u levels", kCall, first, mipLevels,
                   levels);
            return E_INVALIDARG;
        }
    }
    if (!CheckViewFormat(kCall, *texture, resolved.Format))
        return E_INVALIDARG;
    if (gl::FindFormat(resolved.Format)->depth) {
        Report("%s: depth Format %d cannot be sampled; view the typeless texture with a colour format", kCall,
               static_cast<int>(resolved.Format));
        return E_INVALIDARG;
    }
    return S_OK;
}

ShaderResourceView::ShaderResourceView(Device& device, Texture2D& texture, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                                       GLuint glTexture, bool ownsGlTexture)
    : View(device, "ID3D11ShaderResourceView", texture, desc), mStorage(texture, glTexture, ownsGlTexture, 0)
{
}

HRESULT ShaderResourceView::Create(Device& device, ID3D11Resource* resource,
                                   const D3D11_SHADER_RESOURCE_VIEW_DESC* desc, ShaderResourceView** view)
{
    D3D11_SHADER_RESOURCE_VIEW_DESC resolved;
    const HRESULT valid = Validate(resource, desc, resolved);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    Texture2D& texture = *AsTexture2D(resource);
    bool owned = false;
    const bool multisampled = texture.IsMultisampled();
    const GLuint glTexture = ViewTexture(texture, resolved.Format,
                                         multisampled ? 0 : resolved.Texture2D.MostDetailedMip,
                                         multisampled ? 1 : resolved.Texture2D.MipLevels, owned);
    *view = new ShaderResourceView(device, texture, resolved, glTexture, owned);
    return S_OK;
}

// --- Render-target views ---

HRESULT RenderTargetView::Validate(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   D3D11_RENDER_TARGET_VIEW_DESC& resolved)
{
    constexpr const char* kCall = "CreateRenderTargetView";
    const Texture2D* texture = ViewedTexture(kCall, resource, D3D11_BIND_RENDER_TARGET, "D3D11_BIND_RENDER_TARGET");
    if (!texture)
        return E_INVALIDARG;
    resolved = {};
    resolved.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    if (texture->IsMultisampled()) {
        if (!ResolveMultisampleView(kCall, desc, D3D11_RTV_DIMENSION_TEXTURE2DMS, resolved))
            return E_INVALIDARG;
    } else if (desc) {
        resolved = *desc;
        if (!CheckViewDimension(kCall, desc->ViewDimension, D3D11_RTV_DIMENSION_TEXTURE2D))
            return E_INVALIDARG;
        if (!CheckMipSlice(kCall, desc->Texture2D.MipSlice, *texture))
            return E_INVALIDARG;
    }
    if (!CheckViewFormat(kCall, *texture, resolved.Format))
        return E_INVALIDARG;
    if (!gl::FindFormat(resolved.Format)->renderable) {
        Report("%s: Format %d cannot be rendered to", kCall, static_cast<int>(resolved.Format));
        return E_INVALIDARG;
    }
    return S_OK;
}

RenderTargetView::RenderTargetView(Device& device, Texture2D& texture, const D3D11_RENDER_TARGET_VIEW_DESC& desc,
                                   GLuint glTexture, bool ownsGlTexture, GLint level)
    : View(device, "ID3D11RenderTargetView", texture, desc), mStorage(texture, glTexture, ownsGlTexture, level)
{
}

HRESULT RenderTargetView::Create(Device& device, ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                 RenderTargetView** view)
{
    D3D11_RENDER_TARGET_VIEW_DESC resolved;
    const HRESULT valid = Validate(resource, desc, resolved);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    Texture2D& texture = *AsTexture2D(resource);
    const UINT slice = texture.IsMultisampled() ? 0 : resolved.Texture2D.MipSlice;
    bool owned = gl::FindFormat(resolved.Format)->internalFormat != texture.StorageFormat();
    GLuint glTexture = texture.Name();
    GLint level = static_cast<GLint>(slice);
    if (owned) {
        glTexture = ViewTexture(texture, resolved.Format, slice, 1, owned);
        level = 0;
    }
    *view = new RenderTargetView(device, texture, resolved, glTexture, owned, level);
    return S_OK;
}

// --- Depth-stencil views ---

HRESULT DepthStencilView::Validate(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   D3D11_DEPTH_STENCIL_VIEW_DESC& resolved)
{
    constexpr const char* kCall = "CreateDepthStencilView";
    const Texture2D* texture = ViewedTexture(kCall, resource, D3D11_BIND_DEPTH_STENCIL, "D3D11_BIND_DEPTH_STENCIL");
    if (!texture)
        return E_INVALIDARG;
    resolved = {};
    resolved.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    if (desc && (desc->Flags & ~static_cast<UINT>(D3D11_DSV_READ_ONLY_DEPTH | D3D11_DSV_READ_ONLY_STENCIL))) {
        Report("%s: Flags 0x%X is invalid", kCall, desc->Flags);
        return E_INVALIDARG;
    }
    if (texture->IsMultisampled()) {
        if (!ResolveMultisampleView(kCall, desc, D3D11_DSV_DIMENSION_TEXTURE2DMS, resolved))
            return E_INVALIDARG;
    } else if (desc) {
        resolved = *desc;
        if (!CheckViewDimension(kCall, desc->ViewDimension, D3D11_DSV_DIMENSION_TEXTURE2D))
            return E_INVALIDARG;
        if (!CheckMipSlice(kCall, desc->Texture2D.MipSlice, *texture))
            return E_INVALIDARG;
    }
    if (!CheckViewFormat(kCall, *texture, resolved.Format))
        return E_INVALIDARG;
    if (!gl::FindFormat(resolved.Format)->depth) {
        Report("%s: Format %d is not a depth format", kCall, static_cast<int>(resolved.Format));
        return E_INVALIDARG;
    }
    return S_OK;
}

DepthStencilView::DepthStencilView(Device& device, Texture2D& texture, const D3D11_DEPTH_STENCIL_VIEW_DESC& desc,
                                   GLuint glTexture, GLint level, bool hasStencil)
    : View(device, "ID3D11DepthStencilView", texture, desc), mStorage(texture, glTexture, false, level),
      mHasStencil(hasStencil)
{
}

HRESULT DepthStencilView::Create(Device& device, ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                 DepthStencilView** view)
{
    D3D11_DEPTH_STENCIL_VIEW_DESC resolved;
    const HRESULT valid = Validate(resource, desc, resolved);
    if (FAILED(valid))
        return valid;
    Texture2D& texture = *AsTexture2D(resource);
    *view = new DepthStencilView(device, texture, resolved, texture.Name(),
                                 texture.IsMultisampled() ? 0 : static_cast<GLint>(resolved.Texture2D.MipSlice),
                                 gl::FindFormat(resolved.Format)->stencil);
    return S_OK;
}

} // namespace d3d11
