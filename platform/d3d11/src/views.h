// The three views of a 2D texture. A view keeps its texture alive; its GL side is the texture
// itself or, for another format or a mip range, a GL texture view of it.
#pragma once

#include <epoxy/gl.h>

#include "device_child.h"
#include "gl/framebuffer_cache.h"

namespace d3d11 {

class Texture2D;

// What every view shares: the texture, the GL texture it reads or writes, and its level there.
class ViewStorage {
public:
    ViewStorage(Texture2D& texture, GLuint glTexture, bool ownsGlTexture, GLint level);
    ~ViewStorage();
    ViewStorage(const ViewStorage&) = delete;
    ViewStorage& operator=(const ViewStorage&) = delete;

    Texture2D& Resource() const { return mTexture; }
    GLuint GlTexture() const { return mGlTexture; }
    GLint Level() const { return mLevel; }

private:
    Texture2D& mTexture;
    GLuint mGlTexture;
    bool mOwnsGlTexture;
    GLint mLevel;
};

class ShaderResourceView final : public DeviceChild<ID3D11ShaderResourceView, ID3D11View> {
public:
    static HRESULT Validate(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                            D3D11_SHADER_RESOURCE_VIEW_DESC& resolved);
    static HRESULT Create(Device& device, ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                          ShaderResourceView** view);

    void STDMETHODCALLTYPE GetResource(ID3D11Resource** ppResource) override;
    void STDMETHODCALLTYPE GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc) override;

    GLuint GlTexture() const { return mStorage.GlTexture(); }
    Texture2D& Resource() const { return mStorage.Resource(); }

private:
    ShaderResourceView(Device& device, Texture2D& texture, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                       GLuint glTexture, bool ownsGlTexture);
    ~ShaderResourceView() override;

    D3D11_SHADER_RESOURCE_VIEW_DESC mDesc;
    ViewStorage mStorage;
};

class RenderTargetView final : public DeviceChild<ID3D11RenderTargetView, ID3D11View> {
public:
    static HRESULT Validate(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                            D3D11_RENDER_TARGET_VIEW_DESC& resolved);
    static HRESULT Create(Device& device, ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                          RenderTargetView** view);

    void STDMETHODCALLTYPE GetResource(ID3D11Resource** ppResource) override;
    void STDMETHODCALLTYPE GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* pDesc) override;

    gl::Attachment AsAttachment() const { return {Id(), mStorage.GlTexture(), mStorage.Level()}; }
    Texture2D& Resource() const { return mStorage.Resource(); }

private:
    RenderTargetView(Device& device, Texture2D& texture, const D3D11_RENDER_TARGET_VIEW_DESC& desc, GLuint glTexture,
                     bool ownsGlTexture, GLint level);
    ~RenderTargetView() override;

    D3D11_RENDER_TARGET_VIEW_DESC mDesc;
    ViewStorage mStorage;
};

class DepthStencilView final : public DeviceChild<ID3D11DepthStencilView, ID3D11View> {
public:
    static HRESULT Validate(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                            D3D11_DEPTH_STENCIL_VIEW_DESC& resolved);
    static HRESULT Create(Device& device, ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                          DepthStencilView** view);

    void STDMETHODCALLTYPE GetResource(ID3D11Resource** ppResource) override;
    void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc) override;

    gl::Attachment AsAttachment() const { return {Id(), mStorage.GlTexture(), mStorage.Level()}; }
    GLenum GlAttachmentPoint() const { return mHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT; }
    bool HasStencil() const { return mHasStencil; }
    bool ReadOnlyDepth() const { return mDesc.Flags & D3D11_DSV_READ_ONLY_DEPTH; }
    bool ReadOnlyStencil() const { return mDesc.Flags & D3D11_DSV_READ_ONLY_STENCIL; }

private:
    DepthStencilView(Device& device, Texture2D& texture, const D3D11_DEPTH_STENCIL_VIEW_DESC& desc, GLuint glTexture,
                     GLint level, bool hasStencil);
    ~DepthStencilView() override;

    D3D11_DEPTH_STENCIL_VIEW_DESC mDesc;
    ViewStorage mStorage;
    bool mHasStencil;
};

} // namespace d3d11
