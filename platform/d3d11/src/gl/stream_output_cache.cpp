/*
 * Numbers the draws that capture stream output and keeps their GL queries for as long as something
 * may still add them up. BeginDraw and EndDraw bracket a draw; Sum reads a range of draws back by
 * Direct3D stream. Holders, which are queries or unfinished buffer fills, each name the first draw
 * they need, and Prune deletes the draws before the smallest of these. Queries and buffers share
 * one holder map, so their ids must not collide.
 */
#include "stream_output_cache.h"

#include <algorithm>
#include <limits>

namespace d3d11::gl {

void StreamOutputCache::BeginDraw(uint32_t swappedStream)
{
    Draw draw;
    draw.swappedStream = swappedStream;
    glCreateQueries(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, kVertexStreams, draw.written.data());
    glCreateQueries(GL_PRIMITIVES_GENERATED, kVertexStreams, draw.generated.data());
    for (GLuint stream = 0; stream < kVertexStreams; ++stream) {
        // GL allows one active query per target and stream index, so EndDraw must come before the
        // next BeginDraw.
        glBeginQueryIndexed(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, stream, draw.written[stream]);
        glBeginQueryIndexed(GL_PRIMITIVES_GENERATED, stream, draw.generated[stream]);
    }
    mDraws.push_back(draw);
}

void StreamOutputCache::EndDraw()
{
    for (GLuint stream = 0; stream < kVertexStreams; ++stream) {
        glEndQueryIndexed(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, stream);
        glEndQueryIndexed(GL_PRIMITIVES_GENERATED, stream);
    }
    Prune();
}

bool StreamOutputCache::Sum(uint64_t first, uint64_t end, bool wait, StreamCountsByStream& counts)
{
    counts = {};
    // Pruned draws and draws not yet begun are left out; an empty range gives zero counts and
    // true.
    first = std::max(first, mBase);
    end = std::min(end, NextDraw());
    for (uint64_t i = first; i < end; ++i) {
        const Draw& draw = mDraws[i - mBase];
        // This pass keeps the reads below from blocking. On false, counts may already hold the
        // sums of earlier draws and must not be used.
        for (size_t stream = 0; stream < kVertexStreams && !wait; ++stream) {
            GLuint available = GL_FALSE;
            glGetQueryObjectuiv(draw.generated[stream], GL_QUERY_RESULT_AVAILABLE, &available);
            GLuint writtenAvailable = GL_FALSE;
            glGetQueryObjectuiv(draw.written[stream], GL_QUERY_RESULT_AVAILABLE, &writtenAvailable);
            if (!available || !writtenAvailable)
                return false;
        }
        for (uint32_t stream = 0; stream < kVertexStreams; ++stream) {
            GLuint64 written = 0;
            GLuint64 generated = 0;
            // The queries are indexed by GL stream, the counts by Direct3D stream. With
            // swappedStream 2, stream 2 is read from GL stream 0, stream 0 from 2, and 1 and 3
            // from their own.
            const uint32_t glStream = GlStream(stream, draw.swappedStream);
            glGetQueryObjectui64v(draw.written[glStream], GL_QUERY_RESULT, &written);
            glGetQueryObjectui64v(draw.generated[glStream], GL_QUERY_RESULT, &generated);
            counts[stream].written += written;
            counts[stream].generated += generated;
        }
    }
    return true;
}

void StreamOutputCache::Hold(uint64_t holderId, uint64_t first)
{
    mHolders[holderId] = first;
    Prune();
}

Fill* StreamOutputCache::FindFill(uint64_t bufferId)
{
    const auto found = mFills.find(bufferId);
    return found == mFills.end() ? nullptr : &found->second;
}

void StreamOutputCache::SetFill(uint64_t bufferId, Fill fill)
{
    // The hold is settled before Prune runs, or the draws an unknown fill counts from could be
    // deleted.
    if (fill.known)
        mHolders.erase(bufferId);
    else
        mHolders[bufferId] = fill.firstDraw;
    mFills[bufferId] = std::move(fill);
    Prune();
}

uint32_t StreamOutputCache::FilledBytes(uint64_t bufferId)
{
    Fill* fill = FindFill(bufferId);
    if (!fill)
        return 0;
    if (!fill->known) {
        StreamCountsByStream counts;
        Sum(fill->firstDraw, fill->endDraw, true, counts);
        // Captured from byte 16, 10 triangles of 3 vertices at 32 bytes each end at 16 + 960 =
        // 976.
        const uint64_t bytes = fill->start + counts[fill->stream].written * fill->verticesPerPrimitive * fill->stride;
        fill->start = static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
        if (fill->endDraw != std::numeric_limits<uint64_t>::max()) {
            fill->known = true;
            fill->feedback.reset();
            mHolders.erase(bufferId);
            Prune();
        }
    }
    return fill->start;
}

void StreamOutputCache::Forget(uint64_t id)
{
    mFills.erase(id);
    if (mHolders.erase(id))
        Prune();
}

// Draws before the first one anything still counts from are deleted; with no holder, all the
// ended ones go.
void StreamOutputCache::Prune()
{
    uint64_t keep = NextDraw();
    for (const auto& holder : mHolders)
        keep = std::min(keep, holder.second);
    // With mBase 5, three draws and the lowest hold at 6, only draw 5 goes and mBase becomes 6.
    // Moving mBase with each pop keeps draw i at mDraws[i - mBase].
    while (mBase < keep && !mDraws.empty()) {
        const Draw& draw = mDraws.front();
        glDeleteQueries(kVertexStreams, draw.written.data());
        glDeleteQueries(kVertexStreams, draw.generated.data());
        mDraws.pop_front();
        ++mBase;
    }
}

void StreamOutputCache::Clear()
{
    mFills.clear();
    mHolders.clear();
    Prune();
}

} // namespace d3d11::gl
