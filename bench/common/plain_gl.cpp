#include "plain_gl.h"

#include <cstdio>
#include <string>

namespace bench::plain_gl {

Context::~Context()
{
    if (mContext) {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
    }
    if (mWindow)
        SDL_DestroyWindow(mWindow);
    if (mVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Context::Create(const char* who, int width, int height)
{
    mWho = who;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: no video for plain OpenGL: %s\n", who, SDL_GetError());
        return false;
    }
    mVideo = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    mWindow = SDL_CreateWindow(who, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mWindow)
        mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext) {
        std::fprintf(stderr, "%s: no plain OpenGL 4.5 core context: %s\n", who, SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(mWindow, mContext);
    SDL_GL_SetSwapInterval(0);
    return true;
}

void Context::MakeCurrent()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
}

void Context::Swap()
{
    SDL_GL_SwapWindow(mWindow);
}

Target::~Target()
{
    if (!mFramebuffer)
        return;
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteTextures(1, &mDepth);
    glDeleteTextures(1, &mColour);
}

void Target::Create(int width, int height)
{
    mWidth = width;
    mHeight = height;
    glCreateTextures(GL_TEXTURE_2D, 1, &mColour);
    glTextureStorage2D(mColour, 1, GL_RGBA8, width, height);
    glCreateTextures(GL_TEXTURE_2D, 1, &mDepth);
    glTextureStorage2D(mDepth, 1, GL_DEPTH_COMPONENT32F, width, height);
    glCreateFramebuffers(1, &mFramebuffer);
    glNamedFramebufferTexture(mFramebuffer, GL_COLOR_ATTACHMENT0, mColour, 0);
    glNamedFramebufferTexture(mFramebuffer, GL_DEPTH_ATTACHMENT, mDepth, 0);
}

void Target::Begin(const GLfloat colour[4], GLfloat depth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, mWidth, mHeight);
    glClearNamedFramebufferfv(mFramebuffer, GL_COLOR, 0, colour);
    glClearNamedFramebufferfv(mFramebuffer, GL_DEPTH, 0, &depth);
}

void Target::BlitToWindow()
{
    glBlitNamedFramebuffer(mFramebuffer, 0, 0, 0, mWidth, mHeight, 0, mHeight, mWidth, 0, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
}

std::vector<uint32_t> Target::Read()
{
    std::vector<uint32_t> pixels(size_t(mWidth) * size_t(mHeight));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(mColour, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size() * sizeof(uint32_t)), pixels.data());
    return pixels;
}

namespace {

GLuint CompileStage(const char* who, const Source& source)
{
    const GLuint shader = glCreateShader(source.stage);
    glShaderSource(shader, GLsizei(source.parts.size()), source.parts.data(), nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    std::fprintf(stderr, "%s: plain GL shader (stage 0x%X) does not compile: %s\n", who, source.stage, log.c_str());
    glDeleteShader(shader);
    return 0;
}

} // namespace

GLuint LinkProgram(const char* who, const std::vector<Source>& stages)
{
    std::vector<GLuint> shaders;
    for (const Source& source : stages) {
        const GLuint shader = CompileStage(who, source);
        if (!shader) {
            for (GLuint compiled : shaders)
                glDeleteShader(compiled);
            return 0;
        }
        shaders.push_back(shader);
    }
    GLuint program = glCreateProgram();
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    glLinkProgram(program);
    for (GLuint shader : shaders)
        glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s: the plain GL program does not link: %s\n", who, log);
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

GLuint CreateVertexArray(GLuint vertices, GLuint indices)
{
    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, vertices, 0, kVertexStride);
    glVertexArrayElementBuffer(vertexArray, indices);
    const GLuint offsets[] = {0, 12, 24};
    const GLint sizes[] = {3, 3, 2};
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexArrayAttrib(vertexArray, attribute);
        glVertexArrayAttribFormat(vertexArray, attribute, sizes[attribute], GL_FLOAT, GL_FALSE, offsets[attribute]);
        glVertexArrayAttribBinding(vertexArray, attribute, 0);
    }
    return vertexArray;
}

GLuint CreateLevelZeroSampler()
{
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 0.0f);
    return sampler;
}

void SetDirect3DConventions()
{
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_CLAMP);
}

void UpdateConstants(GLuint buffer, const void* data, GLsizeiptr size)
{
    glNamedBufferData(buffer, size, nullptr, GL_STREAM_DRAW);
    glNamedBufferSubData(buffer, 0, size, data);
}

} // namespace bench::plain_gl
