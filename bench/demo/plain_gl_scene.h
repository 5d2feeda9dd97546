// The same car written by hand in plain OpenGL 4.5, the framework's yardstick: the model's
// vertices and subsets as the demo's loader reads them, its PNG textures with full mip chains,
// the same camera and constants and the lighting shader written in GLSL, drawn and presented
// with the shared plain-GL helper's conventions (the stand-in's).
#pragma once

#include <plain_gl.h>

#include <cstdint>
#include <vector>

namespace bench {

class PlainGlScene {
public:
    PlainGlScene() = default;
    ~PlainGlScene();
    PlainGlScene(const PlainGlScene&) = delete;
    PlainGlScene& operator=(const PlainGlScene&) = delete;

    // False (after a message on stderr) when the window, the shaders or the data fail.
    bool Create();
    void DrawFrame();
    void Finish();
    // The target's pixels, RGBA8 rows from the top (row 0 of the framebuffer object).
    std::vector<uint32_t> ReadFrame();

private:
    struct Subset {
        GLsizei startIndex = 0;
        GLsizei indexCount = 0;
        GLuint texture = 0;
    };

    bool CreateMesh();

    plain_gl::Context mContext;
    plain_gl::Target mTarget;
    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    GLuint mVertices = 0;
    GLuint mIndices = 0;
    GLuint mConstants = 0;
    GLuint mSampler = 0;
    std::vector<Subset> mSubsets;
    std::vector<float> mFrameConstants; // 36 floats: the demo's 144-byte record
};

} // namespace bench
