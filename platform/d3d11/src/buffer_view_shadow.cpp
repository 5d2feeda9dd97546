#include "buffer_view_shadow.h"

#include "buffer_shader_resource.h"

namespace d3d11 {

BufferViewShadow::BufferViewShadow(const BufferViewRange& range, GLenum textureFormat,
                                   std::optional<gl::ElementDecode> decode)
    : mSourceOffset(range.offset), mSourceSize(range.size),
      mElementCount(static_cast<uint32_t>(range.size / range.elementBytes)), mDecode(decode),
      mSize(decode ? GLsizeiptr {mElementCount} * decode->stride * 4 : range.size)
{
    glCreateBuffers(1, &mBuffer);
    glNamedBufferData(mBuffer, mSize, nullptr, GL_STREAM_COPY);
    if (textureFormat == 0)
        return;
    glCreateTextures(GL_TEXTURE_BUFFER, 1, &mTexture);
    glTextureBuffer(mTexture, textureFormat, mBuffer);
}

BufferViewShadow::~BufferViewShadow()
{
    glDeleteTextures(1, &mTexture);
    glDeleteBuffers(1, &mBuffer);
}

void BufferViewShadow::Refresh(gl::ElementCodec& codec, const Buffer& source)
{
    const bool gpuWritten = source.Desc().BindFlags & (D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_STREAM_OUTPUT);
    if (mFilled && !gpuWritten && mSourceVersion == source.Version())
        return;
    if (mDecode)
        codec.Decode(*mDecode, source.Name(), static_cast<uint64_t>(mSourceOffset), mElementCount, mBuffer);
    else
        glCopyNamedBufferSubData(source.Name(), mBuffer, mSourceOffset, 0, mSourceSize);
    mFilled = true;
    mSourceVersion = source.Version();
}

} // namespace d3d11
