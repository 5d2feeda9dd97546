// Constant-buffer layouts as HLSL packs them, checked by the values a translated pixel shader
// reads back through GL: the buffer holds 1, 2, 3, ... in its consecutive floats.
#include <gtest/gtest.h>

#include "gl_harness.h"
#include "hlsl/compiler.h"
#include "hlsl/gl_bindings.h"

namespace {

constexpr int kLiteralZero = -1;

struct LayoutCase {
    const char* name;
    const char* types; // declared before the buffer
    const char* members;
    const char* result; // a float4 expression of the members
    std::array<int, 4> floatIndices; // which float of the buffer each component reads
    bool flattened; // std140 cannot express the packing
};

const char* kFullScreenTriangle = "float4 VSMain(uint id : SV_VertexID) : SV_Position\n"
                                  "{ return float4(float2((id << 1) & 2, id & 2) * 2.0 - 1.0, 0.0, 1.0); }\n";

std::vector<float> CountingFloats(size_t count)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(i + 1);
    return values;
}

// Uploads data the way the Direct3D 11 stand-in does for each kind of translated block.
void Upload(GLuint program, const hlsl::GlslUniformBlock& block, const std::vector<float>& data, GLuint buffer)
{
    if (block.flattened) {
        const GLint location = glGetUniformLocation(program, block.glName.c_str());
        ASSERT_GE(location, 0) << block.glName;
        glProgramUniform4fv(program, location, static_cast<GLsizei>(block.vec4Count), data.data());
    } else {
        glNamedBufferData(buffer, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, block.glBinding, buffer);
    }
}

class ConstantBufferLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    GlHarness& mGl = GlHarness::Shared();
};

TEST_P(ConstantBufferLayout, ReadsEachMemberAtItsHlslOffset)
{
    ASSERT_TRUE(mGl.Ready()) << SDL_GetError();
    const LayoutCase& c = GetParam();
    const std::string pixelSource = std::string(c.types) + "\ncbuffer Values : register(b1) { " + c.members +
                                    " };\nfloat4 PSMain() : SV_Target { return " + c.result + "; }\n";
    const hlsl::GlslShader vertex = TranslateOrFail(kFullScreenTriangle, "VSMain", "vs_4_0");
    const hlsl::GlslShader pixel = TranslateOrFail(pixelSource, "PSMain", "ps_4_0");
    ASSERT_EQ(pixel.uniformBlocks.size(), 1u);
    const hlsl::GlslUniformBlock& block = pixel.uniformBlocks[0];
    EXPECT_EQ(block.slot, 1u);
    EXPECT_EQ(block.flattened, c.flattened) << pixel.source;
    if (!c.flattened) {
        EXPECT_EQ(block.glBinding, hlsl::UniformBufferBinding(hlsl::Stage::Pixel, 1));
    }

    std::string error;
    const GLuint program = mGl.Link(vertex, pixel, error);
    ASSERT_NE(program, 0u) << error;
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    Upload(program, block, CountingFloats(64), buffer);
    const std::array<float, 4> pixelValue = mGl.Draw(program);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    for (int i = 0; i < 4; ++i) {
        const float expected = c.floatIndices[i] == kLiteralZero ? 0.0f : static_cast<float>(c.floatIndices[i] + 1);
        EXPECT_EQ(pixelValue[i], expected) << "component " << i << "\n" << pixel.source;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ConstantBufferLayout,
    ::testing::Values(
        LayoutCase {"Vec4Rows", "", "float4 a; float4 b;", "float4(a.w, b.x, b.w, 0)", {3, 4, 7, kLiteralZero}, false},
        LayoutCase {"ScalarAfterVec3", "", "float3 a; float b;", "float4(a, b)", {0, 1, 2, 3}, false},
        LayoutCase {"Vec3AfterScalar", "", "float a; float3 b;", "float4(a, b)", {0, 1, 2, 3}, true},
        LayoutCase {"Vec2Pairs", "", "float2 a; float2 b;", "float4(a, b)", {0, 1, 2, 3}, false},
        LayoutCase {"Vec2AfterScalar", "", "float a; float2 b; float c;", "float4(a, b, c)", {0, 1, 2, 3}, true},
        LayoutCase {"Vec3DoesNotStraddle", "", "float2 a; float3 b;", "float4(a.y, b)", {1, 4, 5, 6}, false},
        LayoutCase {"ScalarInsideArrayTail",
                    "",
                    "float a[2]; float b;",
                    "float4(a[0], a[1], b, 0)",
                    {0, 4, 5, kLiteralZero},
                    true},
        LayoutCase {"ScalarAfterVec4Array",
                    "",
                    "float4 v[2]; float f;",
                    "float4(v[1].y, f, v[0].x, 0)",
                    {5, 8, 0, kLiteralZero},
                    false},
        LayoutCase {"ColumnMajorMatrixRow", "", "float4x4 m;", "m[1]", {1, 5, 9, 13}, false},
        LayoutCase {"RowMajorMatrixRow", "", "row_major float4x4 m;", "m[1]", {4, 5, 6, 7}, false},
        LayoutCase {"ScalarInsideMatrixTail",
                    "",
                    "float3x3 m; float f;",
                    "float4(m[0][0], m[1][0], m[2][2], f)",
                    {0, 1, 10, 11},
                    true},
        LayoutCase {"PackedStruct",
                    "struct S { float a; float2 b; };",
                    "S s; float c;",
                    "float4(s.a, s.b, c)",
                    {0, 1, 2, 4},
                    true},
        LayoutCase {"GlslKeywordsAsNames",
                    "",
                    "float active; float filter; float2 output; float4 mix;",
                    "float4(active, filter, output.y, mix.w)",
                    {0, 1, 3, 7},
                    false},
        LayoutCase {"FrameConstants",
                    "",
                    "row_major float4x4 wvp; row_major float4x4 world; float4 light;",
                    "float4(wvp[0].x, world[3].w, light.zw)",
                    {0, 31, 34, 35},
                    false}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });

TEST(ConstantBufferStages, SameBufferNameInTwoStagesGetsTwoBindings)
{
    GlHarness& gl = GlHarness::Shared();
    ASSERT_TRUE(gl.Ready()) << SDL_GetError();
    const std::string cbuffer = "cbuffer Shared : register(b0) { float4 value; };\n";
    const hlsl::GlslShader vertex = TranslateOrFail(
        cbuffer +
            "struct O { float4 p : SV_Position; float4 v : TEXCOORD0; };\n"
            "O VSMain(uint id : SV_VertexID)\n"
            "{ O o; o.p = float4(float2((id << 1) & 2, id & 2) * 2.0 - 1.0, 0.0, 1.0); o.v = value; return o; }\n",
        "VSMain", "vs_4_0");
    const hlsl::GlslShader pixel = TranslateOrFail(
        cbuffer + "float4 PSMain(float4 p : SV_Position, float4 v : TEXCOORD0) : SV_Target { return v + value; }\n",
        "PSMain", "ps_4_0");
    ASSERT_EQ(vertex.uniformBlocks.size(), 1u);
    ASSERT_EQ(pixel.uniformBlocks.size(), 1u);
    EXPECT_EQ(vertex.uniformBlocks[0].glName, "VS_Shared");
    EXPECT_EQ(pixel.uniformBlocks[0].glName, "PS_Shared");

    std::string error;
    const GLuint program = gl.Link(vertex, pixel, error);
    ASSERT_NE(program, 0u) << error;
    GLuint buffers[2] = {};
    glCreateBuffers(2, buffers);
    Upload(program, vertex.uniformBlocks[0], {1, 2, 3, 4}, buffers[0]);
    Upload(program, pixel.uniformBlocks[0], {10, 20, 30, 40}, buffers[1]);
    const std::array<float, 4> value = gl.Draw(program);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    EXPECT_EQ(value, (std::array<float, 4> {11, 22, 33, 44}));
}

// The message names the member that rules out reading the block as float4 registers.
TEST(ConstantBufferStages, UnexpressibleNonFloatBlocksFailAtCompileTime)
{
    struct Case {
        const char* members;
        const char* result;
        const char* named;
    };
    const Case cases[] = {
        {"int a; float3 b;", "float4(b, a)", "member 'a' is not float"},
        {"uint a; uint3 b;", "float4(b, a)", "member 'a' is not float"},
        {"float a; uint3 b;", "float4(b, a)", "member 'b' is not float"},
        {"float a; struct { int n; float3 v; } s;", "float4(s.v, s.n)", "member 's.n' is not float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const std::string source = std::string("cbuffer Packed { ") + c.members +
                                   " };\nfloat4 PSMain() : SV_Target { return " + c.result + "; }\n";
        const hlsl::CompileResult result = hlsl::CompileSource(source, "packed.hlsl", "PSMain", "ps_4_0", {});
        EXPECT_FALSE(result.succeeded);
        EXPECT_NE(result.messages.find("packed.hlsl: error: constant buffer 'Packed'"), std::string::npos)
            << result.messages;
        EXPECT_NE(result.messages.find(c.named), std::string::npos) << result.messages;
    }
}

TEST(Samplers, TextureAndSamplerSlotsAreCombinedPerStage)
{
    const hlsl::GlslShader pixel = TranslateOrFail(
        "Texture2D a : register(t2); Texture2D b : register(t5);\n"
        "SamplerState wrap : register(s0); SamplerState clamp : register(s3);\n"
        "float4 PSMain(float2 t : TEXCOORD0) : SV_Target\n"
        "{ return a.Sample(wrap, t) + a.Sample(clamp, t) + b.Load(int3(0, 0, 0)); }\n",
        "PSMain", "ps_4_0");
    ASSERT_EQ(pixel.samplers.size(), 3u);
    auto find = [&](const std::string& name) -> const hlsl::GlslSampler* {
        for (const hlsl::GlslSampler& sampler : pixel.samplers)
            if (sampler.glName == name)
                return &sampler;
        return nullptr;
    };
    const hlsl::GlslSampler* aWrap = find("PS_a_wrap");
    const hlsl::GlslSampler* aClamp = find("PS_a_clamp");
    const hlsl::GlslSampler* bLoad = find("PS_b");
    ASSERT_TRUE(aWrap && aClamp && bLoad) << pixel.source;
    EXPECT_EQ(aWrap->textureSlot, 2u);
    EXPECT_EQ(aWrap->samplerSlot, 0);
    EXPECT_EQ(aClamp->samplerSlot, 3);
    EXPECT_EQ(bLoad->textureSlot, 5u);
    EXPECT_EQ(bLoad->samplerSlot, -1);
    EXPECT_NE(pixel.source.find("uniform sampler2D PS_a_wrap;"), std::string::npos) << pixel.source;
}

} // namespace
