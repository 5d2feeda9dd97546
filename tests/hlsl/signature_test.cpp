/*
 * Compiles short HLSL sources held in strings and checks what the resulting byte code says of its
 * inputs, outputs and resources. The parameterised tests take a source and its expected elements
 * from a table, and the plain tests check one source each. Each test requires the compile to
 * succeed before it reads the byte code, so a refused source shows its messages rather than a
 * confusing mismatch. Lists are compared position by position, which makes the order of a table's
 * rows part of what is tested. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include "hlsl/bytecode.h"
#include "hlsl/compiler.h"

namespace {

using hlsl::ComponentType;

struct Expected {
    // In capitals and without its trailing number, however the source spells it: "color3" is
    // expected as COLOR with index 3.
    const char* semanticName;
    uint32_t semanticIndex;
    ComponentType type;
    // One bit per component, x in the lowest: float is 0x1, float2 is 0x3, float3 is 0x7 and
    // float4 is 0xF.
    uint8_t mask;
    // True in these tables for the names that begin with SV_.
    bool systemValue;
};

struct SignatureCase {
    const char* name;
    const char* source;
    const char* entryPoint;
    const char* profile;
    // In the order the signature lists them, which is not always the order of declaration; see the
    // cases below.
    std::vector<Expected> inputs;
    std::vector<Expected> outputs;
};

// Compares names, indices, types, masks and the system-value flag, but not registers, which later
// tests check. The size check guards the indexing in the loop. When it fails it leaves this
// function and not the calling test, so wrong inputs don't keep the outputs from being checked.
void ExpectSignature(const std::vector<hlsl::SignatureElement>& actual, const std::vector<Expected>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].semanticName);
        EXPECT_EQ(actual[i].semanticName, expected[i].semanticName);
        EXPECT_EQ(actual[i].semanticIndex, expected[i].semanticIndex);
        EXPECT_EQ(actual[i].componentType, expected[i].type);
        EXPECT_EQ(actual[i].mask, expected[i].mask);
        EXPECT_EQ(actual[i].systemValue, expected[i].systemValue);
    }
}

class Signature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(Signature, ListsSemanticsIndicesTypesAndMasks)
{
    const SignatureCase& c = GetParam();
    const hlsl::CompileResult result = hlsl::CompileSource(c.source, "signature.hlsl", c.entryPoint, c.profile, {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    {
        // The braces end this trace before the outputs are compared, so a failure there isn't also
        // marked "inputs". It adds to the trace set for each element, and a failure shows both the
        // list and the semantic.
        SCOPED_TRACE("inputs");
        ExpectSignature(result.bytecode.inputs, c.inputs);
    }
    {
        SCOPED_TRACE("outputs");
        ExpectSignature(result.bytecode.outputs, c.outputs);
    }
}

// System values are expected after the other elements: MeshVertex declares SV_POSITION first in
// Out and lists it last, and SV_VertexID moves behind BlendWeight12. A semantic with no number has
// index 0, so TEXCOORD and TEXCOORD0 give the same row. A float4x4 gives four rows, here WORLD 0
// to 3, each with a full mask.
INSTANTIATE_TEST_SUITE_P(
    Shaders, Signature,
    ::testing::Values(
        SignatureCase {"MeshVertex",
                       "struct In { float3 p : POSITION; float3 n : NORMAL; float2 t : TEXCOORD; };\n"
                       "struct Out { float4 p : SV_POSITION; float3 n : NORMAL; float2 t : TEXCOORD0; };\n"
                       "Out VSMain(In i) { Out o; o.p = float4(i.p, 1); o.n = i.n; o.t = i.t; return o; }",
                       "VSMain",
                       "vs_4_0",
                       {{"POSITION", 0, ComponentType::Float32, 0x7, false},
                        {"NORMAL", 0, ComponentType::Float32, 0x7, false},
                        {"TEXCOORD", 0, ComponentType::Float32, 0x3, false}},
                       {{"NORMAL", 0, ComponentType::Float32, 0x7, false},
                        {"TEXCOORD", 0, ComponentType::Float32, 0x3, false},
                        {"SV_POSITION", 0, ComponentType::Float32, 0xF, true}}},
        SignatureCase {"IntegerAndIndexedSemantics",
                       "float4 VSMain(float4 colour : color3, int4 bones : BLENDINDICES, uint id : SV_VertexID,\n"
                       "              float weight : BlendWeight12) : SV_Position\n"
                       "{ return colour * bones.x * weight + id; }",
                       "VSMain",
                       "vs_4_0",
                       {{"COLOR", 3, ComponentType::Float32, 0xF, false},
                        {"BLENDINDICES", 0, ComponentType::SInt32, 0xF, false},
                        {"BLENDWEIGHT", 12, ComponentType::Float32, 0x1, false},
                        {"SV_VERTEXID", 0, ComponentType::UInt32, 0x1, true}},
                       {{"SV_POSITION", 0, ComponentType::Float32, 0xF, true}}},
        SignatureCase {
            "MatrixTakesARegisterPerRow",
            "float4 VSMain(float4 p : POSITION, float4x4 world : WORLD) : SV_Position { return mul(p, world); }",
            "VSMain",
            "vs_4_0",
            {{"POSITION", 0, ComponentType::Float32, 0xF, false},
             {"WORLD", 0, ComponentType::Float32, 0xF, false},
             {"WORLD", 1, ComponentType::Float32, 0xF, false},
             {"WORLD", 2, ComponentType::Float32, 0xF, false},
             {"WORLD", 3, ComponentType::Float32, 0xF, false}},
            {{"SV_POSITION", 0, ComponentType::Float32, 0xF, true}}},
        SignatureCase {
            "MultipleRenderTargets",
            "struct Targets { float4 colour : SV_Target0; uint2 id : SV_Target1; };\n"
            "Targets PSMain(float2 t : TEXCOORD0) { Targets o; o.colour = t.xyxy; o.id = uint2(t); return o; }",
            "PSMain",
            "ps_4_0",
            {{"TEXCOORD", 0, ComponentType::Float32, 0x3, false}},
            {{"SV_TARGET", 0, ComponentType::Float32, 0xF, true}, {"SV_TARGET", 1, ComponentType::UInt32, 0x3, true}}}),
    [](const ::testing::TestParamInfo<SignatureCase>& param) { return std::string(param.param.name); });

// A plain test can share the name Signature with the fixture, because the parameterised suite is
// registered as Shaders/Signature.
TEST(Signature, VertexInputRegistersFollowDeclarationOrder)
{
    const hlsl::CompileResult result = hlsl::CompileSource(
        "float4 VSMain(float2 t : TEXCOORD, float3 n : NORMAL, float3 p : POSITION) : SV_Position { return float4(p + "
        "n, t.x); }",
        "order.hlsl", "VSMain", "vs_4_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    // An assertion, not an expectation, because the lines below index up to 2.
    ASSERT_EQ(result.bytecode.inputs.size(), 3u);
    // The float2 takes a whole register, so TEXCOORD, NORMAL and POSITION are in 0, 1 and 2. The
    // source declares them in neither alphabetical nor the usual vertex order, so sorting by name,
    // which would put NORMAL first, would be caught by the name checks below.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(result.bytecode.inputs[i].registerIndex, i);
    EXPECT_EQ(result.bytecode.inputs[0].semanticName, "TEXCOORD");
    EXPECT_EQ(result.bytecode.inputs[2].semanticName, "POSITION");
}

// The name and register are all that the tests of unread inputs compare; types and masks are left
// to SignatureCase.
struct DeclaredInput {
    const char* semanticName;
    uint32_t registerIndex;
};

struct UnreadInputCase {
    const char* name;
    const char* source;
    const char* entryPoint;
    const char* profile;
    // Holds each declared input, including those the shader body never reads, in the order the
    // signature lists them.
    std::vector<DeclaredInput> inputs;
};

// Supplies "inputs.hlsli" from memory.
class InputsInclude : public hlsl::IncludeHandler {
public:
    // Goes by the exact name and ignores the other two arguments. Any other name returns false
    // with the content left untouched.
    bool Open(bool, const std::string& name, const std::string&, std::string& content) override
    {
        if (name != "inputs.hlsli")
            return false;
        // The same struct that the StructMember case writes out in its source, so both cases
        // expect the same registers.
        content = "struct In { float3 p : POSITION; float3 n : NORMAL; float2 t : TEXCOORD; };\n";
        return true;
    }
};

class UnreadInputs : public ::testing::TestWithParam<UnreadInputCase> {};

// Direct3D's compiler lists every declared input, read or not, each in the register its place
// in the declaration gives it: input layouts are checked against all of them.
TEST_P(UnreadInputs, StayInTheSignatureInTheirRegisters)
{
    const UnreadInputCase& c = GetParam();
    // Passed by address, so it has to stay alive until CompileSource returns.
    InputsInclude include;
    // Each case gets the define and the include handler, though one case uses each. SECOND stands
    // for NORMAL, so the parameter declared as "n : SECOND" must be listed as NORMAL.
    const hlsl::CompileResult result = hlsl::CompileSource(c.source, "unread.hlsl", c.entryPoint, c.profile,
                                                           {{"SECOND", "NORMAL"}}, &include);
    ASSERT_TRUE(result.succeeded) << result.messages;
    const std::vector<hlsl::SignatureElement>& inputs = result.bytecode.inputs;
    // This is the check that fails first if an unread input is dropped: StructMember would give
    // two elements where three are expected.
    ASSERT_EQ(inputs.size(), c.inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(c.inputs[i].semanticName);
        EXPECT_EQ(inputs[i].semanticName, c.inputs[i].semanticName);
        EXPECT_EQ(inputs[i].registerIndex, c.inputs[i].registerIndex);
    }
}

// Each source leaves at least one input unread. In FirstParameter the unread one comes first, so
// POSITION must stay in register 1 and not move down to 0; NoneRead returns a constant and must
// still list both. GeometryShader takes an array of three vertices but lists the members of V
// once, with the system value last although it is declared first.
INSTANTIATE_TEST_SUITE_P(
    Shaders, UnreadInputs,
    ::testing::Values(
        UnreadInputCase {"StructMember",
                         "struct In { float3 p : POSITION; float3 n : NORMAL; float2 t : TEXCOORD; };\n"
                         "struct Out { float4 p : SV_POSITION; float2 t : TEXCOORD0; };\n"
                         "Out VSMain(In i) { Out o; o.p = float4(i.p, 1); o.t = i.t; return o; }",
                         "VSMain",
                         "vs_4_0",
                         {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD", 2}}},
        UnreadInputCase {"FirstParameter",
                         "float4 VSMain(float3 n : NORMAL, float3 p : POSITION) : SV_Position { return float4(p, 1); }",
                         "VSMain",
                         "vs_4_0",
                         {{"NORMAL", 0}, {"POSITION", 1}}},
        UnreadInputCase {"NoneRead",
                         "float4 VSMain(float3 p : POSITION, float2 t : TEXCOORD) : SV_Position { return 0; }",
                         "VSMain",
                         "vs_4_0",
                         {{"POSITION", 0}, {"TEXCOORD", 1}}},
        UnreadInputCase {"SemanticFromADefine",
                         "float4 VSMain(float3 p : POSITION, float3 n : SECOND, float2 t : TEXCOORD) : SV_Position\n"
                         "{ return float4(p, t.x); }",
                         "VSMain",
                         "vs_4_0",
                         {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD", 2}}},
        UnreadInputCase {"StructFromAnInclude",
                         "#include \"inputs.hlsli\"\n"
                         "float4 VSMain(In i) : SV_Position { return float4(i.p, i.t.x); }",
                         "VSMain",
                         "vs_4_0",
                         {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD", 2}}},
        UnreadInputCase {"PixelShader",
                         "float4 PSMain(float4 c : COLOR, float2 t : TEXCOORD) : SV_Target { return t.xyxy; }",
                         "PSMain",
                         "ps_4_0",
                         {{"COLOR", 0}, {"TEXCOORD", 1}}},
        UnreadInputCase {"GeometryShader",
                         "struct V { float4 p : SV_Position; float2 t : TEXCOORD; };\n"
                         "[maxvertexcount(3)] void GSMain(triangle V input[3], inout TriangleStream<V> stream)\n"
                         "{ for (int i = 0; i < 3; ++i) { V o; o.p = input[i].p; o.t = 0; stream.Append(o); } }",
                         "GSMain",
                         "gs_4_0",
                         {{"TEXCOORD", 0}, {"SV_POSITION", 0}}}),
    [](const ::testing::TestParamInfo<UnreadInputCase>& param) { return std::string(param.param.name); });

// Direct3D signs a domain shader's patch constants apart from its control-point inputs.
TEST(Signature, DomainShaderInputsLeaveOutThePatchConstants)
{
    // The shader takes C as a parameter but never reads it, and its two tessellation factors must
    // not be listed. What remains is POSITION, once for the whole patch and not once for each of
    // the three control points, and then SV_DomainLocation, although uvw is declared before the
    // patch.
    const hlsl::CompileResult result = hlsl::CompileSource(
        "struct P { float4 p : POSITION; };\n"
        "struct C { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };\n"
        "[domain(\"tri\")]\n"
        "float4 DSMain(C c, float3 uvw : SV_DomainLocation, const OutputPatch<P, 3> patch) : SV_Position\n"
        "{ return uvw.x * patch[0].p + uvw.y * patch[1].p + uvw.z * patch[2].p; }",
        "domain.hlsl", "DSMain", "ds_5_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    ASSERT_EQ(result.bytecode.inputs.size(), 2u);
    EXPECT_EQ(result.bytecode.inputs[0].semanticName, "POSITION");
    EXPECT_EQ(result.bytecode.inputs[1].semanticName, "SV_DOMAINLOCATION");
}

TEST(Signature, ResourcesCarryKindsSlotsAndSizes)
{
    // The shader body reads all five resources, so this test says nothing about unread ones. The
    // buffers are declared with b2 before b0, and the texture in t3 before the one with no
    // register, so that the order checked below can't come from the declarations.
    const hlsl::CompileResult result = hlsl::CompileSource(
        "cbuffer Frame : register(b2) { float4x4 m; float4 tint; };\n"
        "cbuffer Small : register(b0) { float a; };\n"
        "Texture2D diffuse : register(t3); Texture2D other; SamplerState wrap : register(s1);\n"
        "float4 PSMain(float2 t : TEXCOORD0) : SV_Target\n"
        "{ return diffuse.Sample(wrap, t) * tint * a + other.Load(int3(0, 0, 0)) + m[0]; }",
        "resources.hlsl", "PSMain", "ps_4_0", {});
    ASSERT_TRUE(result.succeeded) << result.messages;
    const std::vector<hlsl::ResourceBinding>& resources = result.bytecode.resources;
    // Constant buffers come first, then textures, then samplers, and within a kind the lower slot
    // leads: Small in b0 is ahead of Frame in b2.
    ASSERT_EQ(resources.size(), 5u);
    EXPECT_EQ(resources[0].kind, hlsl::ResourceKind::ConstantBuffer);
    EXPECT_EQ(resources[0].name, "Small");
    EXPECT_EQ(resources[0].slot, 0u);
    // One float is 4 bytes, but a constant buffer's size is rounded up to whole 16-byte registers.
    EXPECT_EQ(resources[0].byteSize, 16u);
    EXPECT_EQ(resources[1].name, "Frame");
    EXPECT_EQ(resources[1].slot, 2u);
    // The float4x4 takes four registers, 64 bytes, and the float4 one more of 16, which makes 80.
    EXPECT_EQ(resources[1].byteSize, 80u);
    EXPECT_EQ(resources[2].kind, hlsl::ResourceKind::Texture);
    EXPECT_EQ(resources[2].name, "other");
    EXPECT_EQ(resources[2].slot, 0u); // the first free t# register, as Direct3D's compiler assigns it
    EXPECT_EQ(resources[3].name, "diffuse");
    EXPECT_EQ(resources[3].slot, 3u);
    EXPECT_EQ(resources[4].kind, hlsl::ResourceKind::Sampler);
    EXPECT_EQ(resources[4].slot, 1u);
}

} // namespace
