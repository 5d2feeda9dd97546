#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"
#include "hlsl/glsl_translation.h"
#include "test_paths.h"

namespace {

using ::testing::HasSubstr;

struct StageCase {
    const char* entryPoint;
    const char* profile;
    hlsl::Stage stage;
};

class CompileEachStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(CompileEachStage, CompilesWithTheStageOfItsProfile)
{
    const StageCase& c = GetParam();
    const hlsl::CompileResult result = hlsl::CompileFile(HlslTestData("stages.hlsl"), c.entryPoint, c.profile, {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    EXPECT_EQ(result.bytecode.stage, c.stage);
    EXPECT_EQ(result.bytecode.profile, c.profile);
    EXPECT_EQ(result.bytecode.entryPoint, c.entryPoint);
    EXPECT_FALSE(result.bytecode.spirv.empty());
    hlsl::GlslShader glsl;
    std::string error;
    EXPECT_TRUE(hlsl::TranslateToGlsl(result.bytecode, glsl, error)) << error;
    EXPECT_THAT(glsl.source, HasSubstr("#version 450"));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, CompileEachStage,
    ::testing::Values(
        StageCase {"VSMain", "vs_4_0", hlsl::Stage::Vertex}, StageCase {"VSMain", "vs_4_1", hlsl::Stage::Vertex},
        StageCase {"VSMain", "vs_5_0", hlsl::Stage::Vertex}, StageCase {"PSMain", "ps_4_0", hlsl::Stage::Pixel},
        StageCase {"PSMain", "ps_5_0", hlsl::Stage::Pixel}, StageCase {"GSMain", "gs_4_0", hlsl::Stage::Geometry},
        StageCase {"GSMain", "gs_5_0", hlsl::Stage::Geometry}, StageCase {"HSMain", "hs_5_0", hlsl::Stage::Hull},
        StageCase {"DSMain", "ds_5_0", hlsl::Stage::Domain}, StageCase {"CSMain", "cs_4_0", hlsl::Stage::Compute},
        StageCase {"CSMain", "cs_4_1", hlsl::Stage::Compute}, StageCase {"CSMain", "cs_5_0", hlsl::Stage::Compute}));

class RefusedProfile : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedProfile, FailsWithAMessageNamingTheProfile)
{
    const hlsl::CompileResult result = hlsl::CompileFile(HlslTestData("stages.hlsl"), "HSMain", GetParam(), {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("error"));
    EXPECT_THAT(result.messages, HasSubstr("'" + std::string(GetParam()) + "'"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, RefusedProfile,
                         ::testing::Values("hs_4_0", "hs_4_1", "ds_4_0", "ds_4_1", "vs_3_0", "ps_5_1", "cs_5_1",
                                           "xs_4_0", "vs_4_0_level_9_1", "VS_4_0", ""));

TEST(Compile, SyntaxErrorIsReportedAsFileAndLine)
{
    const hlsl::CompileResult result = hlsl::CompileFile(HlslTestData("syntax_error.hlsl"), "PSMain", "ps_4_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("tests/hlsl/data/syntax_error.hlsl:5: error: 'brightness'"));
}

TEST(Compile, MissingEntryPointFails)
{
    const hlsl::CompileResult result = hlsl::CompileFile(HlslTestData("stages.hlsl"), "NoSuchMain", "vs_4_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("stages.hlsl: error: entry point 'NoSuchMain' not found"));
}

TEST(Compile, MissingFileIsToldApartFromACompileError)
{
    const hlsl::CompileResult missing = hlsl::CompileFile(HlslTestData("no_such_file.hlsl"), "PSMain", "ps_4_0", {});
    EXPECT_FALSE(missing.succeeded);
    EXPECT_TRUE(missing.sourceMissing);
    EXPECT_THAT(missing.messages,
                HasSubstr("no_such_file.hlsl: error: cannot open 'tests/hlsl/data/no_such_file.hlsl'"));

    const hlsl::CompileResult broken = hlsl::CompileFile(HlslTestData("syntax_error.hlsl"), "PSMain", "ps_4_0", {});
    EXPECT_FALSE(broken.sourceMissing);
}

TEST(Compile, BackslashesSeparateFolders)
{
    const hlsl::CompileResult result = hlsl::CompileFile("tests\\hlsl\\data\\stages.hlsl", "PSMain", "ps_4_0", {});
    EXPECT_TRUE(result.succeeded) << result.messages;
}

TEST(Compile, IncludeResolvesRelativeToTheIncludingFile)
{
    const hlsl::CompileResult result = hlsl::CompileFile("tests\\hlsl\\data\\include\\main.hlsl", "PSMain", "ps_4_0",
                                                         {});
    EXPECT_TRUE(result.succeeded) << result.messages;
}

TEST(Compile, MissingIncludeIsReportedAtTheIncludeLine)
{
    const hlsl::CompileResult result = hlsl::CompileFile(HlslTestData("include/broken.hlsl"), "PSMain", "ps_4_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("include/broken.hlsl:2: error"));
    EXPECT_THAT(result.messages, HasSubstr("missing.hlsli"));
}

TEST(Compile, ByteOrderMarksAndCrlfLineEndsAreAccepted)
{
    const hlsl::CompileResult result = hlsl::CompileFile(HlslTestData("bom_main.hlsl"), "PSMain", "ps_4_0", {});
    EXPECT_TRUE(result.succeeded) << result.messages;
}

TEST(Compile, DefinesReachThePreprocessor)
{
    const std::string source = "float4 PSMain() : SV_TARGET { return COLOUR; }";
    EXPECT_FALSE(hlsl::CompileSource(source, "defines.hlsl", "PSMain", "ps_4_0", {}).succeeded);
    const hlsl::CompileResult result = hlsl::CompileSource(source, "defines.hlsl", "PSMain", "ps_4_0",
                                                           {{"COLOUR", "float4(1, 0, 0, 1)"}});
    EXPECT_TRUE(result.succeeded) << result.messages;
}

TEST(Compile, RegisterBeyondDirect3DSlotsFails)
{
    const std::string source = "cbuffer Far : register(b14) { float4 value; };\n"
                               "float4 PSMain() : SV_TARGET { return value; }";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "far.hlsl", "PSMain", "ps_4_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("far.hlsl: error: register b14 of 'Far' is out of range (b0 to b13)"));
}

TEST(Compile, ConstantBufferOver64KiBFails)
{
    const std::string source = "cbuffer Huge : register(b0) { float4 values[4097]; };\n"
                               "float4 PSMain(uint i : BLENDINDICES) : SV_TARGET { return values[i]; }";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "huge.hlsl", "PSMain", "ps_4_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("huge.hlsl: error: constant buffer 'Huge' takes 65552 bytes"));
    const std::string largest = "cbuffer Largest : register(b0) { float4 values[4096]; };\n"
                                "float4 PSMain(uint i : BLENDINDICES) : SV_TARGET { return values[i]; }";
    EXPECT_TRUE(hlsl::CompileSource(largest, "largest.hlsl", "PSMain", "ps_4_0", {}).succeeded);
}

// Arrays of buffers are rewritten before glslang reads them, elements written in place by a
// copy of their statement per element: messages still name the line in the source, whether
// glslang or the rewrite finds the error.
TEST(Compile, ErrorsInShadersWithResourceArraysNameTheirLines)
{
    struct Case {
        const char* name;
        const char* body; // lines 6 to 9
        const char* message;
    };
    const Case cases[] = {
        {"after a statement written per element",
         "    written[chosen][0] =\n        items[chosen][0];\n    written[chosen][1].x += 1;\n"
         "    return items[chosen][0] + undefinedName;\n",
         "lines.hlsl:9: error: 'undefinedName'"},
        {"within a statement written per element",
         "    written[chosen][0] =\n        items[chosen][0] * undefinedName;\n    written[chosen][1].x += 1;\n"
         "    return items[chosen][0];\n",
         "lines.hlsl:7: error: 'undefinedName'"},
        {"after a sampler array read by a computed index",
         "    float4 c = tex.Sample(pair[chosen], pos.xy);\n    c += items[chosen].Load(1);\n\n"
         "    return c + undefinedName;\n",
         "lines.hlsl:9: error: 'undefinedName'"},
        {"a whole array where an element belongs",
         "    uint count, stride;\n    items.GetDimensions(count, stride);\n\n    return count;\n",
         "lines.hlsl:7: error: the buffer array 'items' is used other than through its elements"},
        {"after an if whose condition writes per element",
         "    if ((written[chosen][0].x += 1) > 2)\n        written[chosen][1].y = 3;\n    else written[0][2] = 1;\n"
         "    return items[chosen][0] + undefinedName;\n",
         "lines.hlsl:9: error: 'undefinedName'"},
        {"within a while condition written per element",
         "    while ((written[chosen][0].x += 1) <\n        undefinedName) {}\n\n    return 0;\n",
         "lines.hlsl:7: error: 'undefinedName'"},
        {"after a declaration initialised by a write per element",
         "    const float v = (written[chosen][0].x = 2);\n    written[chosen][1].x = v;\n\n"
         "    return v + undefinedName;\n",
         "lines.hlsl:9: error: 'undefinedName'"},
        {"a write per element in the head of a for",
         "    for (uint i = 0; i < 2; written[chosen][0].x += 1) {}\n\n\n    return 0;\n",
         "lines.hlsl:6: error: an element of the buffer array 'written' chosen by a computed index is written in "
         "the head of 'for'; write it in a statement of its own"},
        {"a write per element in the condition of a do-while",
         "    do {\n    } while ((written[chosen][0].x += 1) < 3);\n\n    return 0;\n",
         "lines.hlsl:7: error: an element of the buffer array 'written' chosen by a computed index is written in "
         "the head of 'do-while'"},
        {"a write per element in the head of a switch",
         "    switch (uint(written[chosen][0].x += 1)) { default: break; }\n\n\n    return 0;\n",
         "lines.hlsl:6: error: an element of the buffer array 'written' chosen by a computed index is written in "
         "the head of 'switch'"},
        {"a static variable initialised by a write per element",
         "    static float v = (written[chosen][0].x = 2);\n\n\n    return v;\n",
         "lines.hlsl:6: error: a static variable is initialised by writing the buffer array 'written'"},
        {"several variables declared with a write per element",
         "    float u = 1, v = (written[chosen][0].x = 2);\n\n\n    return v;\n",
         "lines.hlsl:6: error: a declaration of several variables writes the buffer array 'written'"},
    };
    for (const Case& test : cases) {
        const std::string source = std::string("StructuredBuffer<float4> items[3] : register(t4);\n"
                                               "RWStructuredBuffer<float4> written[2] : register(u1);\n"
                                               "cbuffer Choice : register(b0) { uint chosen; };\n"
                                               "Texture2D tex : register(t0); SamplerState pair[2] : register(s1);\n"
                                               "float4 PSMain(float4 pos : SV_Position) : SV_TARGET {\n") +
                                   test.body + "}\n";
        const hlsl::CompileResult result = hlsl::CompileSource(source, "lines.hlsl", "PSMain", "ps_5_0", {});
        EXPECT_FALSE(result.succeeded) << test.name;
        EXPECT_THAT(result.messages, HasSubstr(test.message)) << test.name;
    }
}

// A comparison gather in a source glslang warns about, which shaderc compiles for its
// messages, compiles with the warning.
TEST(Compile, AComparisonGatherCompilesBesideWarnings)
{
    const std::string source =
        "#pragma once\n"
        "Texture2D tex : register(t0);\n"
        "SamplerComparisonState smp : register(s0);\n"
        "float4 PSMain(float4 p : SV_Position) : SV_Target { return tex.GatherCmp(smp, p.xy, 0.5); }\n";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "warned.hlsl", "PSMain", "ps_5_0", {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    EXPECT_EQ("warned.hlsl:1: warning: '#pragma once' : not implemented\n", result.messages);
}

TEST(Compile, RegisterSpacesFail)
{
    const std::string source = "cbuffer Spaced : register(b0, space1) { float4 value; };\n"
                               "float4 PSMain() : SV_TARGET { return value; }";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "space.hlsl", "PSMain", "ps_5_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("space.hlsl: error: 'Spaced' is in a register space other than space0"));
}

TEST(Compile, ByteCodeCarriesNoSourceText)
{
    const std::string source = "float4 PSMain() : SV_TARGET { return float4(0.5, 0, 0, 1); } // SECRET_COMMENT";
    const hlsl::CompileResult result = hlsl::CompileSource(source, "text.hlsl", "PSMain", "ps_4_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    const std::vector<uint8_t> bytes = hlsl::Serialize(result.bytecode);
    const std::string asText(bytes.begin(), bytes.end());
    EXPECT_EQ(asText.find("SECRET_COMMENT"), std::string::npos);
}

} // namespace
