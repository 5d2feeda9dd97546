// The copy of a back buffer, flipped, into a window's bottom-up default framebuffer, drawn as one
// triangle by a small GL program. On llvmpipe a flipping glBlitFramebuffer has its code generated
// again in every process, while a program of the application's own is kept by Mesa's shader
// cache: after the first run the draw costs a few milliseconds where the blit costs tens.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace d3d11::gl {

class FlipDraw {
public:
    FlipDraw() = default;
    ~FlipDraw(); // with the context that drew current
    FlipDraw(const FlipDraw&) = delete;
    FlipDraw& operator=(const FlipDraw&) = delete;

    // Copies texture (single-sampled, 2D, width x height) texel for texel into the default
    // framebuffer of the current context, of the same size: the texture's row 0 becomes the
    // window's top row. The program is built on the first call; false when it cannot be (with
    // error set on that first call only), and then nothing is drawn. Leaves GL_FRAMEBUFFER_SRGB off, no program in use,
    // and the draw framebuffer, viewport, vertex array, texture unit 0 and the rasterizer, depth,
    // stencil and blend switches as the copy needs them.
    bool Draw(GLuint texture, GLsizei width, GLsizei height, std::string& error);

private:
    bool Build(std::string& error);

    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    bool mBuildFailed = false;
};

} // namespace d3d11::gl
