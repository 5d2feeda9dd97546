// Views of some slices of a layered texture, a volume's W slices and a 2D array's slices alike:
// render-target views whose slice a geometry shader's SV_RenderTargetArrayIndex picks (an index
// past the view rendering to its first slice), or that render to their first slice without it;
// several such targets at once; and unordered-access views whose loads, stores, atomics and
// GetDimensions keep to the view, in compute and pixel shaders, reading 0 and dropping writes
// outside it. Every slice outside a view must keep what it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

constexpr UINT kWidth = 4;
constexpr UINT kHeight = 1;
constexpr UINT kDepth = 6;
constexpr UINT kAll = UINT(-1);

// The layered textures under test: a volume's W slices, and a 2D array's slices, whose views
// Direct3D treats alike.
enum class Kind { Volume, Array };
constexpr Kind kKinds[] = {Kind::Volume, Kind::Array};

const char* NameOf(Kind kind)
{
    return kind == Kind::Volume ? "volume" : "2D array";
}

// Texel (x, 0) of slice z starts as 100 + z.
using Texels = std::vector<uint32_t>; // kDepth slices of kWidth texels, as 32-bit words

class VolumeViews : public DrawTest {
protected:
    void TearDown() override
    {
        mGeometry.Reset();
        DrawTest::TearDown();
    }

    // 4 x 1 texels by 6 slices of R32_FLOAT (as render target) or R32_UINT (as unordered-access view).
    ID3D11Resource* MakeLayers(Kind kind, DXGI_FORMAT format)
    {
        Texels initial;
        for (UINT z = 0; z < kDepth; ++z)
            for (UINT x = 0; x < kWidth; ++x) {
                const float asFloat = float(100 + z);
                uint32_t word = 100 + z;
                if (format == DXGI_FORMAT_R32_FLOAT)
                    std::memcpy(&word, &asFloat, 4);
                initial.push_back(word);
            }
        const UINT bind = format == DXGI_FORMAT_R32_FLOAT ? D3D11_BIND_RENDER_TARGET : D3D11_BIND_UNORDERED_ACCESS;
        if (kind == Kind::Volume) {
            const D3D11_SUBRESOURCE_DATA data {initial.data(), kWidth * 4, kWidth * kHeight * 4};
            const D3D11_TEXTURE3D_DESC desc {kWidth, kHeight, kDepth, 1, format, D3D11_USAGE_DEFAULT, bind, 0, 0};
            ID3D11Texture3D* volume = nullptr;
            EXPECT_EQ(S_OK, mDevice->CreateTexture3D(&desc, &data, &volume));
            return volume;
        }
        std::vector<D3D11_SUBRESOURCE_DATA> data;
        for (UINT z = 0; z < kDepth; ++z)
            data.push_back({&initial[z * kWidth], kWidth * 4, 0});
        const D3D11_TEXTURE2D_DESC desc {kWidth, kHeight, 1, kDepth, format, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
        ID3D11Texture2D* array = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, data.data(), &array));
        return array;
    }

    Texels Read(ID3D11Resource* layers)
    {
        Ref<ID3D11Resource> staging;
        D3D11_RESOURCE_DIMENSION dimension {};
        layers->GetType(&dimension);
        if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D) {
            D3D11_TEXTURE3D_DESC desc {};
            static_cast<ID3D11Texture3D*>(layers)->GetDesc(&desc);
            desc.Usage = D3D11_USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
            ID3D11Texture3D* created = nullptr;
            EXPECT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, &created));
            staging.Attach(created);
        } else {
            D3D11_TEXTURE2D_DESC desc {};
            static_cast<ID3D11Texture2D*>(layers)->GetDesc(&desc);
            desc.Usage = D3D11_USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
            ID3D11Texture2D* created = nullptr;
            EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &created));
            staging.Attach(created);
        }
        if (!staging)
            return {};
        mContext->CopyResource(staging.get(), layers);
        const bool volume = dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D;
        Texels words(kWidth * kDepth);
        for (UINT z = 0; z < kDepth; ++z) {
            const UINT subresource = volume ? 0 : z;
            D3D11_MAPPED_SUBRESOURCE mapped {};
            EXPECT_EQ(S_OK, mContext->Map(staging.get(), subresource, D3D11_MAP_READ, 0, &mapped));
            if (!mapped.pData)
                return {};
            std::memcpy(&words[z * kWidth],
                        static_cast<const uint8_t*>(mapped.pData) + (volume ? z * mapped.DepthPitch : 0), kWidth * 4);
            mContext->Unmap(staging.get(), subresource);
        }
        return words;
    }

    // The float every texel of each slice holds; NaN for a slice whose texels differ.
    std::vector<float> SliceValues(ID3D11Resource* layers)
    {
        const Texels words = Read(layers);
        std::vector<float> values;
        for (UINT z = 0; z < kDepth && words.size() == kWidth * kDepth; ++z) {
            float first = 0;
            std::memcpy(&first, &words[z * kWidth], 4);
            for (UINT x = 1; x < kWidth; ++x)
                if (words[z * kWidth + x] != words[z * kWidth])
                    first = std::nanf("");
            values.push_back(first);
        }
        return values;
    }

    // Direct3D takes -1 for "every W slice from the first"; an array view names its count.
    static UINT Count(Kind kind, UINT first, UINT size)
    {
        return kind == Kind::Array && size == kAll ? kDepth - first : size;
    }

    ID3D11RenderTargetView* TargetView(ID3D11Resource* layers, Kind kind, UINT first, UINT size)
    {
        D3D11_RENDER_TARGET_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_R32_FLOAT;
        if (kind == Kind::Volume) {
            desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE3D;
            desc.Texture3D = {0, first, size};
        } else {
            desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
            desc.Texture2DArray = {0, first, Count(kind, first, size)};
        }
        ID3D11RenderTargetView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateRenderTargetView(layers, &desc, &view));
        return view;
    }

    ID3D11UnorderedAccessView* AccessView(ID3D11Resource* layers, Kind kind, UINT first, UINT size)
    {
        D3D11_UNORDERED_ACCESS_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_R32_UINT;
        if (kind == Kind::Volume) {
            desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
            desc.Texture3D = {0, first, size};
        } else {
            desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2DARRAY;
            desc.Texture2DArray = {0, first, Count(kind, first, size)};
        }
        ID3D11UnorderedAccessView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateUnorderedAccessView(layers, &desc, &view));
        return view;
    }

    // Draws a full-screen triangle into the bound targets: once per index with a geometry shader
    // that writes it as SV_RenderTargetArrayIndex, or once without a geometry shader (no
    // indices). Target n gets 10 * (n + 1) + the primitive's place in indices, or + the index
    // the pixel shader reads back (readsIndex). With streamOut the geometry shader also streams
    // each vertex's place into it.
    void DrawSlices(const std::vector<int>& indices, UINT targetCount = 1, bool readsIndex = false,
                    ID3D11Buffer* streamOut = nullptr)
    {
        const D3D11_VIEWPORT viewport {0, 0, float(kWidth), float(kHeight), 0, 1};
        mContext->RSSetViewports(1, &viewport);
        std::string outputs;
        for (UINT n = 0; n < targetCount; ++n)
            outputs += " float t" + std::to_string(n) + " : SV_Target" + std::to_string(n) + ";";
        std::string writes;
        for (UINT n = 0; n < targetCount; ++n)
            writes += " o.t" + std::to_string(n) + " = " + std::to_string(10 * (n + 1)) + " + place;";
        std::string list;
        for (int index : indices)
            list += (list.empty() ? "" : ", ") + std::to_string(index);
        const std::string source = "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
                                   "struct GSOut { float4 pos : SV_Position; float place : PLACE;"
                                   " uint slice : SV_RenderTargetArrayIndex; };\n"
                                   "struct PSOut {" +
                                   outputs +
                                   " };\n"
                                   "static const int kIndices[" +
                                   std::to_string(std::max<size_t>(indices.size(), 1)) + "] = {" +
                                   (list.empty() ? "0" : list) +
                                   "};\n"
                                   "[maxvertexcount(48)]\n"
                                   "void GSMain(triangle VSOut input[3], inout TriangleStream<GSOut> stream)\n"
                                   "{\n"
                                   "    [unroll] for (uint p = 0; p < " +
                                   std::to_string(indices.size()) +
                                   "; ++p) {\n"
                                   "        for (int v = 0; v < 3; ++v) {\n"
                                   "            GSOut o; o.pos = input[v].pos; o.place = p; o.slice = kIndices[p];\n"
                                   "            stream.Append(o);\n"
                                   "        }\n"
                                   "        stream.RestartStrip();\n"
                                   "    }\n"
                                   "}\n"
                                   "struct PSIn { float4 pos : SV_Position; float place : PLACE;"
                                   " uint slice : SV_RenderTargetArrayIndex; };\n"
                                   "PSOut PSMain(PSIn i) { PSOut o; const float place = " +
                                   (readsIndex ? "i.slice;" : "i.place;") + writes + " return o; }\n";
        mGeometry.Reset();
        if (!indices.empty()) {
            const std::vector<uint8_t> code = Compile(source, "GSMain", "gs_5_0");
            const D3D11_SO_DECLARATION_ENTRY place {0, "PLACE", 0, 0, 1, 0};
            const UINT stride = 4;
            ASSERT_EQ(S_OK, streamOut ? mDevice->CreateGeometryShaderWithStreamOutput(
                                            code.data(), code.size(), &place, 1, &stride, 1, 0, nullptr, &mGeometry)
                                      : mDevice->CreateGeometryShader(code.data(), code.size(), nullptr, &mGeometry));
        }
        const UINT offset = 0;
        mContext->SOSetTargets(streamOut ? 1 : 0, &streamOut, &offset);
        mContext->GSSetShader(mGeometry.get(), nullptr, 0);
        if (indices.empty()) {
            // Without a geometry shader every primitive is the first (place 0), and its index 0.
            DrawFullScreen("struct PSOut {" + outputs +
                           " };\nPSOut PSMain(float4 pos : SV_Position, uint slice : SV_RenderTargetArrayIndex)"
                           " { PSOut o; const float place = " +
                           (readsIndex ? "slice;" : "0;") + writes + " return o; }\n");
        } else {
            DrawFullScreen(source);
        }
        mContext->GSSetShader(nullptr, nullptr, 0);
        mContext->SOSetTargets(0, nullptr, nullptr);
    }

    Ref<ID3D11GeometryShader> mGeometry;
};

std::string Slices(const std::vector<float>& values)
{
    std::string text;
    for (float value : values)
        text += std::to_string(int(value)) + " ";
    return text;
}

TEST_F(VolumeViews, ATargetViewOfSomeWSlicesRendersOnlyToThem)
{
    struct Case {
        const char* name;
        UINT first, size;
        std::vector<int> indices; // SV_RenderTargetArrayIndex of each primitive; none: no geometry shader
        std::vector<float> expected;
        bool readsIndex = false; // the pixel shader writes the index it reads, not the primitive's place
    };
    const Case cases[] = {
        {"slices 1 to 3, an index past them renders to slice 1", 1, 3, {0, 1, 2, 5}, {100, 13, 11, 12, 104, 105}},
        {"slices 2 to the end", 2, kAll, {0, 1, 2, 3}, {100, 101, 10, 11, 12, 13}},
        {"a negative index renders to the first slice", 2, 3, {1, -1}, {100, 101, 11, 10, 104, 105}},
        {"slices 3 and 4 without an index render to slice 3", 3, 2, {}, {100, 101, 102, 10, 104, 105}},
        {"every slice, an index past them renders to slice 0", 0, kAll, {4, 6}, {11, 101, 102, 103, 10, 105}},
        {"slice 4 alone takes every index", 4, 1, {0, 3}, {100, 101, 102, 103, 11, 105}},
        {"the pixel shader reads the index written", 2, 3, {2, 0, 1}, {100, 101, 10, 11, 12, 105}, true},
        {"without an index the pixel shader reads 0", 3, 2, {}, {100, 101, 102, 10, 104, 105}, true},
        {"the pixel shader reads an index past the view unchanged",
         2,
         3,
         {0, 1, 2, 5},
         {100, 101, 15, 11, 12, 105},
         true},
    };
    for (Kind kind : kKinds) {
        for (const Case& test : cases) {
            Ref<ID3D11Resource> layers(MakeLayers(kind, DXGI_FORMAT_R32_FLOAT));
            Ref<ID3D11RenderTargetView> view(TargetView(layers.get(), kind, test.first, test.size));
            ID3D11RenderTargetView* targets[] = {view.get()};
            mContext->OMSetRenderTargets(1, targets, nullptr);
            DrawSlices(test.indices, 1, test.readsIndex);
            mContext->OMSetRenderTargets(0, nullptr, nullptr);
            const std::vector<float> values = SliceValues(layers.get());
            EXPECT_EQ(test.expected, values) << NameOf(kind) << ", " << test.name << ": " << Slices(values);
        }
    }
}

// A geometry shader that streams out hands the pixel shader the index as written too, and what
// it streams out is only what its declaration names.
TEST_F(VolumeViews, AGeometryShaderThatStreamsOutPassesTheIndexWritten)
{
    for (Kind kind : kKinds) {
        Ref<ID3D11Resource> layers(MakeLayers(kind, DXGI_FORMAT_R32_FLOAT));
        Ref<ID3D11RenderTargetView> view(TargetView(layers.get(), kind, 2, 3));
        ID3D11RenderTargetView* targets[] = {view.get()};
        mContext->OMSetRenderTargets(1, targets, nullptr);
        const std::vector<float> before(16, -1.0f);
        Ref<ID3D11Buffer> captured(
            MakeBuffer(D3D11_BIND_STREAM_OUTPUT, before.data(), UINT(before.size() * sizeof(float))));
        DrawSlices({0, 1, 2, 5}, 1, true, captured.get());
        mContext->OMSetRenderTargets(0, nullptr, nullptr);
        const std::vector<float> values = SliceValues(layers.get());
        EXPECT_EQ((std::vector<float> {100, 101, 15, 11, 12, 105}), values) << NameOf(kind) << ": " << Slices(values);
        const std::vector<uint8_t> bytes = ReadBuffer(captured.get());
        std::vector<float> places(bytes.size() / sizeof(float));
        std::memcpy(places.data(), bytes.data(), places.size() * sizeof(float));
        EXPECT_EQ((std::vector<float> {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, -1, -1, -1, -1}), places) << NameOf(kind);
    }
}

TEST_F(VolumeViews, ClearingATargetViewOfSomeSlicesClearsOnlyThem)
{
    for (Kind kind : kKinds) {
        Ref<ID3D11Resource> layers(MakeLayers(kind, DXGI_FORMAT_R32_FLOAT));
        Ref<ID3D11RenderTargetView> view(TargetView(layers.get(), kind, 2, 3));
        const float color[4] = {7, 0, 0, 0};
        mContext->ClearRenderTargetView(view.get(), color);
        EXPECT_EQ((std::vector<float> {100, 101, 7, 7, 7, 105}), SliceValues(layers.get())) << NameOf(kind);
    }
}

TEST_F(VolumeViews, SeveralTargetViewsOfWSliceRangesRenderTogether)
{
    struct Case {
        const char* name;
        Kind kind;
        UINT firstA, firstB;
        std::vector<int> indices;
        std::vector<float> expectedA, expectedB;
    };
    const Case cases[] = {
        {"volume ranges apart, without an index",
         Kind::Volume,
         1,
         3,
         {},
         {100, 10, 102, 103, 104, 105},
         {100, 101, 102, 20, 104, 105}},
        {"volume ranges at one slice, with indices",
         Kind::Volume,
         2,
         2,
         {1, 0},
         {100, 101, 11, 10, 104, 105},
         {100, 101, 21, 20, 104, 105}},
        // The slice no primitive picks keeps what it held.
        {"volume ranges apart, with an index",
         Kind::Volume,
         1,
         3,
         {1},
         {100, 101, 10, 103, 104, 105},
         {100, 101, 102, 103, 20, 105}},
        {"volume ranges apart, an index past them",
         Kind::Volume,
         0,
         4,
         {1, 0, 2},
         {12, 10, 102, 103, 104, 105},
         {100, 101, 102, 103, 22, 20}},
        {"array ranges apart, with indices",
         Kind::Array,
         1,
         3,
         {0, 1},
         {100, 10, 11, 103, 104, 105},
         {100, 101, 102, 20, 21, 105}},
    };
    for (const Case& test : cases) {
        Ref<ID3D11Resource> a(MakeLayers(test.kind, DXGI_FORMAT_R32_FLOAT));
        Ref<ID3D11Resource> b(MakeLayers(test.kind, DXGI_FORMAT_R32_FLOAT));
        Ref<ID3D11RenderTargetView> viewA(TargetView(a.get(), test.kind, test.firstA, 2));
        Ref<ID3D11RenderTargetView> viewB(TargetView(b.get(), test.kind, test.firstB, 2));
        ID3D11RenderTargetView* targets[] = {viewA.get(), viewB.get()};
        mContext->OMSetRenderTargets(2, targets, nullptr);
        DrawSlices(test.indices, 2);
        mContext->OMSetRenderTargets(0, nullptr, nullptr);
        EXPECT_EQ(test.expectedA, SliceValues(a.get())) << test.name << ": " << Slices(SliceValues(a.get()));
        EXPECT_EQ(test.expectedB, SliceValues(b.get())) << test.name << ": " << Slices(SliceValues(b.get()));
    }
}

// Direct3D lets views of one resource that do not overlap be targets at once.
TEST_F(VolumeViews, TwoViewsOfOneVolumeRenderToTheirOwnWSlices)
{
    struct Case {
        const char* name;
        std::vector<int> indices;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"without an index", {}, {100, 10, 102, 20, 104, 105}},
        {"with indices", {1, 0}, {100, 11, 10, 21, 20, 105}},
    };
    for (const Case& test : cases) {
        Ref<ID3D11Resource> volume(MakeLayers(Kind::Volume, DXGI_FORMAT_R32_FLOAT));
        Ref<ID3D11RenderTargetView> low(TargetView(volume.get(), Kind::Volume, 1, 2));
        Ref<ID3D11RenderTargetView> high(TargetView(volume.get(), Kind::Volume, 3, 2));
        ID3D11RenderTargetView* targets[] = {low.get(), high.get()};
        mContext->OMSetRenderTargets(2, targets, nullptr);
        DrawSlices(test.indices, 2);
        mContext->OMSetRenderTargets(0, nullptr, nullptr);
        const std::vector<float> values = SliceValues(volume.get());
        EXPECT_EQ(test.expected, values) << test.name << ": " << Slices(values);
    }
}

// What each of six invocations (z = 0 to 5, a compute thread or a pixel) leaves in its element
// of a result buffer, and in column x of the texture, through a view of slices first to
// first + size.
struct AccessCase {
    const char* name;
    UINT first, size;
    const char* access; // sets `uint result` from `uint z` through v (RWTexture3D or RWTexture2DArray of uint)
    std::vector<uint32_t> results;
    UINT column;
    std::vector<uint32_t> columnAfter;
};

const AccessCase kAccessCases[] = {
    {"a store lands in the view's slices only",
     2,
     3,
     "v[uint3(0, 0, z)] = 10 + z; result = 1;",
     {1, 1, 1, 1, 1, 1},
     0,
     {100, 101, 10, 11, 12, 105}},
    {"a load reads the view's slices, and 0 past them",
     2,
     3,
     "result = v.Load(int3(1, 0, z));",
     {102, 103, 104, 0, 0, 0},
     1,
     {100, 101, 102, 103, 104, 105}},
    {"an atomic add changes the view's slices only",
     2,
     3,
     "InterlockedAdd(v[uint3(2, 0, z)], 5, result);",
     {102, 103, 104, 0, 0, 0},
     2,
     {100, 101, 107, 108, 109, 105}},
    {"an atomic exchange past the view is dropped",
     4,
     kAll,
     "InterlockedExchange(v[uint3(3, 0, z)], 50 + z, result);",
     {104, 105, 0, 0, 0, 0},
     3,
     {100, 101, 102, 103, 50, 51}},
    {"GetDimensions reports the view's W size",
     1,
     3,
     "uint w, h, d; v.GetDimensions(w, h, d); result = w * 100 + h * 10 + d;",
     {413, 413, 413, 413, 413, 413},
     0,
     {100, 101, 102, 103, 104, 105}},
};

class VolumeAccess : public VolumeViews {
protected:
    // Runs the case's access in the stage (a compute shader, else a pixel shader over six
    // pixels) and checks the results and the volume.
    void Run(const AccessCase& test, Kind kind, bool compute)
    {
        const std::string stage = std::string(compute ? "compute, " : "pixel, ") + NameOf(kind);
        Ref<ID3D11Resource> layers(MakeLayers(kind, DXGI_FORMAT_R32_UINT));
        Ref<ID3D11UnorderedAccessView> view(AccessView(layers.get(), kind, test.first, test.size));
        const D3D11_BUFFER_DESC resultsDesc {
            kDepth * 4, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4};
        Ref<ID3D11Buffer> results;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&resultsDesc, nullptr, &results));
        Ref<ID3D11UnorderedAccessView> resultsView;
        ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(results.get(), nullptr, &resultsView));
        const std::string body = std::string(kind == Kind::Volume ? "RWTexture3D" : "RWTexture2DArray") +
                                 "<uint> v : register(u1);\n"
                                 "RWStructuredBuffer<uint> results : register(u2);\n"
                                 "void Access(uint z) { uint result = 0; " +
                                 test.access + " results[z] = result; }\n";
        ID3D11UnorderedAccessView* views[] = {view.get(), resultsView.get()};
        if (compute) {
            const std::string source =
                body + "[numthreads(1, 1, 1)] void CSMain(uint3 id : SV_DispatchThreadID) { Access(id.z); }\n";
            const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
            Ref<ID3D11ComputeShader> shader;
            ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
            mContext->CSSetShader(shader.get(), nullptr, 0);
            mContext->CSSetUnorderedAccessViews(1, 2, views, nullptr);
            mContext->Dispatch(1, 1, kDepth);
            ID3D11UnorderedAccessView* none[2] = {};
            mContext->CSSetUnorderedAccessViews(1, 2, none, nullptr);
        } else {
            UseRenderTarget(kDepth, 1);
            ID3D11RenderTargetView* targets[] = {mTargetView.get()};
            mContext->OMSetRenderTargetsAndUnorderedAccessViews(1, targets, nullptr, 1, 2, views, nullptr);
            DrawFullScreen(body + "float4 PSMain(float4 position : SV_Position) : SV_Target"
                                  " { Access(uint(position.x)); return 0; }\n");
            mContext->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
        }
        const std::vector<uint8_t> bytes = ReadBuffer(results.get());
        std::vector<uint32_t> got(kDepth);
        std::memcpy(got.data(), bytes.data(), std::min(bytes.size(), got.size() * 4));
        EXPECT_EQ(test.results, got) << stage << ", " << test.name;
        const Texels after = Read(layers.get());
        ASSERT_EQ(kWidth * kDepth, after.size());
        for (UINT z = 0; z < kDepth; ++z)
            for (UINT x = 0; x < kWidth; ++x) {
                const uint32_t expected = x == test.column ? test.columnAfter[z] : 100 + z;
                EXPECT_EQ(expected, after[z * kWidth + x])
                    << stage << ", " << test.name << ": (" << x << ", 0, " << z << ")";
            }
    }
};

TEST_F(VolumeAccess, ComputeKeepsToTheViewsSlices)
{
    for (Kind kind : kKinds)
        for (const AccessCase& test : kAccessCases)
            Run(test, kind, true);
}

TEST_F(VolumeAccess, PixelShadersKeepToTheViewsSlices)
{
    for (Kind kind : kKinds)
        for (const AccessCase& test : kAccessCases)
            Run(test, kind, false);
}

// Each element of an array of volumes keeps to the W slices of the view at its own slot.
TEST_F(VolumeAccess, EachElementOfAVolumeArrayKeepsToItsViewsWSlices)
{
    Ref<ID3D11Resource> a(MakeLayers(Kind::Volume, DXGI_FORMAT_R32_UINT));
    Ref<ID3D11Resource> b(MakeLayers(Kind::Volume, DXGI_FORMAT_R32_UINT));
    Ref<ID3D11UnorderedAccessView> viewA(AccessView(a.get(), Kind::Volume, 2, 3));
    Ref<ID3D11UnorderedAccessView> viewB(AccessView(b.get(), Kind::Volume, 1, 2));
    const char* source = R"(
RWTexture3D<uint> volumes[2] : register(u1);
[numthreads(1, 1, 1)] void CSMain(uint3 id : SV_DispatchThreadID)
{
    volumes[0][uint3(0, 0, id.z)] = 10 + id.z;
    volumes[1][uint3(1, 0, id.z)] = 20 + id.z;
}
)";
    const std::vector<uint8_t> code = Compile(source, "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> shader;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &shader));
    ID3D11UnorderedAccessView* views[] = {viewA.get(), viewB.get()};
    mContext->CSSetShader(shader.get(), nullptr, 0);
    mContext->CSSetUnorderedAccessViews(1, 2, views, nullptr);
    mContext->Dispatch(1, 1, kDepth);
    ID3D11UnorderedAccessView* none[2] = {};
    mContext->CSSetUnorderedAccessViews(1, 2, none, nullptr);
    const Texels afterA = Read(a.get());
    const Texels afterB = Read(b.get());
    ASSERT_EQ(kWidth * kDepth, afterA.size());
    ASSERT_EQ(kWidth * kDepth, afterB.size());
    const uint32_t columnA[kDepth] = {100, 101, 10, 11, 12, 105};
    const uint32_t columnB[kDepth] = {100, 20, 21, 103, 104, 105};
    for (UINT z = 0; z < kDepth; ++z) {
        EXPECT_EQ(columnA[z], afterA[z * kWidth]) << "element 0, slice " << z;
        EXPECT_EQ(columnB[z], afterB[z * kWidth + 1]) << "element 1, slice " << z;
    }
}

TEST_F(VolumeAccess, ClearingAViewOfSomeSlicesClearsOnlyThem)
{
    for (Kind kind : kKinds) {
        Ref<ID3D11Resource> layers(MakeLayers(kind, DXGI_FORMAT_R32_UINT));
        Ref<ID3D11UnorderedAccessView> view(AccessView(layers.get(), kind, 1, 2));
        const UINT values[4] = {9, 0, 0, 0};
        mContext->ClearUnorderedAccessViewUint(view.get(), values);
        const Texels after = Read(layers.get());
        ASSERT_EQ(kWidth * kDepth, after.size());
        for (UINT z = 0; z < kDepth; ++z)
            EXPECT_EQ(z == 1 || z == 2 ? 9u : 100 + z, after[z * kWidth]) << NameOf(kind) << ", slice " << z;
    }
}

} // namespace
} // namespace d3d11_test
