// Stream output on the immediate context. SOSetTargets records the targets and where each
// capture starts; the first draw with a stream-output program begins a GL transform feedback
// into them, paused between draws and ended when the targets change or the capture's primitive
// or program does (the next capture then starts where the GPU's count says the last one ended).
// DrawAuto draws a buffer's captured vertices with glDrawTransformFeedback when the count is the
// capture's own; otherwise it reads the count back. See gl/stream_output_cache.h.
#include "context.h"

#include <limits>

#include "buffer.h"
#include "context_slots.h"
#include "debug_message.h"
#include "device.h"
#include "gl/enums.h"
#include "gl/gl_check.h"
#include "gl_scope.h"

namespace d3d11 {

namespace {

constexpr UINT kAppend = 0xFFFFFFFF;
constexpr uint64_t kOpen = std::numeric_limits<uint64_t>::max();

// The primitives that leave the stages when no geometry shader or tessellator decides.
GLenum BasePrimitive(GLenum mode)
{
    switch (mode) {
    case GL_POINTS: return GL_POINTS;
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINES_ADJACENCY:
    case GL_LINE_STRIP_ADJACENCY: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

uint32_t VerticesPerPrimitive(GLenum primitive)
{
    return primitive == GL_POINTS ? 1 : primitive == GL_LINES ? 2 : 3;
}

} // namespace

void Context::SOSetTargets(UINT NumBuffers, ID3D11Buffer* const* ppSOTargets, const UINT* pOffsets)
{
    if (NumBuffers > gl::kStreamOutputSlots) {
        Report("SOSetTargets: NumBuffers %u is beyond the %d stream-output slots", NumBuffers,
               D3D11_SO_BUFFER_SLOT_COUNT);
        return;
    }
    // A deferred context's recorded state only keeps the bindings: the offsets take effect when
    // the command list plays back on the immediate context.
    if (this != &mDevice.ImmediateContext()) {
        for (UINT slot = 0; slot < gl::kStreamOutputSlots; ++slot)
            Rebind(mStreamOutputTargets[slot],
                   static_cast<Buffer*>(slot < NumBuffers && ppSOTargets ? ppSOTargets[slot] : nullptr));
        return;
    }
    const GlScope glScope(mDevice);
    EndCapture();
    mCapture.continues = false;
    gl::StreamOutputCache& cache = mDevice.StreamOutput();
    for (UINT slot = 0; slot < gl::kStreamOutputSlots; ++slot) {
        auto* buffer = static_cast<Buffer*>(slot < NumBuffers && ppSOTargets ? ppSOTargets[slot] : nullptr);
        const UINT offset = pOffsets && buffer ? pOffsets[slot] : 0;
        if (buffer && !(buffer->Desc().BindFlags & D3D11_BIND_STREAM_OUTPUT)) {
            Report("SOSetTargets: the buffer for slot %u was not created with D3D11_BIND_STREAM_OUTPUT; the slot "
                   "is emptied",
                   slot);
            buffer = nullptr;
        } else if (buffer && offset != kAppend && offset % 4 != 0) {
            Report("SOSetTargets: pOffsets[%u] is %u, not a multiple of 4; the slot is emptied", slot, offset);
            buffer = nullptr;
        }
        Rebind(mStreamOutputTargets[slot], buffer);
        mStreamOutputOffsets[slot] = 0;
        if (!buffer)
            continue;
        if (offset == kAppend) {
            mStreamOutputOffsets[slot] = cache.FilledBytes(buffer->Id());
        } else {
            mStreamOutputOffsets[slot] = offset;
            cache.SetFill(buffer->Id(), gl::Fill {offset, 0, 0, 0, 0, true, 0, 0, nullptr});
        }
    }
}

void Context::SOGetTargets(UINT NumBuffers, ID3D11Buffer** ppSOTargets)
{
    if (!ppSOTargets || !SlotsInRange("SOGetTargets", 0, NumBuffers, D3D11_SO_BUFFER_SLOT_COUNT))
        return;
    for (UINT slot = 0; slot < NumBuffers; ++slot)
        HandOut<ID3D11Buffer>(mStreamOutputTargets[slot], &ppSOTargets[slot]);
}

bool Context::StartCapture(GLenum primitive)
{
    gl::StreamOutputCache& cache = mDevice.StreamOutput();
    if (mCapture.continues) { // a later capture into the same targets goes on where the last ended
        for (size_t slot = 0; slot < gl::kStreamOutputSlots; ++slot) {
            if (mStreamOutputTargets[slot])
                mStreamOutputOffsets[slot] = cache.FilledBytes(mStreamOutputTargets[slot]->Id());
        }
        mCapture.continues = false;
    }
    for (size_t slot = 0; slot < gl::kStreamOutputSlots; ++slot) {
        const Buffer* target = mStreamOutputTargets[slot];
        if (mProgram->streamOutputStrides[slot] == 0 ||
            (target && mStreamOutputOffsets[slot] + 4 <= target->Desc().ByteWidth))
            continue;
        // GL writes all of a capture's buffers or none.
        Report("Draw: stream-output slot %zu is %s; nothing is captured", slot,
               target ? "full at its offset" : "written by the declaration but has no target");
        return false;
    }
    auto feedback = std::make_shared<gl::Feedback>();
    for (size_t slot = 0; slot < gl::kStreamOutputSlots; ++slot) {
        Buffer* target = mStreamOutputTargets[slot];
        if (!target || mStreamOutputOffsets[slot] + 4 > target->Desc().ByteWidth)
            continue;
        const UINT offset = mStreamOutputOffsets[slot];
        const UINT size = (target->Desc().ByteWidth - offset) & ~3u;
        glTransformFeedbackBufferRange(feedback->Name(), static_cast<GLuint>(slot), target->Name(), offset, size);
        const uint32_t stride = mProgram->streamOutputStrides[slot];
        const uint32_t stream = mProgram->streamOutputStreams[slot];
        if (stride)
            cache.SetFill(target->Id(), gl::Fill {offset, stride, VerticesPerPrimitive(primitive), stream,
                                                  gl::GlStream(stream, mProgram->swappedStream), false,
                                                  cache.NextDraw(), kOpen, feedback});
    }
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedback->Name());
    glBeginTransformFeedback(primitive);
    mCapture.feedback = std::move(feedback);
    mCapture.primitive = primitive;
    mCapture.program = mProgram->name;
    return true;
}

void Context::EndCapture()
{
    if (!mCapture.feedback)
        return;
    glEndTransformFeedback();
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    gl::StreamOutputCache& cache = mDevice.StreamOutput();
    for (size_t slot = 0; slot < gl::kStreamOutputSlots; ++slot) {
        const Buffer* target = mStreamOutputTargets[slot];
        gl::Fill* fill = target ? cache.FindFill(target->Id()) : nullptr;
        if (!fill || fill->feedback != mCapture.feedback)
            continue;
        fill->endDraw = cache.NextDraw();
    }
    mCapture.feedback.reset();
    mCapture.continues = true;
}

void Context::BeginStreamOutputDraw()
{
    if (!mProgram->capturesStreamOutput)
        return;
    if (!mProgram->rasterizes) {
        glEnable(GL_RASTERIZER_DISCARD);
        mCapture.rasterizerDiscarded = true;
    }
    const GLenum primitive = mProgram->capturedPrimitive ? mProgram->capturedPrimitive
                                                         : BasePrimitive(gl::PrimitiveTopology(mTopology).mode);
    if (mCapture.feedback && (mCapture.primitive != primitive || mCapture.program != mProgram->name))
        EndCapture();
    bool hasTarget = false;
    for (const Buffer* target : mStreamOutputTargets)
        hasTarget = hasTarget || target;
    // A new capture's fills count from this draw on.
    const bool resume = mCapture.feedback != nullptr;
    if (!resume && hasTarget)
        StartCapture(primitive);
    mDevice.StreamOutput().BeginDraw(mProgram->swappedStream);
    mCapture.counting = true;
    if (resume)
        glResumeTransformFeedback();
}

void Context::FinishStreamOutputDraw()
{
    if (mCapture.feedback)
        glPauseTransformFeedback();
    if (mCapture.counting)
        mDevice.StreamOutput().EndDraw();
    mCapture.counting = false;
    if (mCapture.rasterizerDiscarded)
        glDisable(GL_RASTERIZER_DISCARD);
    mCapture.rasterizerDiscarded = false;
}

void Context::DrawAuto()
{
    Buffer* source = mVertexBuffers[0];
    if (!source) {
        Report("DrawAuto: no vertex buffer is bound at input slot 0; nothing is drawn");
        return;
    }
    for (const Buffer* target : mStreamOutputTargets) {
        if (target == source) {
            Report("DrawAuto: the vertex buffer at input slot 0 is also a stream-output target; nothing is drawn");
            return;
        }
    }
    if (!PrepareDraw(false))
        return;
    gl::StreamOutputCache& cache = mDevice.StreamOutput();
    const gl::Fill* fill = cache.FindFill(source->Id());
    const auto stride = static_cast<uint32_t>(mVertexBindings[0].stride);
    const auto offset = static_cast<uint32_t>(mVertexBindings[0].offset);
    const GLenum mode = gl::PrimitiveTopology(mTopology).mode;
    if (fill && !fill->known && fill->endDraw != kOpen && fill->start == offset && fill->stride == stride) {
        // llvmpipe draws nothing from a capture whose draws were not yet flushed.
        glFlush();
        glDrawTransformFeedbackStream(mode, fill->feedback->Name(), fill->glStream);
    } else {
        const uint32_t bytes = cache.FilledBytes(source->Id());
        const uint32_t count = stride && bytes > offset ? (bytes - offset) / stride : 0;
        if (count)
            glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    }
    FinishDraw();
    gl::CheckErrors("DrawAuto");
}

} // namespace d3d11
