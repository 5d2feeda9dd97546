// A box of one texture subresource copied into another: GPU textures copy image to image (a
// block-compressed volume block to block, then decodes); staging textures, which are GL buffers
// of packed rows, take or give their rows through pixel pack and unpack with the row length of
// their level, one depth slice at a time, and compressed rows one row of blocks at a time.
#include <vector>

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

void Texture::CopyRegionFrom(Texture& source, UINT sourceSubresource, const D3D11_BOX& box, UINT subresource, UINT x,
                             UINT y, UINT z)
{
    const GlScope glScope(Owner());
    const UINT width = box.right - box.left;
    const UINT height = box.bottom - box.top;
    const UINT depth = box.back - box.front;
    const UINT sourceLevel = source.LevelOf(sourceSubresource);
    const UINT level = LevelOf(subresource);
    const D3D11_BOX destinationBox {x, y, z, x + width, y + height, z + depth};
    if (!IsStaging() && !source.IsStaging()) {
        const GlBox from = source.GlBoxOf(source.SliceOf(sourceSubresource), box);
        const GlBox to = GlBoxOf(SliceOf(subresource), destinationBox);
        if (mBlockVolume) {
            mBlockVolume->CopyFrom(*source.mBlockVolume, static_cast<GLint>(sourceLevel),
                                   {from.x, from.y, from.z, from.width, from.height, from.depth},
                                   static_cast<GLint>(level), to.x, to.y, to.z);
            return;
        }
        glCopyImageSubData(source.mName, source.mTarget, static_cast<GLint>(sourceLevel), from.x, from.y, from.z, mName,
                           mTarget, static_cast<GLint>(level), to.x, to.y, to.z, from.width, from.height, from.depth);
        return;
    }
    if (mFormat->compressed) {
        CopyBlockRegionFrom(source, sourceSubresource, box, subresource, x, y, z);
        return;
    }
    if (mFormat->depth) {
        Report("CopySubresourceRegion: regions of depth formats are copied only between GPU textures here; copy the "
               "whole resource to or from a staging texture instead");
        return;
    }
    const uint64_t bytes = mFormat->bytes;
    const gl::SubresourceLayout sourceLayout = source.LayoutOf(sourceSubresource);
    const gl::SubresourceLayout layout = LayoutOf(subresource);
    for (UINT slice = 0; slice < depth; ++slice) {
        const uint64_t sourceStart = source.StagingOffset(sourceSubresource) + (box.front + slice) * sourceLayout.size +
                                     box.top * uint64_t {sourceLayout.rowPitch} + box.left * bytes;
        const uint64_t start = StagingOffset(subresource) + (z + slice) * layout.size + y * uint64_t {layout.rowPitch} +
                               x * bytes;
        D3D11_BOX sourceSlice = box;
        sourceSlice.front = box.front + slice;
        sourceSlice.back = sourceSlice.front + 1;
        D3D11_BOX destinationSlice = destinationBox;
        destinationSlice.front = z + slice;
        destinationSlice.back = destinationSlice.front + 1;
        if (IsStaging() && source.IsStaging()) {
            for (UINT row = 0; row < height; ++row)
                glCopyNamedBufferSubData(source.mStagingBuffer, mStagingBuffer,
                                         static_cast<GLintptr>(sourceStart + uint64_t {row} * sourceLayout.rowPitch),
                                         static_cast<GLintptr>(start + uint64_t {row} * layout.rowPitch),
                                         static_cast<GLsizeiptr>(width * bytes));
        } else if (IsStaging()) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, mStagingBuffer);
            glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(layout.width));
            GetSubImage(source, sourceLevel, source.GlBoxOf(source.SliceOf(sourceSubresource), sourceSlice),
                        static_cast<GLsizei>(StagingSize()), reinterpret_cast<void*>(static_cast<uintptr_t>(start)));
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        } else {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, source.mStagingBuffer);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(sourceLayout.width));
            SubImage(level, GlBoxOf(SliceOf(subresource), destinationSlice),
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(sourceStart)), 0);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        }
    }
    if (IsStaging())
        mPendingCopy.Mark();
}

void Texture::CopyBlockRegionFrom(Texture& source, UINT sourceSubresource, const D3D11_BOX& box, UINT subresource,
                                  UINT x, UINT y, UINT z)
{
    const uint64_t blockBytes = mFormat->bytes;
    const UINT width = box.right - box.left;
    const UINT height = box.bottom - box.top;
    const uint64_t rowBytes = (width + 3) / 4 * blockBytes;
    const UINT rows = (height + 3) / 4;
    const gl::SubresourceLayout sourceLayout = source.LayoutOf(sourceSubresource);
    const gl::SubresourceLayout layout = LayoutOf(subresource);
    const D3D11_BOX destinationBox {x, y, z, x + width, y + height, z + (box.back - box.front)};
    std::vector<uint8_t> blocks(static_cast<size_t>(rowBytes * rows));
    for (UINT slice = 0; slice < box.back - box.front; ++slice) {
        const uint64_t sourceStart = source.StagingOffset(sourceSubresource) + (box.front + slice) * sourceLayout.size +
                                     box.top / 4 * uint64_t {sourceLayout.rowPitch} + box.left / 4 * blockBytes;
        const uint64_t start = StagingOffset(subresource) + (z + slice) * layout.size +
                               y / 4 * uint64_t {layout.rowPitch} + x / 4 * blockBytes;
        D3D11_BOX sourceSlice = box;
        sourceSlice.front = box.front + slice;
        sourceSlice.back = sourceSlice.front + 1;
        D3D11_BOX destinationSlice = destinationBox;
        destinationSlice.front = z + slice;
        destinationSlice.back = destinationSlice.front + 1;
        if (source.IsStaging()) {
            for (UINT row = 0; row < rows; ++row)
                glGetNamedBufferSubData(source.mStagingBuffer,
                                        static_cast<GLintptr>(sourceStart + uint64_t {row} * sourceLayout.rowPitch),
                                        static_cast<GLsizeiptr>(rowBytes), blocks.data() + row * rowBytes);
        } else {
            GetSubImage(source, source.LevelOf(sourceSubresource),
                        source.GlBoxOf(source.SliceOf(sourceSubresource), sourceSlice),
                        static_cast<GLsizei>(blocks.size()), blocks.data());
        }
        if (IsStaging()) {
            for (UINT row = 0; row < rows; ++row)
                glNamedBufferSubData(mStagingBuffer, static_cast<GLintptr>(start + uint64_t {row} * layout.rowPitch),
                                     static_cast<GLsizeiptr>(rowBytes), blocks.data() + row * rowBytes);
        } else {
            SubImage(LevelOf(subresource), GlBoxOf(SliceOf(subresource), destinationSlice), blocks.data(),
                     static_cast<GLsizei>(blocks.size()));
        }
    }
    if (IsStaging())
        mPendingCopy.Mark();
}

} // namespace d3d11
