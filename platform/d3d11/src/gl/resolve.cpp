#include "resolve.h"

namespace d3d11::gl {

namespace {

bool IsArray(GLenum target)
{
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

// A view of the surface's one level in internalFormat, attached to framebuffer. An array's view
// keeps its layers from the first on and attaches the surface's layer: llvmpipe's blits read
// layer 0 of a multisampled array through a view that starts at a later layer.
GLuint AttachView(GLuint framebuffer, const ResolveSurface& surface, GLenum internalFormat)
{
    GLuint view = 0;
    glGenTextures(1, &view);
    const bool array = IsArray(surface.target);
    glTextureView(view, surface.target, surface.texture, internalFormat, static_cast<GLuint>(surface.level), 1, 0,
                  array ? static_cast<GLuint>(surface.layer + 1) : 1);
    if (array)
        glNamedFramebufferTextureLayer(framebuffer, GL_COLOR_ATTACHMENT0, view, 0, surface.layer);
    else
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, view, 0);
    return view;
}

} // namespace

void Resolve(const ResolveSurface& source, const ResolveSurface& destination, GLenum internalFormat, GLsizei width,
             GLsizei height)
{
    GLuint framebuffers[2] = {};
    glCreateFramebuffers(2, framebuffers);
    const GLuint views[2] = {AttachView(framebuffers[0], source, internalFormat),
                             AttachView(framebuffers[1], destination, internalFormat)};
    glNamedFramebufferReadBuffer(framebuffers[0], GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(framebuffers[1], GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    glBlitNamedFramebuffer(framebuffers[0], framebuffers[1], 0, 0, width, height, 0, 0, width, height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, views);
}

} // namespace d3d11::gl
