#include "depth_copy.h"

#include <algorithm>

namespace d3d11::gl {

namespace {

bool OneDimensional(GLenum target)
{
    return target == GL_TEXTURE_1D || target == GL_TEXTURE_1D_ARRAY;
}

} // namespace

bool IsShadowSampler(GLenum samplerType)
{
    switch (samplerType) {
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_1D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW: return true;
    default: return false;
    }
}

DepthCopy::DepthCopy(const DepthCopyShape& shape) : mShape(shape)
{
    glCreateTextures(shape.target, 1, &mTexture);
    switch (shape.target) {
    case GL_TEXTURE_1D: glTextureStorage1D(mTexture, shape.levels, shape.depthFormat, shape.width); break;
    case GL_TEXTURE_1D_ARRAY:
        glTextureStorage2D(mTexture, shape.levels, shape.depthFormat, shape.width, shape.layers);
        break;
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP:
        glTextureStorage2D(mTexture, shape.levels, shape.depthFormat, shape.width, shape.height);
        break;
    default:
        glTextureStorage3D(mTexture, shape.levels, shape.depthFormat, shape.width, shape.height, shape.layers);
        break;
    }
    // Texels travel as 32-bit floats whatever the depth format: GL converts R16 to and from them exactly.
    const GLsizeiptr faces = shape.target == GL_TEXTURE_CUBE_MAP ? 6 : shape.layers;
    glCreateBuffers(1, &mTransfer);
    glNamedBufferData(mTransfer, GLsizeiptr {shape.width} * shape.height * faces * GLsizeiptr {sizeof(float)}, nullptr,
                      GL_STREAM_COPY);
}

DepthCopy::~DepthCopy()
{
    glDeleteTextures(1, &mTexture);
    glDeleteBuffers(1, &mTransfer);
}

void DepthCopy::Refresh(GLuint source, uint64_t version)
{
    if (version == mVersion)
        return;
    GLint size = 0;
    glGetNamedBufferParameteriv(mTransfer, GL_BUFFER_SIZE, &size);
    for (GLint level = 0; level < mShape.levels; ++level) {
        const GLsizei width = std::max(1, mShape.width >> level);
        const GLsizei height = OneDimensional(mShape.target) ? 1 : std::max(1, mShape.height >> level);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, mTransfer);
        glGetTextureImage(source, level, GL_RED, GL_FLOAT, size, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        UploadLevel(level, width, height);
    }
    mVersion = version;
}

void DepthCopy::UploadLevel(GLint level, GLsizei width, GLsizei height) const
{
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, mTransfer);
    switch (mShape.target) {
    case GL_TEXTURE_1D: glTextureSubImage1D(mTexture, level, 0, width, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr); break;
    case GL_TEXTURE_1D_ARRAY:
        glTextureSubImage2D(mTexture, level, 0, 0, width, mShape.layers, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        break;
    case GL_TEXTURE_2D:
        glTextureSubImage2D(mTexture, level, 0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        break;
    case GL_TEXTURE_CUBE_MAP: // the six faces as layers, as GL 4.5 writes a cube map through TextureSubImage3D
        glTextureSubImage3D(mTexture, level, 0, 0, 0, width, height, 6, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        break;
    default:
        glTextureSubImage3D(mTexture, level, 0, 0, 0, width, height, mShape.layers, GL_DEPTH_COMPONENT, GL_FLOAT,
                            nullptr);
        break;
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

} // namespace d3d11::gl
