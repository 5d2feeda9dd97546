// ResolveSubresource: the runtime's checks (a multisampled source, a single-sampled default
// destination of the same size, and a format that fits both and can be resolved), then a GL
// resolving blit.
#include "context.h"

#include "debug_message.h"
#include "gl/formats.h"
#include "gl/gl_check.h"
#include "gl/resolve.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

namespace {

constexpr const char* kCall = "ResolveSubresource";

Texture* AsTexture2D(ID3D11Resource* resource)
{
    Texture* texture = AsTexture(resource);
    return texture && texture->Desc().Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D ? texture : nullptr;
}

// One side's format against Format: a typed resource must be Format itself, a typeless one
// Format's family.
bool FitsFormat(const gl::FormatInfo& resource, const gl::FormatInfo& format)
{
    return resource.typeless ? format.family == resource.format : resource.format == format.format;
}

bool CheckResolve(const Texture* destination, UINT destinationSub, const Texture* source, UINT sourceSub,
                  DXGI_FORMAT format)
{
    if (!destination || !source) {
        Report("%s: pDstResource and pSrcResource must be 2D textures", kCall);
        return false;
    }
    if (!source->IsMultisampled()) {
        Report("%s: pSrcResource has one sample; the source must be multisampled", kCall);
        return false;
    }
    if (destination->IsMultisampled() || destination->Desc().Usage != D3D11_USAGE_DEFAULT) {
        Report("%s: pDstResource must be single-sampled and D3D11_USAGE_DEFAULT (it has %u samples, Usage %d)", kCall,
               destination->Desc().SampleDesc.Count, static_cast<int>(destination->Desc().Usage));
        return false;
    }
    if (sourceSub >= source->SubresourceCount() || destinationSub >= destination->SubresourceCount()) {
        Report("%s: SrcSubresource %u or DstSubresource %u does not exist (%u and %u)", kCall, sourceSub,
               destinationSub, source->SubresourceCount(), destination->SubresourceCount());
        return false;
    }
    const gl::SubresourceLayout from = source->LayoutOf(sourceSub);
    const gl::SubresourceLayout to = destination->LayoutOf(destinationSub);
    if (from.width != to.width || from.height != to.height) {
        Report("%s: the source subresource is %u x %u and the destination %u x %u; they must be the same size", kCall,
               from.width, from.height, to.width, to.height);
        return false;
    }
    const gl::FormatInfo* info = gl::FindFormat(format);
    if (!info || info->typeless || !FitsFormat(source->Format(), *info) || !FitsFormat(destination->Format(), *info)) {
        Report("%s: Format %d does not fit the source's format %d and the destination's %d (a typed resource "
               "needs Format itself, a typeless one a typed format of its family)",
               kCall, static_cast<int>(format), static_cast<int>(source->Desc().Format),
               static_cast<int>(destination->Desc().Format));
        return false;
    }
    if (info->depth || !info->renderable || info->kind != gl::ComponentKind::Float) {
        Report("%s: Format %d cannot be resolved (depth and integer formats have no multisample resolve)", kCall,
               static_cast<int>(format));
        return false;
    }
    return true;
}

} // namespace

void Context::ResolveSubresource(ID3D11Resource* pDstResource, UINT DstSubresource, ID3D11Resource* pSrcResource,
                                 UINT SrcSubresource, DXGI_FORMAT Format)
{
    if (!pDstResource || !pSrcResource) {
        Report("%s: pDstResource and pSrcResource are required", kCall);
        return;
    }
    Texture* destination = AsTexture2D(pDstResource);
    Texture* source = AsTexture2D(pSrcResource);
    if (!CheckResolve(destination, DstSubresource, source, SrcSubresource, Format) || SkippedByPredicate())
        return;
    const GlScope glScope(mDevice);
    const gl::SubresourceLayout layout = destination->LayoutOf(DstSubresource);
    gl::Resolve({source->Name(), source->GlTarget(), 0, static_cast<GLint>(source->SliceOf(SrcSubresource))},
                {destination->Name(), destination->GlTarget(), static_cast<GLint>(destination->LevelOf(DstSubresource)),
                 static_cast<GLint>(destination->SliceOf(DstSubresource))},
                gl::FindFormat(Format)->internalFormat, static_cast<GLsizei>(layout.width),
                static_cast<GLsizei>(layout.height));
    destination->MarkWritten();
    mDirty |= kDirtyRasterizer;
    gl::CheckErrors(kCall);
}

} // namespace d3d11
