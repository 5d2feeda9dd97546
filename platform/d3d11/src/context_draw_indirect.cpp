// Draws whose arguments a buffer holds, often written by a compute shader: GL's indirect draws
// read the same fields in the same order from GL_DRAW_INDIRECT_BUFFER.
#include "buffer.h"
#include "context.h"
#include "debug_message.h"
#include "gl/enums.h"
#include "gl/gl_check.h"
#include "index_format.h"

namespace d3d11 {

namespace {

// Direct3D's rule for an argument buffer: made for indirect arguments, the offset a multiple of
// 4 and the arguments inside the buffer.
Buffer* ArgumentBuffer(const char* call, ID3D11Buffer* pBufferForArgs, UINT offset, UINT size)
{
    auto* buffer = static_cast<Buffer*>(pBufferForArgs);
    if (!buffer || !(buffer->Desc().MiscFlags & D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS) || offset % 4 != 0 ||
        uint64_t {offset} + size > buffer->Desc().ByteWidth) {
        Report("%s: the arguments need a buffer made with D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS and %u bytes at a "
               "multiple of 4 within it (AlignedByteOffsetForArgs %u); nothing is drawn",
               call, size, offset);
        return nullptr;
    }
    return buffer;
}

const void* IndirectOffset(UINT offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

} // namespace

void Context::DrawInstancedIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs)
{
    const Buffer* buffer = ArgumentBuffer("DrawInstancedIndirect", pBufferForArgs, AlignedByteOffsetForArgs,
                                          sizeof(D3D11_DRAW_INSTANCED_INDIRECT_ARGS));
    if (!buffer || !PrepareDraw(false))
        return;
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer->Name());
    glDrawArraysIndirect(gl::PrimitiveTopology(mTopology).mode, IndirectOffset(AlignedByteOffsetForArgs));
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    FinishStreamOutputDraw();
    FinishPixelViews();
    gl::CheckErrors("DrawInstancedIndirect");
}

void Context::DrawIndexedInstancedIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs)
{
    const Buffer* buffer = ArgumentBuffer("DrawIndexedInstancedIndirect", pBufferForArgs, AlignedByteOffsetForArgs,
                                          sizeof(D3D11_DRAW_INDEXED_INSTANCED_INDIRECT_ARGS));
    if (!buffer || !PrepareDraw(true))
        return;
    const GLenum mode = gl::PrimitiveTopology(mTopology).mode;
    if (mIndexOffset == 0) {
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer->Name());
        glDrawElementsIndirect(mode, IndexType(mIndexFormat), IndirectOffset(AlignedByteOffsetForArgs));
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    } else {
        // GL's indirect command has no place for the index buffer's bound offset: read the
        // arguments back and draw them directly.
        D3D11_DRAW_INDEXED_INSTANCED_INDIRECT_ARGS args {};
        glGetNamedBufferSubData(buffer->Name(), AlignedByteOffsetForArgs, sizeof(args), &args);
        glDrawElementsInstancedBaseVertexBaseInstance(
            mode, static_cast<GLsizei>(args.IndexCountPerInstance), IndexType(mIndexFormat),
            IndexOffset(mIndexOffset, args.StartIndexLocation, mIndexFormat), static_cast<GLsizei>(args.InstanceCount),
            args.BaseVertexLocation, args.StartInstanceLocation);
    }
    FinishStreamOutputDraw();
    FinishPixelViews();
    gl::CheckErrors("DrawIndexedInstancedIndirect");
}

} // namespace d3d11
