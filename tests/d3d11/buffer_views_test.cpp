// Buffers read through shader-resource views in every stage: typed ones (Buffer<T>) alone, beside
// a sampled texture, several of other element types, between textures in neighbouring slots, as
// an array, through a view of part of the buffer and from an empty slot; structured and raw ones
// (StructuredBuffer, ByteAddressBuffer) beside them; and typed unordered-access buffers
// (RWBuffer<T>) written by pixel and compute shaders.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

using Float4 = std::array<float, 4>;

// Element 0 and 1 of the float4 buffer.
const float kFloat4s[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.5f, 0.25f, 0.125f, 1};
const UINT kUints[] = {1, 2, 3};
const INT kInt2s[] = {0, 0, -2, 4};
const float kTextureTexel[] = {0.25f, 0, 0, 0};

const char* const kDrawStages = R"(
struct V { float4 pos : SV_Position; nointerpolation float4 color : COLOR0; };
struct CP { float4 pos : POSITION; float4 color : COLOR0; };
struct F { float e[3] : SV_TessFactor; float i : SV_InsideTessFactor; };

float4 FullScreen(uint id)
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0.5, 1);
}

V VSMain(uint id : SV_VertexID)
{
    V o;
    o.pos = FullScreen(id);
#if IN_VS
    o.color = Read();
#else
    o.color = 0;
#endif
    return o;
}

CP VSPatch(uint id : SV_VertexID) { CP o; o.pos = FullScreen(id); o.color = 0; return o; }

F Factors(InputPatch<CP, 3> patch) { F f; f.e[0] = f.e[1] = f.e[2] = 1; f.i = 1; return f; }

[domain("tri")] [partitioning("integer")] [outputtopology("triangle_cw")]
[outputcontrolpoints(3)] [patchconstantfunc("Factors")]
CP HSMain(InputPatch<CP, 3> patch, uint id : SV_OutputControlPointID)
{
    CP o = patch[id];
#if IN_HS
    o.color = Read();
#endif
    return o;
}

[domain("tri")]
V DSMain(F f, float3 uvw : SV_DomainLocation, const OutputPatch<CP, 3> patch)
{
    V o;
    o.pos = uvw.x * patch[0].pos + uvw.y * patch[1].pos + uvw.z * patch[2].pos;
#if IN_DS
    o.color = Read();
#else
    o.color = patch[0].color;
#endif
    return o;
}

[maxvertexcount(3)]
void GSMain(triangle V input[3], inout TriangleStream<V> stream)
{
    for (int i = 0; i < 3; ++i) {
        V o = input[i];
        o.color = Read();
        stream.Append(o);
    }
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

enum class StageUnderTest { Vertex, Hull, Domain, Geometry, Pixel, Compute };

struct StageCase {
    StageUnderTest stage;
    const char* name;
    const char* define;
};

const StageCase kStages[] = {
    {StageUnderTest::Vertex, "vertex", "IN_VS"}, {StageUnderTest::Hull, "hull", "IN_HS"},
    {StageUnderTest::Domain, "domain", "IN_DS"}, {StageUnderTest::Geometry, "geometry", "IN_GS"},
    {StageUnderTest::Pixel, "pixel", "IN_PS"},   {StageUnderTest::Compute, "compute", "IN_CS"},
};

class BufferViews : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        mFloat4s.Attach(MakeBuffer(D3D11_BIND_SHADER_RESOURCE, kFloat4s, sizeof(kFloat4s)));
        mUints.Attach(MakeBuffer(D3D11_BIND_SHADER_RESOURCE, kUints, sizeof(kUints)));
        mInt2s.Attach(MakeBuffer(D3D11_BIND_SHADER_RESOURCE, kInt2s, sizeof(kInt2s)));
        mFloat4View.Attach(MakeView(mFloat4s.get(), DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 2));
        mSecondFloat4View.Attach(MakeView(mFloat4s.get(), DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 1));
        mUintView.Attach(MakeView(mUints.get(), DXGI_FORMAT_R32_UINT, 0, 3));
        mInt2View.Attach(MakeView(mInt2s.get(), DXGI_FORMAT_R32G32_SINT, 0, 2));
        const D3D11_BUFFER_DESC structuredDesc {sizeof(kFloat4s),
                                                D3D11_USAGE_DEFAULT,
                                                D3D11_BIND_SHADER_RESOURCE,
                                                0,
                                                D3D11_RESOURCE_MISC_BUFFER_STRUCTURED,
                                                16};
        const D3D11_SUBRESOURCE_DATA float4s {kFloat4s, 0, 0};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&structuredDesc, &float4s, &mStructured));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mStructured.get(), nullptr, &mStructuredView));
        const D3D11_BUFFER_DESC rawDesc {sizeof(kFloat4s),
                                         D3D11_USAGE_DEFAULT,
                                         D3D11_BIND_SHADER_RESOURCE,
                                         0,
                                         D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS,
                                         0};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&rawDesc, &float4s, &mRaw));
        D3D11_SHADER_RESOURCE_VIEW_DESC rawView {};
        rawView.Format = DXGI_FORMAT_R32_TYPELESS;
        rawView.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
        rawView.BufferEx = {0, 8, D3D11_BUFFEREX_SRV_FLAG_RAW};
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mRaw.get(), &rawView, &mRawView));
        const D3D11_TEXTURE2D_DESC textureDesc {
            1, 1, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
        const D3D11_SUBRESOURCE_DATA texel {kTextureTexel, sizeof(kTextureTexel), 0};
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&textureDesc, &texel, &mTexture));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.get(), nullptr, &mTextureView));
        const D3D11_SAMPLER_DESC samplerDesc = PointClampSamplerDesc();
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&samplerDesc, &mSampler));
    }

    void TearDown() override
    {
        mContext->ClearState();
        mFloat4View.Reset();
        mSecondFloat4View.Reset();
        mUintView.Reset();
        mInt2View.Reset();
        mStructuredView.Reset();
        mRawView.Reset();
        mTextureView.Reset();
        mStructured.Reset();
        mRaw.Reset();
        mFloat4s.Reset();
        mUints.Reset();
        mInt2s.Reset();
        mTexture.Reset();
        mSampler.Reset();
        mPlainVertex.Reset();
        mPlainPatchVertex.Reset();
        mPlainHull.Reset();
        mPlainDomain.Reset();
        mPlainPixel.Reset();
        DeviceTest::TearDown();
    }

    ID3D11ShaderResourceView* MakeView(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT first, UINT count)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        desc.Buffer.FirstElement = first;
        desc.Buffer.NumElements = count;
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(buffer, &desc, &view));
        return view;
    }

    // t0 to t3, and the point sampler at s0, of the stage.
    void Bind(StageUnderTest stage, const std::array<ID3D11ShaderResourceView*, 4>& resources)
    {
        ID3D11ShaderResourceView* const* views = resources.data();
        ID3D11SamplerState* samplers[] = {mSampler.get()};
        switch (stage) {
        case StageUnderTest::Vertex:
            mContext->VSSetShaderResources(0, 4, views);
            mContext->VSSetSamplers(0, 1, samplers);
            break;
        case StageUnderTest::Hull:
            mContext->HSSetShaderResources(0, 4, views);
            mContext->HSSetSamplers(0, 1, samplers);
            break;
        case StageUnderTest::Domain:
            mContext->DSSetShaderResources(0, 4, views);
            mContext->DSSetSamplers(0, 1, samplers);
            break;
        case StageUnderTest::Geometry:
            mContext->GSSetShaderResources(0, 4, views);
            mContext->GSSetSamplers(0, 1, samplers);
            break;
        case StageUnderTest::Pixel:
            mContext->PSSetShaderResources(0, 4, views);
            mContext->PSSetSamplers(0, 1, samplers);
            break;
        case StageUnderTest::Compute:
            mContext->CSSetShaderResources(0, 4, views);
            mContext->CSSetSamplers(0, 1, samplers);
            break;
        }
    }

    template <typename Shader>
    Shader* Make(const std::string& source, const char* entry, const char* profile)
    {
        const std::vector<uint8_t> code = Compile(source, entry, profile);
        Shader* shader = nullptr;
        HRESULT result = E_FAIL;
        if constexpr (std::is_same_v<Shader, ID3D11VertexShader>)
            result = mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &shader);
        else if constexpr (std::is_same_v<Shader, ID3D11HullShader>)
            result = mDevice->CreateHullShader(code.data(), code.size(), nullptr, &shader);
        else if constexpr (std::is_same_v<Shader, ID3D11DomainShader>)
            result = mDevice->CreateDomainShader(code.data(), code.size(), nullptr, &shader);
        else if constexpr (std::is_same_v<Shader, ID3D11GeometryShader>)
            result = mDevice->CreateGeometryShader(code.data(), code.size(), nullptr, &shader);
        else if constexpr (std::is_same_v<Shader, ID3D11PixelShader>)
            result = mDevice->CreatePixelShader(code.data(), code.size(), nullptr, &shader);
        else
            result = mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader);
        EXPECT_EQ(S_OK, result) << entry;
        return shader;
    }

    // A draw whose stage under test comes from source; the other stages read nothing.
    Float4 DrawWith(StageUnderTest stage, const std::string& source)
    {
        if (!mPlainPixel) {
            const std::string plain = std::string("float4 Read() { return 0; }\n") + kDrawStages;
            mPlainVertex.Attach(Make<ID3D11VertexShader>(plain, "VSMain", "vs_5_0"));
            mPlainPatchVertex.Attach(Make<ID3D11VertexShader>(plain, "VSPatch", "vs_5_0"));
            mPlainHull.Attach(Make<ID3D11HullShader>(plain, "HSMain", "hs_5_0"));
            mPlainDomain.Attach(Make<ID3D11DomainShader>(plain, "DSMain", "ds_5_0"));
            mPlainPixel.Attach(Make<ID3D11PixelShader>(plain, "PSMain", "ps_5_0"));
        }
        UseRenderTarget(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT);
        const float clear[4] = {-1, -1, -1, -1};
        mContext->ClearRenderTargetView(mTargetView.get(), clear);
        const bool tessellated = stage == StageUnderTest::Hull || stage == StageUnderTest::Domain;
        Ref<ID3D11VertexShader> vertex;
        Ref<ID3D11HullShader> hull;
        Ref<ID3D11DomainShader> domain;
        Ref<ID3D11GeometryShader> geometry;
        Ref<ID3D11PixelShader> pixel;
        switch (stage) {
        case StageUnderTest::Vertex: vertex.Attach(Make<ID3D11VertexShader>(source, "VSMain", "vs_5_0")); break;
        case StageUnderTest::Hull: hull.Attach(Make<ID3D11HullShader>(source, "HSMain", "hs_5_0")); break;
        case StageUnderTest::Domain: domain.Attach(Make<ID3D11DomainShader>(source, "DSMain", "ds_5_0")); break;
        case StageUnderTest::Geometry: geometry.Attach(Make<ID3D11GeometryShader>(source, "GSMain", "gs_5_0")); break;
        case StageUnderTest::Pixel: pixel.Attach(Make<ID3D11PixelShader>(source, "PSMain", "ps_5_0")); break;
        case StageUnderTest::Compute: break;
        }
        ID3D11VertexShader* plainVertex = tessellated ? mPlainPatchVertex.get() : mPlainVertex.get();
        mContext->VSSetShader(vertex ? vertex.get() : plainVertex, nullptr, 0);
        mContext->HSSetShader(hull ? hull.get() : tessellated ? mPlainHull.get() : nullptr, nullptr, 0);
        mContext->DSSetShader(domain ? domain.get() : tessellated ? mPlainDomain.get() : nullptr, nullptr, 0);
        mContext->GSSetShader(geometry.get(), nullptr, 0);
        mContext->PSSetShader(pixel ? pixel.get() : mPlainPixel.get(), nullptr, 0);
        mContext->IASetInputLayout(nullptr);
        mContext->IASetPrimitiveTopology(tessellated ? D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST
                                                     : D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->Draw(3, 0);
        const std::vector<uint8_t> bytes = ReadBytes(mTarget.get(), 0, 16);
        Float4 color {};
        std::memcpy(color.data(), bytes.data(), sizeof(color));
        return color;
    }

    Ref<ID3D11Buffer> mFloat4s;
    Ref<ID3D11Buffer> mUints;
    Ref<ID3D11Buffer> mInt2s;
    Ref<ID3D11ShaderResourceView> mFloat4View;
    Ref<ID3D11ShaderResourceView> mSecondFloat4View; // element 1 only
    Ref<ID3D11ShaderResourceView> mUintView;
    Ref<ID3D11ShaderResourceView> mInt2View;
    Ref<ID3D11Buffer> mStructured; // the float4s again, as structured and as raw buffers
    Ref<ID3D11ShaderResourceView> mStructuredView;
    Ref<ID3D11Buffer> mRaw;
    Ref<ID3D11ShaderResourceView> mRawView;
    Ref<ID3D11Texture2D> mTexture;
    Ref<ID3D11ShaderResourceView> mTextureView;
    Ref<ID3D11SamplerState> mSampler;
    // The stages a draw does not test, made at the first draw.
    Ref<ID3D11VertexShader> mPlainVertex;
    Ref<ID3D11VertexShader> mPlainPatchVertex;
    Ref<ID3D11HullShader> mPlainHull;
    Ref<ID3D11DomainShader> mPlainDomain;
    Ref<ID3D11PixelShader> mPlainPixel;
};

TEST_F(BufferViews, EveryStageReadsBuffersBesideOtherResources)
{
    struct Case {
        const char* name;
        const char* resources; // declarations and Read()
        std::array<ID3D11ShaderResourceView*, 4> views; // t0 to t3
        Float4 read;
    };
    ID3D11ShaderResourceView* const texture = mTextureView.get();
    ID3D11ShaderResourceView* const float4s = mFloat4View.get();
    ID3D11ShaderResourceView* const second = mSecondFloat4View.get();
    ID3D11ShaderResourceView* const structured = mStructuredView.get();
    const Case cases[] = {
        {"beside a sampled texture",
         R"(
Texture2D tex : register(t0);
SamplerState smp : register(s0);
Buffer<float4> a : register(t1);
float4 Read() { return a.Load(1) + tex.SampleLevel(smp, float2(0.5, 0.5), 0); })",
         {texture, float4s, nullptr, nullptr},
         {0.75f, 0.25f, 0.125f, 1}},
        {"several of other element types",
         R"(
Buffer<float4> a : register(t1);
Buffer<uint> b : register(t2);
Buffer<int2> c : register(t3);
float4 Read() { return a[0] + float4(b.Load(2), c.Load(1), 0) / 8; })",
         {nullptr, float4s, mUintView.get(), mInt2View.get()},
         {0.5f, 0, 0.875f, 0.5f}},
        {"between textures in neighbouring slots",
         R"(
Texture2D<float4> below : register(t0);
Buffer<float4> a : register(t1);
Texture2D<float4> above : register(t2);
float4 Read() { return below.Load(int3(0, 0, 0)) + a.Load(0) + above.Load(int3(0, 0, 0)); })",
         {texture, float4s, texture, nullptr},
         {0.625f, 0.25f, 0.375f, 0.5f}},
        {"an array of typed buffers",
         R"(
Buffer<float4> pair[2] : register(t1);
float4 Read() { return pair[0].Load(0) + pair[1].Load(0); })",
         {nullptr, float4s, second, nullptr},
         {0.625f, 0.5f, 0.5f, 1.5f}},
        {"through a view of part of the buffer",
         R"(
Buffer<float4> part : register(t3);
float4 Read() { return part.Load(0); })",
         {nullptr, nullptr, nullptr, second},
         {0.5f, 0.25f, 0.125f, 1}},
        {"two structured buffers of one element beside a typed one",
         R"(
StructuredBuffer<float4> s : register(t2);
Buffer<float4> a : register(t1);
StructuredBuffer<float4> t : register(t0);
float4 Read() { return s[0] + t[1] - a[0]; })",
         {structured, float4s, structured, nullptr},
         {0.5f, 0.25f, 0.125f, 1}},
        {"a raw buffer beside a texture",
         R"(
Texture2D<float4> tex : register(t0);
ByteAddressBuffer r : register(t3);
float4 Read() { return asfloat(r.Load4(16)) + tex.Load(int3(0, 0, 0)); })",
         {texture, nullptr, nullptr, mRawView.get()},
         {0.75f, 0.25f, 0.125f, 1}},
    };
    for (const StageCase& stage : kStages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stage.name) + " shader, " + c.name);
            mContext->ClearState();
            Bind(stage.stage, c.views);
            const std::string source = std::string("#define ") + stage.define + " 1\n" + c.resources + "\n" +
                                       (stage.stage == StageUnderTest::Compute ? "" : kDrawStages);
            const Float4 read = stage.stage == StageUnderTest::Compute ? DispatchForFloat4(source)
                                                                       : DrawWith(stage.stage, source);
            EXPECT_EQ(c.read, read);
        }
    }
}

TEST_F(BufferViews, ViewsOfBuffersAreCheckedAsTheRuntimeChecksThem)
{
    Ref<ID3D11Buffer> vertices(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, kFloat4s, sizeof(kFloat4s)));
    auto view = [](D3D11_SRV_DIMENSION dimension, DXGI_FORMAT format, UINT first, UINT count, UINT flags = 0) {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = format;
        desc.ViewDimension = dimension;
        desc.BufferEx = {first, count, flags};
        return desc;
    };
    const D3D11_SRV_DIMENSION buffer = D3D11_SRV_DIMENSION_BUFFER;
    const D3D11_SRV_DIMENSION bufferEx = D3D11_SRV_DIMENSION_BUFFEREX;
    struct Case {
        const char* name;
        ID3D11Buffer* resource;
        D3D11_SHADER_RESOURCE_VIEW_DESC desc;
        bool nullDesc;
        HRESULT expected;
        const char* named;
    };
    const Case cases[] = {
        {"typed, all elements", mFloat4s.get(), view(buffer, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 2), false, S_OK, ""},
        {"typed through BufferEx", mFloat4s.get(), view(bufferEx, DXGI_FORMAT_R32_FLOAT, 4, 4), false, S_OK, ""},
        {"without a description", mFloat4s.get(), {}, true, E_INVALIDARG, "needs a description"},
        {"not bound for shaders", vertices.get(), view(buffer, DXGI_FORMAT_R32_FLOAT, 0, 1), false, E_INVALIDARG,
         "D3D11_BIND_SHADER_RESOURCE"},
        {"a texture dimension", mFloat4s.get(), view(D3D11_SRV_DIMENSION_TEXTURE2D, DXGI_FORMAT_R32_FLOAT, 0, 1), false,
         E_INVALIDARG, "ViewDimension 4"},
        {"a typeless element", mFloat4s.get(), view(buffer, DXGI_FORMAT_R32_TYPELESS, 0, 1), false, E_INVALIDARG,
         "Format 39"},
        {"past the end", mFloat4s.get(), view(buffer, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 2), false, E_INVALIDARG,
         "NumElements 2"},
        {"no elements", mFloat4s.get(), view(buffer, DXGI_FORMAT_R32_FLOAT, 0, 0), false, E_INVALIDARG,
         "NumElements 0"},
        {"unknown BufferEx flags", mFloat4s.get(), view(bufferEx, DXGI_FORMAT_R32_FLOAT, 0, 1, 2), false, E_INVALIDARG,
         "Flags 0x2"},
        {"typed, off a 16-byte boundary", mFloat4s.get(), view(buffer, DXGI_FORMAT_R32_FLOAT, 1, 1), false, S_OK, ""},
        {"an sRGB element", mFloat4s.get(), view(buffer, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 0, 1), false, E_INVALIDARG,
         "Format 29"},
        {"structured, all elements", mStructured.get(), {}, true, S_OK, ""},
        {"structured, the second element", mStructured.get(), view(buffer, DXGI_FORMAT_UNKNOWN, 1, 1), false, S_OK, ""},
        {"structured with a format", mStructured.get(), view(buffer, DXGI_FORMAT_R32_FLOAT, 0, 1), false, E_INVALIDARG,
         "Format UNKNOWN, not 41"},
        {"structured past the end", mStructured.get(), view(buffer, DXGI_FORMAT_UNKNOWN, 0, 3), false, E_INVALIDARG,
         "NumElements 3"},
        {"raw", mRaw.get(), view(bufferEx, DXGI_FORMAT_R32_TYPELESS, 0, 8, D3D11_BUFFEREX_SRV_FLAG_RAW), false, S_OK,
         ""},
        {"raw over a buffer without raw views", mFloat4s.get(),
         view(bufferEx, DXGI_FORMAT_R32_TYPELESS, 0, 8, D3D11_BUFFEREX_SRV_FLAG_RAW), false, E_INVALIDARG,
         "BUFFER_ALLOW_RAW_VIEWS"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Ref<ID3D11ShaderResourceView> created;
        DebugOutput output;
        EXPECT_EQ(test.expected,
                  mDevice->CreateShaderResourceView(test.resource, test.nullDesc ? nullptr : &test.desc, &created));
        const std::string message = output.Stop();
        EXPECT_NE(std::string::npos, message.find(test.named)) << message;
        EXPECT_EQ(test.expected == S_OK, message.empty()) << message;
    }
}

// Direct3D reads 0 in every component from an empty slot, whatever the element type.
TEST_F(BufferViews, AnEmptySlotReadsZero)
{
    const char* const declarations[][2] = {
        {"Buffer<float4>", "a.Load(5)"},
        {"Buffer<int4>", "float4(a.Load(0))"},
        {"Buffer<uint2>", "float4(a.Load(0), 0, 0)"},
        {"StructuredBuffer<float4>", "a[3]"},
        {"ByteAddressBuffer", "asfloat(a.Load4(32))"},
    };
    for (const auto& [type, read] : declarations) {
        SCOPED_TRACE(type);
        mContext->ClearState();
        const std::string source = std::string("#define IN_PS 1\n") + type + " a : register(t2);\n" +
                                   "float4 Read() { return " + read + "; }\n" + kDrawStages;
        EXPECT_EQ((Float4 {0, 0, 0, 0}), DrawWith(StageUnderTest::Pixel, source));
    }
}

// A pixel shader writes a typed buffer through a view bound beside the render target.
TEST_F(BufferViews, APixelShaderWritesATypedUnorderedAccessBuffer)
{
    const UINT zeros[4] = {};
    Ref<ID3D11Buffer> output(MakeBuffer(D3D11_BIND_UNORDERED_ACCESS, zeros, sizeof(zeros)));
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc {};
    desc.Format = DXGI_FORMAT_R32_UINT;
    desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    desc.Buffer.NumElements = 4;
    Ref<ID3D11UnorderedAccessView> view;
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(output.get(), &desc, &view));
    UseRenderTarget(4, 1);
    const std::string vertex = std::string("float4 Read() { return 0; }\n") + kDrawStages;
    Ref<ID3D11VertexShader> vertexShader(Make<ID3D11VertexShader>(vertex, "VSMain", "vs_5_0"));
    Ref<ID3D11PixelShader> pixel(Make<ID3D11PixelShader>(R"(
RWBuffer<uint> written : register(u1);
float4 PSMain(float4 pos : SV_Position) : SV_Target
{
    written[uint(pos.x)] = 10 + uint(pos.x);
    return 1;
}
)",
                                                         "PSMain", "ps_5_0"));
    ID3D11RenderTargetView* targets[] = {mTargetView.get()};
    ID3D11UnorderedAccessView* views[] = {view.get()};
    mContext->OMSetRenderTargetsAndUnorderedAccessViews(1, targets, nullptr, 1, 1, views, nullptr);
    mContext->VSSetShader(vertexShader.get(), nullptr, 0);
    mContext->PSSetShader(pixel.get(), nullptr, 0);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->Draw(3, 0);
    const Float4 read = ReadFloat4(output.get());
    UINT words[4] = {};
    std::memcpy(words, read.data(), sizeof(words));
    EXPECT_EQ((std::array<UINT, 4> {10, 11, 12, 13}), std::to_array(words));
}

} // namespace
} // namespace d3d11_test
