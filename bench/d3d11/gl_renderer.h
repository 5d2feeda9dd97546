// The same scenes written by hand in plain OpenGL 4.5, the stand-in's yardstick: the same
// conventions (framebuffer object, upper-left clip origin, clockwise front faces), the same
// buffers and the same shading, without any translation layer.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <vector>

#include "bench_scene.h"

namespace bench {

class GlRenderer {
public:
    bool Create();
    ~GlRenderer();

    void DrawGrid(int frame);
    void DrawSmallQuads();
    void Finish();
    // The target's pixels, RGBA8 rows from the top (row 0 of the framebuffer object).
    std::vector<uint32_t> ReadTarget();

private:
    void BeginFrame();
    void UpdateConstants(const FrameConstants& constants);

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    GLuint mFramebuffer = 0;
    GLuint mColor = 0;
    GLuint mDepth = 0;
    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    GLuint mVertices = 0;
    GLuint mIndices = 0;
    GLuint mConstants = 0;
    GLuint mTexture = 0;
    GLuint mSampler = 0;
    GLsizei mIndexCount = 0;
};

} // namespace bench
