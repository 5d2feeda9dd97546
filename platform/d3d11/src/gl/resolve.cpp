#include "resolve.h"

namespace d3d11::gl {

void Resolve(const ResolveSurface& source, const ResolveSurface& destination, GLenum internalFormat, GLsizei width,
             GLsizei height)
{
    GLuint views[2] = {};
    glGenTextures(2, views);
    glTextureView(views[0], GL_TEXTURE_2D_MULTISAMPLE, source.texture, internalFormat, 0, 1,
                  static_cast<GLuint>(source.layer), 1);
    glTextureView(views[1], GL_TEXTURE_2D, destination.texture, internalFormat, static_cast<GLuint>(destination.level),
                  1, static_cast<GLuint>(destination.layer), 1);
    GLuint framebuffers[2] = {};
    glCreateFramebuffers(2, framebuffers);
    glNamedFramebufferTexture(framebuffers[0], GL_COLOR_ATTACHMENT0, views[0], 0);
    glNamedFramebufferReadBuffer(framebuffers[0], GL_COLOR_ATTACHMENT0);
    glNamedFramebufferTexture(framebuffers[1], GL_COLOR_ATTACHMENT0, views[1], 0);
    glNamedFramebufferDrawBuffer(framebuffers[1], GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    glBlitNamedFramebuffer(framebuffers[0], framebuffers[1], 0, 0, width, height, 0, 0, width, height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, views);
}

} // namespace d3d11::gl
