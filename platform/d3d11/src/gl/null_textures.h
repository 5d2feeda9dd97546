// What an empty shader-resource slot reads: Direct3D gives 0 in every component. GL samples a
// unit's texture of the sampler's own target, and its default texture of a target is incomplete
// and reads (0, 0, 0, 1); so each sampler type gets a one-texel texture of its target and kind
// (float, signed or unsigned integer), filled with zeros, made on first use. A shadow sampler
// (SamplerComparisonState) gets a depth texture of zeros instead, since GL compares only depth
// textures: the comparison sampler bound to the unit then compares its reference against 0.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <utility>

namespace d3d11::gl {

class NullTextures {
public:
    NullTextures() = default;
    NullTextures(const NullTextures&) = delete;
    NullTextures& operator=(const NullTextures&) = delete;

    // The texture for a sampler uniform of this GL type (GL_SAMPLER_CUBE, GL_INT_SAMPLER_3D...).
    GLuint For(GLenum samplerType);
    // What an empty structured or raw buffer slot binds: a buffer of zeros (kZeroBufferBytes).
    GLuint ZeroBuffer();
    // Deletes every texture; the owner's GL context is current.
    void Clear();

    static constexpr GLsizeiptr kZeroBufferBytes = 4096;

private:
    // By target and internal format.
    std::map<std::pair<GLenum, GLenum>, GLuint> mTextures;
    std::map<std::pair<GLenum, GLenum>, GLuint> mBuffers; // the zeros under each buffer texture
    GLuint mZeroBuffer = 0;
};

} // namespace d3d11::gl
