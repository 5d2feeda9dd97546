// The same scenes written by hand in plain OpenGL 4.5, the stand-in's yardstick: the same
// buffers and the same shading, without any translation layer (the shared plain-GL helper
// keeps the stand-in's conventions and choices).
#pragma once

#include <plain_gl.h>

#include <vector>

#include "bench_scene.h"

namespace bench {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Create();
    void DrawGrid(int frame);
    void DrawSmallQuads();
    void Finish();
    // The target's pixels, RGBA8 rows from the top (row 0 of the framebuffer object).
    std::vector<uint32_t> ReadTarget();

private:
    void BeginFrame();

    plain_gl::Context mContext;
    plain_gl::Target mTarget;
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
