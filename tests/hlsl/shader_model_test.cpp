// Shader model 4 lacks these constructs: under a 4_x profile each fails at its line, under
// 5_0 it compiles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hlsl/compiler.h"

namespace {

using ::testing::HasSubstr;

struct Model5Case {
    const char* name;
    const char* declarations;
    const char* statement; // on line 4 of the source, reads or writes float4 colour
    const char* construct; // the message names this
};

std::string PixelShader(const Model5Case& c)
{
    return std::string(c.declarations) +
           "\nfloat4 PSMain(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET\n" +
           "{ float4 colour = float4(uv, 0, 1); uint bits = asuint(uv.x);\n" + c.statement + "\nreturn colour; }\n";
}

class Model5Construct : public ::testing::TestWithParam<Model5Case> {};

TEST_P(Model5Construct, FailsUnderModel4AtItsLine)
{
    const Model5Case& c = GetParam();
    for (const char* profile : {"ps_4_0", "ps_4_1"}) {
        const hlsl::CompileResult result = hlsl::CompileSource(PixelShader(c), "model5.hlsl", "PSMain", profile, {});
        EXPECT_FALSE(result.succeeded) << profile;
        EXPECT_THAT(result.messages, HasSubstr("model5.hlsl:4: error: shader model 5.0 is needed for"));
        EXPECT_THAT(result.messages, HasSubstr(c.construct));
        EXPECT_THAT(result.messages, HasSubstr(std::string("the profile is ") + profile));
    }
}

TEST_P(Model5Construct, CompilesUnderModel5)
{
    const hlsl::CompileResult result = hlsl::CompileSource(PixelShader(GetParam()), "model5.hlsl", "PSMain", "ps_5_0",
                                                           {});
    EXPECT_TRUE(result.succeeded) << result.messages;
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, Model5Construct,
    ::testing::Values(Model5Case {"RWTexture", "RWTexture2D<float4> target : register(u1);",
                                  "target[uint2(0, 0)] = colour;", "unordered-access"},
                      Model5Case {"StructuredBuffer", "StructuredBuffer<float4> items : register(t0);",
                                  "colour += items[0];", "structured resources"},
                      Model5Case {"Interlocked", "RWStructuredBuffer<uint> counter : register(u1);",
                                  "uint previous; InterlockedAdd(counter[0], 1u, previous); colour.x += previous;",
                                  "atomic operations"},
                      Model5Case {"Countbits", "", "colour.x += countbits(bits);", "countbits"},
                      Model5Case {"Firstbithigh", "", "colour.x += firstbithigh(bits);", "firstbithigh"},
                      Model5Case {"Firstbitlow", "", "colour.x += firstbitlow(bits);", "firstbitlow"},
                      Model5Case {"Reversebits", "", "colour.x += reversebits(bits);", "reversebits"},
                      Model5Case {"HalfConversion", "", "colour.x += f16tof32(bits);", "f16tof32"},
                      Model5Case {"FineDerivative", "", "colour.x += ddx_fine(uv.x);", "ddx_fine"},
                      Model5Case {"CoarseDerivative", "", "colour.y += ddy_coarse(uv.y);", "ddy_coarse"},
                      Model5Case {"Double", "", "double d = uv.x; colour.x += (float)(d * d);", "double-precision"},
                      Model5Case {"GatherGreen", "Texture2D map : register(t0); SamplerState bilinear : register(s0);",
                                  "colour += map.GatherGreen(bilinear, uv);", "GatherGreen"},
                      Model5Case {"GatherProgrammableOffset",
                                  "Texture2D map : register(t0); SamplerState bilinear : register(s0);",
                                  "colour += map.Gather(bilinear, uv, int2(bits & 3u, 0));", "programmable offsets"},
                      Model5Case {"GatherCmp",
                                  "Texture2D map : register(t0); SamplerComparisonState shadow : register(s0);",
                                  "colour += map.GatherCmp(shadow, uv, 0.5);", "GatherCmp"},
                      Model5Case {"MemoryBarrier", "", "DeviceMemoryBarrier(); colour.x += 1;", "memory barriers"}),
    [](const ::testing::TestParamInfo<Model5Case>& param) { return std::string(param.param.name); });

TEST(ShaderModel, GatherNeedsModel41)
{
    const std::string source = "Texture2D map : register(t0); SamplerState bilinear : register(s0);\n"
                               "float4 PSMain(float2 uv : TEXCOORD0) : SV_TARGET\n"
                               "{\n"
                               "    return map.Gather(bilinear, uv);\n"
                               "}\n";
    const hlsl::CompileResult model40 = hlsl::CompileSource(source, "gather.hlsl", "PSMain", "ps_4_0", {});
    EXPECT_FALSE(model40.succeeded);
    EXPECT_THAT(model40.messages, HasSubstr("gather.hlsl:4: error: shader model 4.1 is needed for Gather"));
    EXPECT_TRUE(hlsl::CompileSource(source, "gather.hlsl", "PSMain", "ps_4_1", {}).succeeded);
}

TEST(ShaderModel, GeometryShaderInstancingNeedsModel5)
{
    const std::string source =
        "struct V { float4 p : SV_POSITION; };\n"
        "[instance(2)] [maxvertexcount(1)]\n"
        "void GSMain(point V input[1], inout PointStream<V> stream) { stream.Append(input[0]); }\n";
    const hlsl::CompileResult model4 = hlsl::CompileSource(source, "instanced.hlsl", "GSMain", "gs_4_0", {});
    EXPECT_FALSE(model4.succeeded);
    EXPECT_THAT(model4.messages, HasSubstr("instancing"));
    EXPECT_TRUE(hlsl::CompileSource(source, "instanced.hlsl", "GSMain", "gs_5_0", {}).succeeded);
}

struct WholeShaderCase {
    const char* name;
    const char* source;
    const char* construct;
};

class Model5Shader : public ::testing::TestWithParam<WholeShaderCase> {};

TEST_P(Model5Shader, FailsUnderModel4AndCompilesUnderModel5)
{
    const WholeShaderCase& c = GetParam();
    const hlsl::CompileResult model4 = hlsl::CompileSource(c.source, "shader.hlsl", "PSMain", "ps_4_1", {});
    EXPECT_FALSE(model4.succeeded);
    EXPECT_THAT(model4.messages, HasSubstr("shader.hlsl"));
    EXPECT_THAT(model4.messages, HasSubstr(c.construct));
    const hlsl::CompileResult model5 = hlsl::CompileSource(c.source, "shader.hlsl", "PSMain", "ps_5_0", {});
    EXPECT_TRUE(model5.succeeded) << model5.messages;
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, Model5Shader,
    ::testing::Values(
        WholeShaderCase {"EarlyDepthStencil",
                         "[earlydepthstencil]\nfloat4 PSMain(float4 p : SV_Position) : SV_Target { return p; }\n",
                         "[earlydepthstencil]"},
        WholeShaderCase {"ConservativeDepth",
                         "float4 PSMain(float4 p : SV_Position, out float depth : SV_DepthGreaterEqual) : SV_Target\n"
                         "{ depth = p.z; return p; }\n",
                         "SV_DepthGreaterEqual"}),
    [](const ::testing::TestParamInfo<WholeShaderCase>& param) { return std::string(param.param.name); });

TEST(ShaderModel, EveryConstructIsReportedOnce)
{
    const std::string source = "float4 PSMain(float4 v : TEXCOORD0) : SV_TARGET\n"
                               "{\n"
                               "    uint a = countbits(asuint(v.x));\n"
                               "    uint b = countbits(asuint(v.y));\n"
                               "    return float4(a, b, 0, 1);\n"
                               "}\n";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "twice.hlsl", "PSMain", "ps_4_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("twice.hlsl:3: error"));
    EXPECT_EQ(result.messages.find("twice.hlsl:4:"), std::string::npos) << result.messages;
}

} // namespace
