/*
 * Draws the two benchmark scenes directly with OpenGL, to be set beside the Direct3D 11 renderer.
 * Create makes the buffers, texture and program and leaves them bound in a context of its own, so
 * a frame consists of clearing the target, updating the uniform buffer and drawing. Each public
 * method after Create first makes that context current, which lets calls to the two renderers
 * alternate.
 */
#include "gl_renderer.h"

#include <cstddef>

namespace bench {

namespace {

const char* const kWho = "bench_d3d11";

const char* const kVertexShader = R"(#version 450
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

// The Frame block must be declared just as in the vertex shader, or the program does not link.
// Under std140 its members lie at bytes 0, 64 and 128, and FrameConstants is uploaded over them as
// raw bytes.
const char* const kFragmentShader = R"(#version 450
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

// CreateVertexArray is given only the two buffers, not the attribute offsets, so a change to
// Vertex has to stop the build here rather than feed wrong bytes to the shader.
static_assert(sizeof(Vertex) == plain_gl::kVertexStride && offsetof(Vertex, normal) == 12 &&
                  offsetof(Vertex, texCoord) == 24,
              "the scene's vertices have the plain-GL helper's layout");

} // namespace

bool GlRenderer::Create()
{
    // The context comes first because the GL calls below need one that is current.
    if (!mContext.Create(kWho, 1, 1))
        return false;
    mProgram = plain_gl::LinkProgram(kWho,
                                     {{GL_VERTEX_SHADER, {kVertexShader}}, {GL_FRAGMENT_SHADER, {kFragmentShader}}});
    if (!mProgram)
        return false;
    mTarget.Create(kWidth, kHeight);
    plain_gl::SetDirect3DConventions();
    glUseProgram(mProgram);

    const Mesh grid = MakeGrid(kGridQuads);
    mIndexCount = GLsizei(grid.indices.size());
    glCreateBuffers(1, &mVertices);
    // Flags of 0 make the storage immutable and closed to later updates from the CPU; the mesh is
    // copied here and may go out of scope.
    glNamedBufferStorage(mVertices, GLsizeiptr(grid.vertices.size() * sizeof(Vertex)), grid.vertices.data(), 0);
    glCreateBuffers(1, &mIndices);
    glNamedBufferStorage(mIndices, GLsizeiptr(grid.indices.size() * sizeof(uint16_t)), grid.indices.data(), 0);
    glCreateBuffers(1, &mConstants);
    // Only space is reserved: the contents are undefined until the UpdateConstants call that
    // precedes each draw.
    glNamedBufferData(mConstants, sizeof(FrameConstants), nullptr, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, mConstants);
    mVertexArray = plain_gl::CreateVertexArray(mVertices, mIndices);
    glBindVertexArray(mVertexArray);

    const std::vector<uint32_t> texels = MakeCheckerTexture(256);
    glCreateTextures(GL_TEXTURE_2D, 1, &mTexture);
    glTextureStorage2D(mTexture, 1, GL_RGBA8, 256, 256);
    glTextureSubImage2D(mTexture, 0, 0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    mSampler = plain_gl::CreateLevelZeroSampler();
    glBindTextureUnit(0, mTexture);
    glBindSampler(0, mSampler);
    return true;
}

GlRenderer::~GlRenderer()
{
    // Create has no failing return after the link, so a non-zero mProgram means that the objects
    // below were made as well.
    if (!mProgram)
        return; // nothing was made in the context
    // The target's objects go after these, while this context is still current.
    mContext.MakeCurrent();
    glDeleteSamplers(1, &mSampler);
    glDeleteTextures(1, &mTexture);
    glDeleteVertexArrays(1, &mVertexArray);
    glDeleteBuffers(1, &mConstants);
    glDeleteBuffers(1, &mIndices);
    glDeleteBuffers(1, &mVertices);
    glDeleteProgram(mProgram);
}

void GlRenderer::BeginFrame()
{
    mContext.MakeCurrent();
    const GLfloat blue[4] = {0, 0, 1, 0};
    mTarget.Begin(blue, 1.0f);
}

void GlRenderer::DrawGrid(int frame)
{
    BeginFrame();
    const FrameConstants constants = GridConstants(frame);
    plain_gl::UpdateConstants(mConstants, &constants, sizeof constants);
    // With an index buffer in the bound vertex array, the null pointer is a byte offset of 0 into
    // it.
    glDrawElements(GL_TRIANGLES, mIndexCount, GL_UNSIGNED_SHORT, nullptr);
}

void GlRenderer::DrawSmallQuads()
{
    BeginFrame();
    for (int i = 0; i < kSmallDraws; ++i) {
        // Each draw takes its own constants and the same first six indices, or two triangles.
        const FrameConstants constants = SmallDrawConstants(i);
        plain_gl::UpdateConstants(mConstants, &constants, sizeof constants);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
}

std::vector<uint32_t> GlRenderer::ReadTarget()
{
    mContext.MakeCurrent();
    return mTarget.Read();
}

void GlRenderer::Finish()
{
    // glFinish waits on the current context only, so this one has to be current first.
    mContext.MakeCurrent();
    glFinish();
}

} // namespace bench
