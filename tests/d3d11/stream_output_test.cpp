// Stream output: what a geometry shader (or, without one, the vertex shader) writes lands in the
// targets as the declaration lays it out, positions as Direct3D's clip space has them, each of
// a geometry shader's streams in its own targets; the stream-output queries count, per stream,
// what was written and what did not fit, and an overflow predicate skips draws and clears;
// DrawAuto draws what was captured exactly as the direct draw does; declarations are refused as
// the runtime refuses them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// Three points, each grown into a triangle whose corners carry the point's id.
const char* const kGrowPoints = R"(
struct V { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
V VSMain(uint id : SV_VertexID)
{
    V v;
    v.pos = float4(id * 0.25 - 0.5, 0.5, 0.25, 1);
    v.uv = float2(id, id * 2);
    return v;
}
[maxvertexcount(3)]
void GSMain(point V input[1], inout TriangleStream<V> stream)
{
    for (int corner = 0; corner < 3; ++corner) {
        V v = input[0];
        v.pos.x += corner * 0.125;
        v.pos.y += corner * 0.0625;
        v.uv.y += corner * 10;
        stream.Append(v);
    }
}
)";

// What kGrowPoints captures for point p, corner c: x, y, z, w, u, v.
std::vector<float> GrownVertex(int p, int c)
{
    // Point 1, corner 2 gives x = 0.25 - 0.5 + 0.25 = 0, y = 0.5 + 0.125 = 0.625, u = 1 and v = 2
    // + 20 = 22. The steps are sums of powers of two, so the floats are exact and tests may
    // compare them with ==. Keep this in step with the shader above.
    return {p * 0.25f - 0.5f + c * 0.125f, 0.5f + c * 0.0625f, 0.25f, 1.0f, float(p), p * 2.0f + c * 10.0f};
}

// Fields are stream, semantic name, semantic index, first component, component count and output
// slot. Four floats of position and two of uv make the 24-byte stride used with this declaration.
const D3D11_SO_DECLARATION_ENTRY kPositionAndUv[] = {
    {0, "SV_POSITION", 0, 0, 4, 0},
    {0, "TEXCOORD", 0, 0, 2, 0},
};

// Two triangles in clip space, each vertex with its colour; drawn directly, or captured from
// the vertex shader and drawn again from the capture in inverted colours.
const char* const kColoured = R"(
struct V { float4 pos : SV_Position; float4 color : COLOR; };
V VSMain(float2 pos : POSITION, float4 color : COLOR)
{
    V v;
    v.pos = float4(pos, 0.5, 1);
    v.color = color;
    return v;
}
V VSReplay(float4 pos : POSITION, float4 color : COLOR)
{
    V v;
    v.pos = pos;
    v.color = float4(1 - color.rgb, 1);
    return v;
}
float4 PSMain(V v) : SV_Target { return v.color; }
)";

// Tightly packed floats: the colour begins at byte 8 and a vertex takes 24 bytes. MakeLayout's
// colour offset in DrawColoured and the stride there depend on this.
struct ColouredVertex {
    float x, y;
    float r, g, b, a;
};

// The first triangle is plain red, the second blends green, blue and cyan. Both wind clockwise
// with y up, which Direct3D's default rasterizer state takes as front-facing, and they do not
// overlap, so the order of drawing does not affect the image. No corner is black or white, which
// lets tests tell drawn texels from the background, inverted or not.
const ColouredVertex kTriangles[] = {
    {-0.9f, -0.8f, 1, 0, 0, 1}, {-0.1f, 0.9f, 1, 0, 0, 1}, {0.2f, -0.6f, 1, 0, 0, 1},
    {0.0f, 0.8f, 0, 1, 0, 1},   {0.9f, 0.7f, 0, 0, 1, 1},  {0.6f, -0.9f, 0, 1, 1, 1},
};

// Four floats of position and four of colour, 32 bytes a vertex. VSReplay reads the same layout
// back, with its colour at byte 16.
const D3D11_SO_DECLARATION_ENTRY kPositionAndColour[] = {
    {0, "SV_POSITION", 0, 0, 4, 0},
    {0, "COLOR", 0, 0, 4, 0},
};

// Fixture for capturing, counting and replaying. The Make helpers return raw pointers whose
// reference the calling test takes over, and report a failure without stopping it. A usual pass is
// to bind targets and shaders, draw, unbind the targets, and then look at the contents through
// ReadFloats and at the counts through Result.
class StreamOutput : public DeviceTest {
protected:
    // Describes captures into a single buffer, so one stride is passed by its address. The code
    // may be a geometry shader's or, to capture without one, a vertex shader's; the result is set
    // as the geometry shader in either case. Unless a stream is named, nothing is rasterized and
    // the draw leaves the render target alone.
    ID3D11GeometryShader* MakeStreamOutputShader(const std::vector<uint8_t>& code,
                                                 const D3D11_SO_DECLARATION_ENTRY* entries, UINT count, UINT stride,
                                                 UINT rasterized = D3D11_SO_NO_RASTERIZED_STREAM)
    {
        ID3D11GeometryShader* shader = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateGeometryShaderWithStreamOutput(code.data(), code.size(), entries, count, &stride,
                                                                      1, rasterized, nullptr, &shader));
        return shader;
    }

    ID3D11Query* MakeQuery(D3D11_QUERY kind)
    {
        const D3D11_QUERY_DESC desc {kind, 0};
        ID3D11Query* query = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateQuery(&desc, &query));
        return query;
    }

    // Polls until the GPU has finished the query, since GetData answers S_FALSE while the result
    // is pending. The flags of 0 let the call flush queued commands, so the wait can end without a
    // flush from the caller. T must be the data type that belongs to the query's kind, and End
    // must have been called before. After ten seconds the loop gives up and the expectation fails
    // instead of the test hanging.
    template <typename T>
    T Result(ID3D11Asynchronous* query)
    {
        T data {};
        HRESULT result = S_FALSE;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((result = mContext->GetData(query, &data, sizeof(data), 0)) == S_FALSE &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(S_OK, result);
        return data;
    }

    // Copies the buffer into a staging buffer, the usage that the CPU may map for reading.
    // CopyResource needs both sizes to match, so the width is taken from the source. Map with no
    // flags blocks until the copy is done, which also means that the capture before it has
    // finished. Data that is not float comes back as its bit pattern.
    std::vector<float> ReadFloats(ID3D11Buffer* buffer)
    {
        D3D11_BUFFER_DESC desc {};
        buffer->GetDesc(&desc);
        const D3D11_BUFFER_DESC stagingDesc {desc.ByteWidth, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
        Ref<ID3D11Buffer> staging;
        EXPECT_EQ(S_OK, mDevice->CreateBuffer(&stagingDesc, nullptr, &staging));
        mContext->CopyResource(staging.get(), buffer);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        EXPECT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped));
        std::vector<float> floats(desc.ByteWidth / 4);
        std::memcpy(floats.data(), mapped.pData, floats.size() * 4);
        mContext->Unmap(staging.get(), 0);
        return floats;
    }

    // Fills the buffer with -7, a number that none of the captures here produce, so a float that
    // was not written can be recognised. Size is in bytes and is expected to be a multiple of 4.
    // Pass the vertex buffer flag as extraBind when the capture is to be replayed.
    ID3D11Buffer* MakeTarget(UINT size, UINT extraBind = 0)
    {
        std::vector<float> sentinel(size / 4, -7.0f);
        return MakeBuffer(D3D11_BIND_STREAM_OUTPUT | extraBind, sentinel.data(), size);
    }

    // kGrowPoints' three points into target at offset; the counts of that draw.
    D3D11_QUERY_DATA_SO_STATISTICS GrowPointsInto(ID3D11Buffer* target, BOOL* overflowed = nullptr)
    {
        UseRenderTarget(8, 8);
        Ref<ID3D11VertexShader> vertex(MakeVertexShader(kGrowPoints));
        // The stride of 24 is the six floats of kPositionAndUv. No stream is rasterized, so the
        // render target set above is not drawn into by this call; callers may go on using it
        // afterwards.
        Ref<ID3D11GeometryShader> geometry(
            MakeStreamOutputShader(Compile(kGrowPoints, "GSMain", "gs_5_0"), kPositionAndUv, 2, 24));
        Ref<ID3D11Query> statistics(MakeQuery(D3D11_QUERY_SO_STATISTICS_STREAM0));
        Ref<ID3D11Query> overflow(MakeQuery(D3D11_QUERY_SO_OVERFLOW_PREDICATE));
        // An offset of 0 starts the capture at the beginning of the buffer rather than appending
        // to an earlier one.
        const UINT offset = 0;
        mContext->SOSetTargets(1, &target, &offset);
        mContext->VSSetShader(vertex.get(), nullptr, 0);
        mContext->GSSetShader(geometry.get(), nullptr, 0);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
        // Both queries enclose the one draw and nothing else, so their numbers belong to these
        // three points.
        mContext->Begin(statistics.get());
        mContext->Begin(overflow.get());
        mContext->Draw(3, 0);
        mContext->End(overflow.get());
        mContext->End(statistics.get());
        // Targets and geometry shader are unbound before anything is read, so a caller's later
        // draws are neither captured nor fed through the geometry shader. The vertex shader and
        // the point topology stay set, and a later draw has to replace them.
        mContext->SOSetTargets(0, nullptr, nullptr);
        mContext->GSSetShader(nullptr, nullptr, 0);
        // The overflow result is waited for only when the caller wants it; the statistics are read
        // in any case.
        if (overflowed)
            *overflowed = Result<BOOL>(overflow.get());
        return Result<D3D11_QUERY_DATA_SO_STATISTICS>(statistics.get());
    }

    // Position sits at byte 0 and colour at colourOffset, which has to match the position's size:
    // 8 after two floats for VSMain, 16 after four for VSReplay. The byte code must be that of the
    // vertex shader the layout will run with, as the runtime checks the elements against its
    // inputs.
    ID3D11InputLayout* MakeLayout(const std::vector<uint8_t>& code, DXGI_FORMAT positionFormat, UINT colourOffset)
    {
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, positionFormat, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, colourOffset, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        ID3D11InputLayout* layout = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateInputLayout(elements, 2, code.data(), code.size(), &layout));
        return layout;
    }

    // kTriangles drawn directly, vertices [first, first + count) of them; what the draw needs is
    // made at the first call, so that later draws make nothing between them.
    void DrawColoured(UINT first, UINT count)
    {
        // The shader doubles as the marker that the cached objects exist. A failed ASSERT leaves
        // this method alone, not the test that called it.
        if (!mColouredShader) {
            const std::vector<uint8_t> code = Compile(kColoured, "VSMain", "vs_5_0");
            ASSERT_EQ(S_OK, mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &mColouredShader));
            mColouredLayout.Attach(MakeLayout(code, DXGI_FORMAT_R32G32_FLOAT, 8));
            mColouredVertices.Attach(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, kTriangles, sizeof(kTriangles)));
        }
        const UINT stride = sizeof(ColouredVertex);
        const UINT offset = 0;
        // Geometry shader, pixel shader, targets and render target are left as the caller set
        // them. The same draw can therefore be shown, captured, or both, depending on what was
        // bound before the call.
        ID3D11Buffer* buffer = mColouredVertices.get();
        mContext->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        mContext->IASetInputLayout(mColouredLayout.get());
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->VSSetShader(mColouredShader.get(), nullptr, 0);
        // Draw takes the count first and the start second, the reverse of this method:
        // DrawColoured(3, 3) draws the second triangle, vertices 3 to 5.
        mContext->Draw(count, first);
    }

    // The cached objects are let go before the base class tears down. As members they would
    // otherwise live until the fixture is destroyed, which happens after TearDown.
    void TearDown() override
    {
        mColouredShader.Reset();
        mColouredLayout.Reset();
        mColouredVertices.Reset();
        DeviceTest::TearDown();
    }

    Ref<ID3D11VertexShader> mColouredShader;
    Ref<ID3D11InputLayout> mColouredLayout;
    Ref<ID3D11Buffer> mColouredVertices;
};

TEST_F(StreamOutput, AGeometryShaderCapturesWhatItComputedWithDirect3DPositions)
{
    // Room for nine vertices and one more. The tenth must keep its filling, which shows that the
    // capture stops where the data ends.
    Ref<ID3D11Buffer> target(MakeTarget(9 * 24 + 24));
    const D3D11_QUERY_DATA_SO_STATISTICS counts = GrowPointsInto(target.get());
    EXPECT_EQ(3u, counts.NumPrimitivesWritten);
    EXPECT_EQ(3u, counts.PrimitivesStorageNeeded);
    const std::vector<float> captured = ReadFloats(target.get());
    for (int p = 0; p < 3; ++p) {
        for (int c = 0; c < 3; ++c) {
            const std::vector<float> expected = GrownVertex(p, c);
            // Six floats a vertex in the order the shader appends them. Point 1, corner 2 is
            // vertex 5 and takes floats 30 to 35. Three appended vertices form a single triangle
            // of the strip, so strip order and captured order are the same.
            const std::vector<float> got(captured.begin() + (p * 3 + c) * 6, captured.begin() + (p * 3 + c + 1) * 6);
            EXPECT_EQ(expected, got) << "point " << p << ", corner " << c;
        }
    }
    EXPECT_EQ(std::vector<float>(6, -7.0f), std::vector<float>(captured.end() - 6, captured.end()))
        << "past the captured vertices the buffer keeps what it held";
}

TEST_F(StreamOutput, WhatDoesNotFitIsCountedAsStorageNeededAndOverflows)
{
    struct Case {
        UINT bytes;
        UINT64 written;
        BOOL overflow;
    };
    // Whole triangles are written or nothing of them, at 3 * 24 bytes each. Nine vertices hold all
    // three; seven hold two, with one vertex of space left over; two hold none. The storage needed
    // stays at 3 in each case, because it counts what would have been written with enough room.
    for (const Case& test : {Case {9 * 24, 3, FALSE}, Case {7 * 24, 2, TRUE}, Case {2 * 24, 0, TRUE}}) {
        SCOPED_TRACE(test.bytes);
        Ref<ID3D11Buffer> target(MakeTarget(test.bytes));
        BOOL overflowed = FALSE;
        const D3D11_QUERY_DATA_SO_STATISTICS counts = GrowPointsInto(target.get(), &overflowed);
        EXPECT_EQ(test.written, counts.NumPrimitivesWritten);
        EXPECT_EQ(3u, counts.PrimitivesStorageNeeded);
        EXPECT_EQ(test.overflow, overflowed);
    }
}

TEST_F(StreamOutput, TheVertexShaderIsCapturedWithGapsAndComponentRangesWhenNoGeometryShaderRuns)
{
    UseRenderTarget(8, 8);
    const std::vector<uint8_t> code = Compile(kColoured, "VSMain", "vs_5_0");
    Ref<ID3D11VertexShader> vertex;
    ASSERT_EQ(S_OK, mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &vertex));
    // Colour's green and blue, a gap of one, then the position's x and y in a second buffer.
    const D3D11_SO_DECLARATION_ENTRY entries[] = {
        {0, "COLOR", 0, 1, 2, 0},
        {0, nullptr, 0, 0, 1, 0},
        {0, "SV_POSITION", 0, 0, 2, 1},
    };
    // The first buffer's entries take 12 bytes, two floats and a gap of one, and its stride of 16
    // leaves four more bytes unwritten. The second is packed tightly with x and y.
    const UINT strides[] = {16, 8};
    Ref<ID3D11GeometryShader> capture;
    // Given vertex shader byte code, the call makes an object that captures that shader's output.
    // It is bound in the geometry shader's place below, although no geometry shader runs.
    ASSERT_EQ(S_OK, mDevice->CreateGeometryShaderWithStreamOutput(code.data(), code.size(), entries, 3, strides, 2,
                                                                  D3D11_SO_NO_RASTERIZED_STREAM, nullptr, &capture));
    Ref<ID3D11Buffer> colours(MakeTarget(6 * 16));
    Ref<ID3D11Buffer> positions(MakeTarget(6 * 8));
    ID3D11Buffer* targets[] = {colours.get(), positions.get()};
    const UINT offsets[] = {0, 0};
    // The index in this array is the output slot named last in each entry, so colours must come
    // first and positions second.
    mContext->SOSetTargets(2, targets, offsets);
    mContext->GSSetShader(capture.get(), nullptr, 0);
    DrawColoured(0, 6);
    mContext->SOSetTargets(0, nullptr, nullptr);
    const std::vector<float> green = ReadFloats(colours.get());
    const std::vector<float> xy = ReadFloats(positions.get());
    // A triangle list without strips keeps the input order, so captured vertex i is kTriangles[i].
    // Green and blue come first because the entry starts at component 1; the two floats after them
    // still hold the filling.
    for (size_t i = 0; i < 6; ++i) {
        const ColouredVertex& v = kTriangles[i];
        EXPECT_EQ((std::vector<float> {v.g, v.b, -7.0f, -7.0f}), std::vector<float>(&green[i * 4], &green[i * 4 + 4]))
            << "vertex " << i << ": the gap and the stride's rest are not written";
        EXPECT_EQ((std::vector<float> {v.x, v.y}), std::vector<float>(&xy[i * 2], &xy[i * 2 + 2])) << "vertex " << i;
    }
}

TEST_F(StreamOutput, DrawAutoDrawsTheCapturedVerticesAsTheDirectDrawDoes)
{
    // A capture in one piece (drawn from the capture's own count), drawn over in the same
    // target; and one appended in two (offset -1, counted back from the GPU), drawn again into
    // a second target. Both captures are rasterized as they are written.
    for (const bool appended : {false, true}) {
        SCOPED_TRACE(appended ? "appended" : "one capture");
        // Stream 0 is what a vertex shader's output counts as, so the capturing draw also reaches
        // the render target. That is used below to compare it with the direct image.
        const UINT rasterized = 0;
        UseRenderTarget(48, 32);
        const FLOAT black[] = {0, 0, 0, 1};
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        Ref<ID3D11PixelShader> pixel(MakePixelShader(kColoured));
        mContext->PSSetShader(pixel.get(), nullptr, 0);
        DrawColoured(0, 6);
        // The reference image, taken before any capture is bound.
        const std::vector<Rgba> direct = ReadTarget();

        const std::vector<uint8_t> code = Compile(kColoured, "VSMain", "vs_5_0");
        Ref<ID3D11GeometryShader> capture(MakeStreamOutputShader(code, kPositionAndColour, 2, 32, rasterized));
        // Six vertices of 32 bytes. The buffer needs the vertex buffer flag as well, since
        // DrawAuto reads from it later.
        Ref<ID3D11Buffer> captured(MakeTarget(6 * 32, D3D11_BIND_VERTEX_BUFFER));
        ID3D11Buffer* target = captured.get();
        // What DrawAuto needs is made first: nothing between the capture and DrawAuto may wait
        // for the GPU or flush it, so that DrawAuto finds the count on its own.
        D3D11_TEXTURE2D_DESC targetDesc {};
        mTarget->GetDesc(&targetDesc);
        Ref<ID3D11Texture2D> second;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&targetDesc, nullptr, &second));
        Ref<ID3D11RenderTargetView> secondView;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(second.get(), nullptr, &secondView));
        const std::vector<uint8_t> replayCode = Compile(kColoured, "VSReplay", "vs_5_0");
        Ref<ID3D11VertexShader> replay;
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(replayCode.data(), replayCode.size(), nullptr, &replay));
        Ref<ID3D11InputLayout> layout(MakeLayout(replayCode, DXGI_FORMAT_R32G32B32A32_FLOAT, 16));
        // Wipes the direct image, so that what the target holds afterwards comes from the
        // capturing draws.
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        mContext->GSSetShader(capture.get(), nullptr, 0);
        const UINT start = 0;
        mContext->SOSetTargets(1, &target, &start);
        if (appended) {
            DrawColoured(0, 3);
            mContext->SOSetTargets(0, nullptr, nullptr);
            // This offset asks for the capture to continue where the buffer's last one ended. The
            // first triangle fills 3 * 32 = 96 bytes, so the second must land at byte 96; starting
            // at 0 again would overwrite it.
            const UINT append = 0xFFFFFFFF;
            mContext->SOSetTargets(1, &target, &append);
            DrawColoured(3, 3);
        } else {
            DrawColoured(0, 6);
        }
        // A buffer cannot be bound for stream output and as a vertex buffer at the same time, so
        // the target has to be unbound before IASetVertexBuffers. The capturing shader goes too,
        // or the replay would run through it.
        mContext->SOSetTargets(0, nullptr, nullptr);
        mContext->GSSetShader(nullptr, nullptr, 0);

        ID3D11RenderTargetView* secondTarget = secondView.get();
        // The replay goes elsewhere here so that the first target keeps what the capturing draws
        // rasterized, which is compared with the direct image below. In the other case the replay
        // covers the same texels and overwrites them.
        if (appended) {
            mContext->OMSetRenderTargets(1, &secondTarget, nullptr);
            mContext->ClearRenderTargetView(secondTarget, black);
        }
        const UINT stride = 32;
        mContext->IASetVertexBuffers(0, 1, &target, &stride, &start);
        mContext->IASetInputLayout(layout.get());
        mContext->VSSetShader(replay.get(), nullptr, 0);
        // The vertex count comes from the bytes captured into the buffer bound at slot 0, divided
        // by its stride: 192 / 32 = 6. No count is passed, so a lost or partial count shows as
        // missing triangles.
        mContext->DrawAuto();
        const std::vector<Rgba> replayed = ReadPixels(appended ? second.get() : mTarget.get());
        // VSReplay inverts colour at the corners, and interpolation carries that over to each
        // texel: red (255, 0, 0) becomes (0, 255, 255). Background texels are black in both images
        // and must not be inverted. The inversion also proves that the image comes from the replay
        // and not from an earlier draw.
        std::vector<Rgba> inverted = direct;
        for (Rgba& texel : inverted) {
            if (texel.r || texel.g || texel.b)
                texel = {uint8_t(255 - texel.r), uint8_t(255 - texel.g), uint8_t(255 - texel.b), 255};
        }
        EXPECT_EQ(inverted, replayed);
        if (appended) {
            EXPECT_EQ(direct, ReadTarget()) << "the capture's draw, rasterizing stream 0, draws as the direct one";
        }
        // Guards against two equal but empty images. The first triangle covers about 21 percent of
        // the target and the second about 18, so more than a quarter can be reached only with
        // both.
        size_t lit = 0;
        for (const Rgba& texel : replayed)
            lit += texel.r || texel.g || texel.b;
        EXPECT_GT(lit, direct.size() / 4) << "both triangles are drawn";
        // Drops the bindings so that the next round starts from default state instead of this
        // round's buffers and shaders.
        mContext->ClearState();
    }
}

// Each of three points goes to the four streams differently: one vertex to stream 0, two to
// stream 1, one to stream 2 for every point but the second, one to stream 3.
const char* const kFourStreams = R"(
struct P { float4 pos : SV_Position; };
struct S0 { float4 pos : SV_Position; float2 id : TEXCOORD0; };
struct S1 { float4 a : TEXCOORD0; };
struct S2 { uint2 b : COLOR1; };
struct S3 { float c : FOG; float3 d : NORMAL; };
P VSMain(uint id : SV_VertexID)
{
    P p;
    p.pos = float4(id, id * 2, 0, 1);
    return p;
}
[maxvertexcount(5)]
void GSMain(point P input[1], inout PointStream<S0> s0, inout PointStream<S1> s1, inout PointStream<S2> s2,
            inout PointStream<S3> s3)
{
    float i = input[0].pos.x;
    S0 v0; v0.pos = float4(i, 0.5, 0.25, 1); v0.id = float2(i, 100 + i);
    s0.Append(v0);
    S1 v1; v1.a = float4(i, i * i, -i, 7);
    s1.Append(v1);
    v1.a.w = 8;
    s1.Append(v1);
    if (i != 1) {
        S2 v2; v2.b = uint2(i, 42);
        s2.Append(v2);
    }
    S3 v3; v3.c = i + 0.5; v3.d = float3(1, 2, i);
    s3.Append(v3);
    s3.RestartStrip();
}
)";

// Each stream has a slot of its own, numbered like the stream. The order of entries sets the
// layout, not the order in the shader: NORMAL is listed before FOG, so stream 3's vertices hold d
// first and c last.
const D3D11_SO_DECLARATION_ENTRY kFourStreamEntries[] = {
    {0, "SV_POSITION", 0, 0, 4, 0}, {0, "TEXCOORD", 0, 0, 2, 0}, {1, "TEXCOORD", 0, 0, 4, 1},
    {2, "COLOR", 1, 0, 2, 2},       {3, "NORMAL", 0, 0, 3, 3},   {3, "FOG", 0, 0, 1, 3},
};
// Bytes a vertex per slot: six floats, four floats, two uints, and three floats plus one.
const UINT kFourStreamStrides[] = {24, 16, 8, 16};

// Gives a braced list a type that EXPECT_EQ can compare with ReadFloats' result; the call's
// parentheses also keep the list's commas from splitting the macro's arguments.
std::vector<float> Floats(std::initializer_list<float> values)
{
    return values;
}

// kFourStreams' geometry shader with all four streams captured and none rasterized.
ID3D11GeometryShader* MakeFourStreamGeometryShader(ID3D11Device* device)
{
    // Returns null after a failed creation, which callers check with ASSERT_TRUE before drawing.
    // The caller owns the shader.
    const std::vector<uint8_t> code = Compile(kFourStreams, "GSMain", "gs_5_0");
    ID3D11GeometryShader* geometry = nullptr;
    EXPECT_EQ(S_OK, device->CreateGeometryShaderWithStreamOutput(code.data(), code.size(), kFourStreamEntries, 6,
                                                                 kFourStreamStrides, 4, D3D11_SO_NO_RASTERIZED_STREAM,
                                                                 nullptr, &geometry));
    return geometry;
}

// Copies the bits instead of converting the value, because stream 2 holds uints that ReadFloats
// hands back as floats. A cast would turn 42 into 42.0f, whose bits differ from the integer's.
float AsFloat(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

TEST_F(StreamOutput, EachStreamIsCapturedIntoItsOwnBufferAndCountedByItsQueries)
{
    UseRenderTarget(8, 8);
    Ref<ID3D11VertexShader> vertex(MakeVertexShader(kFourStreams));
    Ref<ID3D11GeometryShader> geometry(MakeFourStreamGeometryShader(mDevice));
    ASSERT_TRUE(geometry);
    // Stream 1's buffer holds four of its six vertices.
    const UINT sizes[] = {3 * 24, 4 * 16, 2 * 8, 3 * 16};
    Ref<ID3D11Buffer> buffers[4];
    ID3D11Buffer* targets[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        buffers[i].Attach(MakeTarget(sizes[i]));
        targets[i] = buffers[i].get();
    }
    // Every stream-output kind, in D3D11_QUERY's order from D3D11_QUERY_SO_STATISTICS.
    Ref<ID3D11Query> queries[10];
    for (int i = 0; i < 10; ++i)
        queries[i].Attach(MakeQuery(static_cast<D3D11_QUERY>(D3D11_QUERY_SO_STATISTICS + i)));
    const UINT offsets[] = {0, 0, 0, 0};
    mContext->SOSetTargets(4, targets, offsets);
    mContext->VSSetShader(vertex.get(), nullptr, 0);
    mContext->GSSetShader(geometry.get(), nullptr, 0);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    // The ten queries run side by side over the same draw, so one kind must not disturb another.
    for (Ref<ID3D11Query>& query : queries)
        mContext->Begin(query.get());
    mContext->Draw(3, 0);
    for (Ref<ID3D11Query>& query : queries)
        mContext->End(query.get());
    mContext->SOSetTargets(0, nullptr, nullptr);

    EXPECT_EQ(Floats({0, 0.5f, 0.25f, 1, 0, 100, 1, 0.5f, 0.25f, 1, 1, 101, 2, 0.5f, 0.25f, 1, 2, 102}),
              ReadFloats(buffers[0].get()));
    // Points 0 and 1 give two vertices each, (i, i * i, -i) with w of 7 and then 8, and fill the
    // buffer. Point 2's pair finds no room and is dropped, while the other streams still receive
    // that point.
    EXPECT_EQ(Floats({0, 0, 0, 7, 0, 0, 0, 8, 1, 1, -1, 7, 1, 1, -1, 8}), ReadFloats(buffers[1].get()));
    // Point 1 emits nothing to this stream, so the vertices of points 0 and 2 lie next to each
    // other without a hole.
    EXPECT_EQ(Floats({AsFloat(0), AsFloat(42), AsFloat(2), AsFloat(42)}), ReadFloats(buffers[2].get()));
    EXPECT_EQ(Floats({1, 2, 0, 0.5f, 1, 2, 1, 1.5f, 1, 2, 2, 2.5f}), ReadFloats(buffers[3].get()));

    struct Expected {
        UINT64 written;
        UINT64 needed;
    };
    // These are point streams, so a primitive is one vertex. Stream 1 needs 6 and gets 4, and it
    // is the single stream whose overflow predicate may be true.
    const Expected counts[] = {{3, 3}, {4, 6}, {2, 2}, {3, 3}};
    for (size_t stream = 0; stream < 4; ++stream) {
        SCOPED_TRACE(stream);
        const auto statistics = Result<D3D11_QUERY_DATA_SO_STATISTICS>(queries[2 + 2 * stream].get());
        EXPECT_EQ(counts[stream].written, statistics.NumPrimitivesWritten);
        EXPECT_EQ(counts[stream].needed, statistics.PrimitivesStorageNeeded);
        EXPECT_EQ(stream == 1 ? TRUE : FALSE, Result<BOOL>(queries[3 + 2 * stream].get()));
    }
    const auto statistics = Result<D3D11_QUERY_DATA_SO_STATISTICS>(queries[0].get());
    EXPECT_EQ(3u, statistics.NumPrimitivesWritten) << "D3D11_QUERY_SO_STATISTICS counts stream 0";
    EXPECT_EQ(TRUE, Result<BOOL>(queries[1].get())) << "D3D11_QUERY_SO_OVERFLOW_PREDICATE asks for any stream";
}

TEST_F(StreamOutput, DrawAutoDrawsWhatEachStreamCaptured)
{
    UseRenderTarget(8, 8);
    Ref<ID3D11VertexShader> vertex(MakeVertexShader(kFourStreams));
    Ref<ID3D11GeometryShader> geometry(MakeFourStreamGeometryShader(mDevice));
    ASSERT_TRUE(geometry);
    Ref<ID3D11Buffer> buffers[4];
    ID3D11Buffer* targets[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        // Room for eight vertices in each buffer, more than the six that the busiest stream emits,
        // so no count is cut short by an overflow.
        buffers[i].Attach(MakeTarget(8 * kFourStreamStrides[i], D3D11_BIND_VERTEX_BUFFER));
        targets[i] = buffers[i].get();
    }
    const UINT offsets[] = {0, 0, 0, 0};
    mContext->SOSetTargets(4, targets, offsets);
    mContext->VSSetShader(vertex.get(), nullptr, 0);
    mContext->GSSetShader(geometry.get(), nullptr, 0);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    mContext->Draw(3, 0);
    mContext->SOSetTargets(0, nullptr, nullptr);
    mContext->GSSetShader(nullptr, nullptr, 0);

    const char* const replay = "float4 VSReplay(float4 v : VALUE) : SV_Position { return v; }";
    const std::vector<uint8_t> replayCode = Compile(replay, "VSReplay", "vs_5_0");
    Ref<ID3D11VertexShader> replayShader;
    ASSERT_EQ(S_OK, mDevice->CreateVertexShader(replayCode.data(), replayCode.size(), nullptr, &replayShader));
    const UINT64 captured[] = {3, 6, 2, 3}; // vertices per stream, as kFourStreams emits them
    // The draws differ in their source buffer alone, so DrawAuto has to find the count that
    // belongs to that buffer and not the one of the last or first stream.
    for (UINT stream = 0; stream < 4; ++stream) {
        SCOPED_TRACE(stream);
        // The shader takes four floats, which a vertex of 8 bytes cannot supply, so stream 2 is
        // read as two. The values do not matter here, as the test looks at the number of vertices.
        const D3D11_INPUT_ELEMENT_DESC element {
            "VALUE", 0, kFourStreamStrides[stream] == 8 ? DXGI_FORMAT_R32G32_FLOAT : DXGI_FORMAT_R32G32B32A32_FLOAT,
            0,       0, D3D11_INPUT_PER_VERTEX_DATA,
            0};
        Ref<ID3D11InputLayout> layout;
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(&element, 1, replayCode.data(), replayCode.size(), &layout));
        ID3D11Buffer* source = buffers[stream].get();
        const UINT stride = kFourStreamStrides[stream];
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, &source, &stride, &offset);
        mContext->IASetInputLayout(layout.get());
        mContext->VSSetShader(replayShader.get(), nullptr, 0);
        // IAVertices counts the vertices the input assembler read, which makes DrawAuto's hidden
        // count visible without looking at pixels. Stream 1 holds 6 * 16 = 96 bytes, and at a
        // stride of 16 that must be 6.
        Ref<ID3D11Query> statistics(MakeQuery(D3D11_QUERY_PIPELINE_STATISTICS));
        mContext->Begin(statistics.get());
        mContext->DrawAuto();
        mContext->End(statistics.get());
        EXPECT_EQ(captured[stream], Result<D3D11_QUERY_DATA_PIPELINE_STATISTICS>(statistics.get()).IAVertices);
    }
}

// Stream 0 carries data only; stream 1 carries points to draw, each one pixel of an 8 x 8
// target, in orange.
const char* const kDrawnStream = R"(
struct P { float4 pos : SV_Position; };
struct Data { float2 id : TEXCOORD0; };
struct Drawn { float4 pos : SV_Position; float4 color : COLOR0; };
P VSMain(uint id : SV_VertexID)
{
    P p;
    p.pos = float4(id, 0, 0, 1);
    return p;
}
[maxvertexcount(2)]
void GSMain(point P input[1], inout PointStream<Data> data, inout PointStream<Drawn> drawn)
{
    float i = input[0].pos.x;
    Data d; d.id = float2(i, -i);
    data.Append(d);
    Drawn v; v.pos = float4((2 * i + 1.5) / 4 - 1, 0.375, 0.5, 1); v.color = float4(1, 0.5, 0, 1);
    drawn.Append(v);
}
float4 PSMain(float4 pos : SV_Position, float4 color : COLOR0) : SV_Target { return color; }
)";

TEST_F(StreamOutput, TheRasterizedStreamIsDrawnWhileTheOthersAreCaptured)
{
    struct Case {
        UINT rasterized;
        size_t drawn;
    };
    // Stream 1 puts three points on the target. With no stream chosen, or with stream 2, to which
    // the shader writes nothing, the target must keep its clear colour.
    for (const Case& test : {Case {1, 3}, Case {D3D11_SO_NO_RASTERIZED_STREAM, 0}, Case {2, 0}}) {
        SCOPED_TRACE(test.rasterized);
        UseRenderTarget(8, 8);
        const FLOAT black[] = {0, 0, 0, 1};
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        Ref<ID3D11VertexShader> vertex(MakeVertexShader(kDrawnStream));
        Ref<ID3D11PixelShader> pixel(MakePixelShader(kDrawnStream));
        const std::vector<uint8_t> code = Compile(kDrawnStream, "GSMain", "gs_5_0");
        // Stream 1's positions too, from the built-in that the streams share.
        const D3D11_SO_DECLARATION_ENTRY entries[] = {{0, "TEXCOORD", 0, 0, 2, 0}, {1, "SV_POSITION", 0, 0, 4, 1}};
        const UINT strides[] = {8, 16};
        Ref<ID3D11GeometryShader> geometry;
        ASSERT_EQ(S_OK, mDevice->CreateGeometryShaderWithStreamOutput(code.data(), code.size(), entries, 2, strides, 2,
                                                                      test.rasterized, nullptr, &geometry));
        Ref<ID3D11Buffer> target(MakeTarget(3 * 8));
        Ref<ID3D11Buffer> positions(MakeTarget(3 * 16));
        Ref<ID3D11Query> data(MakeQuery(D3D11_QUERY_SO_STATISTICS_STREAM0));
        Ref<ID3D11Query> drawn(MakeQuery(D3D11_QUERY_SO_STATISTICS_STREAM1));
        ID3D11Buffer* targets[] = {target.get(), positions.get()};
        const UINT offsets[] = {0, 0};
        mContext->SOSetTargets(2, targets, offsets);
        mContext->VSSetShader(vertex.get(), nullptr, 0);
        mContext->GSSetShader(geometry.get(), nullptr, 0);
        mContext->PSSetShader(pixel.get(), nullptr, 0);
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
        mContext->Begin(data.get());
        mContext->Begin(drawn.get());
        mContext->Draw(3, 0);
        mContext->End(drawn.get());
        mContext->End(data.get());
        mContext->SOSetTargets(0, nullptr, nullptr);

        // The captures and counts are the same in all three cases: the choice of the rasterized
        // stream must not affect what is written to the buffers.
        EXPECT_EQ(Floats({0, 0, 1, -1, 2, -2}), ReadFloats(target.get()));
        EXPECT_EQ(Floats({-0.625f, 0.375f, 0.5f, 1, -0.125f, 0.375f, 0.5f, 1, 0.375f, 0.375f, 0.5f, 1}),
                  ReadFloats(positions.get()));
        EXPECT_EQ(3u, Result<D3D11_QUERY_DATA_SO_STATISTICS>(data.get()).NumPrimitivesWritten);
        EXPECT_EQ(3u, Result<D3D11_QUERY_DATA_SO_STATISTICS>(drawn.get()).PrimitivesStorageNeeded);
        const std::vector<Rgba> pixels = ReadTarget();
        size_t orange = 0;
        // Half of 255 is 127.5, so a green of 127 or of 128 is accepted.
        for (const Rgba& texel : pixels)
            orange += texel.r == 255 && texel.g >= 127 && texel.g <= 128 && texel.b == 0;
        EXPECT_EQ(test.drawn, orange);
        const Rgba expected = test.drawn ? Rgba {255, 128, 0, 255} : Rgba {0, 0, 0, 255};
        // The first point has x = 1.5 / 4 - 1 = -0.625, which on eight pixels is (-0.625 + 1) / 2
        // * 8 = 1.5, the centre of column 1. Its y of 0.375 maps to (1 - 0.375) / 2 * 8 = 2.5, the
        // centre of row 2. The other two points fall into columns 3 and 5.
        EXPECT_EQ(expected, pixels[2 * 8 + 1]) << "the first point";
        mContext->ClearState();
    }
}

// Predication skips work when the query's result equals the value given, whichever of the two it
// is. Fitting data with FALSE therefore skips just as an overflow with TRUE does.
TEST_F(StreamOutput, AnOverflowPredicateSkipsDrawsAndClearsWhenItsResultIsTheValue)
{
    struct Case {
        bool overflows;
        BOOL value;
        bool skipped;
    };
    const Case cases[] = {{true, TRUE, true}, {true, FALSE, false}, {false, TRUE, false}, {false, FALSE, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.overflows ? "overflowed" : "fitted") + (test.value ? ", TRUE" : ", FALSE"));
        // Two vertices are less than one triangle, so that capture overflows; nine hold all three
        // triangles.
        Ref<ID3D11Buffer> target(MakeTarget(test.overflows ? 2 * 24 : 9 * 24));
        Ref<ID3D11Predicate> predicate;
        const D3D11_QUERY_DESC desc {D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM0, 0};
        ASSERT_EQ(S_OK, mDevice->CreatePredicate(&desc, &predicate));
        // The predicate encloses the whole helper, whose own queries begin and end inside it. The
        // helper also sets up the render target that the clears below use, so it has to run before
        // them.
        mContext->Begin(predicate.get());
        GrowPointsInto(target.get());
        mContext->End(predicate.get());

        const FLOAT black[] = {0, 0, 0, 1};
        const FLOAT white[] = {1, 1, 1, 1};
        // Made without predication, so the target is black whatever the predicate says and a
        // skipped white clear leaves 0 in red.
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        Ref<ID3D11PixelShader> pixel(MakePixelShader(kColoured));
        mContext->PSSetShader(pixel.get(), nullptr, 0);
        mContext->SetPredication(predicate.get(), test.value);
        mContext->ClearRenderTargetView(mTargetView.get(), white);
        mContext->SetPredication(nullptr, FALSE); // reading back copies, which the predicate would skip
        const Rgba cleared = ReadTarget()[0];
        // Brings back the black background after a white clear may have gone through, again while
        // no predicate is set.
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        mContext->SetPredication(predicate.get(), test.value);
        DrawColoured(0, 6);
        mContext->SetPredication(nullptr, FALSE);
        const std::vector<Rgba> pixels = ReadTarget();
        EXPECT_EQ(test.skipped ? 0 : 255, cleared.r) << "the clear";
        size_t coloured = 0;
        // Black and white have three equal channels, so a texel whose channels differ must come
        // from the triangles.
        for (const Rgba& texel : pixels)
            coloured += texel.r != texel.g || texel.g != texel.b;
        EXPECT_EQ(test.skipped, coloured == 0) << "the draw";
        mContext->ClearState();
    }
}

TEST_F(StreamOutput, DeclarationsAreRefusedAsTheRuntimeRefusesThem)
{
    const std::vector<uint8_t> geometry = Compile(kGrowPoints, "GSMain", "gs_5_0");
    const std::vector<uint8_t> pixel = Compile("float4 PSMain() : SV_Target { return 1; }", "PSMain", "ps_5_0");
    const std::vector<uint8_t> streams = Compile(kFourStreams, "GSMain", "gs_5_0");
    // One declaration to try. An empty strides list is passed on as null with a count of 0,
    // rasterized is the stream to draw, and code points at one of the byte code vectors above,
    // which must outlive the table.
    struct Case {
        const char* what;
        std::vector<D3D11_SO_DECLARATION_ENTRY> entries;
        std::vector<UINT> strides;
        UINT rasterized;
        HRESULT expected;
        const std::vector<uint8_t>* code;
    };
    const UINT none = D3D11_SO_NO_RASTERIZED_STREAM;
    // Most rows break a single rule. Examples: first component 2 with a count of 3 runs past the
    // register's four, a stride of 12 is below the 16 bytes of a position, 18 is not a multiple of
    // 4, and 2052 lies above 2048. The rows expecting S_FALSE mark the accepted side: four streams
    // in separate slots, a gap wider than four components, and semantic names matched without
    // regard to case.
    const Case cases[] = {
        {"a semantic the shader does not write", {{0, "NORMAL", 0, 0, 3, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"a semantic index the shader does not write", {{0, "TEXCOORD", 1, 0, 2, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"components past the register", {{0, "SV_POSITION", 0, 2, 3, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"components the shader does not write", {{0, "TEXCOORD", 0, 0, 3, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"no components", {{0, "TEXCOORD", 0, 0, 0, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"a gap of none", {{0, nullptr, 0, 0, 0, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"stream 4", {{4, "TEXCOORD", 0, 0, 2, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"a stream the shader does not write", {{1, "TEXCOORD", 0, 0, 2, 0}}, {}, 0, E_INVALIDARG, &geometry},
        {"a semantic of another stream", {{1, "COLOR", 1, 0, 2, 0}}, {}, none, E_INVALIDARG, &streams},
        {"a slot fed by two streams",
         {{0, "TEXCOORD", 0, 0, 2, 0}, {1, "TEXCOORD", 0, 0, 4, 0}},
         {},
         none,
         E_INVALIDARG,
         &streams},
        {"four streams into four slots",
         std::vector<D3D11_SO_DECLARATION_ENTRY>(std::begin(kFourStreamEntries), std::end(kFourStreamEntries)),
         {},
         none,
         S_FALSE,
         &streams},
        {"output slot 4", {{0, "TEXCOORD", 0, 0, 2, 4}}, {}, 0, E_INVALIDARG, &geometry},
        {"a stride below the entries", {{0, "SV_POSITION", 0, 0, 4, 0}}, {12}, 0, E_INVALIDARG, &geometry},
        {"a stride not a multiple of 4", {{0, "SV_POSITION", 0, 0, 4, 0}}, {18}, 0, E_INVALIDARG, &geometry},
        {"a stride past 2048 bytes", {{0, "SV_POSITION", 0, 0, 4, 0}}, {2052}, 0, E_INVALIDARG, &geometry},
        {"a slot without a stride", {{0, "SV_POSITION", 0, 0, 4, 1}}, {16}, 0, E_INVALIDARG, &geometry},
        {"rasterized stream 4", {{0, "SV_POSITION", 0, 0, 4, 0}}, {}, 4, E_INVALIDARG, &geometry},
        {"a pixel shader's byte code", {{0, "SV_TARGET", 0, 0, 4, 0}}, {}, 0, E_INVALIDARG, &pixel},
        {"a gap of eight and lower-case names",
         {{0, nullptr, 0, 0, 8, 0}, {0, "texcoord", 0, 1, 1, 0}},
         {},
         none,
         S_FALSE,
         &geometry},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DebugOutput output;
        // With a null output pointer the call validates the parameters and creates nothing;
        // S_FALSE is then the answer for a valid declaration.
        EXPECT_EQ(test.expected, mDevice->CreateGeometryShaderWithStreamOutput(
                                     test.code->data(), test.code->size(), test.entries.data(),
                                     UINT(test.entries.size()), test.strides.empty() ? nullptr : test.strides.data(),
                                     UINT(test.strides.size()), test.rasterized, nullptr, nullptr));
        const std::string message = output.Stop();
        // A refusal must come with a message that starts with the method's name, so it is found at
        // position 0. An accepted declaration must not produce one, and find then returns npos.
        EXPECT_EQ(test.expected == S_FALSE ? std::string::npos : 0u,
                  message.find("CreateGeometryShaderWithStreamOutput: "))
            << message;
    }
    // A count of 1 with a null declaration is refused as well. This call does pass an output
    // pointer, and it must still be null afterwards.
    ID3D11GeometryShader* shader = nullptr;
    EXPECT_EQ(E_INVALIDARG, mDevice->CreateGeometryShaderWithStreamOutput(geometry.data(), geometry.size(), nullptr, 1,
                                                                          nullptr, 0, 0, nullptr, &shader));
    EXPECT_EQ(nullptr, shader);
}

} // namespace
} // namespace d3d11_test
