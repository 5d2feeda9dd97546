// D3DReflect: the description, constant buffers with their variables and types at HLSL's
// offsets (those the compiler packs and the GL readback tests check), resource bindings,
// signature parameters and a compute shader's thread-group size.
#include <d3dcompiler.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    EXPECT_EQ(bufferDesc.Variables, 7u);
    EXPECT_EQ(bufferDesc.Size, 224u);

    const VariableCase cases[] = {
        {"a", 0, 4, D3D_SVC_SCALAR, 1, 1, 0},           {"b", 4, 12, D3D_SVC_VECTOR, 1, 3, 0},
        {"c", 16, 8, D3D_SVC_VECTOR, 1, 2, 0},          {"world", 32, 64, D3D_SVC_MATRIX_COLUMNS, 4, 4, 0},
        {"tilt", 96, 60, D3D_SVC_MATRIX_ROWS, 4, 3, 0}, {"weights", 160, 36, D3D_SVC_SCALAR, 1, 1, 3},
        {"light", 208, 16, D3D_SVC_STRUCT, 1, 4, 0},
    };
    for (const VariableCase& expected : cases) {
        SCOPED_TRACE(expected.name);
        ID3D11ShaderReflectionVariable* variable = scene->GetVariableByName(expected.name);
        D3D11_SHADER_VARIABLE_DESC variableDesc {};
        ASSERT_EQ(variable->GetDesc(&variableDesc), S_OK);
        EXPECT_EQ(variableDesc.StartOffset, expected.offset);
        EXPECT_EQ(variableDesc.Size, expected.size);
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
