// D3DReflect: the description, constant buffers with their variables and types at HLSL's
// offsets (those the compiler packs and the GL readback tests check), resource bindings,
// signature parameters and a compute shader's thread-group size.
#include <d3dcompiler.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

ID3D11ShaderReflection* Reflect(const std::string& source, const char* target)
{
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT hr = D3DCompile(source.data(), source.size(), "reflect.hlsl", NULL, NULL, "main", target, 0, 0, &code,
                                  &errors);
    EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors)
        errors->Release();
    if (FAILED(hr))
        return nullptr;
    ID3D11ShaderReflection* reflection = nullptr;
    EXPECT_EQ(D3DReflect(code->GetBufferPointer(), code->GetBufferSize(), IID_ID3D11ShaderReflection,
                         reinterpret_cast<void**>(&reflection)),
              S_OK);
    code->Release();
    return reflection;
}

const char* const kPixelShader =
    "struct Light { float3 direction; float intensity; };\n"
    "cbuffer Scene : register(b2)\n"
    "{\n"
    "    float a;\n"
    "    float3 b;\n"
    "    float2 c;\n"
    "    float4x4 world;\n"
    "    row_major float4x3 tilt;\n"
    "    float weights[3];\n"
    "    Light light;\n"
    "    float4 spare;\n"
    "};\n"
    "Texture2D colourMap : register(t3);\n"
    "SamplerState linearSampler : register(s1);\n"
    "float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target\n"
    "{\n"
    "    return colourMap.Sample(linearSampler, uv) * a + float4(b, c.x) + world[0] + float4(tilt[1], 1) * weights[2] *"
    " light.intensity;\n"
    "}\n";

struct VariableCase {
    const char* name;
    UINT offset;
    UINT size;
    D3D_SHADER_VARIABLE_CLASS typeClass;
    UINT rows;
    UINT columns;
    UINT elements;
    UINT flags;
};

TEST(ShaderReflection, ConstantBufferVariablesSitAtHlslOffsets)
{
    ID3D11ShaderReflection* reflection = Reflect(kPixelShader, "ps_5_0");
    ASSERT_NE(reflection, nullptr);
    D3D11_SHADER_DESC desc {};
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(D3D11_SHVER_GET_TYPE(desc.Version), UINT(D3D11_SHVER_PIXEL_SHADER));
    EXPECT_EQ(D3D11_SHVER_GET_MAJOR(desc.Version), 5u);
    EXPECT_EQ(desc.ConstantBuffers, 1u);
    EXPECT_EQ(desc.BoundResources, 3u);

    ID3D11ShaderReflectionConstantBuffer* scene = reflection->GetConstantBufferByName("Scene");
    D3D11_SHADER_BUFFER_DESC bufferDesc {};
    ASSERT_EQ(scene->GetDesc(&bufferDesc), S_OK);
    EXPECT_STREQ(bufferDesc.Name, "Scene");
    EXPECT_EQ(bufferDesc.Variables, 8u);
    EXPECT_EQ(bufferDesc.Size, 240u);
    EXPECT_EQ(bufferDesc.uFlags, UINT(D3D_CBF_USERPACKED));

    // The shader reads every variable but the spare one.
    const VariableCase cases[] = {
        {"a", 0, 4, D3D_SVC_SCALAR, 1, 1, 0, D3D_SVF_USED},
        {"b", 4, 12, D3D_SVC_VECTOR, 1, 3, 0, D3D_SVF_USED},
        {"c", 16, 8, D3D_SVC_VECTOR, 1, 2, 0, D3D_SVF_USED},
        {"world", 32, 64, D3D_SVC_MATRIX_COLUMNS, 4, 4, 0, D3D_SVF_USED},
        {"tilt", 96, 60, D3D_SVC_MATRIX_ROWS, 4, 3, 0, D3D_SVF_USED},
        {"weights", 160, 36, D3D_SVC_SCALAR, 1, 1, 3, D3D_SVF_USED},
        {"light", 208, 16, D3D_SVC_STRUCT, 1, 4, 0, D3D_SVF_USED},
        {"spare", 224, 16, D3D_SVC_VECTOR, 1, 4, 0, 0},
    };
    for (const VariableCase& expected : cases) {
        SCOPED_TRACE(expected.name);
        ID3D11ShaderReflectionVariable* variable = scene->GetVariableByName(expected.name);
        D3D11_SHADER_VARIABLE_DESC variableDesc {};
        ASSERT_EQ(variable->GetDesc(&variableDesc), S_OK);
        EXPECT_EQ(variableDesc.StartOffset, expected.offset);
        EXPECT_EQ(variableDesc.Size, expected.size);
        EXPECT_EQ(variableDesc.uFlags, expected.flags);
        EXPECT_EQ(variable->GetBuffer(), scene);
        D3D11_SHADER_TYPE_DESC typeDesc {};
        ASSERT_EQ(variable->GetType()->GetDesc(&typeDesc), S_OK);
        EXPECT_EQ(typeDesc.Class, expected.typeClass);
        EXPECT_EQ(typeDesc.Rows, expected.rows);
        EXPECT_EQ(typeDesc.Columns, expected.columns);
        EXPECT_EQ(typeDesc.Elements, expected.elements);
    }
    D3D11_SHADER_TYPE_DESC intensity {};
    ASSERT_EQ(scene->GetVariableByName("light")->GetType()->GetMemberTypeByName("intensity")->GetDesc(&intensity),
              S_OK);
    EXPECT_EQ(intensity.Offset, 12u);
    EXPECT_EQ(intensity.Type, D3D_SVT_FLOAT);
    EXPECT_EQ(reflection->GetVariableByName("weights"), scene->GetVariableByName("weights"));
    EXPECT_EQ(reflection->Release(), 0u);
}

TEST(ShaderReflection, BindingsAndSignatures)
{
    ID3D11ShaderReflection* reflection = Reflect(kPixelShader, "ps_5_0");
    ASSERT_NE(reflection, nullptr);
    D3D11_SHADER_INPUT_BIND_DESC texture {};
    ASSERT_EQ(reflection->GetResourceBindingDescByName("colourMap", &texture), S_OK);
    EXPECT_EQ(texture.Type, D3D_SIT_TEXTURE);
    EXPECT_EQ(texture.BindPoint, 3u);
    D3D11_SHADER_INPUT_BIND_DESC sampler {};
    ASSERT_EQ(reflection->GetResourceBindingDescByName("linearSampler", &sampler), S_OK);
    EXPECT_EQ(sampler.Type, D3D_SIT_SAMPLER);
    EXPECT_EQ(sampler.BindPoint, 1u);
    D3D11_SHADER_INPUT_BIND_DESC buffer {};
    ASSERT_EQ(reflection->GetResourceBindingDescByName("Scene", &buffer), S_OK);
    EXPECT_EQ(buffer.Type, D3D_SIT_CBUFFER);
    EXPECT_EQ(buffer.BindPoint, 2u);

    D3D11_SHADER_DESC desc {};
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);
    ASSERT_EQ(desc.InputParameters, 2u);
    bool sawTexCoord = false;
    for (UINT i = 0; i < desc.InputParameters; ++i) {
        D3D11_SIGNATURE_PARAMETER_DESC parameter {};
        ASSERT_EQ(reflection->GetInputParameterDesc(i, &parameter), S_OK);
        if (std::string(parameter.SemanticName) == "TEXCOORD") {
            sawTexCoord = true;
            EXPECT_EQ(parameter.SemanticIndex, 0u);
            EXPECT_EQ(parameter.SystemValueType, D3D_NAME_UNDEFINED);
            EXPECT_EQ(parameter.ComponentType, D3D_REGISTER_COMPONENT_FLOAT32);
            EXPECT_EQ(parameter.Mask, 0x3);
        } else {
            EXPECT_EQ(parameter.SystemValueType, D3D_NAME_POSITION);
        }
    }
    EXPECT_TRUE(sawTexCoord);
    D3D11_SIGNATURE_PARAMETER_DESC target {};
    ASSERT_EQ(reflection->GetOutputParameterDesc(0, &target), S_OK);
    EXPECT_EQ(target.SystemValueType, D3D_NAME_TARGET);
    D3D_FEATURE_LEVEL level {};
    ASSERT_EQ(reflection->GetMinFeatureLevel(&level), S_OK);
    EXPECT_EQ(level, D3D_FEATURE_LEVEL_11_0);
    reflection->Release();
}

// One resource of each kind the HLSL path knows, each used so that the compiler keeps it.
const char* const kResourceShader =
    "cbuffer Constants : register(b1) { float4 tint; };\n"
    "tbuffer Lookup : register(t12) { float4 lookup; };\n"
    "Texture1D<float4> ramp : register(t0);\n"
    "Texture2DArray<int4> layers : register(t1);\n"
    "Texture2DMS<float4> samples : register(t2);\n"
    "TextureCube<float4> sky : register(t3);\n"
    "TextureCubeArray<float4> skies : register(t4);\n"
    "Texture3D<uint4> volume : register(t5);\n"
    "Buffer<uint2> pairs : register(t6);\n"
    "StructuredBuffer<float3> points : register(t7);\n"
    "ByteAddressBuffer raw : register(t8);\n"
    "Texture2D<float4> maps[3] : register(t9);\n"
    "SamplerState linearSampler : register(s2);\n"
    "RWTexture2D<float4> image : register(u0);\n"
    "RWStructuredBuffer<float4> particles : register(u1);\n"
    "RWByteAddressBuffer words : register(u2);\n"
    "RWStructuredBuffer<float4> counted : register(u3);\n"
    "Texture2DMS<float4, 4> quads : register(t13);\n"
    "Texture2DMSArray<float2, 8> octets : register(t14);\n"
    "Texture2D<unorm float4> colours : register(t15);\n"
    "Texture2D<snorm float> signs : register(t16);\n"
    "StructuredBuffer<uint> indices : register(t17);\n"
    "Texture2D<float> depths : register(t18);\n"
    "SamplerComparisonState shadowSampler : register(s3);\n"
    "AppendStructuredBuffer<float4> appended : register(u4);\n"
    "ConsumeStructuredBuffer<float4> consumed : register(u5);\n"
    "// The compiler chooses these registers: the lowest free ones, past every array's.\n"
    "Texture2D<float4> details[2];\n"
    "Texture2D<float2> /* comments do not end the declaration */ normals, heights;\n"
    "SamplerState pointSampler;\n"
    "float4 main(float4 p : SV_Position) : SV_Target\n"
    "{\n"
    "    float4 r = tint + lookup + ramp.Sample(linearSampler, 0.5) + layers.Load(int4(0, 0, 0, 0)) +\n"
    "               samples.Load(int2(0, 0), 0) + sky.Sample(linearSampler, p.xyz) +\n"
    "               skies.Sample(linearSampler, p) + volume.Load(int4(0, 0, 0, 0)) + float4(pairs[0], 0, 0) +\n"
    "               float4(points[0], 0) + raw.Load(0) + maps[1].Sample(linearSampler, p.xy) + particles[0];\n"
    "    r += quads.Load(int2(0, 0), 1) + octets.Load(int3(0, 0, 0), 2).xyxy + colours.Sample(linearSampler, p.xy) +\n"
    "         signs.Sample(pointSampler, p.xy) + indices[2] + depths.SampleCmp(shadowSampler, p.xy, 0.5) +\n"
    "         normals.Sample(pointSampler, p.xy).xyxy + heights.Sample(pointSampler, p.xy).x +\n"
    "         details[1].Sample(pointSampler, p.xy) + depths.Sample(pointSampler, p.xy);\n"
    "    appended.Append(consumed.Consume());\n"
    "    image[int2(0, 0)] = r;\n"
    "    words.Store(0, 1u);\n"
    "    counted[counted.IncrementCounter()] = r;\n"
    "    return r;\n"
    "}\n";

struct BindingCase {
    const char* name;
    D3D_SHADER_INPUT_TYPE type;
    UINT bindPoint;
    UINT bindCount;
    UINT flags;
    D3D_RESOURCE_RETURN_TYPE returnType;
    D3D_SRV_DIMENSION dimension;
    UINT numSamples;
};

// Every resource given a register() is user-packed (D3D_SIF_USERPACKED); a texture's element
// type sets D3D_SIF_TEXTURE_COMPONENTS to its component count less one.
constexpr UINT kPacked = D3D_SIF_USERPACKED;
constexpr UINT kFour = D3D_SIF_TEXTURE_COMPONENTS;
constexpr UINT kTwo = D3D_SIF_TEXTURE_COMPONENT_0;

const BindingCase kBindingCases[] = {
    {"Constants", D3D_SIT_CBUFFER, 1, 1, kPacked, D3D_RESOURCE_RETURN_TYPE(0), D3D_SRV_DIMENSION_UNKNOWN, 0},
    {"Lookup", D3D_SIT_TBUFFER, 12, 1, kPacked, D3D_RESOURCE_RETURN_TYPE(0), D3D_SRV_DIMENSION_UNKNOWN, 0},
    {"ramp", D3D_SIT_TEXTURE, 0, 1, kPacked | kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE1D, ~0u},
    {"layers", D3D_SIT_TEXTURE, 1, 1, kPacked | kFour, D3D_RETURN_TYPE_SINT, D3D_SRV_DIMENSION_TEXTURE2DARRAY, ~0u},
    // Without a sample count in the declaration there is none to report.
    {"samples", D3D_SIT_TEXTURE, 2, 1, kPacked | kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2DMS, 0},
    {"sky", D3D_SIT_TEXTURE, 3, 1, kPacked | kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURECUBE, ~0u},
    {"skies", D3D_SIT_TEXTURE, 4, 1, kPacked | kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURECUBEARRAY, ~0u},
    {"volume", D3D_SIT_TEXTURE, 5, 1, kPacked | kFour, D3D_RETURN_TYPE_UINT, D3D_SRV_DIMENSION_TEXTURE3D, ~0u},
    {"pairs", D3D_SIT_TEXTURE, 6, 1, kPacked | kTwo, D3D_RETURN_TYPE_UINT, D3D_SRV_DIMENSION_BUFFER, ~0u},
    {"points", D3D_SIT_STRUCTURED, 7, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFER, 12},
    {"raw", D3D_SIT_BYTEADDRESS, 8, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFEREX, 0},
    {"maps", D3D_SIT_TEXTURE, 9, 3, kPacked | kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"linearSampler", D3D_SIT_SAMPLER, 2, 1, kPacked, D3D_RESOURCE_RETURN_TYPE(0), D3D_SRV_DIMENSION_UNKNOWN, 0},
    {"image", D3D_SIT_UAV_RWTYPED, 0, 1, kPacked | kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"particles", D3D_SIT_UAV_RWSTRUCTURED, 1, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFER, 16},
    {"words", D3D_SIT_UAV_RWBYTEADDRESS, 2, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFEREX, 0},
    {"counted", D3D_SIT_UAV_RWSTRUCTURED_WITH_COUNTER, 3, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFER,
     16},
    {"quads", D3D_SIT_TEXTURE, 13, 1, kPacked | kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2DMS, 4},
    {"octets", D3D_SIT_TEXTURE, 14, 1, kPacked | kTwo, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2DMSARRAY, 8},
    {"colours", D3D_SIT_TEXTURE, 15, 1, kPacked | kFour, D3D_RETURN_TYPE_UNORM, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"signs", D3D_SIT_TEXTURE, 16, 1, kPacked, D3D_RETURN_TYPE_SNORM, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    // The same SPIR-V as a ByteAddressBuffer's.
    {"indices", D3D_SIT_STRUCTURED, 17, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFER, 4},
    // Read with and without a comparison sampler, which glslang makes two variables of.
    {"depths", D3D_SIT_TEXTURE, 18, 1, kPacked, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"shadowSampler", D3D_SIT_SAMPLER, 3, 1, kPacked | D3D_SIF_COMPARISON_SAMPLER, D3D_RESOURCE_RETURN_TYPE(0),
     D3D_SRV_DIMENSION_UNKNOWN, 0},
    // Both have the hidden counter, as an RWStructuredBuffer that calls IncrementCounter.
    {"appended", D3D_SIT_UAV_APPEND_STRUCTURED, 4, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFER, 16},
    {"consumed", D3D_SIT_UAV_CONSUME_STRUCTURED, 5, 1, kPacked, D3D_RETURN_TYPE_MIXED, D3D_SRV_DIMENSION_BUFFER, 16},
    {"details", D3D_SIT_TEXTURE, 19, 2, kFour, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"normals", D3D_SIT_TEXTURE, 21, 1, kTwo, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"heights", D3D_SIT_TEXTURE, 22, 1, kTwo, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"pointSampler", D3D_SIT_SAMPLER, 0, 1, 0, D3D_RESOURCE_RETURN_TYPE(0), D3D_SRV_DIMENSION_UNKNOWN, 0},
};

TEST(ShaderReflection, BindingDescsGiveEachResourceKindItsTypeDimensionAndReturn)
{
    ID3D11ShaderReflection* reflection = Reflect(kResourceShader, "ps_5_0");
    ASSERT_NE(reflection, nullptr);
    D3D11_SHADER_DESC desc {};
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BoundResources, std::size(kBindingCases));
    for (const BindingCase& expected : kBindingCases) {
        SCOPED_TRACE(expected.name);
        D3D11_SHADER_INPUT_BIND_DESC binding {};
        ASSERT_EQ(reflection->GetResourceBindingDescByName(expected.name, &binding), S_OK);
        EXPECT_STREQ(binding.Name, expected.name);
        EXPECT_EQ(binding.Type, expected.type);
        EXPECT_EQ(binding.BindPoint, expected.bindPoint);
        EXPECT_EQ(binding.BindCount, expected.bindCount);
        EXPECT_EQ(binding.uFlags, expected.flags);
        EXPECT_EQ(binding.ReturnType, expected.returnType);
        EXPECT_EQ(binding.Dimension, expected.dimension);
        EXPECT_EQ(binding.NumSamples, expected.numSamples);
    }
    reflection->Release();
}

// A buffer's hidden counter (Append, Consume, IncrementCounter) is part of its UAV and takes no
// register: the UAVs declared without register() take u0, u1, u2 in their order.
struct ImplicitUavCase {
    const char* name;
    const char* source;
};

const ImplicitUavCase kImplicitUavCases[] = {
    {"AppendThenTexture", "AppendStructuredBuffer<uint> first;\n"
                          "RWTexture2D<float4> second;\n"
                          "RWByteAddressBuffer third;\n"
                          "[numthreads(1, 1, 1)] void main(uint3 id : SV_DispatchThreadID)\n"
                          "{ first.Append(id.x); second[id.xy] = 1; third.Store(0, 1u); }\n"},
    {"ConsumeThenBuffer", "ConsumeStructuredBuffer<uint> first;\n"
                          "RWStructuredBuffer<uint> second;\n"
                          "RWTexture2D<float4> third;\n"
                          "[numthreads(1, 1, 1)] void main(uint3 id : SV_DispatchThreadID)\n"
                          "{ second[0] = first.Consume(); third[id.xy] = 1; }\n"},
    {"CounterBetween", "RWTexture2D<float4> first;\n"
                       "RWStructuredBuffer<uint> second;\n"
                       "AppendStructuredBuffer<uint> third;\n"
                       "[numthreads(1, 1, 1)] void main(uint3 id : SV_DispatchThreadID)\n"
                       "{ first[id.xy] = 1; second[second.IncrementCounter()] = 1; third.Append(2); }\n"},
};

class ImplicitUavRegisters : public ::testing::TestWithParam<ImplicitUavCase> {};

TEST_P(ImplicitUavRegisters, HiddenCountersTakeNoRegister)
{
    ID3D11ShaderReflection* reflection = Reflect(GetParam().source, "cs_5_0");
    ASSERT_NE(reflection, nullptr);
    D3D11_SHADER_DESC desc {};
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.BoundResources, 3u);
    const char* const names[] = {"first", "second", "third"};
    for (UINT slot = 0; slot < 3; ++slot) {
        D3D11_SHADER_INPUT_BIND_DESC binding {};
        ASSERT_EQ(reflection->GetResourceBindingDescByName(names[slot], &binding), S_OK) << names[slot];
        EXPECT_EQ(binding.BindPoint, slot) << names[slot];
        EXPECT_EQ(binding.BindCount, 1u) << names[slot];
    }
    reflection->Release();
}

INSTANTIATE_TEST_SUITE_P(Shaders, ImplicitUavRegisters, ::testing::ValuesIn(kImplicitUavCases),
                         [](const ::testing::TestParamInfo<ImplicitUavCase>& shader) {
                             return std::string(shader.param.name);
                         });

TEST(ShaderReflection, TbuffersAreAmongTheConstantBuffers)
{
    ID3D11ShaderReflection* reflection = Reflect(kResourceShader, "ps_5_0");
    ASSERT_NE(reflection, nullptr);
    D3D11_SHADER_DESC desc {};
    ASSERT_EQ(reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.ConstantBuffers, 2u);
    ID3D11ShaderReflectionConstantBuffer* lookup = reflection->GetConstantBufferByName("Lookup");
    D3D11_SHADER_BUFFER_DESC bufferDesc {};
    ASSERT_EQ(lookup->GetDesc(&bufferDesc), S_OK);
    EXPECT_EQ(bufferDesc.Type, D3D_CT_TBUFFER);
    EXPECT_EQ(bufferDesc.Variables, 1u);
    EXPECT_EQ(bufferDesc.Size, 16u);
    EXPECT_EQ(bufferDesc.uFlags, UINT(D3D_CBF_USERPACKED));
    D3D11_SHADER_VARIABLE_DESC variable {};
    ASSERT_EQ(lookup->GetVariableByName("lookup")->GetDesc(&variable), S_OK);
    EXPECT_EQ(variable.uFlags, UINT(D3D_SVF_USED));
    ASSERT_EQ(reflection->GetConstantBufferByName("Constants")->GetDesc(&bufferDesc), S_OK);
    EXPECT_EQ(bufferDesc.Type, D3D_CT_CBUFFER);
    reflection->Release();
}

// Declarations are read as the compiler reads the source, after its macros, in each of the
// ways the pipeline compiles a stage (a domain shader goes through shaderc alone).
struct MacroCase {
    const char* profile;
    const char* source;
};

const MacroCase kMacroCases[] = {
    {"ps_5_0", "#define SAMPLES 4\n"
               "#define PACKED : register(t2)\n"
               "Texture2DMS<float4, SAMPLES> ms PACKED;\n"
               "float4 main(float4 p : SV_Position) : SV_Target { return ms.Load(int2(p.xy), 1); }\n"},
    {"ds_5_0", "#define SAMPLES 4\n"
               "#define PACKED : register(t2)\n"
               "Texture2DMS<float4, SAMPLES> ms PACKED;\n"
               "struct P { float4 p : POSITION; };\n"
               "struct C { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };\n"
               "[domain(\"tri\")]\n"
               "float4 main(C c, float3 uvw : SV_DomainLocation, const OutputPatch<P, 3> patch) : SV_Position\n"
               "{ return uvw.x * patch[0].p + ms.Load(int2(0, 0), 1); }\n"},
};

TEST(ShaderReflection, DeclarationsAreReadAfterTheMacros)
{
    for (const MacroCase& macroCase : kMacroCases) {
        SCOPED_TRACE(macroCase.profile);
        ID3D11ShaderReflection* reflection = Reflect(macroCase.source, macroCase.profile);
        ASSERT_NE(reflection, nullptr);
        D3D11_SHADER_INPUT_BIND_DESC binding {};
        ASSERT_EQ(reflection->GetResourceBindingDescByName("ms", &binding), S_OK);
        EXPECT_EQ(binding.BindPoint, 2u);
        EXPECT_EQ(binding.uFlags, UINT(D3D_SIF_USERPACKED | D3D_SIF_TEXTURE_COMPONENTS));
        EXPECT_EQ(binding.NumSamples, 4u);
        reflection->Release();
    }
}

// A texture's element type named by a typedef (or a typedef of one) has the components and
// norm of the type it names.
const char* const kTypedefShader =
    "typedef float2 Pair;\n"
    "typedef Pair Again;\n"
    "typedef uint Count;\n"
    "typedef unorm float4 Colour;\n"
    "typedef int3 Triple;\n"
    "Texture2D<Pair> pairs : register(t0);\n"
    "Texture2D<Again> again : register(t1);\n"
    "Buffer<Count> counts : register(t2);\n"
    "Texture2D<Colour> colours : register(t3);\n"
    "Texture2DArray<Triple> triples : register(t4);\n"
    "SamplerState linearSampler : register(s0);\n"
    "float4 main(float4 p : SV_Position) : SV_Target\n"
    "{\n"
    "    return pairs.Sample(linearSampler, p.xy).xyxy + again.Sample(linearSampler, p.xy).x +\n"
    "           counts[0] + colours.Sample(linearSampler, p.xy) +\n"
    "           triples.Load(int4(0, 0, 0, 0)).xyzx;\n"
    "}\n";

const BindingCase kTypedefCases[] = {
    {"pairs", D3D_SIT_TEXTURE, 0, 1, kPacked | kTwo, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"again", D3D_SIT_TEXTURE, 1, 1, kPacked | kTwo, D3D_RETURN_TYPE_FLOAT, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"counts", D3D_SIT_TEXTURE, 2, 1, kPacked, D3D_RETURN_TYPE_UINT, D3D_SRV_DIMENSION_BUFFER, ~0u},
    {"colours", D3D_SIT_TEXTURE, 3, 1, kPacked | kFour, D3D_RETURN_TYPE_UNORM, D3D_SRV_DIMENSION_TEXTURE2D, ~0u},
    {"triples", D3D_SIT_TEXTURE, 4, 1, kPacked | D3D_SIF_TEXTURE_COMPONENT_1, D3D_RETURN_TYPE_SINT,
     D3D_SRV_DIMENSION_TEXTURE2DARRAY, ~0u},
};

TEST(ShaderReflection, TypedefElementTypesGiveTheirComponents)
{
    ID3D11ShaderReflection* reflection = Reflect(kTypedefShader, "ps_5_0");
    ASSERT_NE(reflection, nullptr);
    for (const BindingCase& expected : kTypedefCases) {
        SCOPED_TRACE(expected.name);
        D3D11_SHADER_INPUT_BIND_DESC binding {};
        ASSERT_EQ(reflection->GetResourceBindingDescByName(expected.name, &binding), S_OK);
        EXPECT_EQ(binding.BindPoint, expected.bindPoint);
        EXPECT_EQ(binding.uFlags, expected.flags);
        EXPECT_EQ(binding.ReturnType, expected.returnType);
        EXPECT_EQ(binding.Dimension, expected.dimension);
        EXPECT_EQ(binding.NumSamples, expected.numSamples);
    }
    reflection->Release();
}

// Initialised constants give their values as DefaultValue, laid out as the buffer holds them
// (each matrix column, row of a row_major matrix and array element in a register of its own);
// packoffset places a variable and marks it D3D_SVF_USERPACKED.
const char* const kInitialisedShader = "cbuffer Tuning : register(b0)\n"
                                       "{\n"
                                       "    float gain : packoffset(c0.y) = 0.5;\n"
                                       "    float3 tint : packoffset(c1) = float3(1, 0.25f, -2);\n"
                                       "    int4 offsets : packoffset(c2) = {1, -2, 0x10, 4};\n"
                                       "    float2x2 spin : packoffset(c3) = {1, 2, 3, 4};\n"
                                       "    float plain : packoffset(c5);\n"
                                       "};\n"
                                       "uint mask = 16u;\n"
                                       "float bare;\n"
                                       "float first = 1, second = -.5; // two declarators\n"
                                       "float4 fog = 1;\n"
                                       "row_major float2x2 lean = {5, 6, 7, 8};\n"
                                       "float weights[2] = {0.5, 0.25};\n"
                                       "float4 main() : SV_Target\n"
                                       "{\n"
                                       "    return gain + float4(tint, offsets.x) + spin[1].xyxy + plain + fog +\n"
                                       "           lean[0].xyxy + weights[1] + mask + bare + first + second;\n"
                                       "}\n";

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

struct DefaultCase {
    const char* name;
    UINT offset;
    UINT flags;
    std::vector<uint32_t> words; // the default value's 32-bit words; empty for none
};

TEST(ShaderReflection, InitialisedConstantsGiveDefaultValuesAndPackoffsetMarksUserPacked)
{
    const UINT placed = D3D_SVF_USED | D3D_SVF_USERPACKED;
    const DefaultCase cases[] = {
        {"gain", 4, placed, {Bits(0.5f)}},
        {"tint", 16, placed, {Bits(1), Bits(0.25f), Bits(-2)}},
        {"offsets", 32, placed, {1, 0xFFFFFFFEu, 16, 4}},
        {"spin", 48, placed, {Bits(1), Bits(3), 0, 0, Bits(2), Bits(4)}},
        {"plain", 80, placed, {}},
        {"mask", 0, D3D_SVF_USED, {16}},
        {"bare", 4, D3D_SVF_USED, {}},
        {"first", 8, D3D_SVF_USED, {Bits(1)}},
        {"second", 12, D3D_SVF_USED, {Bits(-0.5f)}},
        {"fog", 16, D3D_SVF_USED, {Bits(1), Bits(1), Bits(1), Bits(1)}},
        {"lean", 32, D3D_SVF_USED, {Bits(5), Bits(6), 0, 0, Bits(7), Bits(8)}},
        {"weights", 64, D3D_SVF_USED, {Bits(0.5f), 0, 0, 0, Bits(0.25f)}},
    };
    ID3D11ShaderReflection* reflection = Reflect(kInitialisedShader, "ps_5_0");
    ASSERT_NE(reflection, nullptr);
    for (const DefaultCase& expected : cases) {
        SCOPED_TRACE(expected.name);
        D3D11_SHADER_VARIABLE_DESC desc {};
        ASSERT_EQ(reflection->GetVariableByName(expected.name)->GetDesc(&desc), S_OK);
        EXPECT_EQ(desc.StartOffset, expected.offset);
        EXPECT_EQ(desc.uFlags, expected.flags);
        if (expected.words.empty()) {
            EXPECT_EQ(desc.DefaultValue, nullptr);
            continue;
        }
        ASSERT_NE(desc.DefaultValue, nullptr);
        ASSERT_EQ(desc.Size, expected.words.size() * 4);
        std::vector<uint32_t> words(expected.words.size());
        std::memcpy(words.data(), desc.DefaultValue, desc.Size);
        EXPECT_EQ(words, expected.words);
    }
    reflection->Release();
}

struct ExpressionCase {
    const char* declaration; // of a global named "value"
    std::vector<uint32_t> words; // the default value's 32-bit words; empty for none
};

// Initialisers are constant expressions evaluated by HLSL's typing: integer operands divide as
// integers, a constructor or cast converts its operands, and earlier static constants may be
// named. Anything that is not constant has no default value.
TEST(ShaderReflection, ConstantExpressionInitialisersGiveTheirValues)
{
    const ExpressionCase cases[] = {
        {"float value = 1.0 / 3.0;", {Bits(1.0f / 3.0f)}},
        {"float value = 1 / 2;", {Bits(0.0f)}},
        {"float value = 1 / 2.0;", {Bits(0.5f)}},
        {"int value = -2 * 3;", {0xFFFFFFFAu}},
        {"int value = 7 / 2 % 2 + 010;", {9}},
        {"float value = -(1 + 2) * 0.5f;", {Bits(-1.5f)}},
        {"float value = (float)1 / 2;", {Bits(0.5f)}},
        {"int value = (int)2.75 + int(-1.5);", {1}},
        {"float3 value = float3(0.5, 1 - 0.25, 2);", {Bits(0.5f), Bits(0.75f), Bits(2)}},
        {"float2 value = float2(1, 2) * 3 - 1e-1 * 0;", {Bits(3), Bits(6)}},
        {"uint value = 0xFFFFFFFF;", {0xFFFFFFFFu}},
        {"float value = k * 2; // k is static", {Bits(4)}},
        {"float4 value = k;", {Bits(2), Bits(2), Bits(2), Bits(2)}},
        {"float2 value = { k, /* half */ k / 4 };", {Bits(2), Bits(0.5f)}},
        {"float value = sin(0.5);", {}},
        {"float value = other * 2; // a uniform", {}},
        {"int value = 0xFFFFFFFF * 0xFFFFFFFF; // past 32 bits", {}},
    };
    for (const ExpressionCase& expected : cases) {
        SCOPED_TRACE(expected.declaration);
        const std::string source = std::string("static const float k = 2.0;\nfloat other;\n") + expected.declaration +
                                   "\nfloat4 main() : SV_Target { return other + float4(1, 1, 1, 1) * value.x; }\n";
        ID3D11ShaderReflection* reflection = Reflect(source, "ps_5_0");
        ASSERT_NE(reflection, nullptr);
        D3D11_SHADER_VARIABLE_DESC desc {};
        ASSERT_EQ(reflection->GetVariableByName("value")->GetDesc(&desc), S_OK);
        if (expected.words.empty()) {
            EXPECT_EQ(desc.DefaultValue, nullptr);
        } else {
            ASSERT_NE(desc.DefaultValue, nullptr);
            ASSERT_EQ(desc.Size, expected.words.size() * 4);
            std::vector<uint32_t> words(expected.words.size());
            std::memcpy(words.data(), desc.DefaultValue, desc.Size);
            EXPECT_EQ(words, expected.words);
        }
        reflection->Release();
    }
}

TEST(ShaderReflection, UnknownNamesAndIndicesGiveObjectsWhoseDescFails)
{
    ID3D11ShaderReflection* reflection = Reflect(kPixelShader, "ps_4_0");
    ASSERT_NE(reflection, nullptr);
    D3D11_SHADER_BUFFER_DESC bufferDesc {};
    EXPECT_EQ(reflection->GetConstantBufferByIndex(7)->GetDesc(&bufferDesc), E_FAIL);
    D3D11_SHADER_VARIABLE_DESC variableDesc {};
    EXPECT_EQ(reflection->GetVariableByName("nothing")->GetDesc(&variableDesc), E_FAIL);
    D3D11_SHADER_TYPE_DESC typeDesc {};
    EXPECT_EQ(reflection->GetVariableByName("nothing")->GetType()->GetDesc(&typeDesc), E_FAIL);
    D3D11_SIGNATURE_PARAMETER_DESC parameter {};
    EXPECT_EQ(reflection->GetInputParameterDesc(9, &parameter), E_INVALIDARG);
    D3D11_SHADER_INPUT_BIND_DESC binding {};
    EXPECT_EQ(reflection->GetResourceBindingDescByName("nothing", &binding), E_INVALIDARG);
    reflection->Release();

    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(D3DReflect("not byte code", 13, IID_ID3D11ShaderReflection, &other), E_INVALIDARG);
    EXPECT_EQ(other, nullptr);
}

TEST(ShaderReflection, IsOneCountedObjectThatAnswersItsOwnInterfaceAndIUnknown)
{
    ID3D11ShaderReflection* reflection = Reflect(kPixelShader, "ps_4_0");
    ASSERT_NE(reflection, nullptr);
    void* same = nullptr;
    ASSERT_EQ(reflection->QueryInterface(IID_ID3D11ShaderReflection, &same), S_OK);
    EXPECT_EQ(same, reflection);
    void* unknown = nullptr;
    ASSERT_EQ(reflection->QueryInterface(__uuidof(IUnknown), &unknown), S_OK);
    EXPECT_EQ(unknown, reflection);
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(reflection->QueryInterface(__uuidof(ID3DBlob), &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(reflection->QueryInterface(__uuidof(IUnknown), nullptr), E_POINTER);
    // The creator's reference and the two that QueryInterface added.
    EXPECT_EQ(reflection->AddRef(), 4u);
    EXPECT_EQ(reflection->Release(), 3u);
    EXPECT_EQ(reflection->Release(), 2u);
    EXPECT_EQ(reflection->Release(), 1u);
    EXPECT_EQ(reflection->Release(), 0u);
}

TEST(ShaderReflection, ComputeShaderGivesItsThreadGroupSize)
{
    ID3D11ShaderReflection* reflection = Reflect(
        "RWTexture2D<float4> output : register(u0);\n"
        "[numthreads(8, 4, 2)] void main(uint3 id : SV_DispatchThreadID) { output[id.xy] = 1; }\n",
        "cs_5_0");
    ASSERT_NE(reflection, nullptr);
    UINT x = 0;
    UINT y = 0;
    UINT z = 0;
    EXPECT_EQ(reflection->GetThreadGroupSize(&x, &y, &z), 64u);
    EXPECT_EQ(x, 8u);
    EXPECT_EQ(y, 4u);
    EXPECT_EQ(z, 2u);
    reflection->Release();
}

} // namespace
