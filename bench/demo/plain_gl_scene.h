// The same car written by hand in plain OpenGL 4.5, the framework's yardstick: the model's
// vertices and subsets as the demo's loader reads them, its PNG textures with full mip chains,
// the same camera and constants, the lighting shader written in GLSL, and the Direct3D
// conventions the stand-in keeps (framebuffer object, upper-left clip origin, clockwise front
// faces, depth clamped), presented with the same flipping blit and buffer swap.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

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

    bool CreateWindowAndContext();
    bool CreateProgram();
    bool CreateMesh();
    void CreateTargets();

    bool mVideo = false;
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
    GLuint mSampler = 0;
    std::vector<Subset> mSubsets;
    std::vector<float> mFrameConstants; // 36 floats: the demo's 144-byte record
};

} // namespace bench
