// A geometry shader with several output streams: each stream's outputs are in the signature
// with their stream, the GLSL emits each Append on its stream, and the shapes Direct3D refuses
// are refused with a message naming the stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"
#include "hlsl/glsl_translation.h"

namespace {

using ::testing::HasSubstr;

const char* const kThreeStreams = R"(
struct In { float4 pos : SV_Position; };
struct A { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
struct B { float4 value : TEXCOORD0; float4 first : TEXCOORD1; };
struct C { uint2 bits : COLOR1; float4 pos : SV_Position; };
[maxvertexcount(4)]
void GSMain(point In input[1], inout PointStream<A> first,
            inout PointStream<B> second,
            inout PointStream<C> third)
{
    A a; a.pos = input[0].pos; a.uv = input[0].pos.xy;
    first.Append(a);
    B b; b.value = input[0].pos * 2; b.first = b.value;
    if (input[0].pos.x > 0) second.Append(b);
    second.RestartStrip();
    C c; c.bits = uint2(1, 2); c.pos = input[0].pos * 3;
    third.Append(c);
}
)";

TEST(GeometryStreams, EachStreamsOutputsAreInTheSignatureWithTheirStream)
{
    const hlsl::CompileResult result = hlsl::CompileSource(kThreeStreams, "streams.hlsl", "GSMain", "gs_5_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    struct Expected {
        const char* name;
        uint32_t index;
        uint8_t stream;
    };
    // SV_Position, a GL built-in that streams share, is listed on each stream that writes it.
    const Expected expected[] = {{"TEXCOORD", 0, 0}, {"TEXCOORD", 0, 1},    {"TEXCOORD", 1, 1},
                                 {"COLOR", 1, 2},    {"SV_POSITION", 0, 0}, {"SV_POSITION", 0, 2}};
    ASSERT_EQ(std::size(expected), result.bytecode.outputs.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].name, result.bytecode.outputs[i].semanticName);
        EXPECT_EQ(expected[i].index, result.bytecode.outputs[i].semanticIndex);
        EXPECT_EQ(expected[i].stream, result.bytecode.outputs[i].stream);
    }
    hlsl::GlslShader glsl;
    std::string error;
    ASSERT_TRUE(hlsl::TranslateToGlsl(result.bytecode, glsl, error)) << error;
    for (const char* emit :
         {"EmitStreamVertex(0)", "EmitStreamVertex(1)", "EmitStreamVertex(2)", "stream = 1", "stream = 2"})
        EXPECT_THAT(glsl.source, HasSubstr(emit));
    EXPECT_THAT(glsl.source, ::testing::Not(HasSubstr("VELMORA"))) << "the stream number is no output";
}

TEST(GeometryStreams, ErrorsKeepTheSourcesLines)
{
    std::string source = kThreeStreams;
    source.replace(source.find("b.value = input[0].pos * 2;"), 27, "b.value = undeclared;");
    const hlsl::CompileResult result = hlsl::CompileSource(source, "streams.hlsl", "GSMain", "gs_5_0", {});
    EXPECT_FALSE(result.succeeded);
    EXPECT_THAT(result.messages, HasSubstr("streams.hlsl:13:"));
}

TEST(GeometryStreams, ShapesDirect3DRefusesAreRefused)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* profile;
        const char* message;
    };
    const Case cases[] = {
        {"a line stream beside others", "inout PointStream<B> second", "inout LineStream<B> second", "gs_5_0",
         "every stream must be a PointStream"},
        {"several streams under model 4", "", "", "gs_4_0", "several streams need gs_5_0"},
        {"a stream used otherwise", "second.RestartStrip();", "Forward(second);", "gs_5_0",
         "stream 'second' is used other than by its Append and RestartStrip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string source = kThreeStreams;
        if (*c.from)
            source.replace(source.find(c.from), std::string(c.from).size(), c.to);
        const hlsl::CompileResult result = hlsl::CompileSource(source, "streams.hlsl", "GSMain", c.profile, {});
        EXPECT_FALSE(result.succeeded);
        EXPECT_THAT(result.messages, HasSubstr(std::string("streams.hlsl: error: ")));
        EXPECT_THAT(result.messages, HasSubstr(c.message));
    }
}

} // namespace
