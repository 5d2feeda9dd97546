// Arrays of shader resources: `Texture2D maps[3] : register(t9)` takes t9 to t11, and each
// element reads the view bound at its own slot, in every kind of texture and typed buffer, by
// constant and by uniform index, in vertex, pixel and compute shaders; an empty slot among them
// reads zero. Each element of an array of samplers samples with the state at its own s# slot,
// and each element of an array of unordered-access textures or typed buffers writes its own view.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

using Float4 = std::array<float, 4>;

constexpr UINT kFirstSlot = 9;
constexpr size_t kElements = 3;
// The texel of the view at t9, t10 and t11.
const Float4 kTexels[kElements] = {{0.25f, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 0.75f, 1}};

// Read() of each kind: element i of `maps` at its one texel, through s3 where it samples.
struct Kind {
    const char* name;
    const char* declaration;
    const char* read; // an expression of `maps[i]`, with i filled in by the case
};
const Kind kKinds[] = {
    {"Texture1D", "Texture1D<float4>", "maps[I].SampleLevel(smp, 0.5, 0)"},
    {"Texture2D", "Texture2D<float4>", "maps[I].SampleLevel(smp, float2(0.5, 0.5), 0)"},
    {"Texture2D through Load", "Texture2D<float4>", "maps[I].Load(int3(0, 0, 0))"},
    {"Texture2DArray", "Texture2DArray<float4>", "maps[I].SampleLevel(smp, float3(0.5, 0.5, 0), 0)"},
    {"Texture3D", "Texture3D<float4>", "maps[I].SampleLevel(smp, float3(0.5, 0.5, 0.5), 0)"},
    {"TextureCube", "TextureCube<float4>", "maps[I].SampleLevel(smp, float3(1, 0, 0), 0)"},
    {"Buffer", "Buffer<float4>", "maps[I].Load(0)"},
};

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Reads every element with a constant index, weighted so that each element's texel shows in
// the sum, or element `index` of the constant buffer.
std::string ReadFunction(const Kind& kind, bool uniformIndex)
{
    const std::string declarations = std::string(kind.declaration) + " maps[3] : register(t9);\n" +
                                     "SamplerState smp : register(s3);\n" +
                                     "cbuffer Choice : register(b2) { uint index; };\n";
    if (uniformIndex)
        return declarations + "float4 Read() { return " + Replace(kind.read, "I", "index") + "; }\n";
    return declarations + "float4 Read() { return " + Replace(kind.read, "I", "0") + " + 2 * " +
           Replace(kind.read, "I", "1") + " + 4 * " + Replace(kind.read, "I", "2") + "; }\n";
}

const char* const kDrawStages = R"(
struct V { float4 pos : SV_Position; nointerpolation float4 color : COLOR0; };
V VSMain(uint id : SV_VertexID)
{
    V o;
    float2 uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1);
#if IN_VS
    o.color = Read();
#else
    o.color = 0;
#endif
    return o;
}
float4 PSMain(V i) : SV_Target
{
#if IN_PS
    return Read();
#else
    return i.color;
#endif
}
)";

enum class Stage { Vertex, Pixel, Compute };

class ResourceArrays : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        const D3D11_SAMPLER_DESC samplerDesc = PointClampSamplerDesc();
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&samplerDesc, &mSampler));
        mChoice.Attach(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, std::array<UINT, 4> {}.data(), 16));
    }

    void TearDown() override
    {
        if (mContext)
            mContext->ClearState();
        for (auto& view : mViews)
            view.Reset();
        for (auto& resource : mResources)
            resource.Reset();
        mSampler.Reset();
        mChoice.Reset();
        DeviceTest::TearDown();
    }

    // One resource of the kind per element, holding that element's texel, and its view.
    void MakeViews(const Kind& kind)
    {
        const std::string name = kind.declaration;
        for (size_t i = 0; i < kElements; ++i) {
            mViews[i].Reset();
            mResources[i].Reset();
            const D3D11_SUBRESOURCE_DATA data {kTexels[i].data(), 16, 16};
            const D3D11_SUBRESOURCE_DATA faces[6] = {data, data, data, data, data, data};
            D3D11_SHADER_RESOURCE_VIEW_DESC view {};
            view.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
            HRESULT created = E_FAIL;
            if (name.starts_with("Texture1D")) {
                const D3D11_TEXTURE1D_DESC desc {1, 1, 1, view.Format, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE,
                                                 0, 0};
                created = mDevice->CreateTexture1D(&desc, &data, reinterpret_cast<ID3D11Texture1D**>(&mResources[i]));
                view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE1D;
                view.Texture1D.MipLevels = 1;
            } else if (name.starts_with("Texture3D")) {
                const D3D11_TEXTURE3D_DESC desc {
                    1, 1, 1, 1, view.Format, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
                created = mDevice->CreateTexture3D(&desc, &data, reinterpret_cast<ID3D11Texture3D**>(&mResources[i]));
                view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
                view.Texture3D.MipLevels = 1;
            } else if (name.starts_with("Buffer")) {
                mResources[i].Attach(MakeBuffer(D3D11_BIND_SHADER_RESOURCE, kTexels[i].data(), 16));
                created = mResources[i] ? S_OK : E_FAIL;
                view.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
                view.Buffer.NumElements = 1;
            } else {
                const bool cube = name.starts_with("TextureCube");
                const D3D11_TEXTURE2D_DESC desc {1,
                                                 1,
                                                 1,
                                                 cube ? 6u : 1u,
                                                 view.Format,
                                                 {1, 0},
                                                 D3D11_USAGE_DEFAULT,
                                                 D3D11_BIND_SHADER_RESOURCE,
                                                 0,
                                                 cube ? UINT {D3D11_RESOURCE_MISC_TEXTURECUBE} : 0u};
                created = mDevice->CreateTexture2D(&desc, faces, reinterpret_cast<ID3D11Texture2D**>(&mResources[i]));
                if (cube) {
                    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
                    view.TextureCube.MipLevels = 1;
                } else if (name.starts_with("Texture2DArray")) {
                    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
                    view.Texture2DArray = {0, 1, 0, 1};
                } else {
                    view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
                    view.Texture2D.MipLevels = 1;
                }
            }
            ASSERT_EQ(S_OK, created) << kind.name;
            ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mResources[i].get(), &view, &mViews[i])) << kind.name;
        }
    }

    void Bind(Stage stage, const std::array<ID3D11ShaderResourceView*, kElements>& views, UINT index)
    {
        mContext->UpdateSubresource(mChoice.get(), 0, nullptr, std::array<UINT, 4> {index}.data(), 0, 0);
        ID3D11SamplerState* samplers[] = {mSampler.get()};
        ID3D11Buffer* constants[] = {mChoice.get()};
        switch (stage) {
        case Stage::Vertex:
            mContext->VSSetShaderResources(kFirstSlot, kElements, views.data());
            mContext->VSSetSamplers(3, 1, samplers);
            mContext->VSSetConstantBuffers(2, 1, constants);
            break;
        case Stage::Pixel:
            mContext->PSSetShaderResources(kFirstSlot, kElements, views.data());
            mContext->PSSetSamplers(3, 1, samplers);
            mContext->PSSetConstantBuffers(2, 1, constants);
            break;
        case Stage::Compute:
            mContext->CSSetShaderResources(kFirstSlot, kElements, views.data());
            mContext->CSSetSamplers(3, 1, samplers);
            mContext->CSSetConstantBuffers(2, 1, constants);
            break;
        }
    }

    Float4 Run(Stage stage, const std::string& read)
    {
        if (stage == Stage::Compute)
            return DispatchForFloat4(read);
        const std::string source = std::string(stage == Stage::Vertex ? "#define IN_VS 1\n" : "#define IN_PS 1\n") +
                                   read + kDrawStages;
        Ref<ID3D11VertexShader> vertex(MakeVertexShader(source));
        Ref<ID3D11PixelShader> pixel(MakePixelShader(source));
        UseRenderTarget(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT);
        const float clear[4] = {-1, -1, -1, -1};
        mContext->ClearRenderTargetView(mTargetView.get(), clear);
        mContext->VSSetShader(vertex.get(), nullptr, 0);
        mContext->PSSetShader(pixel.get(), nullptr, 0);
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->Draw(3, 0);
        const std::vector<uint8_t> bytes = ReadBytes(mTarget.get(), 0, 16);
        Float4 color {};
        std::memcpy(color.data(), bytes.data(), sizeof(color));
        return color;
    }

    // Runs one group of source's CSMain with views bound at u1 and u2.
    void DispatchIntoU1AndU2(const std::array<Ref<ID3D11UnorderedAccessView>, 2>& views, const char* source)
    {
        const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
        Ref<ID3D11ComputeShader> compute;
        ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &compute));
        ID3D11UnorderedAccessView* bound[] = {views[0].get(), views[1].get()};
        mContext->CSSetUnorderedAccessViews(1, 2, bound, nullptr);
        mContext->CSSetShader(compute.get(), nullptr, 0);
        mContext->Dispatch(1, 1, 1);
    }

    std::array<Ref<ID3D11Resource>, kElements> mResources;
    std::array<Ref<ID3D11ShaderResourceView>, kElements> mViews;
    Ref<ID3D11SamplerState> mSampler;
    Ref<ID3D11Buffer> mChoice; // b2: the uniform index
};

struct StageCase {
    Stage stage;
    const char* name;
};
const StageCase kStages[] = {{Stage::Vertex, "vertex"}, {Stage::Pixel, "pixel"}, {Stage::Compute, "compute"}};

Float4 WeightedSum(const std::array<bool, kElements>& bound)
{
    Float4 sum {};
    for (size_t i = 0; i < kElements; ++i) {
        for (size_t c = 0; c < 4 && bound[i]; ++c)
            sum[c] += static_cast<float>(1 << i) * kTexels[i][c];
    }
    return sum;
}

TEST_F(ResourceArrays, EachElementReadsTheViewAtItsOwnSlot)
{
    for (const Kind& kind : kKinds) {
        MakeViews(kind);
        const std::array<ID3D11ShaderResourceView*, kElements> all {mViews[0].get(), mViews[1].get(), mViews[2].get()};
        for (const StageCase& stage : kStages) {
            SCOPED_TRACE(std::string(kind.name) + " in a " + stage.name + " shader");
            mContext->ClearState();
            Bind(stage.stage, all, 0);
            EXPECT_EQ(WeightedSum({true, true, true}), Run(stage.stage, ReadFunction(kind, false)))
                << "by constant index";
            for (UINT index = 0; index < kElements; ++index) {
                Bind(stage.stage, all, index);
                EXPECT_EQ(kTexels[index], Run(stage.stage, ReadFunction(kind, true))) << "by uniform index " << index;
            }
        }
    }
}

// The middle slot is empty: its element reads zero while its neighbours read their views.
TEST_F(ResourceArrays, AnEmptySlotInTheArrayReadsZero)
{
    for (const Kind& kind : kKinds) {
        MakeViews(kind);
        for (const StageCase& stage : kStages) {
            SCOPED_TRACE(std::string(kind.name) + " in a " + stage.name + " shader");
            mContext->ClearState();
            Bind(stage.stage, {mViews[0].get(), nullptr, mViews[2].get()}, 0);
            EXPECT_EQ(WeightedSum({true, false, true}), Run(stage.stage, ReadFunction(kind, false)));
        }
    }
}

// SamplerState pair[2] at s1 and s2, clamping and wrapping, read by constant index and in an
// unrolled loop: u = 1.25 clamps to the second texel and wraps to the first.
TEST_F(ResourceArrays, EachSamplerElementSamplesWithTheStateAtItsOwnSlot)
{
    const float texels[2][4] = {{0.25f, 0, 0, 1}, {0, 0.5f, 0, 1}};
    const D3D11_TEXTURE2D_DESC desc {
        2, 1, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const D3D11_SUBRESOURCE_DATA data {texels, sizeof(texels), 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &data, &texture));
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view));
    D3D11_SAMPLER_DESC wrapDesc {};
    wrapDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    wrapDesc.AddressU = wrapDesc.AddressV = wrapDesc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    wrapDesc.MaxLOD = D3D11_FLOAT32_MAX;
    Ref<ID3D11SamplerState> wrap;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&wrapDesc, &wrap));
    const std::string declarations = "Texture2D<float4> tex : register(t0);\n"
                                     "SamplerState pair[2] : register(s1);\n";
    const char* const reads[] = {
        "float4 Read() { return tex.SampleLevel(pair[0], float2(1.25, 0.5), 0) + "
        "2 * tex.SampleLevel(pair[1], float2(1.25, 0.5), 0); }\n",
        "float4 Read() { float4 sum = 0; [unroll] for (int i = 0; i < 2; ++i) "
        "sum += (i + 1) * tex.SampleLevel(pair[i], float2(1.25, 0.5), 0); return sum; }\n",
    };
    const Float4 clampedPlusTwiceWrapped {0.5f, 0.5f, 0, 3};
    ID3D11ShaderResourceView* views[] = {view.get()};
    ID3D11SamplerState* samplers[] = {mSampler.get(), wrap.get()};
    for (const StageCase& stage : kStages) {
        SCOPED_TRACE(std::string(stage.name) + " shader");
        mContext->ClearState();
        switch (stage.stage) {
        case Stage::Vertex:
            mContext->VSSetShaderResources(0, 1, views);
            mContext->VSSetSamplers(1, 2, samplers);
            break;
        case Stage::Pixel:
            mContext->PSSetShaderResources(0, 1, views);
            mContext->PSSetSamplers(1, 2, samplers);
            break;
        case Stage::Compute:
            mContext->CSSetShaderResources(0, 1, views);
            mContext->CSSetSamplers(1, 2, samplers);
            break;
        }
        for (const char* read : reads)
            EXPECT_EQ(clampedPlusTwiceWrapped, Run(stage.stage, declarations + read)) << read;
    }
}

// RWTexture2D u[2] at u1 and u2: each element writes its own view.
TEST_F(ResourceArrays, EachUnorderedAccessElementWritesItsOwnView)
{
    std::array<Ref<ID3D11Texture2D>, 2> textures;
    std::array<Ref<ID3D11UnorderedAccessView>, 2> views;
    for (size_t i = 0; i < 2; ++i) {
        const D3D11_TEXTURE2D_DESC desc {
            1, 1, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0};
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &textures[i]));
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(textures[i].get(), nullptr, &views[i]));
    }
    ASSERT_NO_FATAL_FAILURE(DispatchIntoU1AndU2(views, R"(
RWTexture2D<float4> written[2] : register(u1);
[numthreads(1, 1, 1)]
void CSMain()
{
    written[0][uint2(0, 0)] = float4(0.25, 0, 0, 1);
    written[1][uint2(0, 0)] = float4(0, 0.5, 0, 1);
}
)"));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> bytes = ReadBytes(textures[i].get(), 0, 16);
        Float4 texel {};
        std::memcpy(texel.data(), bytes.data(), sizeof(texel));
        EXPECT_EQ(kTexels[i], texel);
    }
}

// A RWBuffer<float4> array at u1 and u2: each element writes its own view.
TEST_F(ResourceArrays, EachUnorderedAccessBufferElementWritesItsOwnView)
{
    std::array<Ref<ID3D11Buffer>, 2> buffers;
    std::array<Ref<ID3D11UnorderedAccessView>, 2> views;
    for (size_t i = 0; i < 2; ++i) {
        const D3D11_BUFFER_DESC desc {16, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0, 0};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, nullptr, &buffers[i]));
        D3D11_UNORDERED_ACCESS_VIEW_DESC view {};
        view.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        view.Buffer.NumElements = 1;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffers[i].get(), &view, &views[i]));
    }
    ASSERT_NO_FATAL_FAILURE(DispatchIntoU1AndU2(views, R"(
RWBuffer<float4> written[2] : register(u1);
[numthreads(1, 1, 1)]
void CSMain()
{
    written[0][0] = float4(0.25, 0, 0, 1);
    written[1][0] = float4(0, 0.5, 0, 1);
}
)"));
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(kTexels[i], ReadFloat4(buffers[i].get())) << "element " << i;
}

} // namespace
} // namespace d3d11_test
