// The plain-OpenGL side of every benchmark, written once: what a GL programmer writes to draw
// the same picture as the Direct3D 11 stand-in, with the conventions the stand-in keeps
// (a framebuffer object whose row 0 is Direct3D's top row, upper-left clip origin, depth 0..1,
// clockwise front faces, back faces culled, depth clamped) and the same best choices for
// samplers and constant updates.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace bench::plain_gl {

// A hidden window with its own OpenGL 4.5 core context. `who` names the benchmark in messages.
class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // False (after a message on stderr) when there is no window or no 4.5 core context.
    bool Create(const char* who, int width, int height);
    void MakeCurrent();
    // Presents the window's back buffer (vsync off where the platform allows).
    void Swap();
    const char* Who() const { return mWho; }

private:
    const char* mWho = "";
    bool mVideo = false;
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
};

// The render target both paths draw into: RGBA8 colour and 32-bit float depth. Its context is
// current when it is destroyed.
class Target {
public:
    Target() = default;
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    void Create(int width, int height);
    // Binds the target with a full viewport and clears colour and depth.
    void Begin(const GLfloat colour[4], GLfloat depth);
    // Flips the target into the window's bottom-up framebuffer, as the stand-in presents.
    void BlitToWindow();
    // The pixels, RGBA8 rows from the top (row 0 of the framebuffer object).
    std::vector<uint32_t> Read();

private:
    int mWidth = 0;
    int mHeight = 0;
    GLuint mFramebuffer = 0;
    GLuint mColour = 0;
    GLuint mDepth = 0;
};

struct Source {
    GLenum stage;
    std::vector<const char*> parts; // joined in order, the first holding #version
};

// The linked program, or 0 after the compile or link log on stderr.
GLuint LinkProgram(const char* who, const std::vector<Source>& stages);

// A vertex array over the layout both scenes use: float3 position at 0, float3 normal at 12,
// float2 texture coordinate at 24, 32 bytes a vertex (attribute locations 0, 1, 2), with 16-bit
// indices.
constexpr GLsizei kVertexStride = 32;
GLuint CreateVertexArray(GLuint vertices, GLuint indices);

// Direct3D's MIN_MAG_MIP_LINEAR sampler with wrapping and MinLOD = MaxLOD = 0, as the stand-in
// creates it: trilinear filtering with only the most detailed level.
GLuint CreateLevelZeroSampler();

// The fixed pipeline state of a Direct3D program with the default rasterizer and a depth test
// of LESS_EQUAL, set once on the current context.
void SetDirect3DConventions();

// A constant update as the stand-in's Map(WRITE_DISCARD) makes it: fresh storage, then the
// bytes, so that no draw still reading the old contents has to finish first.
void UpdateConstants(GLuint buffer, const void* data, GLsizeiptr size);

} // namespace bench::plain_gl
