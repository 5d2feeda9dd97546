// What stream output has written, kept on the immediate context (GL's transform-feedback and
// query objects are not shared between contexts). Every draw with a stream-output program gets
// two GL queries on each of the four vertex streams, primitives written and primitives
// generated (the storage needed); Direct3D's stream-output queries add up the draws between their Begin and End, and a
// buffer's filled size is where its capture started plus what the capture's draws wrote. Each
// capture (one glBeginTransformFeedback to its End) has a transform-feedback object of its own,
// from which DrawAuto draws the captured vertices without reading the count back.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "stream_output_capture.h"

namespace d3d11::gl {

// A transform-feedback object, deleted when the last buffer filled through it lets go.
class Feedback {
public:
    Feedback() { glCreateTransformFeedbacks(1, &mName); }
    ~Feedback() { glDeleteTransformFeedbacks(1, &mName); }
    Feedback(const Feedback&) = delete;
    Feedback& operator=(const Feedback&) = delete;
    GLuint Name() const { return mName; }

private:
    GLuint mName = 0;
};

// Where a buffer's contents end: known bytes, or a capture's start plus what its draws wrote.
struct Fill {
    uint32_t start = 0; // bytes
    uint32_t stride = 0; // bytes per captured vertex
    uint32_t verticesPerPrimitive = 0;
    uint32_t stream = 0; // the vertex stream that feeds the buffer
    uint32_t glStream = 0; // the GL stream that carries it
    bool known = true; // start is the filled size
    uint64_t firstDraw = 0;
    uint64_t endDraw = 0; // open (UINT64_MAX) while the capture goes on
    std::shared_ptr<Feedback> feedback;
};

struct StreamCounts {
    uint64_t written = 0;
    uint64_t generated = 0;
};
using StreamCountsByStream = std::array<StreamCounts, kVertexStreams>;

class StreamOutputCache {
public:
    StreamOutputCache() = default;
    StreamOutputCache(const StreamOutputCache&) = delete;
    StreamOutputCache& operator=(const StreamOutputCache&) = delete;
    ~StreamOutputCache() { Clear(); }

    // The number the next draw gets.
    uint64_t NextDraw() const { return mBase + mDraws.size(); }
    // swappedStream: the Direct3D stream the draw's GL stream 0 carries (see GlStream).
    void BeginDraw(uint32_t swappedStream);
    void EndDraw();
    // Each stream's counts of draws [first, end); false while the GPU has not finished them and
    // !wait.
    bool Sum(uint64_t first, uint64_t end, bool wait, StreamCountsByStream& counts);

    // A query counting from draw first keeps the draws from there.
    void Hold(uint64_t holderId, uint64_t first);
    Fill* FindFill(uint64_t bufferId);
    void SetFill(uint64_t bufferId, Fill fill);
    // The filled size in bytes; waits for the GPU when a capture's count is needed.
    uint32_t FilledBytes(uint64_t bufferId);
    // A query or buffer that is gone.
    void Forget(uint64_t id);
    void Clear();

private:
    struct Draw {
        std::array<GLuint, kVertexStreams> written {};
        std::array<GLuint, kVertexStreams> generated {};
        uint32_t swappedStream = 0;
    };
    void Prune();

    uint64_t mBase = 1; // the number of mDraws.front()
    std::deque<Draw> mDraws;
    std::map<uint64_t, uint64_t> mHolders; // id -> first draw kept
    std::map<uint64_t, Fill> mFills;
};

} // namespace d3d11::gl
