// D3DReflect of resource arrays: an array of structured, raw or append buffers is one binding
// named as the array, at its first register, with BindCount its length, as Direct3D reflects
// it, however the shader indexes it; so are arrays of samplers and textures.
#include <d3dcompiler.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

const char* const kArrays = R"(
struct Particle { float3 position; float age; };
StructuredBuffer<Particle> particles[3] : register(t4);
ByteAddressBuffer words[2] : register(t8);
RWStructuredBuffer<uint2> pairs[2] : register(u1);
RWByteAddressBuffer counters[3] : register(u3);
AppendStructuredBuffer<float4> appended[2] : register(u6);
Texture2D<float4> maps[2] : register(t0);
SamplerState trio[3] : register(s1);
cbuffer Choice : register(b0) { uint chosen; };
[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    float4 sum = maps[chosen].SampleLevel(trio[chosen], float2(0.5, 0.5), 0);
    sum.x += particles[chosen][id.x].age + particles[2][0].age + asfloat(words[1].Load(0));
    pairs[chosen][id.x] = uint2(sum.xy);
    counters[chosen].InterlockedAdd(0, 1);
    appended[id.x % 2].Append(sum);
}
)";

struct ArrayBinding {
    const char* name;
    D3D_SHADER_INPUT_TYPE type;
    UINT bindPoint;
    UINT bindCount;
    UINT numSamples; // a structured buffer's stride
};

const ArrayBinding kBindings[] = {
    {"particles", D3D_SIT_STRUCTURED, 4, 3, 16},
    {"words", D3D_SIT_BYTEADDRESS, 8, 2, 0},
    {"pairs", D3D_SIT_UAV_RWSTRUCTURED, 1, 2, 8},
    {"counters", D3D_SIT_UAV_RWBYTEADDRESS, 3, 3, 0},
    {"appended", D3D_SIT_UAV_APPEND_STRUCTURED, 6, 2, 16},
    {"maps", D3D_SIT_TEXTURE, 0, 2, ~0u},
    {"trio", D3D_SIT_SAMPLER, 1, 3, 0},
};

ID3D11ShaderReflection* Reflect(const std::string& source)
{
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT compiled = D3DCompile(source.data(), source.size(), "arrays.hlsl", NULL, NULL, "main", "cs_5_0", 0, 0,
                                        &code, &errors);
    EXPECT_EQ(S_OK, compiled) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors)
        errors->Release();
    if (FAILED(compiled))
        return nullptr;
    ID3D11ShaderReflection* reflection = nullptr;
    EXPECT_EQ(S_OK, D3DReflect(code->GetBufferPointer(), code->GetBufferSize(), IID_ID3D11ShaderReflection,
                               reinterpret_cast<void**>(&reflection)));
    code->Release();
    return reflection;
}

TEST(ResourceArrayReflection, EachArrayIsOneBindingWithItsLength)
{
    ID3D11ShaderReflection* reflection = Reflect(kArrays);
    ASSERT_NE(nullptr, reflection);
    D3D11_SHADER_DESC desc {};
    ASSERT_EQ(S_OK, reflection->GetDesc(&desc));
    EXPECT_EQ(desc.BoundResources, std::size(kBindings) + 1) << "the arrays and the constant buffer";
    for (const ArrayBinding& expected : kBindings) {
        SCOPED_TRACE(expected.name);
        D3D11_SHADER_INPUT_BIND_DESC binding {};
        ASSERT_EQ(S_OK, reflection->GetResourceBindingDescByName(expected.name, &binding));
        EXPECT_EQ(expected.type, binding.Type);
        EXPECT_EQ(expected.bindPoint, binding.BindPoint);
        EXPECT_EQ(expected.bindCount, binding.BindCount);
        EXPECT_EQ(expected.numSamples, binding.NumSamples);
    }
    reflection->Release();
}

// Without register(), an array takes the lowest free range of its length, even when the shader
// reads only its second element: t1 is taken, so items takes t2 and t3; then back to t0.
TEST(ResourceArrayReflection, AnArrayWithoutARegisterTakesAFreeRangeOfItsLength)
{
    ID3D11ShaderReflection* reflection = Reflect(R"(
Texture2D<float4> placed : register(t1);
StructuredBuffer<float4> items[2];
Texture2D<float4> after;
RWStructuredBuffer<float4> result : register(u0);
[numthreads(1, 1, 1)]
void main() { result[0] = items[1][0] + placed.Load(int3(0, 0, 0)) + after.Load(int3(0, 0, 0)); }
)");
    ASSERT_NE(nullptr, reflection);
    const struct {
        const char* name;
        UINT bindPoint;
        UINT bindCount;
    } expected[] = {{"placed", 1, 1}, {"items", 2, 2}, {"after", 0, 1}};
    for (const auto& resource : expected) {
        D3D11_SHADER_INPUT_BIND_DESC binding {};
        ASSERT_EQ(S_OK, reflection->GetResourceBindingDescByName(resource.name, &binding)) << resource.name;
        EXPECT_EQ(resource.bindPoint, binding.BindPoint) << resource.name;
        EXPECT_EQ(resource.bindCount, binding.BindCount) << resource.name;
    }
    reflection->Release();
}

} // namespace
