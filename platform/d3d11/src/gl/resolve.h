// Averaging a multisampled GL texture into one level of a single-sampled texture.
#pragma once

#include <epoxy/gl.h>

namespace d3d11::gl {

struct ResolveSurface {
    GLuint texture;
    GLenum target; // the GL texture's own target
    GLint level; // always 0 for the multisampled side
    GLint layer;
};

// Both sides are seen in internalFormat (texture views), so that a typeless pair resolves as
// the format asked for; an sRGB format averages in linear space (GL_FRAMEBUFFER_SRGB is on).
// The scissor test is left off.
void Resolve(const ResolveSurface& source, const ResolveSurface& destination, GLenum internalFormat, GLsizei width,
             GLsizei height);

} // namespace d3d11::gl
