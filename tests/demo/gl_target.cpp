#include "gl_target.h"

#include <cstddef>

#include <hlsl/gl_bindings.h>

GlTarget::GlTarget()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    mpWindow = SDL_CreateWindow("demo shader", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mpWindow == nullptr)
        return;
    mContext = SDL_GL_CreateContext(mpWindow);
    if (mContext == nullptr)
        return;

    glCreateTextures(GL_TEXTURE_2D, 1, &mColour);
    glTextureStorage2D(mColour, 1, GL_RGBA32F, kSize, kSize);
    glCreateTextures(GL_TEXTURE_2D, 1, &mDepth);
    glTextureStorage2D(mDepth, 1, GL_DEPTH_COMPONENT32F, kSize, kSize);
    glCreateFramebuffers(1, &mFramebuffer);
    glNamedFramebufferTexture(mFramebuffer, GL_COLOR_ATTACHMENT0, mColour, 0);
    glNamedFramebufferTexture(mFramebuffer, GL_DEPTH_ATTACHMENT, mDepth, 0);

    glCreateSamplers(1, &mSampler);
    glSamplerParameteri(mSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(mSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

GlTarget::~GlTarget()
{
    if (mContext != nullptr) {
        glDeleteTextures(static_cast<GLsizei>(mTextures.size()), mTextures.data());
        glDeleteSamplers(1, &mSampler);
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteTextures(1, &mDepth);
        glDeleteTextures(1, &mColour);
        SDL_GL_DeleteContext(mContext);
    }
    if (mpWindow != nullptr)
        SDL_DestroyWindow(mpWindow);
    SDL_Quit();
}

namespace {

GLuint CompileStage(GLenum kind, const std::string& source, std::string& error)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(log) + "\n" + source;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Where the vertex shader reads the input with this semantic, or -1.
GLint InputLocation(const hlsl::Bytecode& vertexCode, const char* semantic)
{
    for (const hlsl::SignatureElement& input : vertexCode.inputs)
        if (input.semanticName == semantic && input.semanticIndex == 0)
            return static_cast<GLint>(input.registerIndex);
    return -1;
}

} // namespace

GLuint GlTarget::Link(const hlsl::GlslShader& vertex, const hlsl::GlslShader& pixel, std::string& error)
{
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex.source, error);
    GLuint ps = vs != 0 ? CompileStage(GL_FRAGMENT_SHADER, pixel.source, error) : 0;
    if (ps == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void GlTarget::Draw(GLuint program, const hlsl::Bytecode& vertexCode, const hlsl::GlslShader& pixel,
                    const std::vector<SceneVertex>& triangles, const float* constants, const float* lightColour,
                    GLuint texture)
{
    GLuint buffers[3];
    glCreateBuffers(3, buffers);
    GLuint vertexBuffer = buffers[0];
    GLuint constantBuffer = buffers[1];
    GLuint lightBuffer = buffers[2];
    glNamedBufferData(vertexBuffer, static_cast<GLsizeiptr>(triangles.size() * sizeof(SceneVertex)), triangles.data(),
                      GL_STATIC_DRAW);
    glNamedBufferData(constantBuffer, 144, constants, GL_DYNAMIC_DRAW);
    glNamedBufferData(lightBuffer, 16, lightColour, GL_DYNAMIC_DRAW);

    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, vertexBuffer, 0, sizeof(SceneVertex));
    struct Attribute {
        const char* semantic;
        GLint components;
        GLuint offset;
    };
    const Attribute attributes[] = {{"POSITION", 3, offsetof(SceneVertex, position)},
                                    {"NORMAL", 3, offsetof(SceneVertex, normal)},
                                    {"TEXCOORD", 2, offsetof(SceneVertex, texCoord)}};
    for (const Attribute& attribute : attributes) {
        GLint location = InputLocation(vertexCode, attribute.semantic);
        if (location < 0)
            continue;
        glEnableVertexArrayAttrib(vertexArray, static_cast<GLuint>(location));
        glVertexArrayAttribFormat(vertexArray, static_cast<GLuint>(location), attribute.components, GL_FLOAT, GL_FALSE,
                                  attribute.offset);
        glVertexArrayAttribBinding(vertexArray, static_cast<GLuint>(location), 0);
    }

    glBindBufferBase(GL_UNIFORM_BUFFER, hlsl::UniformBufferBinding(hlsl::Stage::Vertex, 0), constantBuffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, hlsl::UniformBufferBinding(hlsl::Stage::Pixel, 0), constantBuffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, hlsl::UniformBufferBinding(hlsl::Stage::Pixel, 1), lightBuffer);
    for (const hlsl::GlslSampler& sampler : pixel.samplers)
        glProgramUniform1i(program, glGetUniformLocation(program, sampler.glName.c_str()),
                           static_cast<GLint>(sampler.textureSlot));
    glBindTextureUnit(0, texture);
    glBindSampler(0, mSampler);

    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, kSize, kSize);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glClearNamedFramebufferfv(mFramebuffer, GL_COLOR, 0, blue);
    const float farthest = 1.0f;
    glClearNamedFramebufferfv(mFramebuffer, GL_DEPTH, 0, &farthest);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    glFinish();

    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(3, buffers);
}

GLuint GlTarget::SolidTexture(std::array<unsigned char, 4> rgba)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(texture, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    mTextures.push_back(texture);
    return texture;
}

std::array<float, 4> GlTarget::Pixel(int x, int y) const
{
    std::array<float, 4> pixel {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFramebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
    return pixel;
}
