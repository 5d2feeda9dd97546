#include "plain_gl_scene.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "assimploader.h"
#include "camera.h"
#include "demo.h"
#include "meshdata.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const char* const kModelPath = "Assets/SpaceCar/car.obj";

// framework/Shaders/DirectionalLight.hlsl, line by line in GLSL. row_major with v * M reads
// the matrices as the CPU stores them, row by row.
const char* const kConstants = R"(
layout(std140, row_major, binding = 0) uniform FrameConstants {
    mat4 worldViewProj;
    mat4 worldMatrix;
    vec4 lightDirection;
};
)";

const char* const kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;
layout(location = 0) out vec3 worldNormal;
layout(location = 1) out vec2 uv;
void main()
{
    gl_Position = vec4(position, 1.0) * worldViewProj;
    worldNormal = (vec4(normal, 0.0) * worldMatrix).xyz;
    uv = texCoord;
}
)";

const char* const kPixelShader = R"(
layout(binding = 0) uniform sampler2D diffuseMap;
layout(location = 0) in vec3 worldNormal;
layout(location = 1) in vec2 uv;
layout(location = 0) out vec4 target;
void main()
{
    vec3 keyColour = vec3(1.0, 0.96, 0.9);
    vec3 fillColour = vec3(0.32, 0.36, 0.45);
    vec3 skyAmbient = vec3(0.30, 0.33, 0.40);
    vec3 groundAmbient = vec3(0.10, 0.09, 0.09);
    vec3 n = normalize(worldNormal);
    vec3 toKey = normalize(lightDirection.xyz);
    vec3 toFill = vec3(toKey.x, toKey.y, -toKey.z);
    float key = clamp(dot(n, toKey), 0.0, 1.0);
    float fill = clamp(dot(n, toFill), 0.0, 1.0);
    vec3 ambient = mix(groundAmbient, skyAmbient, 0.5 + 0.5 * n.y);
    vec3 light = ambient + key * keyColour + fill * fillColour;
    vec4 albedo = texture(diffuseMap, uv);
    float glow = 1.0 - albedo.a;
    target = vec4(mix(albedo.rgb * light, albedo.rgb, glow), 1.0);
}
)";

GLuint CompileStage(GLenum stage, const char* body)
{
    const char* sources[] = {"#version 450 core\n", kConstants, body};
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "bench_demo: GLSL compile failed: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The material's texture path as the loader gives it, "<folder>\<name>", opened on Linux.
std::string OpenablePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

GLuint LoadTexture(const std::string& path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "bench_demo: cannot read %s: %s\n", path.c_str(), stbi_failure_reason());
        return 0;
    }
    int levels = 1;
    while ((width >> levels) > 0 || (height >> levels) > 0)
        ++levels;
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, levels, GL_RGBA8, width, height);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateTextureMipmap(texture);
    stbi_image_free(pixels);
    return texture;
}

// The demo's constants for its first frame: its camera placed as the demo places it.
std::vector<float> DemoFrameConstants()
{
    std::unique_ptr<Camera> camera = std::make_unique<Camera>();
    camera->SetPosition(XMVectorSet(0.0f, 20.0f, -50.0f, 0.0f));
    camera->SetUpVector(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f));
    camera->SetTarget(XMVectorSet(0.0f, 0.0f, 0.0f, 0.0f));
    camera->SetProjection(1.0466667f, 1.0f, 1.0f, 5000.0f);
    camera->RebuildView();

    FrameConstants constants;
    XMMATRIX world = XMMatrixIdentity();
    XMStoreFloat4x4(&constants.worldViewProj,
                    XMMatrixMultiply(XMMatrixMultiply(world, camera->GetView()), camera->GetProjection()));
    XMStoreFloat4x4(&constants.worldMatrix, world);
    XMStoreFloat4(&constants.lightDirection, XMVector3Normalize(XMVectorSet(0.0f, 1.0f, 1.0f, 0.0f)));
    const float* first = &constants.worldViewProj._11;
    return std::vector<float>(first, first + sizeof(FrameConstants) / sizeof(float));
}

} // namespace

namespace bench {

PlainGlScene::~PlainGlScene()
{
    if (mContext) {
        SDL_GL_MakeCurrent(mWindow, mContext);
        for (const Subset& subset : mSubsets)
            glDeleteTextures(1, &subset.texture);
        glDeleteSamplers(1, &mSampler);
        glDeleteBuffers(1, &mConstants);
        glDeleteBuffers(1, &mIndices);
        glDeleteBuffers(1, &mVertices);
        glDeleteVertexArrays(1, &mVertexArray);
        glDeleteProgram(mProgram);
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteTextures(1, &mDepth);
        glDeleteTextures(1, &mColor);
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
    }
    if (mWindow)
        SDL_DestroyWindow(mWindow);
    if (mVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool PlainGlScene::Create()
{
    if (!CreateWindowAndContext() || !CreateProgram() || !CreateMesh())
        return false;
    CreateTargets();
    mFrameConstants = DemoFrameConstants();
    glCreateBuffers(1, &mConstants);
    glNamedBufferStorage(mConstants, GLsizeiptr(mFrameConstants.size() * sizeof(float)), nullptr,
                         GL_DYNAMIC_STORAGE_BIT);

    glCreateSamplers(1, &mSampler);
    glSamplerParameteri(mSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(mSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The device manager's sampler: trilinear, but only the most detailed level (MaxLOD 0).
    glSamplerParameterf(mSampler, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(mSampler, GL_TEXTURE_MAX_LOD, 0.0f);

    // The stand-in's fixed pipeline state, set once as the device manager sets it.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_CLAMP);
    SDL_GL_SetSwapInterval(0);
    return true;
}

bool PlainGlScene::CreateWindowAndContext()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_demo: no video: %s\n", SDL_GetError());
        return false;
    }
    mVideo = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    mWindow = SDL_CreateWindow("bench_demo plain OpenGL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                               kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mWindow)
        mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext) {
        std::fprintf(stderr, "bench_demo: no OpenGL 4.5 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(mWindow, mContext);
    return true;
}

bool PlainGlScene::CreateProgram()
{
    const GLuint vertexShader = CompileStage(GL_VERTEX_SHADER, kVertexShader);
    const GLuint pixelShader = CompileStage(GL_FRAGMENT_SHADER, kPixelShader);
    if (vertexShader && pixelShader) {
        mProgram = glCreateProgram();
        glAttachShader(mProgram, vertexShader);
        glAttachShader(mProgram, pixelShader);
        glLinkProgram(mProgram);
    }
    glDeleteShader(vertexShader);
    glDeleteShader(pixelShader);
    GLint linked = GL_FALSE;
    if (mProgram)
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
    if (!linked)
        std::fprintf(stderr, "bench_demo: the GLSL program does not link\n");
    return linked == GL_TRUE;
}

bool PlainGlScene::CreateMesh()
{
    AssimpLoader loader;
    MeshData* data = nullptr;
    if (!loader.Load(kModelPath, &data)) {
        std::fprintf(stderr, "bench_demo: cannot load %s\n", kModelPath);
        return false;
    }
    const std::unique_ptr<MeshData> owned(data);

    glCreateBuffers(1, &mVertices);
    glNamedBufferStorage(mVertices, GLsizeiptr(sizeof(Vertex)) * data->vertexCount, data->vertices, 0);
    glCreateBuffers(1, &mIndices);
    glNamedBufferStorage(mIndices, GLsizeiptr(sizeof(WORD)) * data->indexCount, data->indices, 0);

    glCreateVertexArrays(1, &mVertexArray);
    glVertexArrayVertexBuffer(mVertexArray, 0, mVertices, 0, sizeof(Vertex));
    glVertexArrayElementBuffer(mVertexArray, mIndices);
    const GLuint offsets[] = {offsetof(Vertex, position), offsetof(Vertex, normal), offsetof(Vertex, texCoord)};
    const GLint sizes[] = {3, 3, 2};
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexArrayAttrib(mVertexArray, attribute);
        glVertexArrayAttribFormat(mVertexArray, attribute, sizes[attribute], GL_FLOAT, GL_FALSE, offsets[attribute]);
        glVertexArrayAttribBinding(mVertexArray, attribute, 0);
    }

    for (int i = 0; i < data->subsetCount; ++i) {
        const SubsetData& source = data->subsets[i];
        Subset subset;
        subset.startIndex = source.startIndex;
        subset.indexCount = source.indexCount;
        if (!source.diffuseMapPath.empty() && !(subset.texture = LoadTexture(OpenablePath(source.diffuseMapPath))))
            return false;
        mSubsets.push_back(subset);
    }
    return true;
}

void PlainGlScene::CreateTargets()
{
    glCreateTextures(GL_TEXTURE_2D, 1, &mColor);
    glTextureStorage2D(mColor, 1, GL_RGBA8, kWidth, kHeight);
    glCreateTextures(GL_TEXTURE_2D, 1, &mDepth);
    glTextureStorage2D(mDepth, 1, GL_DEPTH_COMPONENT32F, kWidth, kHeight);
    glCreateFramebuffers(1, &mFramebuffer);
    glNamedFramebufferTexture(mFramebuffer, GL_COLOR_ATTACHMENT0, mColor, 0);
    glNamedFramebufferTexture(mFramebuffer, GL_DEPTH_ATTACHMENT, mDepth, 0);
}

void PlainGlScene::DrawFrame()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, kWidth, kHeight);
    const GLfloat blue[] = {0.0f, 0.0f, 1.0f, 0.0f};
    const GLfloat farDepth = 1.0f;
    glClearNamedFramebufferfv(mFramebuffer, GL_COLOR, 0, blue);
    glClearNamedFramebufferfv(mFramebuffer, GL_DEPTH, 0, &farDepth);

    // As the demo does every frame: the constants written again, the program and buffers bound.
    glNamedBufferSubData(mConstants, 0, GLsizeiptr(mFrameConstants.size() * sizeof(float)), mFrameConstants.data());
    glUseProgram(mProgram);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, mConstants);
    glBindVertexArray(mVertexArray);
    glBindSampler(0, mSampler);
    for (const Subset& subset : mSubsets) {
        glBindTextureUnit(0, subset.texture);
        glDrawElements(GL_TRIANGLES, subset.indexCount, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(subset.startIndex) * sizeof(GLushort)));
    }

    // The window's framebuffer is bottom-up: the blit flips the target into it.
    glBlitNamedFramebuffer(mFramebuffer, 0, 0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    SDL_GL_SwapWindow(mWindow);
}

void PlainGlScene::Finish()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
    glFinish();
}

std::vector<uint32_t> PlainGlScene::ReadFrame()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    glGetTextureImage(mColor, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size() * sizeof(uint32_t)), pixels.data());
    return pixels;
}

} // namespace bench
