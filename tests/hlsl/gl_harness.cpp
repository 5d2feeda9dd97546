#include "gl_harness.h"

#include <gtest/gtest.h>

#include "hlsl/compiler.h"

GlHarness& GlHarness::Shared()
{
    static GlHarness* const harness = new GlHarness;
    return *harness;
}

GlHarness::GlHarness()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    mpWindow = SDL_CreateWindow("hlsl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!mpWindow)
        return;
    mContext = SDL_GL_CreateContext(mpWindow);
    if (!mContext)
        return;
    glCreateTextures(GL_TEXTURE_2D, 1, &mTarget);
    glTextureStorage2D(mTarget, 1, GL_RGBA32F, 1, 1);
    glCreateFramebuffers(1, &mFramebuffer);
    glNamedFramebufferTexture(mFramebuffer, GL_COLOR_ATTACHMENT0, mTarget, 0);
    glCreateVertexArrays(1, &mVertexArray);
}

namespace {

GLuint CompileStage(GLenum kind, const std::string& source, std::string& error)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string(log) + "\n" + source;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint GlHarness::Link(const hlsl::GlslShader& vertex, const hlsl::GlslShader& pixel, std::string& error)
{
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex.source, error);
    const GLuint ps = vs ? CompileStage(GL_FRAGMENT_SHADER, pixel.source, error) : 0;
    if (!ps) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool GlHarness::Compiles(GLenum kind, const std::string& source, std::string& error)
{
    const GLuint shader = CompileStage(kind, source, error);
    glDeleteShader(shader);
    return shader != 0;
}

std::array<float, 4> GlHarness::Draw(GLuint program)
{
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, 1, 1);
    glUseProgram(program);
    glBindVertexArray(mVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::array<float, 4> pixel {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
    return pixel;
}

hlsl::GlslShader TranslateOrFail(const std::string& source, const char* entryPoint, const char* profile)
{
    hlsl::GlslShader glsl;
    const hlsl::CompileResult result = hlsl::CompileSource(source, "layout.hlsl", entryPoint, profile, {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    std::string error;
    EXPECT_TRUE(hlsl::TranslateToGlsl(result.bytecode, glsl, error)) << error;
    return glsl;
}
