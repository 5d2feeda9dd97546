// Map/Unmap, UpdateSubresource, CopyResource, the view clears, mip generation and Flush of
// the immediate context. Map is not predicated: Direct3D predicates the rest.
#include "context.h"

#include <algorithm>

#include "buffer.h"
#include "debug_message.h"
#include "device.h"
#include "gl/gl_check.h"
#include "gl_scope.h"
#include "texture.h"
#include "views.h"

namespace d3d11 {

namespace {

bool SameTextureShape(const Texture& a, const Texture& b)
{
    const TextureDesc& x = a.Desc();
    const TextureDesc& y = b.Desc();
    return x.Width == y.Width && x.Height == y.Height && x.Depth == y.Depth && x.MipLevels == y.MipLevels &&
           x.ArraySize == y.ArraySize && x.SampleDesc.Count == y.SampleDesc.Count &&
           a.Format().family == b.Format().family;
}

} // namespace

HRESULT Context::Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                     D3D11_MAPPED_SUBRESOURCE* pMappedResource)
{
    if (!pResource || !pMappedResource) {
        Report("Map: pResource and pMappedResource must not be null");
        return E_INVALIDARG;
    }
    if (MapType < D3D11_MAP_READ || MapType > D3D11_MAP_WRITE_NO_OVERWRITE) {
        Report("Map: MapType %d is not a D3D11_MAP", static_cast<int>(MapType));
        return E_INVALIDARG;
    }
    if (DimensionOf(pResource) == D3D11_RESOURCE_DIMENSION_BUFFER) {
        Buffer& buffer = *AsBuffer(pResource);
        if (Subresource != 0) {
            Report("Map: Subresource %u is not 0, the only subresource of a buffer", Subresource);
            return E_INVALIDARG;
        }
        const HRESULT valid = buffer.ValidateMap(MapType, MapFlags);
        return FAILED(valid) ? valid : buffer.Map(MapType, MapFlags, *pMappedResource);
    }
    Texture& texture = *AsTexture(pResource);
    const HRESULT valid = texture.ValidateMap(Subresource, MapType, MapFlags);
    return FAILED(valid) ? valid : texture.Map(Subresource, MapType, MapFlags, *pMappedResource);
}

void Context::Unmap(ID3D11Resource* pResource, UINT Subresource)
{
    if (!pResource)
        return;
    if (DimensionOf(pResource) == D3D11_RESOURCE_DIMENSION_BUFFER)
        AsBuffer(pResource)->Unmap();
    else {
        Texture& texture = *AsTexture(pResource);
        texture.Unmap(Subresource);
        texture.MarkWritten();
    }
}

void Context::UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox,
                                const void* pSrcData, UINT SrcRowPitch, UINT SrcDepthPitch)
{
    if (!pDstResource || !pSrcData) {
        Report("UpdateSubresource: pDstResource and pSrcData must not be null");
        return;
    }
    if (DimensionOf(pDstResource) == D3D11_RESOURCE_DIMENSION_BUFFER) {
        Buffer& buffer = *AsBuffer(pDstResource);
        if (buffer.Desc().Usage != D3D11_USAGE_DEFAULT || DstSubresource != 0) {
            Report("UpdateSubresource: only subresource 0 of a D3D11_USAGE_DEFAULT buffer can be updated");
            return;
        }
        if (!SkippedByPredicate())
            buffer.Update(pDstBox, pSrcData);
        return;
    }
    Texture& texture = *AsTexture(pDstResource);
    if (texture.Desc().Usage != D3D11_USAGE_DEFAULT || (texture.Desc().BindFlags & D3D11_BIND_DEPTH_STENCIL) ||
        texture.IsMultisampled()) {
        Report("UpdateSubresource: only D3D11_USAGE_DEFAULT textures that are neither depth-stencils nor "
               "multisampled can be updated");
        return;
    }
    if (SkippedByPredicate())
        return;
    texture.Update(DstSubresource, pDstBox, pSrcData, SrcRowPitch, SrcDepthPitch);
    texture.MarkWritten();
}

void Context::CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource)
{
    if (!pDstResource || !pSrcResource || pDstResource == pSrcResource) {
        Report("CopyResource: needs two different resources");
        return;
    }
    const D3D11_RESOURCE_DIMENSION dimension = DimensionOf(pDstResource);
    if (dimension != DimensionOf(pSrcResource)) {
        Report("CopyResource: the resources are of different kinds");
        return;
    }
    if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
        Buffer& destination = *AsBuffer(pDstResource);
        Buffer& source = *AsBuffer(pSrcResource);
        if (destination.Desc().ByteWidth != source.Desc().ByteWidth ||
            destination.Desc().Usage == D3D11_USAGE_IMMUTABLE) {
            Report("CopyResource: buffers must have the same size, and the destination must not be immutable");
            return;
        }
        if (SkippedByPredicate())
            return;
        destination.CopyFrom(source);
    } else {
        Texture& destination = *AsTexture(pDstResource);
        Texture& source = *AsTexture(pSrcResource);
        if (!SameTextureShape(destination, source) || destination.Desc().Usage == D3D11_USAGE_IMMUTABLE) {
            Report("CopyResource: textures must match in size, levels, array slices, sample count and format family, "
                   "and the destination must not be immutable");
            return;
        }
        if (SkippedByPredicate())
            return;
        destination.CopyFrom(source);
        destination.MarkWritten();
    }
    gl::CheckErrors("CopyResource");
}

void Context::ClearRenderTargetView(ID3D11RenderTargetView* pRenderTargetView, const FLOAT ColorRGBA[4])
{
    if (!pRenderTargetView || !ColorRGBA)
        return;
    const GlScope glScope(mDevice);
    if (!BeginPredicatedRendering())
        return;
    auto* view = static_cast<RenderTargetView*>(pRenderTargetView);
    // Direct3D clears ignore the scissor rectangle and the write masks.
    glDisable(GL_SCISSOR_TEST);
    mDirty |= kDirtyRasterizer | kDirtyBlend;
    if (view->IsVolumeRange()) {
        // GL attaches one layer of a volume level or all of them: the view's W slices are
        // cleared one by one.
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (GLint slice = 0; slice < view->Layers().count; ++slice) {
            gl::FramebufferTargets targets;
            targets.colors[0] = view->SliceAttachment(slice);
            glClearNamedFramebufferfv(mDevice.Framebuffers().Get(targets), GL_COLOR, 0, ColorRGBA);
        }
        EndPredicatedRendering();
        gl::CheckErrors("ClearRenderTargetView");
        return;
    }
    // A bound target is cleared through the framebuffer the draws use, so that the driver
    // need not switch framebuffers for the clear.
    GLint drawBuffer = 0;
    while (drawBuffer < GLint(mRenderTargets.size()) && mRenderTargets[size_t(drawBuffer)] != view)
        ++drawBuffer;
    GLuint framebuffer = 0;
    if (drawBuffer < GLint(mRenderTargets.size())) {
        if (mDirty & kDirtyFramebuffer) {
            ApplyFramebuffer();
            mDirty &= ~kDirtyFramebuffer;
        }
        framebuffer = mFramebuffer;
    } else {
        gl::FramebufferTargets targets;
        targets.colors[0] = view->AsAttachment();
        framebuffer = mDevice.Framebuffers().Get(targets);
        drawBuffer = 0;
    }
    glColorMaski(GLuint(drawBuffer), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, drawBuffer, ColorRGBA);
    view->Resource().MarkWritten();
    EndPredicatedRendering();
    gl::CheckErrors("ClearRenderTargetView");
}

void Context::ClearDepthStencilView(ID3D11DepthStencilView* pDepthStencilView, UINT ClearFlags, FLOAT Depth,
                                    UINT8 Stencil)
{
    if (!pDepthStencilView)
        return;
    auto* view = static_cast<DepthStencilView*>(pDepthStencilView);
    const GlScope glScope(mDevice);
    if (!BeginPredicatedRendering())
        return;
    GLuint framebuffer = 0;
    if (view == mDepthStencilView) {
        if (mDirty & kDirtyFramebuffer) {
            ApplyFramebuffer();
            mDirty &= ~kDirtyFramebuffer;
        }
        framebuffer = mFramebuffer;
    } else {
        gl::FramebufferTargets targets;
        targets.depth = view->AsAttachment();
        targets.depthAttachment = view->GlAttachmentPoint();
        framebuffer = mDevice.Framebuffers().Get(targets);
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const GLfloat depth = std::clamp(Depth, 0.0f, 1.0f);
    const GLint stencil = Stencil;
    const bool clearDepth = ClearFlags & D3D11_CLEAR_DEPTH;
    const bool clearStencil = (ClearFlags & D3D11_CLEAR_STENCIL) && view->HasStencil();
    if (clearDepth && clearStencil)
        glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, stencil);
    else if (clearDepth)
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
    else if (clearStencil)
        glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &stencil);
    EndPredicatedRendering();
    mDirty |= kDirtyRasterizer | kDirtyDepthStencil;
    gl::CheckErrors("ClearDepthStencilView");
}

void Context::GenerateMips(ID3D11ShaderResourceView* pShaderResourceView)
{
    if (!pShaderResourceView)
        return;
    auto* view = static_cast<ShaderResourceView*>(pShaderResourceView);
    Texture* texture = view->TextureResource();
    if (!texture || !(texture->Desc().MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS)) {
        Report("GenerateMips: the texture was not created with D3D11_RESOURCE_MISC_GENERATE_MIPS");
        return;
    }
    if (SkippedByPredicate())
        return;
    const GlScope glScope(mDevice);
    // Mesa's llvmpipe now and then loses the generated levels when the generation follows
    // queued clears, among them a multisampled target's, that no flush has handed over yet
    // (about one call in a hundred on two busy cores). Flushing first waits for nothing and
    // keeps them.
    glFlush();
    glGenerateTextureMipmap(view->GlTexture());
    texture->MarkWritten();
}

void Context::Flush()
{
    const GlScope glScope(mDevice);
    glFlush();
}

} // namespace d3d11
