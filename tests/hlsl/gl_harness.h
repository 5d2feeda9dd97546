// A hidden GL 4.5 core context and a 1 x 1 float target: enough to run translated shaders and
// read back what the pixel shader wrote. One lives for the whole test program and is never torn
// down: unloading Mesa's driver leaves allocations that only its unloaded globals referenced,
// which LeakSanitizer then reports as leaks of ours.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

#include "hlsl/glsl_translation.h"

class GlHarness {
public:
    static GlHarness& Shared();
    GlHarness(const GlHarness&) = delete;
    GlHarness& operator=(const GlHarness&) = delete;

    bool Ready() const { return mContext != nullptr; }

    // Compiles and links the pair; 0 with error on failure.
    GLuint Link(const hlsl::GlslShader& vertex, const hlsl::GlslShader& pixel, std::string& error);
    // Whether the driver compiles source as a shader of kind.
    bool Compiles(GLenum kind, const std::string& source, std::string& error);
    // Draws a triangle over the target with program and returns the pixel.
    std::array<float, 4> Draw(GLuint program);

private:
    GlHarness();

    SDL_Window* mpWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    GLuint mFramebuffer = 0;
    GLuint mTarget = 0;
    GLuint mVertexArray = 0;
};

// Compiles HLSL and translates it; fails the current test on error.
hlsl::GlslShader TranslateOrFail(const std::string& source, const char* entryPoint, const char* profile);
