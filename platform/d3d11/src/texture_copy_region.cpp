// A box of one 2D texture level copied into another: GPU textures copy image to image; staging
// textures, which are GL buffers of packed rows, take or give their rows through pixel pack and
// unpack with the row length of their level.
#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "texture.h"

namespace d3d11 {

void Texture2D::CopyRegionFrom(Texture2D& source, UINT sourceLevel, const D3D11_BOX& box, UINT level, UINT x, UINT y)
{
    const GlScope glScope(mDevice);
    const auto width = static_cast<GLsizei>(box.right - box.left);
    const auto height = static_cast<GLsizei>(box.bottom - box.top);
    const GLint glSourceLevel = static_cast<GLint>(sourceLevel);
    const GLint glLevel = static_cast<GLint>(level);
    if (!IsStaging() && !source.IsStaging()) {
        glCopyImageSubData(source.mName, source.Target(), glSourceLevel, static_cast<GLint>(box.left),
                           static_cast<GLint>(box.top), 0, mName, Target(), glLevel, static_cast<GLint>(x),
                           static_cast<GLint>(y), 0, width, height, 1);
        return;
    }
    if (mFormat->compressed || mFormat->depth) {
        Report("CopySubresourceRegion: regions of compressed and depth formats are copied only between GPU textures "
               "here; copy the whole resource to or from a staging texture instead");
        return;
    }
    const uint64_t bytes = mFormat->bytes;
    const gl::SubresourceLayout sourceLayout = source.LayoutOf(sourceLevel);
    const gl::SubresourceLayout layout = LayoutOf(level);
    const uint64_t sourceStart = source.StagingOffset(sourceLevel) + box.top * uint64_t {sourceLayout.rowPitch} +
                                 box.left * bytes;
    const uint64_t start = StagingOffset(level) + y * uint64_t {layout.rowPitch} + x * bytes;
    if (IsStaging() && source.IsStaging()) {
        for (GLsizei row = 0; row < height; ++row)
            glCopyNamedBufferSubData(source.mStagingBuffer, mStagingBuffer,
                                     static_cast<GLintptr>(sourceStart + uint64_t(row) * sourceLayout.rowPitch),
                                     static_cast<GLintptr>(start + uint64_t(row) * layout.rowPitch),
                                     static_cast<GLsizeiptr>(width * bytes));
    } else if (IsStaging()) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, mStagingBuffer);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(layout.width));
        glGetTextureSubImage(source.mName, glSourceLevel, static_cast<GLint>(box.left), static_cast<GLint>(box.top), 0,
                             width, height, 1, source.mFormat->pixelFormat, source.mFormat->pixelType,
                             static_cast<GLsizei>(StagingSize()),
                             reinterpret_cast<void*>(static_cast<uintptr_t>(start)));
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, source.mStagingBuffer);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(sourceLayout.width));
        glTextureSubImage2D(mName, glLevel, static_cast<GLint>(x), static_cast<GLint>(y), width, height,
                            mFormat->pixelFormat, mFormat->pixelType,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(sourceStart)));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    if (IsStaging())
        mPendingCopy.Mark();
}

} // namespace d3d11
