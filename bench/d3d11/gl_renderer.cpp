#include "gl_renderer.h"

#include <cstdio>

namespace bench {

namespace {

const char* kVertexShader = R"(#version 450
// Matrices stored row by row are, read column-major, the transposes: M * v is then v * M.
layout(std140, binding = 0) uniform Frame { mat4 worldViewProj; mat4 world; vec4 lightDirection; };
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;
layout(location = 0) out vec3 vNormal;
layout(location = 1) out vec2 vTexCoord;
void main()
{
    gl_Position = worldViewProj * vec4(position, 1);
    vNormal = (world * vec4(normal, 0)).xyz;
    vTexCoord = texCoord;
}
)";

const char* kFragmentShader = R"(#version 450
layout(std140, binding = 0) uniform Frame { mat4 worldViewProj; mat4 world; vec4 lightDirection; };
layout(binding = 0) uniform sampler2D diffuseMap;
layout(location = 0) in vec3 vNormal;
layout(location = 1) in vec2 vTexCoord;
layout(location = 0) out vec4 color;
void main()
{
    float light = clamp(dot(normalize(vNormal), -lightDirection.xyz), 0.0, 1.0);
    color = texture(diffuseMap, vTexCoord) * (0.2 + 0.8 * light);
}
)";

GLuint CompileStage(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "bench_d3d11: plain GL shader does not compile: %s\n", log);
    }
    return shader;
}

} // namespace

bool GlRenderer::Create()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    mWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    mContext = mWindow ? SDL_GL_CreateContext(mWindow) : nullptr;
    if (!mContext) {
        std::fprintf(stderr, "bench_d3d11: no plain GL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(mWindow, mContext);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_CLAMP);

    glCreateTextures(GL_TEXTURE_2D, 1, &mColor);
    glTextureStorage2D(mColor, 1, GL_RGBA8, kWidth, kHeight);
    glCreateTextures(GL_TEXTURE_2D, 1, &mDepth);
    glTextureStorage2D(mDepth, 1, GL_DEPTH_COMPONENT32F, kWidth, kHeight);
    glCreateFramebuffers(1, &mFramebuffer);
    glNamedFramebufferTexture(mFramebuffer, GL_COLOR_ATTACHMENT0, mColor, 0);
    glNamedFramebufferTexture(mFramebuffer, GL_DEPTH_ATTACHMENT, mDepth, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, kWidth, kHeight);

    mProgram = glCreateProgram();
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(mProgram, vertex);
    glAttachShader(mProgram, fragment);
    glLinkProgram(mProgram);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(stderr, "bench_d3d11: plain GL program does not link\n");
        return false;
    }
    glUseProgram(mProgram);

    const Mesh grid = MakeGrid(kGridQuads);
    mIndexCount = GLsizei(grid.indices.size());
    glCreateBuffers(1, &mVertices);
    glNamedBufferData(mVertices, GLsizeiptr(grid.vertices.size() * sizeof(Vertex)), grid.vertices.data(),
                      GL_STATIC_DRAW);
    glCreateBuffers(1, &mIndices);
    glNamedBufferData(mIndices, GLsizeiptr(grid.indices.size() * 2), grid.indices.data(), GL_STATIC_DRAW);
    glCreateBuffers(1, &mConstants);
    glNamedBufferData(mConstants, sizeof(FrameConstants), nullptr, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, mConstants);

    glCreateVertexArrays(1, &mVertexArray);
    const GLuint offsets[] = {0, 12, 24};
    const GLint sizes[] = {3, 3, 2};
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexArrayAttrib(mVertexArray, attribute);
        glVertexArrayAttribFormat(mVertexArray, attribute, sizes[attribute], GL_FLOAT, GL_FALSE, offsets[attribute]);
        glVertexArrayAttribBinding(mVertexArray, attribute, 0);
    }
    glVertexArrayVertexBuffer(mVertexArray, 0, mVertices, 0, sizeof(Vertex));
    glVertexArrayElementBuffer(mVertexArray, mIndices);
    glBindVertexArray(mVertexArray);

    const std::vector<uint32_t> texels = MakeCheckerTexture(256);
    glCreateTextures(GL_TEXTURE_2D, 1, &mTexture);
    glTextureStorage2D(mTexture, 1, GL_RGBA8, 256, 256);
    glTextureSubImage2D(mTexture, 0, 0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glCreateSamplers(1, &mSampler);
    glSamplerParameteri(mSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(mSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameterf(mSampler, GL_TEXTURE_MAX_LOD, 0.0f);
    glBindTextureUnit(0, mTexture);
    glBindSampler(0, mSampler);
    return true;
}

GlRenderer::~GlRenderer()
{
    if (!mContext) {
        if (mWindow)
            SDL_DestroyWindow(mWindow);
        return;
    }
    SDL_GL_MakeCurrent(mWindow, mContext);
    glDeleteSamplers(1, &mSampler);
    glDeleteTextures(1, &mTexture);
    glDeleteVertexArrays(1, &mVertexArray);
    glDeleteBuffers(1, &mConstants);
    glDeleteBuffers(1, &mIndices);
    glDeleteBuffers(1, &mVertices);
    glDeleteProgram(mProgram);
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteTextures(1, &mDepth);
    glDeleteTextures(1, &mColor);
    SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
    SDL_DestroyWindow(mWindow);
}

void GlRenderer::BeginFrame()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
    const GLfloat blue[4] = {0, 0, 1, 0};
    const GLfloat far = 1.0f;
    glClearNamedFramebufferfv(mFramebuffer, GL_COLOR, 0, blue);
    glClearNamedFramebufferfv(mFramebuffer, GL_DEPTH, 0, &far);
}

void GlRenderer::UpdateConstants(const FrameConstants& constants)
{
    // Fresh storage each time, so that no draw waits for the previous one.
    glNamedBufferData(mConstants, sizeof(constants), nullptr, GL_STREAM_DRAW);
    glNamedBufferSubData(mConstants, 0, sizeof(constants), &constants);
}

void GlRenderer::DrawGrid(int frame)
{
    BeginFrame();
    UpdateConstants(GridConstants(frame));
    glDrawElements(GL_TRIANGLES, mIndexCount, GL_UNSIGNED_SHORT, nullptr);
}

void GlRenderer::DrawSmallQuads()
{
    BeginFrame();
    for (int i = 0; i < kSmallDraws; ++i) {
        UpdateConstants(SmallDrawConstants(i));
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
}

std::vector<uint32_t> GlRenderer::ReadTarget()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(mColor, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size() * 4), pixels.data());
    return pixels;
}

void GlRenderer::Finish()
{
    glFinish();
}

} // namespace bench
