// What a shader reads of a buffer view GL cannot bind in place: the viewed bytes copied into a
// buffer of their own (a view starting off GL's binding alignment), or the view's elements
// decoded into a format GL buffer textures hold (SNORM, BGRA and packed formats). The copy is
// made again before a read when the buffer may have changed: after a write or copy through
// the context (the buffer's version), and at every read of a buffer the GPU writes
// (unordered-access and stream-output buffers), whose writes no version counts.
#pragma once

#include <epoxy/gl.h>

#include <optional>

#include "buffer.h"
#include "gl/element_codec.h"

namespace d3d11 {

struct BufferViewRange;

class BufferViewShadow {
public:
    // A copy of range (textureFormat 0 for storage views, which have no buffer texture), or
    // with decode its elements decoded into 32-bit components of textureFormat. The caller's GL
    // context is current, here and in the other calls.
    BufferViewShadow(const BufferViewRange& range, GLenum textureFormat, std::optional<gl::ElementDecode> decode);
    ~BufferViewShadow();
    BufferViewShadow(const BufferViewShadow&) = delete;
    BufferViewShadow& operator=(const BufferViewShadow&) = delete;

    GLuint Texture() const { return mTexture; }
    GLuint Name() const { return mBuffer; }
    GLsizeiptr Size() const { return mSize; }
    void Refresh(gl::ElementCodec& codec, const Buffer& source);

private:
    GLintptr mSourceOffset;
    GLsizeiptr mSourceSize;
    uint32_t mElementCount;
    std::optional<gl::ElementDecode> mDecode;
    GLsizeiptr mSize;
    GLuint mBuffer = 0;
    GLuint mTexture = 0;
    bool mFilled = false;
    uint64_t mSourceVersion = 0;
};

} // namespace d3d11
