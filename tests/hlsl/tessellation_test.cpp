// Direct3D declares spacing and winding in the hull shader, GL in the evaluation stage: the
// domain shader's GLSL takes them from its hull shader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gl_harness.h"
#include "hlsl/compiler.h"

namespace {

using ::testing::HasSubstr;

std::string HullSource(const char* partitioning, const char* topology)
{
    return std::string("struct P { float4 p : POSITION; };\n"
                       "struct C { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };\n"
                       "C Constants(InputPatch<P, 3> patch) { C c; c.e[0] = c.e[1] = c.e[2] = 2; c.i = 2; return c; }\n"
                       "[domain(\"tri\")] [partitioning(\"") +
           partitioning + "\")] [outputtopology(\"" + topology +
           "\")]\n"
           "[outputcontrolpoints(3)] [patchconstantfunc(\"Constants\")]\n"
           "P HSMain(InputPatch<P, 3> patch, uint id : SV_OutputControlPointID) { return patch[id]; }\n";
}

const char* kDomainSource =
    "struct P { float4 p : POSITION; };\n"
    "struct C { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };\n"
    "[domain(\"tri\")]\n"
    "float4 DSMain(C c, float3 uvw : SV_DomainLocation, const OutputPatch<P, 3> patch) : SV_Position\n"
    "{ return uvw.x * patch[0].p + uvw.y * patch[1].p + uvw.z * patch[2].p; }\n";

hlsl::Bytecode Compile(const std::string& source, const char* entryPoint, const char* profile)
{
    const hlsl::CompileResult result = hlsl::CompileSource(source, "tessellation.hlsl", entryPoint, profile, {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    return result.bytecode;
}

struct TessellationCase {
    const char* name;
    const char* partitioning;
    const char* topology;
    const char* glslLayout;
};

class DomainTessellation : public ::testing::TestWithParam<TessellationCase> {
protected:
    GlHarness& mGl = GlHarness::Shared();
};

TEST_P(DomainTessellation, TakesSpacingAndWindingFromTheHullShader)
{
    const TessellationCase& c = GetParam();
    const hlsl::Bytecode hull = Compile(HullSource(c.partitioning, c.topology), "HSMain", "hs_5_0");
    const hlsl::Bytecode domain = Compile(kDomainSource, "DSMain", "ds_5_0");
    hlsl::GlslShader glsl;
    std::string error;
    ASSERT_TRUE(hlsl::TranslateDomainToGlsl(domain, hull, glsl, error)) << error;
    EXPECT_THAT(glsl.source, HasSubstr(c.glslLayout));
    ASSERT_TRUE(mGl.Ready()) << SDL_GetError();
    EXPECT_TRUE(mGl.Compiles(GL_TESS_EVALUATION_SHADER, glsl.source, error)) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DomainTessellation,
    ::testing::Values(TessellationCase {"IntegerClockwiseIsGlCounterClockwise", "integer", "triangle_cw",
                                        "layout(triangles, ccw, equal_spacing) in;"},
                      TessellationCase {"FractionalOddCounterClockwiseIsGlClockwise", "fractional_odd", "triangle_ccw",
                                        "layout(triangles, cw, fractional_odd_spacing) in;"},
                      TessellationCase {"FractionalEvenPoints", "fractional_even", "point",
                                        "layout(triangles, point_mode, fractional_even_spacing) in;"}),
    [](const ::testing::TestParamInfo<TessellationCase>& param) { return std::string(param.param.name); });

TEST(DomainTessellation, RefusesStagesOtherThanDomainAndHull)
{
    const hlsl::Bytecode hull = Compile(HullSource("integer", "triangle_cw"), "HSMain", "hs_5_0");
    hlsl::GlslShader glsl;
    std::string error;
    EXPECT_FALSE(hlsl::TranslateDomainToGlsl(hull, hull, glsl, error));
    EXPECT_THAT(error, HasSubstr("domain shader and a hull shader"));
}

} // namespace
