// Elements of resource arrays chosen by an index the shader computes: a uniform index, a loop
// that is not unrolled, and in a pixel shader an index that differs from pixel to pixel. Each
// element samples with the state at its own s# slot (plain and comparison samplers, with a
// texture array indexed as well), and each element of an array of structured or raw buffers
// reads and writes the view at its own t# or u# slot. Raw buffers' dimensions are bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

using Float4 = std::array<float, 4>;

enum class Stage { Vertex, Pixel, Compute };
struct StageCase {
    Stage stage;
    const char* name;
};
const StageCase kStages[] = {{Stage::Vertex, "vertex"}, {Stage::Pixel, "pixel"}, {Stage::Compute, "compute"}};

// Each vertex and each pixel writes what Read() returns at its pixel: V.pos gives the pixel.
const char* const kDrawStages = R"(
struct V { float4 pos : SV_Position; nointerpolation float4 color : COLOR0; };
V VSMain(uint id : SV_VertexID)
{
    V o;
    float2 uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1);
#if IN_VS
    o.color = Read(uint2(0, 0));
#else
    o.color = 0;
#endif
    return o;
}
float4 PSMain(V i) : SV_Target
{
#if IN_PS
    return Read(uint2(i.pos.xy));
#else
    return i.color;
#endif
}
)";

const Float4 kBorder {0, 0, 0.75f, 1};
// Two 2x1 textures: maps[0] and maps[1].
const float kMapTexels[2][2][4] = {{{0.25f, 0, 0, 1}, {0, 0.5f, 0, 1}}, {{1, 0, 0, 1}, {0, 1, 0, 1}}};

class ResourceArraySelection : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        mChoice.Attach(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, std::array<UINT, 4> {}.data(), 16));
    }

    void TearDown() override
    {
        if (mContext)
            mContext->ClearState();
        mChoice.Reset();
        DeviceTest::TearDown();
    }

    Ref<ID3D11SamplerState> MakeSampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address,
                                        D3D11_COMPARISON_FUNC comparison = D3D11_COMPARISON_NEVER, float minLod = 0,
                                        float maxLod = D3D11_FLOAT32_MAX)
    {
        const D3D11_SAMPLER_DESC desc {filter, address, address,    address,
                                       0,      1,       comparison, {kBorder[0], kBorder[1], kBorder[2], kBorder[3]},
                                       minLod, maxLod};
        ID3D11SamplerState* sampler = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateSamplerState(&desc, &sampler));
        return Ref<ID3D11SamplerState>(sampler);
    }

    Ref<ID3D11ShaderResourceView> MakeTexture(const float (&texels)[2][4])
    {
        const D3D11_TEXTURE2D_DESC desc {
            2, 1, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
        const D3D11_SUBRESOURCE_DATA data {texels, sizeof(texels), 0};
        Ref<ID3D11Texture2D> texture;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &data, &texture));
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view));
        return Ref<ID3D11ShaderResourceView>(view);
    }

    void SetChoice(UINT first, UINT second)
    {
        mContext->UpdateSubresource(mChoice.get(), 0, nullptr, std::array<UINT, 4> {first, second}.data(), 0, 0);
    }

    // The views from t0, the samplers from s1 and the choice at b2, in the stage.
    void Bind(Stage stage, const std::vector<ID3D11ShaderResourceView*>& views,
              const std::vector<ID3D11SamplerState*>& samplers)
    {
        ID3D11Buffer* constants[] = {mChoice.get()};
        const UINT viewCount = static_cast<UINT>(views.size());
        const UINT samplerCount = static_cast<UINT>(samplers.size());
        if (samplerCount == 0) {
            ID3D11SamplerState* none[] = {nullptr};
            return Bind(stage, views, {none[0]});
        }
        switch (stage) {
        case Stage::Vertex:
            mContext->VSSetShaderResources(0, viewCount, views.data());
            mContext->VSSetSamplers(1, samplerCount, samplers.data());
            mContext->VSSetConstantBuffers(2, 1, constants);
            break;
        case Stage::Pixel:
            mContext->PSSetShaderResources(0, viewCount, views.data());
            mContext->PSSetSamplers(1, samplerCount, samplers.data());
            mContext->PSSetConstantBuffers(2, 1, constants);
            break;
        case Stage::Compute:
            mContext->CSSetShaderResources(0, viewCount, views.data());
            mContext->CSSetSamplers(1, samplerCount, samplers.data());
            mContext->CSSetConstantBuffers(2, 1, constants);
            break;
        }
    }

    // What `float4 Read(uint2 pixel)` of read returns for each pixel of a width x height target
    // (one value from a compute shader).
    std::vector<Float4> Run(Stage stage, const std::string& read, UINT width = 1, UINT height = 1)
    {
        if (stage == Stage::Compute) {
            const Float4 value = DispatchForFloat4(read + "float4 Read() { return Read(uint2(0, 0)); }\n");
            return {value};
        }
        const std::string source = std::string(stage == Stage::Vertex ? "#define IN_VS 1\n" : "#define IN_PS 1\n") +
                                   read + kDrawStages;
        Ref<ID3D11VertexShader> vertex(MakeVertexShader(source));
        Ref<ID3D11PixelShader> pixel(MakePixelShader(source));
        UseRenderTarget(width, height, DXGI_FORMAT_R32G32B32A32_FLOAT);
        const float clear[4] = {-1, -1, -1, -1};
        mContext->ClearRenderTargetView(mTargetView.get(), clear);
        mContext->VSSetShader(vertex.get(), nullptr, 0);
        mContext->PSSetShader(pixel.get(), nullptr, 0);
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->Draw(3, 0);
        const std::vector<uint8_t> bytes = ReadBytes(mTarget.get(), 0, 16);
        std::vector<Float4> pixels(width * height);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * sizeof(Float4));
        return pixels;
    }

    Ref<ID3D11Buffer> mChoice; // b2: two indices
};

Float4 Weighted(const std::vector<std::pair<float, Float4>>& terms)
{
    Float4 sum {};
    for (const auto& [weight, value] : terms) {
        for (size_t c = 0; c < 4; ++c)
            sum[c] += weight * value[c];
    }
    return sum;
}

Float4 Texel(size_t map, size_t texel)
{
    return {kMapTexels[map][texel][0], kMapTexels[map][texel][1], kMapTexels[map][texel][2], kMapTexels[map][texel][3]};
}

// SamplerState trio[3] at s1 to s3 clamps, wraps and borders u = 1.25 on a 2-texel map: the
// second texel, the first, the border colour.
const char* const kSamplerDeclarations = "Texture2D<float4> maps[2] : register(t0);\n"
                                         "SamplerState trio[3] : register(s1);\n"
                                         "cbuffer Choice : register(b2) { uint index; uint map; };\n"
                                         "static const float2 kUv = float2(1.25, 0.5);\n";

Float4 ThroughSampler(size_t map, uint32_t sampler)
{
    return sampler == 0 ? Texel(map, 1) : sampler == 1 ? Texel(map, 0) : kBorder;
}

struct SelectionCase {
    const char* name;
    const char* read;
    // The value read with the choice (index, map).
    Float4 (*expected)(uint32_t index, uint32_t map);
};

const SelectionCase kSamplerCases[] = {
    {"a uniform index", "float4 Read(uint2 p) { return maps[0].SampleLevel(trio[index], kUv, 0); }\n",
     [](uint32_t index, uint32_t) { return ThroughSampler(0, index); }},
    {"an index computed from a uniform one",
     "float4 Read(uint2 p) { uint k = (index + 2) % 3; return maps[0].SampleLevel(trio[k], kUv, 0); }\n",
     [](uint32_t index, uint32_t) { return ThroughSampler(0, (index + 2) % 3); }},
    {"a loop without [unroll]",
     "float4 Read(uint2 p) { float4 sum = 0; for (uint i = 0; i < 3; ++i) sum += (1 << i) * "
     "maps[0].SampleLevel(trio[i], kUv, 0); return sum; }\n",
     [](uint32_t, uint32_t) {
         return Weighted({{1, ThroughSampler(0, 0)}, {2, ThroughSampler(0, 1)}, {4, ThroughSampler(0, 2)}});
     }},
    {"a [loop] loop whose count is uniform",
     "float4 Read(uint2 p) { float4 sum = 0; [loop] for (uint i = 0; i <= index; ++i) sum += "
     "maps[0].SampleLevel(trio[i], kUv, 0); return sum; }\n",
     [](uint32_t index, uint32_t) {
         Float4 sum {};
         for (uint32_t i = 0; i <= index; ++i)
             sum = Weighted({{1, sum}, {1, ThroughSampler(0, i)}});
         return sum;
     }},
    {"a texture array and a sampler array both by uniform index",
     "float4 Read(uint2 p) { return maps[map].SampleLevel(trio[index], kUv, 0); }\n",
     [](uint32_t index, uint32_t map) { return ThroughSampler(map, index); }},
    {"a gather through a uniform index",
     "float4 Read(uint2 p) { return maps[map].GatherRed(trio[index], float2(0.5, 0.5)); }\n",
     [](uint32_t index, uint32_t map) {
         // The footprint's second row is past the one-row map: the first row again when
         // clamped or wrapped, the border when bordered; Direct3D's order is (u0 v1, u1 v1,
         // u1 v0, u0 v0).
         const float a = kMapTexels[map][0][0];
         const float b = kMapTexels[map][1][0];
         return index == 2 ? Float4 {kBorder[0], kBorder[0], b, a} : Float4 {a, b, b, a};
     }},
};

TEST_F(ResourceArraySelection, SamplerArraysSampleWithTheElementAComputedIndexChooses)
{
    const Ref<ID3D11ShaderResourceView> maps[] = {MakeTexture(kMapTexels[0]), MakeTexture(kMapTexels[1])};
    const Ref<ID3D11SamplerState> samplers[] = {
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP),
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP),
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_BORDER),
    };
    for (const SelectionCase& selection : kSamplerCases) {
        for (const StageCase& stage : kStages) {
            for (uint32_t map = 0; map < 2; ++map) {
                for (uint32_t index = 0; index < 3; ++index) {
                    SCOPED_TRACE(std::string(selection.name) + " in a " + stage.name + " shader, sampler " +
                                 std::to_string(index) + ", map " + std::to_string(map));
                    mContext->ClearState();
                    Bind(stage.stage, {maps[0].get(), maps[1].get()},
                         {samplers[0].get(), samplers[1].get(), samplers[2].get()});
                    SetChoice(index, map);
                    EXPECT_EQ(selection.expected(index, map),
                              Run(stage.stage, std::string(kSamplerDeclarations) + selection.read)[0]);
                }
            }
        }
    }
}

// In a 2x2 pixel quad, u and v step by half the 4x4 texture per pixel: implicit derivatives give
// mip level 1. Each pixel samples through its own element: level 1 as the derivatives say, a
// sampler clamped to level 0, one clamped to level 2. A sample moved where only some pixels of
// the quad run would lose the derivatives.
TEST_F(ResourceArraySelection, ASamplerChosenPerPixelKeepsTheImplicitDerivatives)
{
    const Float4 levels[3] = {{0.25f, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 0.75f, 1}};
    const D3D11_TEXTURE2D_DESC desc {
        4, 4, 3, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    std::vector<Float4> texels[3];
    D3D11_SUBRESOURCE_DATA data[3] {};
    for (UINT level = 0; level < 3; ++level) {
        const UINT size = 4u >> level;
        texels[level].assign(size * size, levels[level]);
        data[level] = {texels[level].data(), size * 16, 0};
    }
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, data, &texture));
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view));
    const Ref<ID3D11SamplerState> samplers[] = {
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP),
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_COMPARISON_NEVER, 0, 0),
        MakeSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_COMPARISON_NEVER, 2),
    };
    Bind(Stage::Pixel, {view.get()}, {samplers[0].get(), samplers[1].get(), samplers[2].get()});
    const std::vector<Float4> pixels = Run(Stage::Pixel,
                                           "Texture2D<float4> mipped : register(t0);\n"
                                           "SamplerState lods[3] : register(s1);\n"
                                           "float4 Read(uint2 p)\n"
                                           "{ return mipped.Sample(lods[(p.x + 2 * p.y) % 3], (p + 0.5) / 2); }\n",
                                           2, 2);
    EXPECT_EQ(levels[1], pixels[0]) << "pixel (0, 0): the derivatives' level";
    EXPECT_EQ(levels[0], pixels[1]) << "pixel (1, 0): clamped to level 0";
    EXPECT_EQ(levels[2], pixels[2]) << "pixel (0, 1): clamped to level 2";
    EXPECT_EQ(levels[1], pixels[3]) << "pixel (1, 1): the derivatives' level";
}

// SamplerComparisonState pair[2] at s1 and s2 compares 0.25 with the depth 0.5 by LESS (passes)
// and GREATER (fails).
TEST_F(ResourceArraySelection, ComparisonSamplerArraysCompareWithTheElementAComputedIndexChooses)
{
    const D3D11_TEXTURE2D_DESC desc {1,
                                     1,
                                     1,
                                     1,
                                     DXGI_FORMAT_R32_TYPELESS,
                                     {1, 0},
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_DEPTH_STENCIL,
                                     0,
                                     0};
    Ref<ID3D11Texture2D> depth;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &depth));
    D3D11_DEPTH_STENCIL_VIEW_DESC depthDesc {};
    depthDesc.Format = DXGI_FORMAT_D32_FLOAT;
    depthDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    Ref<ID3D11DepthStencilView> depthView;
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(depth.get(), &depthDesc, &depthView));
    mContext->ClearDepthStencilView(depthView.get(), D3D11_CLEAR_DEPTH, 0.5f, 0);
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_R32_FLOAT;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D = {0, 1};
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(depth.get(), &viewDesc, &view));
    const Ref<ID3D11SamplerState> comparisons[] = {
        MakeSampler(D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_COMPARISON_LESS),
        MakeSampler(D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_COMPARISON_GREATER),
    };
    const std::string declarations = "Texture2D<float> depths : register(t0);\n"
                                     "SamplerComparisonState pair[2] : register(s1);\n"
                                     "cbuffer Choice : register(b2) { uint index; };\n";
    const std::string byIndex = declarations + "float4 Read(uint2 p) { return "
                                               "depths.SampleCmpLevelZero(pair[index], float2(0.5, 0.5), 0.25); }\n";
    const std::string inALoop = declarations +
                                "float4 Read(uint2 p) { float sum = 0; for (uint i = 0; i < 2; ++i) sum += (i + 3) * "
                                "depths.SampleCmpLevelZero(pair[i], float2(0.5, 0.5), 0.25); return sum; }\n";
    for (const StageCase& stage : kStages) {
        SCOPED_TRACE(std::string(stage.name) + " shader");
        for (UINT index = 0; index < 2; ++index) {
            mContext->ClearState();
            Bind(stage.stage, {view.get()}, {comparisons[0].get(), comparisons[1].get()});
            SetChoice(index, 0);
            const float passed = index == 0 ? 1.0f : 0.0f;
            EXPECT_EQ((Float4 {passed, passed, passed, passed}), Run(stage.stage, byIndex)[0]) << "index " << index;
        }
        EXPECT_EQ((Float4 {3, 3, 3, 3}), Run(stage.stage, inALoop)[0]) << "in a loop";
    }
}

// Buffer k of three holds k + 2 float4 elements, element j being (0.25 (k + 1), j, 0, 1).
Float4 BufferElement(uint32_t buffer, uint32_t element)
{
    return {0.25f * static_cast<float>(buffer + 1), static_cast<float>(element), 0, 1};
}

struct BufferCase {
    const char* name;
    bool raw;
    const char* read;
    Float4 (*expected)(uint32_t index);
};

const BufferCase kBufferCases[] = {
    {"a structured element by uniform index", false, "return items[index][1];",
     [](uint32_t index) { return BufferElement(index, 1); }},
    {"a structured Load by uniform index", false, "return items[index].Load(index + 1);",
     [](uint32_t index) { return BufferElement(index, index + 1); }},
    {"structured dimensions by uniform index", false,
     "uint count, stride; items[index].GetDimensions(count, stride); return float4(count, stride, 0, 1);",
     [](uint32_t index) {
         return Float4 {static_cast<float>(index + 2), 16, 0, 1};
     }},
    {"structured elements in a loop without [unroll]", false,
     "float4 sum = 0; for (uint k = 0; k < 3; ++k) sum += items[k][k]; return sum;",
     [](uint32_t) {
         return Weighted({{1, BufferElement(0, 0)}, {1, BufferElement(1, 1)}, {1, BufferElement(2, 2)}});
     }},
    {"structured elements by constant index", false, "return items[2][3] + items[0][1];",
     [](uint32_t) {
         return Weighted({{1, BufferElement(2, 3)}, {1, BufferElement(0, 1)}});
     }},
    {"raw words by uniform index", true, "return asfloat(words[index].Load4(16));",
     [](uint32_t index) { return BufferElement(index, 1); }},
    {"raw dimensions, in bytes, by uniform index", true, "uint bytes; words[index].GetDimensions(bytes); return bytes;",
     [](uint32_t index) {
         const float bytes = static_cast<float>(16 * (index + 2));
         return Float4 {bytes, bytes, bytes, bytes};
     }},
    {"raw words in a condition", true,
     "if (asfloat(words[index].Load(0)) > 0.6) return asfloat(words[index].Load4(16)); return float4(0, 0, 0, index);",
     [](uint32_t index) {
         return index == 2 ? BufferElement(2, 1) : Float4 {0, 0, 0, static_cast<float>(index)};
     }},
};

TEST_F(ResourceArraySelection, BufferArraysReadTheElementAComputedIndexChooses)
{
    Ref<ID3D11Buffer> buffers[2][3];
    Ref<ID3D11ShaderResourceView> views[2][3];
    for (uint32_t raw = 0; raw < 2; ++raw) {
        for (uint32_t k = 0; k < 3; ++k) {
            std::vector<Float4> elements;
            for (uint32_t j = 0; j < k + 2; ++j)
                elements.push_back(BufferElement(k, j));
            const UINT bytes = static_cast<UINT>(elements.size() * sizeof(Float4));
            const D3D11_BUFFER_DESC desc {bytes,
                                          D3D11_USAGE_DEFAULT,
                                          D3D11_BIND_SHADER_RESOURCE,
                                          0,
                                          raw ? UINT {D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS}
                                              : UINT {D3D11_RESOURCE_MISC_BUFFER_STRUCTURED},
                                          raw ? 0u : 16u};
            const D3D11_SUBRESOURCE_DATA data {elements.data(), 0, 0};
            ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &data, &buffers[raw][k]));
            D3D11_SHADER_RESOURCE_VIEW_DESC view {};
            view.Format = raw ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_UNKNOWN;
            view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
            view.BufferEx = {0, raw ? bytes / 4 : k + 2, raw ? UINT {D3D11_BUFFEREX_SRV_FLAG_RAW} : 0u};
            ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(buffers[raw][k].get(), &view, &views[raw][k]));
        }
    }
    for (const BufferCase& read : kBufferCases) {
        const std::string source = std::string(read.raw ? "ByteAddressBuffer words[3] : register(t0);\n"
                                                        : "StructuredBuffer<float4> items[3] : register(t0);\n") +
                                   "cbuffer Choice : register(b2) { uint index; };\n"
                                   "float4 Read(uint2 p) { " +
                                   read.read + " }\n";
        for (const StageCase& stage : kStages) {
            for (uint32_t index = 0; index < 3; ++index) {
                SCOPED_TRACE(std::string(read.name) + " in a " + stage.name + " shader, index " +
                             std::to_string(index));
                mContext->ClearState();
                const auto& set = views[read.raw ? 1 : 0];
                Bind(stage.stage, {set[0].get(), set[1].get(), set[2].get()}, {});
                SetChoice(index, 0);
                EXPECT_EQ(read.expected(index), Run(stage.stage, source)[0]);
            }
        }
    }
}

// GetDimensions of a raw buffer gives bytes, of a StructuredBuffer<uint> (the same SPIR-V)
// elements: 24 bytes are 6 words.
TEST_F(ResourceArraySelection, RawBufferDimensionsAreBytesAndStructuredOnesElements)
{
    const uint32_t zeros[6] {};
    const D3D11_SUBRESOURCE_DATA data {zeros, 0, 0};
    const D3D11_BUFFER_DESC rawDesc {
        24, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0};
    const D3D11_BUFFER_DESC structuredDesc {
        24, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4};
    Ref<ID3D11Buffer> raw;
    Ref<ID3D11Buffer> structured;
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&rawDesc, &data, &raw));
    ASSERT_EQ(S_OK, mDevice->CreateBuffer(&structuredDesc, &data, &structured));
    D3D11_SHADER_RESOURCE_VIEW_DESC rawView {};
    rawView.Format = DXGI_FORMAT_R32_TYPELESS;
    rawView.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    rawView.BufferEx = {0, 6, D3D11_BUFFEREX_SRV_FLAG_RAW};
    Ref<ID3D11ShaderResourceView> views[2];
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(raw.get(), &rawView, &views[0]));
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(structured.get(), nullptr, &views[1]));
    Bind(Stage::Compute, {views[0].get(), views[1].get()}, {});
    EXPECT_EQ((Float4 {24, 6, 4, 1}),
              Run(Stage::Compute, "ByteAddressBuffer bytes : register(t0);\n"
                                  "StructuredBuffer<uint> words : register(t1);\n"
                                  "float4 Read(uint2 p) { uint size, count, stride; "
                                  "bytes.GetDimensions(size); words.GetDimensions(count, stride); "
                                  "return float4(size, count, stride, 1); }\n")[0]);
}

// Each pixel of a 3x1 target reads the buffer its x chooses.
TEST_F(ResourceArraySelection, ABufferChosenPerPixelReadsItsOwnView)
{
    Ref<ID3D11Buffer> buffers[3];
    Ref<ID3D11ShaderResourceView> views[3];
    for (uint32_t k = 0; k < 3; ++k) {
        const Float4 element = BufferElement(k, 0);
        const D3D11_BUFFER_DESC desc {
            16, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16};
        const D3D11_SUBRESOURCE_DATA data {element.data(), 0, 0};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &data, &buffers[k]));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(buffers[k].get(), nullptr, &views[k]));
    }
    Bind(Stage::Pixel, {views[0].get(), views[1].get(), views[2].get()}, {});
    const std::vector<Float4> pixels = Run(Stage::Pixel,
                                           "StructuredBuffer<float4> items[3] : register(t0);\n"
                                           "float4 Read(uint2 p) { return items[2 - p.x][0]; }\n",
                                           3, 1);
    for (uint32_t x = 0; x < 3; ++x)
        EXPECT_EQ(BufferElement(2 - x, 0), pixels[x]) << "pixel " << x;
}

// Four threads write arrays of two UAVs at u1 and u2, each thread the element its id chooses:
// whole elements, members in place, raw stores and atomics, through the buffer's methods and the
// Interlocked intrinsics.
TEST_F(ResourceArraySelection, BufferArraysWriteTheElementAComputedIndexChooses)
{
    struct WriteCase {
        const char* name;
        bool raw;
        const char* declaration;
        const char* body; // with t, the thread's index, and k = t % 2, the element it writes
        std::array<uint32_t, 8> expected[2]; // each buffer's first eight words
    };
    const WriteCase cases[] = {
        {"whole structured elements",
         false,
         "RWStructuredBuffer<uint2> written[2] : register(u1);",
         "written[k][t / 2] = uint2(t, 10 + k);",
         {{0, 10, 2, 10, 0, 0, 0, 0}, {1, 11, 3, 11, 0, 0, 0, 0}}},
        {"members in place",
         false,
         "RWStructuredBuffer<uint2> written[2] : register(u1);",
         "if (t < 2) { written[k][0].y += 5 + k; written[k][1].x = t; }",
         {{0, 5, 0, 0, 0, 0, 0, 0}, {0, 6, 1, 0, 0, 0, 0, 0}}},
        {"InterlockedAdd on a structured member",
         false,
         "RWStructuredBuffer<uint> written[2] : register(u1);",
         "uint before; InterlockedAdd(written[k][3], 1 + k, before); InterlockedAdd(written[k][4], before);",
         {{0, 0, 0, 2, 1, 0, 0, 0}, {0, 0, 0, 4, 2, 0, 0, 0}}},
        {"raw stores",
         true,
         "RWByteAddressBuffer written[2] : register(u1);",
         "written[k].Store2(8 * (t / 2), uint2(t, 20 + k));",
         {{0, 20, 2, 20, 0, 0, 0, 0}, {1, 21, 3, 21, 0, 0, 0, 0}}},
        {"raw atomics",
         true,
         "RWByteAddressBuffer written[2] : register(u1);",
         "written[k].InterlockedAdd(28, 3); written[k].Store(4 * (t / 2), 7);",
         {{7, 7, 0, 0, 0, 0, 0, 6}, {7, 7, 0, 0, 0, 0, 0, 6}}},
        {"a declaration's initialiser",
         false,
         "RWStructuredBuffer<uint> written[2] : register(u1);",
         "const uint v = (written[k][t / 2] = 3 + t); written[k][2 + t / 2] = v + 10;",
         {{3, 5, 13, 15, 0, 0, 0, 0}, {4, 6, 14, 16, 0, 0, 0, 0}}},
        {"the conditions of an if and its else if",
         false,
         "RWStructuredBuffer<uint> written[2] : register(u1);",
         "[branch] if ((written[k][t / 2] += 5 + t) > 6) InterlockedAdd(written[k][4], 1);\n"
         "    else if ((written[k][6] += 1) > 0) written[k][5] = 9;",
         {{5, 7, 0, 0, 1, 9, 1, 0}, {6, 8, 0, 0, 1, 9, 1, 0}}},
        {"a while condition, again after each continue",
         false,
         "RWStructuredBuffer<uint> written[2] : register(u1);",
         "uint n = 0; while ((written[k][t / 2] += 1) < 3 + k) { n += 1; if (n > 0) continue; n += 100; }\n"
         "    written[k][4 + t / 2] = n;",
         {{3, 3, 0, 0, 2, 2, 0, 0}, {4, 4, 0, 0, 3, 3, 0, 0}}},
    };
    for (const WriteCase& write : cases) {
        SCOPED_TRACE(write.name);
        Ref<ID3D11Buffer> buffers[2];
        Ref<ID3D11UnorderedAccessView> views[2];
        const uint32_t zeros[8] {};
        for (size_t k = 0; k < 2; ++k) {
            const std::string declaration = write.declaration;
            const UINT stride = declaration.find("uint2>") != std::string::npos ? 8 : 4;
            const D3D11_BUFFER_DESC desc {32,
                                          D3D11_USAGE_DEFAULT,
                                          D3D11_BIND_UNORDERED_ACCESS,
                                          0,
                                          write.raw ? UINT {D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS}
                                                    : UINT {D3D11_RESOURCE_MISC_BUFFER_STRUCTURED},
                                          write.raw ? 0u : stride};
            const D3D11_SUBRESOURCE_DATA data {zeros, 0, 0};
            ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &data, &buffers[k]));
            D3D11_UNORDERED_ACCESS_VIEW_DESC view {};
            view.Format = write.raw ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_UNKNOWN;
            view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
            view.Buffer = {0, write.raw ? 8u : 32 / stride, write.raw ? UINT {D3D11_BUFFER_UAV_FLAG_RAW} : 0u};
            ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(buffers[k].get(), &view, &views[k]));
        }
        const std::string source = std::string(write.declaration) +
                                   "\n[numthreads(4, 1, 1)]\n"
                                   "void CSMain(uint3 id : SV_DispatchThreadID)\n"
                                   "{\n    uint t = id.x;\n    uint k = t % 2;\n    " +
                                   write.body + "\n}\n";
        const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
        Ref<ID3D11ComputeShader> compute;
        ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &compute));
        ID3D11UnorderedAccessView* bound[] = {views[0].get(), views[1].get()};
        mContext->CSSetUnorderedAccessViews(1, 2, bound, nullptr);
        mContext->CSSetShader(compute.get(), nullptr, 0);
        mContext->Dispatch(1, 1, 1);
        for (size_t k = 0; k < 2; ++k) {
            const std::vector<uint8_t> bytes = ReadBuffer(buffers[k].get());
            std::array<uint32_t, 8> words {};
            std::memcpy(words.data(), bytes.data(), sizeof(words));
            EXPECT_EQ(write.expected[k], words) << "buffer " << k;
        }
    }
}

// Structured UAVs of n uint words at u1 and u2, with views of the given flags.
struct UavPair {
    Ref<ID3D11Buffer> buffers[2];
    Ref<ID3D11UnorderedAccessView> views[2];
};

void MakeUavPair(ID3D11Device* device, UINT words, UINT flags, UavPair& pair)
{
    const std::vector<uint32_t> zeros(words);
    for (size_t k = 0; k < 2; ++k) {
        const D3D11_BUFFER_DESC desc {
            words * 4, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4};
        const D3D11_SUBRESOURCE_DATA data {zeros.data(), 0, 0};
        ASSERT_EQ(S_OK, device->CreateBuffer(&desc, &data, &pair.buffers[k]));
        D3D11_UNORDERED_ACCESS_VIEW_DESC view {};
        view.Format = DXGI_FORMAT_UNKNOWN;
        view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        view.Buffer = {0, words, flags};
        ASSERT_EQ(S_OK, device->CreateUnorderedAccessView(pair.buffers[k].get(), &view, &pair.views[k]));
    }
}

// AppendStructuredBuffer<uint> bins[2]: even threads append to the first, odd ones to the
// second, each element with its own hidden counter.
TEST_F(ResourceArraySelection, AppendArraysAppendToTheElementAComputedIndexChooses)
{
    UavPair bins;
    ASSERT_NO_FATAL_FAILURE(MakeUavPair(mDevice, 8, D3D11_BUFFER_UAV_FLAG_APPEND, bins));
    const std::vector<uint8_t> code = Compile(R"(
AppendStructuredBuffer<uint> bins[2] : register(u1);
[numthreads(8, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) { bins[id.x % 2].Append(100 + id.x); }
)",
                                              "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> compute;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &compute));
    ID3D11UnorderedAccessView* bound[] = {bins.views[0].get(), bins.views[1].get()};
    const UINT initialCounts[] = {0, 0};
    mContext->CSSetUnorderedAccessViews(1, 2, bound, initialCounts);
    mContext->CSSetShader(compute.get(), nullptr, 0);
    mContext->Dispatch(1, 1, 1);
    for (uint32_t k = 0; k < 2; ++k) {
        const D3D11_BUFFER_DESC countDesc {16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
        Ref<ID3D11Buffer> count;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&countDesc, nullptr, &count));
        mContext->CopyStructureCount(count.get(), 0, bins.views[k].get());
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mContext->Map(count.get(), 0, D3D11_MAP_READ, 0, &mapped));
        UINT appended = 0;
        std::memcpy(&appended, mapped.pData, 4);
        mContext->Unmap(count.get(), 0);
        EXPECT_EQ(4u, appended) << "bin " << k;
        const std::vector<uint8_t> bytes = ReadBuffer(bins.buffers[k].get());
        std::vector<uint32_t> words(4);
        std::memcpy(words.data(), bytes.data(), 16);
        std::sort(words.begin(), words.end());
        EXPECT_EQ((std::vector<uint32_t> {100 + k, 102 + k, 104 + k, 106 + k}), words) << "bin " << k;
    }
}

// A pixel shader writes hits[x % 2] in place per pixel: counting with InterlockedAdd, and through
// a declaration's initialiser and an if's condition, each statement written per element, chosen
// per pixel.
TEST_F(ResourceArraySelection, APixelShaderWritesTheUnorderedAccessElementItsPixelChooses)
{
    struct PixelCase {
        const char* writes; // with x, the pixel's column
        std::array<uint32_t, 4> expected[2];
    };
    const PixelCase cases[] = {
        {"InterlockedAdd(hits[x % 2][x / 2], 10 + x);", {{10, 12, 0, 0}, {11, 13, 0, 0}}},
        {"const uint v = (hits[x % 2][x / 2] = 10 + x);\n"
         "    if ((hits[x % 2][2 + x / 2] += v) > 11) return 0.5;",
         {{10, 12, 10, 12}, {11, 13, 11, 13}}},
    };
    for (const PixelCase& test : cases) {
        SCOPED_TRACE(test.writes);
        UavPair hits;
        ASSERT_NO_FATAL_FAILURE(MakeUavPair(mDevice, 4, 0, hits));
        const std::string source = std::string(R"(
RWStructuredBuffer<uint> hits[2] : register(u1);
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1);
}
float4 PSMain(float4 pos : SV_Position) : SV_Target
{
    uint x = uint(pos.x);
    )") + test.writes + R"(
    return 1;
}
)";
        Ref<ID3D11VertexShader> vertex(MakeVertexShader(source));
        Ref<ID3D11PixelShader> pixel(MakePixelShader(source));
        UseRenderTarget(4, 1);
        ID3D11RenderTargetView* targets[] = {mTargetView.get()};
        ID3D11UnorderedAccessView* bound[] = {hits.views[0].get(), hits.views[1].get()};
        mContext->OMSetRenderTargetsAndUnorderedAccessViews(1, targets, nullptr, 1, 2, bound, nullptr);
        mContext->VSSetShader(vertex.get(), nullptr, 0);
        mContext->PSSetShader(pixel.get(), nullptr, 0);
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->Draw(3, 0);
        for (uint32_t k = 0; k < 2; ++k) {
            const std::vector<uint8_t> bytes = ReadBuffer(hits.buffers[k].get());
            std::array<uint32_t, 4> words {};
            std::memcpy(words.data(), bytes.data(), sizeof(words));
            EXPECT_EQ(test.expected[k], words) << "buffer " << k;
        }
    }
}

} // namespace
} // namespace d3d11_test
