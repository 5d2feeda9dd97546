// A depth texture holding the texels of a colour texture view (R32_FLOAT or R16_UNORM), which GL
// compares where it leaves a colour texture's comparison undefined. It has the view's target,
// levels and layers, and is copied again only when the texels have changed since the last copy.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace d3d11::gl {

struct DepthCopyShape {
    GLenum target; // 1D, 1D array, 2D, 2D array, cube or cube array
    GLsizei levels;
    GLsizei width; // of level 0
    GLsizei height; // 1 for 1D targets
    GLsizei layers; // array slices (cube faces counted one by one); 1 for 1D, 2D and cube targets
    GLenum depthFormat; // GL_DEPTH_COMPONENT32F or GL_DEPTH_COMPONENT16
};

// Whether a sampler uniform of this GL type compares (a texture read through a SamplerComparisonState).
bool IsShadowSampler(GLenum samplerType);

class DepthCopy {
public:
    explicit DepthCopy(const DepthCopyShape& shape); // the caller's GL context is current
    ~DepthCopy(); // likewise
    DepthCopy(const DepthCopy&) = delete;
    DepthCopy& operator=(const DepthCopy&) = delete;

    GLuint Texture() const { return mTexture; }
    // Copies every level of source, a colour texture of the same shape, unless the copy already
    // holds the texels of this version.
    void Refresh(GLuint source, uint64_t version);

private:
    void UploadLevel(GLint level, GLsizei width, GLsizei height) const;

    DepthCopyShape mShape;
    GLuint mTexture = 0;
    GLuint mTransfer = 0; // a pixel buffer one level 0 fits in
    uint64_t mVersion = 0;
};

} // namespace d3d11::gl
