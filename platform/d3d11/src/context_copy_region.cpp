// CopySubresourceRegion: the runtime's checks (kinds, subresources, format families, boxes
// inside both resources, block alignment), then the copy by the resources themselves.
#include "context.h"

#include "buffer.h"
#include "debug_message.h"
#include "device.h"
#include "gl/formats.h"
#include "gl/gl_check.h"
#include "multisample.h"
#include "texture.h"

namespace d3d11 {

namespace {

constexpr const char* kCall = "CopySubresourceRegion";

bool CopyBufferRegion(Buffer& destination, UINT destinationSub, UINT x, Buffer& source, UINT sourceSub,
                      const D3D11_BOX* box)
{
    const UINT sourceSize = source.Desc().ByteWidth;
    const D3D11_BOX whole {0, 0, 0, sourceSize, 1, 1};
    const D3D11_BOX& region = box ? *box : whole;
    if (destinationSub != 0 || sourceSub != 0) {
        Report("%s: a buffer has only subresource 0", kCall);
        return false;
    }
    if (region.left >= region.right || region.right > sourceSize ||
        uint64_t {x} + (region.right - region.left) > destination.Desc().ByteWidth) {
        Report("%s: bytes %u to %u of the source do not fit at byte %u of the destination (%u and %u bytes)", kCall,
               region.left, region.right, x, sourceSize, destination.Desc().ByteWidth);
        return false;
    }
    if (&destination == &source && x < region.right && region.left < x + (region.right - region.left)) {
        Report("%s: the source and destination ranges of one buffer overlap", kCall);
        return false;
    }
    destination.CopyRegionFrom(source, region.left, x, region.right - region.left);
    return true;
}

bool CopyTextureRegion(Texture& destination, UINT subresource, UINT x, UINT y, UINT z, Texture& source,
                       UINT sourceSubresource, const D3D11_BOX* box)
{
    if (subresource >= destination.SubresourceCount() || sourceSubresource >= source.SubresourceCount()) {
        Report("%s: subresource %u or %u does not exist", kCall, subresource, sourceSubresource);
        return false;
    }
    if (destination.Format().family != source.Format().family) {
        Report("%s: formats %d and %d are not of one family", kCall, static_cast<int>(destination.Desc().Format),
               static_cast<int>(source.Desc().Format));
        return false;
    }
    if (!CheckMultisampleCopy(kCall, destination, source, x, y, box))
        return false;
    const gl::SubresourceLayout sourceLayout = source.LayoutOf(sourceSubresource);
    const gl::SubresourceLayout layout = destination.LayoutOf(subresource);
    const UINT sourceDepth = source.DepthOf(sourceSubresource);
    const UINT depth = destination.DepthOf(subresource);
    const D3D11_BOX whole {0, 0, 0, sourceLayout.width, sourceLayout.height, sourceDepth};
    const D3D11_BOX& region = box ? *box : whole;
    const UINT width = region.right - region.left;
    const UINT height = region.bottom - region.top;
    if (region.left >= region.right || region.top >= region.bottom || region.front >= region.back ||
        region.right > sourceLayout.width || region.bottom > sourceLayout.height || region.back > sourceDepth ||
        uint64_t {x} + width > layout.width || uint64_t {y} + height > layout.height ||
        uint64_t {z} + (region.back - region.front) > depth) {
        Report("%s: the box (%u, %u, %u)-(%u, %u, %u) of a %u x %u x %u level does not fit at (%u, %u, %u) of a "
               "%u x %u x %u level",
               kCall, region.left, region.top, region.front, region.right, region.bottom, region.back,
               sourceLayout.width, sourceLayout.height, sourceDepth, x, y, z, layout.width, layout.height, depth);
        return false;
    }
    const gl::FormatInfo& format = source.Format();
    if (!gl::BlockAligned(format, region.left, sourceLayout.width) ||
        !gl::BlockAligned(format, region.top, sourceLayout.height) ||
        !gl::BlockAligned(format, region.right, sourceLayout.width) ||
        !gl::BlockAligned(format, region.bottom, sourceLayout.height) || !gl::BlockAligned(format, x, layout.width) ||
        !gl::BlockAligned(format, y, layout.height)) {
        Report("%s: a compressed region starts and ends on 4 x 4 block edges", kCall);
        return false;
    }
    if (&destination == &source && subresource == sourceSubresource) {
        Report("%s: the source and destination are the same subresource", kCall);
        return false;
    }
    destination.CopyRegionFrom(source, sourceSubresource, region, subresource, x, y, z);
    destination.MarkWritten();
    return true;
}

} // namespace

void Context::CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX, UINT DstY, UINT DstZ,
                                    ID3D11Resource* pSrcResource, UINT SrcSubresource, const D3D11_BOX* pSrcBox)
{
    if (!pDstResource || !pSrcResource) {
        Report("%s: pDstResource and pSrcResource are required", kCall);
        return;
    }
    const D3D11_RESOURCE_DIMENSION dimension = DimensionOf(pDstResource);
    if (dimension != DimensionOf(pSrcResource)) {
        Report("%s: the resources are of different kinds", kCall);
        return;
    }
    if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
        auto* destination = static_cast<Buffer*>(static_cast<ID3D11Buffer*>(pDstResource));
        if (destination->Desc().Usage == D3D11_USAGE_IMMUTABLE || DstY != 0 || DstZ != 0) {
            Report("%s: the destination buffer is immutable, or DstY or DstZ is not 0", kCall);
            return;
        }
        if (SkippedByPredicate())
            return;
        if (CopyBufferRegion(*destination, DstSubresource, DstX,
                             *static_cast<Buffer*>(static_cast<ID3D11Buffer*>(pSrcResource)), SrcSubresource, pSrcBox))
            gl::CheckErrors(kCall);
        return;
    }
    Texture& destination = *AsTexture(pDstResource);
    if (destination.Desc().Usage == D3D11_USAGE_IMMUTABLE) {
        Report("%s: the destination texture is immutable", kCall);
        return;
    }
    if (SkippedByPredicate())
        return;
    if (CopyTextureRegion(destination, DstSubresource, DstX, DstY, DstZ, *AsTexture(pSrcResource), SrcSubresource,
                          pSrcBox))
        gl::CheckErrors(kCall);
}

} // namespace d3d11
