// A hidden GL 4.5 context drawing into a small float target with the pipeline state the
// Direct3D 11 stand-in sets up for the framework: upper-left origin, depth 0 to 1, clockwise
// front faces with back faces culled, depth test less-or-equal. Enough to run the demo's
// translated shaders and read back what they drew, in Direct3D's pixel coordinates.
#pragma once

#include <hlsl/bytecode.h>
#include <hlsl/glsl_translation.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

struct SceneVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
};

class GlTarget {
public:
    static constexpr int kSize = 64;

    GlTarget();
    ~GlTarget();
    GlTarget(const GlTarget&) = delete;
    GlTarget& operator=(const GlTarget&) = delete;

    bool Ready() const { return mContext != nullptr; }

    // Links the translated pair; 0 with `error` set on failure.
    GLuint Link(const hlsl::GlslShader& vertex, const hlsl::GlslShader& pixel, std::string& error);

    // Clears to the demo's blue, binds `constants` (144 bytes) to slot 0 of both stages,
    // `lightColour` (4 floats) to slot 1 and `texture` with a linear sampler to slot 0 of the
    // pixel stage, and draws the triangles with the vertex inputs placed where the vertex
    // shader's signature says.
    void Draw(GLuint program, const hlsl::Bytecode& vertexCode, const hlsl::GlslShader& pixel,
              const std::vector<SceneVertex>& triangles, const float* constants, const float* lightColour,
              GLuint texture);

    // A 1 x 1 RGBA texture of the given bytes.
    GLuint SolidTexture(std::array<unsigned char, 4> rgba);

    // The pixel at column x and row y, row 0 at the top.
    std::array<float, 4> Pixel(int x, int y) const;

private:
    SDL_Window* mpWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    GLuint mFramebuffer = 0;
    GLuint mColour = 0;
    GLuint mDepth = 0;
    GLuint mSampler = 0;
    std::vector<GLuint> mTextures;
};
