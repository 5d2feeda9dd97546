#include "plain_gl_scene.h"

#include <stb_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "assimploader.h"
#include "camera.h"
#include "demo.h"
#include "meshdata.h"

namespace {

const char* const kWho = "bench_demo";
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

static_assert(sizeof(Vertex) == bench::plain_gl::kVertexStride && offsetof(Vertex, normal) == 12 &&
                  offsetof(Vertex, texCoord) == 24,
              "the loader's vertices have the plain-GL helper's layout");

} // namespace

namespace bench {

PlainGlScene::~PlainGlScene()
{
    if (!mProgram)
        return; // nothing was made in the context
    // The target's objects go after these, while this context is still current.
    mContext.MakeCurrent();
    for (const Subset& subset : mSubsets)
        glDeleteTextures(1, &subset.texture);
    glDeleteSamplers(1, &mSampler);
    glDeleteBuffers(1, &mConstants);
    glDeleteBuffers(1, &mIndices);
    glDeleteBuffers(1, &mVertices);
    glDeleteVertexArrays(1, &mVertexArray);
    glDeleteProgram(mProgram);
}

bool PlainGlScene::Create()
{
    if (!mContext.Create(kWho, kWidth, kHeight))
        return false;
    const char* const version = "#version 450 core\n";
    mProgram = plain_gl::LinkProgram(kWho, {{GL_VERTEX_SHADER, {version, kConstants, kVertexShader}},
                                            {GL_FRAGMENT_SHADER, {version, kConstants, kPixelShader}}});
    if (!mProgram || !CreateMesh())
        return false;
    mTarget.Create(kWidth, kHeight);
    mFrameConstants = DemoFrameConstants();
    glCreateBuffers(1, &mConstants);
    glNamedBufferData(mConstants, GLsizeiptr(mFrameConstants.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
    // The device manager's sampler.
    mSampler = plain_gl::CreateLevelZeroSampler();
    // The stand-in's fixed pipeline state, set once as the device manager sets it.
    plain_gl::SetDirect3DConventions();
    return true;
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

    mVertexArray = plain_gl::CreateVertexArray(mVertices, mIndices);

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

void PlainGlScene::DrawFrame()
{
    mContext.MakeCurrent();
    const GLfloat blue[] = {0.0f, 0.0f, 1.0f, 0.0f};
    mTarget.Begin(blue, 1.0f);

    // As the demo does every frame: the constants written again, the program and buffers bound.
    plain_gl::UpdateConstants(mConstants, mFrameConstants.data(), GLsizeiptr(mFrameConstants.size() * sizeof(float)));
    glUseProgram(mProgram);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, mConstants);
    glBindVertexArray(mVertexArray);
    glBindSampler(0, mSampler);
    for (const Subset& subset : mSubsets) {
        glBindTextureUnit(0, subset.texture);
        glDrawElements(GL_TRIANGLES, subset.indexCount, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(subset.startIndex) * sizeof(GLushort)));
    }
    mTarget.BlitToWindow();
    mContext.Swap();
}

void PlainGlScene::Finish()
{
    mContext.MakeCurrent();
    glFinish();
}

std::vector<uint32_t> PlainGlScene::ReadFrame()
{
    mContext.MakeCurrent();
    return mTarget.Read();
}

} // namespace bench
