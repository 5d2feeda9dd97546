// The three views of a texture, and shader-resource views of typed buffers. A view keeps its
// resource alive; its GL side is the texture itself or, for another format, a mip range, a range
// of slices or a cube, a GL texture view of it; for a buffer, a GL buffer texture.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <optional>

#include "buffer_shader_resource.h"
#include "buffer_view_shadow.h"
#include "gl/depth_copy.h"
#include "gl/framebuffer_cache.h"
#include "view.h"

namespace d3d11 {

class Texture;

// The GL side every texture view shares: the GL texture it reads or writes, and its level and
// layer there (-1: every layer). The view's own reference keeps the texture alive for as long as
// this lives.
class ViewStorage {
public:
    ViewStorage(Texture& texture, GLuint glTexture, bool ownsGlTexture, GLint level, GLint layer);
    ~ViewStorage();
    ViewStorage(const ViewStorage&) = delete;
    ViewStorage& operator=(const ViewStorage&) = delete;

    Texture& Resource() const { return mTexture; }
    GLuint GlTexture() const { return mGlTexture; }
    GLint Level() const { return mLevel; }
    GLint Layer() const { return mLayer; }

private:
    Texture& mTexture;
    GLuint mGlTexture;
    bool mOwnsGlTexture;
    GLint mLevel;
    GLint mLayer;
};

class ShaderResourceView final : public View<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC> {
public:
    static HRESULT Validate(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                            D3D11_SHADER_RESOURCE_VIEW_DESC& resolved);
    static HRESULT Create(Device& device, ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                          ShaderResourceView** view);

    // The texture a shader samples; 0 for structured and raw views.
    GLuint GlTexture() const
    {
        return mStorage ? mStorage->GlTexture() : mShadow ? mShadow->Texture() : mBufferTexture;
    }
    // The viewed texture; null for a view of a buffer.
    Texture* TextureResource() const { return mStorage ? &mStorage->Resource() : nullptr; }
    // Structured and raw views: binds the viewed range as a shader-storage buffer; false (and
    // nothing bound) for other views.
    bool BindStorage(GLuint binding) const;
    // Whether a shader reads a copy of the view (a depth copy for comparisons, a buffer view's
    // shadow), which SampledTexture and BindStorage bring up to date first, on the immediate
    // context's thread.
    bool ReadsCopy() const { return mShadow || mDepthCopyShape; }
    // The texture a shader samples, compared or not; a colour view compared (R32_FLOAT or
    // R16_UNORM) reads its depth copy.
    GLuint SampledTexture(bool compared) const;

private:
    ShaderResourceView(Device& device, ID3D11Resource& resource, Texture& texture,
                       const D3D11_SHADER_RESOURCE_VIEW_DESC& desc, GLuint glTexture, bool ownsGlTexture,
                       std::optional<gl::DepthCopyShape> depthCopyShape);
    ShaderResourceView(Device& device, ID3D11Resource& resource, const D3D11_SHADER_RESOURCE_VIEW_DESC& desc,
                       const Buffer& buffer, const BufferViewRange& range, GLuint bufferTexture,
                       std::unique_ptr<BufferViewShadow> shadow);
    ~ShaderResourceView() override;

    std::optional<ViewStorage> mStorage; // views of textures
    // Colour views that can be compared: the shape of their depth copy, made at the first
    // comparison.
    std::optional<gl::DepthCopyShape> mDepthCopyShape;
    mutable std::unique_ptr<gl::DepthCopy> mDepthCopy;
    // Views of buffers: the viewed elements, and for typed views a GL buffer texture over them.
    const Buffer* mBuffer = nullptr;
    BufferViewRange mRange;
    GLuint mBufferTexture = 0;
    std::unique_ptr<BufferViewShadow> mShadow; // views GL cannot bind in place
};

// Where a target view's slices lie among the layers of its layered attachment.
struct LayerRange {
    GLint first = 0;
    GLint count = 1;
};

class RenderTargetView final : public View<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC> {
public:
    static HRESULT Validate(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                            D3D11_RENDER_TARGET_VIEW_DESC& resolved);
    static HRESULT Create(Device& device, ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                          RenderTargetView** view);

    // What a draw renders to. GL has no view of part of a volume level's depth, so a view of
    // some of its W slices attaches the whole level as layers when the geometry shader picks
    // the layer (layered; the shader adds Layers().first), and its first W slice alone otherwise.
    gl::Attachment AsAttachment(bool layered = false) const
    {
        const GLint layer = mVolumeRange && !layered ? mLayers.first : mStorage.Layer();
        return {Id(), mStorage.GlTexture(), mStorage.Level(), layer};
    }
    // The attachment of one of the view's slices alone, for clearing a volume range slice by slice.
    gl::Attachment SliceAttachment(GLint slice) const
    {
        return {Id(), mStorage.GlTexture(), mStorage.Level(), mLayers.first + slice};
    }
    LayerRange Layers() const { return mLayers; }
    // Some W slices of a volume level, more than one and not all.
    bool IsVolumeRange() const { return mVolumeRange; }
    // One gl_Layer offsets every attachment alike, so when volume ranges that start at
    // different W slices are targets of one draw, each renders to an array of its slices
    // instead (made at the first such draw, on the immediate thread), which the context fills
    // from the volume before the draw and copies back after it.
    gl::Attachment ScratchAttachment() const;
    void CopyToScratch() const;
    void CopyFromScratch() const;
    Texture& Resource() const { return mStorage.Resource(); }

private:
    RenderTargetView(Device& device, ID3D11Resource& resource, Texture& texture,
                     const D3D11_RENDER_TARGET_VIEW_DESC& desc, GLuint glTexture, bool ownsGlTexture, GLint level,
                     GLint layer, LayerRange layers, bool volumeRange, GLenum internalFormat);
    ~RenderTargetView() override;
    void CopyScratch(bool toScratch) const;

    ViewStorage mStorage;
    LayerRange mLayers;
    bool mVolumeRange;
    GLenum mInternalFormat;
    mutable GLuint mScratch = 0;
};

class DepthStencilView final : public View<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC> {
public:
    static HRESULT Validate(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                            D3D11_DEPTH_STENCIL_VIEW_DESC& resolved);
    static HRESULT Create(Device& device, ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                          DepthStencilView** view);

    gl::Attachment AsAttachment() const { return {Id(), mStorage.GlTexture(), mStorage.Level(), mStorage.Layer()}; }
    GLenum GlAttachmentPoint() const { return mHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT; }
    bool HasStencil() const { return mHasStencil; }
    bool ReadOnlyDepth() const { return mDesc.Flags & D3D11_DSV_READ_ONLY_DEPTH; }
    bool ReadOnlyStencil() const { return mDesc.Flags & D3D11_DSV_READ_ONLY_STENCIL; }
    LayerRange Layers() const { return {0, mLayerCount}; }

private:
    DepthStencilView(Device& device, ID3D11Resource& resource, Texture& texture,
                     const D3D11_DEPTH_STENCIL_VIEW_DESC& desc, GLuint glTexture, bool ownsGlTexture, GLint level,
                     GLint layer, bool hasStencil, GLint layerCount);

    ViewStorage mStorage;
    bool mHasStencil;
    GLint mLayerCount;
};

} // namespace d3d11
