#include "null_textures.h"

#include <cstdint>
#include <vector>

namespace d3d11::gl {
namespace {

struct Shape {
    GLenum target;
    GLenum format;
};

Shape ShapeOf(GLenum samplerType)
{
    switch (samplerType) {
    case GL_SAMPLER_1D_SHADOW: return {GL_TEXTURE_1D, GL_DEPTH_COMPONENT32F};
    case GL_SAMPLER_1D_ARRAY_SHADOW: return {GL_TEXTURE_1D_ARRAY, GL_DEPTH_COMPONENT32F};
    case GL_SAMPLER_2D_SHADOW: return {GL_TEXTURE_2D, GL_DEPTH_COMPONENT32F};
    case GL_SAMPLER_2D_ARRAY_SHADOW: return {GL_TEXTURE_2D_ARRAY, GL_DEPTH_COMPONENT32F};
    case GL_SAMPLER_CUBE_SHADOW: return {GL_TEXTURE_CUBE_MAP, GL_DEPTH_COMPONENT32F};
    case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW: return {GL_TEXTURE_CUBE_MAP_ARRAY, GL_DEPTH_COMPONENT32F};
    case GL_SAMPLER_1D: return {GL_TEXTURE_1D, GL_RGBA8};
    case GL_INT_SAMPLER_1D: return {GL_TEXTURE_1D, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_1D: return {GL_TEXTURE_1D, GL_RGBA32UI};
    case GL_SAMPLER_1D_ARRAY: return {GL_TEXTURE_1D_ARRAY, GL_RGBA8};
    case GL_INT_SAMPLER_1D_ARRAY: return {GL_TEXTURE_1D_ARRAY, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY: return {GL_TEXTURE_1D_ARRAY, GL_RGBA32UI};
    case GL_SAMPLER_2D_ARRAY: return {GL_TEXTURE_2D_ARRAY, GL_RGBA8};
    case GL_INT_SAMPLER_2D_ARRAY: return {GL_TEXTURE_2D_ARRAY, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: return {GL_TEXTURE_2D_ARRAY, GL_RGBA32UI};
    case GL_SAMPLER_2D_MULTISAMPLE: return {GL_TEXTURE_2D_MULTISAMPLE, GL_RGBA8};
    case GL_INT_SAMPLER_2D_MULTISAMPLE: return {GL_TEXTURE_2D_MULTISAMPLE, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE: return {GL_TEXTURE_2D_MULTISAMPLE, GL_RGBA32UI};
    case GL_SAMPLER_2D_MULTISAMPLE_ARRAY: return {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_RGBA8};
    case GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY: return {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY: return {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_RGBA32UI};
    case GL_SAMPLER_3D: return {GL_TEXTURE_3D, GL_RGBA8};
    case GL_INT_SAMPLER_3D: return {GL_TEXTURE_3D, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_3D: return {GL_TEXTURE_3D, GL_RGBA32UI};
    case GL_SAMPLER_CUBE: return {GL_TEXTURE_CUBE_MAP, GL_RGBA8};
    case GL_INT_SAMPLER_CUBE: return {GL_TEXTURE_CUBE_MAP, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_CUBE: return {GL_TEXTURE_CUBE_MAP, GL_RGBA32UI};
    case GL_SAMPLER_CUBE_MAP_ARRAY: return {GL_TEXTURE_CUBE_MAP_ARRAY, GL_RGBA8};
    case GL_INT_SAMPLER_CUBE_MAP_ARRAY: return {GL_TEXTURE_CUBE_MAP_ARRAY, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY: return {GL_TEXTURE_CUBE_MAP_ARRAY, GL_RGBA32UI};
    case GL_SAMPLER_BUFFER: return {GL_TEXTURE_BUFFER, GL_RGBA32F};
    case GL_INT_SAMPLER_BUFFER: return {GL_TEXTURE_BUFFER, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_BUFFER: return {GL_TEXTURE_BUFFER, GL_RGBA32UI};
    case GL_INT_SAMPLER_2D: return {GL_TEXTURE_2D, GL_RGBA32I};
    case GL_UNSIGNED_INT_SAMPLER_2D: return {GL_TEXTURE_2D, GL_RGBA32UI};
    default: break;
    }
    return {GL_TEXTURE_2D, GL_RGBA8};
}

} // namespace

GLuint NullTextures::For(GLenum samplerType)
{
    const Shape shape = ShapeOf(samplerType);
    const std::pair key {shape.target, shape.format};
    if (const auto found = mTextures.find(key); found != mTextures.end())
        return found->second;
    GLuint texture = 0;
    glCreateTextures(shape.target, 1, &texture);
    const uint32_t zeros[4] = {0, 0, 0, 0};
    switch (shape.target) {
    case GL_TEXTURE_BUFFER: {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferStorage(buffer, sizeof(zeros), zeros, 0);
        glTextureBuffer(texture, shape.format, buffer);
        mBuffers[key] = buffer;
        break;
    }
    case GL_TEXTURE_1D: glTextureStorage1D(texture, 1, shape.format, 1); break;
    case GL_TEXTURE_1D_ARRAY:
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP: glTextureStorage2D(texture, 1, shape.format, 1, 1); break;
    case GL_TEXTURE_2D_MULTISAMPLE: glTextureStorage2DMultisample(texture, 1, shape.format, 1, 1, GL_TRUE); break;
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
        glTextureStorage3DMultisample(texture, 1, shape.format, 1, 1, 1, GL_TRUE);
        break;
    case GL_TEXTURE_CUBE_MAP_ARRAY: glTextureStorage3D(texture, 1, shape.format, 1, 1, 6); break;
    default: glTextureStorage3D(texture, 1, shape.format, 1, 1, 1); break;
    }
    if (shape.format == GL_DEPTH_COMPONENT32F) {
        glClearTexImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, zeros);
    } else if (shape.target != GL_TEXTURE_BUFFER) {
        const bool integer = shape.format == GL_RGBA32I || shape.format == GL_RGBA32UI;
        glClearTexImage(texture, 0, integer ? GL_RGBA_INTEGER : GL_RGBA, integer ? GL_UNSIGNED_INT : GL_UNSIGNED_BYTE,
                        zeros);
    }
    mTextures[key] = texture;
    return texture;
}

GLuint NullTextures::ZeroBuffer()
{
    if (!mZeroBuffer) {
        const std::vector<uint8_t> zeros(kZeroBufferBytes, 0);
        glCreateBuffers(1, &mZeroBuffer);
        glNamedBufferStorage(mZeroBuffer, kZeroBufferBytes, zeros.data(), 0);
    }
    return mZeroBuffer;
}

void NullTextures::Clear()
{
    glDeleteBuffers(1, &mZeroBuffer);
    mZeroBuffer = 0;
    for (const auto& [key, texture] : mTextures)
        glDeleteTextures(1, &texture);
    for (const auto& [key, buffer] : mBuffers)
        glDeleteBuffers(1, &buffer);
    mTextures.clear();
    mBuffers.clear();
}

} // namespace d3d11::gl
