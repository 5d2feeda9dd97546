// Triangles through the whole pipeline: position, winding and culling, depth testing and
// clamping, viewports and blending, direct and indirect draws, checked by the pixels they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

// Each test draws on an 8x8 target, reads it back and compares pixels with values worked out from
// the geometry. SetUp binds the shaders, input layout and topology and clears the target, so a
// test changes only the state it is about and then calls DrawTriangles, or issues its own draw
// from mVertices and mIndices. State set on the context lasts until something replaces it, which
// is why the table-driven tests clear the target and set their state again for each case. Vertices
// hold clip-space positions, passed on with w = 1, so z is the depth itself.
const char* kColorShader = R"(
struct VSIn { float3 pos : POSITION; float4 color : COLOR; };
struct VSOut { float4 pos : SV_Position; float4 color : COLOR; };
VSOut VSMain(VSIn i) { VSOut o; o.pos = float4(i.pos, 1); o.color = i.color; return o; }
float4 PSMain(VSOut i) : SV_Target { return i.color; }
)";

// Seven packed floats, 28 bytes, uploaded as they stand, with sizeof(Vertex) as the stride. The
// colour begins at byte 12, which kLayout repeats as a number, so the two must change together.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
};

// The semantic names have to match the inputs of the vertex shader a layout is created with. Both
// vertex shaders used here take POSITION and COLOR, so they share this table.
const D3D11_INPUT_ELEMENT_DESC kLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// Clockwise on the screen: top-left, top-right, bottom-left (the upper-left half).
std::vector<Vertex> UpperLeftHalf(float z, float r, float g, float b, float a = 1)
{
    // The slanted edge runs from the top right to the bottom left corner. On the 8x8 target a
    // pixel is covered when its centre satisfies x + y < 8: column 6 of row 0 gives 6.5 + 0.5 = 7
    // and is in, column 7 gives 8, lies on a right edge and is out.
    return {{-1, 1, z, r, g, b, a}, {1, 1, z, r, g, b, a}, {-1, -1, z, r, g, b, a}};
}

// One clockwise triangle covers the whole viewport: its long edge runs through (1, -1), the bottom
// right corner, and the parts beyond the viewport are not drawn.
std::vector<Vertex> FullScreen(float z, float r, float g, float b, float a = 1)
{
    return {{-1, 1, z, r, g, b, a}, {3, 1, z, r, g, b, a}, {-1, -3, z, r, g, b, a}};
}

// Holds the objects that a test needs beyond a single helper call. The helpers share the context,
// so the order in which a test calls them decides which state a draw sees.
class Pipeline : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        UseRenderTarget(8, 8);
        mVertexShader.Reset();
        const std::vector<uint8_t> code = Compile(kColorShader, "VSMain", "vs_4_0");
        ASSERT_EQ(S_OK, mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &mVertexShader));
        // The input layout is checked against the input signature in the vertex shader's bytecode,
        // so the code just compiled is passed again. The 2 is the number of entries in kLayout.
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(kLayout, 2, code.data(), code.size(), &mLayout));
        // A local reference is enough, because the context keeps its own reference to a bound
        // shader.
        Ref<ID3D11PixelShader> pixelShader(MakePixelShader(kColorShader));
        mContext->VSSetShader(mVertexShader.get(), nullptr, 0);
        mContext->PSSetShader(pixelShader.get(), nullptr, 0);
        mContext->IASetInputLayout(mLayout.get());
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Transparent black makes an untouched pixel differ from an opaque one in alpha as well as
        // in colour.
        Clear(0, 0, 0, 0);
    }

    // The members would otherwise live until the fixture's destructor, which runs after TearDown,
    // and would still hold device objects while the base class tears down.
    void TearDown() override
    {
        mVertexShader.Reset();
        mVertices.Reset();
        mIndices.Reset();
        mLayout.Reset();
        DeviceTest::TearDown();
    }

    // A clear fills the whole view whatever the viewport is, so tests that move the viewport still
    // start from a uniform target.
    void Clear(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        mContext->ClearRenderTargetView(mTargetView.get(), color);
    }

    // Expects three vertices for each triangle, as SetUp chose a triangle list. It rebinds vertex
    // buffer slot 0, so a buffer bound there by UseBlueHalfAfterAnUnusedVertex is replaced. The
    // local reference ends with the call, and the binding keeps the buffer alive.
    void DrawTriangles(const std::vector<Vertex>& vertices)
    {
        Ref<ID3D11Buffer> buffer(
            MakeBuffer(D3D11_BIND_VERTEX_BUFFER, vertices.data(), UINT(vertices.size() * sizeof(Vertex))));
        ID3D11Buffer* buffers[] = {buffer.get()};
        const UINT stride = sizeof(Vertex);
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        mContext->Draw(UINT(vertices.size()), 0);
    }

    // Depth bias, scissor test, multisampling and line antialiasing stay off. Depth clipping
    // defaults to TRUE, as in Direct3D's default state, so culling tests change nothing else.
    void UseRasterizer(D3D11_CULL_MODE cull, BOOL frontCounterClockwise, BOOL depthClip = TRUE)
    {
        const D3D11_RASTERIZER_DESC desc {
            D3D11_FILL_SOLID, cull, frontCounterClockwise, 0, 0, 0, depthClip, FALSE, FALSE, FALSE};
        Ref<ID3D11RasterizerState> state;
        // A failed ASSERT returns from this helper only: the test is marked as failed but carries
        // on with the previous state.
        ASSERT_EQ(S_OK, mDevice->CreateRasterizerState(&desc, &state));
        mContext->RSSetState(state.get());
    }

    // Depth writes are on, so a passing draw also changes what later draws are compared with.
    // Stencil is off, so the zero masks and empty face descriptions have no effect.
    void UseDepthTest(D3D11_COMPARISON_FUNC func)
    {
        const D3D11_DEPTH_STENCIL_DESC desc {TRUE, D3D11_DEPTH_WRITE_MASK_ALL, func, FALSE, 0, 0, {}, {}};
        Ref<ID3D11DepthStencilState> state;
        ASSERT_EQ(S_OK, mDevice->CreateDepthStencilState(&desc, &state));
        mContext->OMSetDepthStencilState(state.get(), 0);
    }

    // Vertex buffer 0 holds one vertex no draw reaches, then the blue upper-left half;
    // mIndices is {2, 2, 2, 0, 1, 2}, whose last three draw the half from base vertex 1.
    void UseBlueHalfAfterAnUnusedVertex()
    {
        // With the base vertex ignored, indices 0, 1, 2 would take this zero vertex as a corner
        // and pixel (1, 1) would not come out fully blue.
        std::vector<Vertex> vertices = {{0, 0, 0, 0, 0, 0, 0}};
        for (const Vertex& vertex : UpperLeftHalf(0.5f, 0, 0, 1))
            vertices.push_back(vertex);
        mVertices.Attach(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, vertices.data(), UINT(vertices.size() * sizeof(Vertex))));
        // The leading 2, 2, 2 is a triangle without area, so a draw that ignores its start index
        // leaves nothing on the target.
        const uint16_t indices[] = {2, 2, 2, 0, 1, 2};
        mIndices.Attach(MakeBuffer(D3D11_BIND_INDEX_BUFFER, indices, sizeof(indices)));
        ID3D11Buffer* buffers[] = {mVertices.get()};
        const UINT stride = sizeof(Vertex);
        const UINT offset = 0;
        // Only the vertex buffer is bound here. The tests bind mIndices themselves, because some
        // of them vary its byte offset.
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    }

    Ref<ID3D11VertexShader> mVertexShader;
    Ref<ID3D11InputLayout> mLayout;
    // This buffer and mIndices are filled only by UseBlueHalfAfterAnUnusedVertex and stay empty in
    // tests that draw through DrawTriangles.
    Ref<ID3D11Buffer> mVertices;
    Ref<ID3D11Buffer> mIndices;
};

// Pixels (6, 0) and (0, 6) are the last covered ones of the first row and column, so an image
// flipped either way loses one of them. Pixel (5, 4) has its centre at 5.5 + 4.5 = 10, past the
// slanted edge at 8.
TEST_F(Pipeline, ATriangleCoversTheUpperLeftHalfWithTopLeftAtRowZero)
{
    DrawTriangles(UpperLeftHalf(0.5f, 1, 0, 0));
    const std::vector<Rgba> pixels = ReadTarget();
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(pixels, 0, 0));
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(pixels, 6, 0));
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(pixels, 0, 6));
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(pixels, 7, 7));
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(pixels, 5, 4));
}

TEST_F(Pipeline, ClockwiseIsFrontAndBackFacesAreCulledByDefault)
{
    std::vector<Vertex> counterClockwise = UpperLeftHalf(0.5f, 0, 1, 0);
    // Swapping two corners reverses the winding but covers the same pixels, so only culling can
    // explain a missing triangle.
    std::swap(counterClockwise[1], counterClockwise[2]);
    // No rasterizer state has been set yet, so this draw uses Direct3D's default: back faces
    // culled, clockwise in front.
    DrawTriangles(counterClockwise);
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(ReadTarget(), 1, 1)) << "culled as a back face";

    // The first draw should have left nothing, so the target needs no clear before the second.
    UseRasterizer(D3D11_CULL_NONE, FALSE);
    DrawTriangles(counterClockwise);
    EXPECT_EQ((Rgba {0, 255, 0, 255}), PixelAt(ReadTarget(), 1, 1)) << "drawn without culling";
}

TEST_F(Pipeline, FrontCounterClockwiseTurnsWhichFaceIsCulled)
{
    struct Case {
        D3D11_CULL_MODE cull;
        BOOL frontCounterClockwise;
        bool drawn; // the clockwise triangle
    };
    // The triangle is clockwise, so it is a front face with FALSE and a back face with TRUE. It
    // disappears when the culled face is the one it has become, in the second and third cases.
    for (const Case& test : {Case {D3D11_CULL_BACK, FALSE, true}, Case {D3D11_CULL_FRONT, FALSE, false},
                             Case {D3D11_CULL_BACK, TRUE, false}, Case {D3D11_CULL_FRONT, TRUE, true}}) {
        // The first case leaves red behind, which the second would otherwise read as its own.
        Clear(0, 0, 0, 0);
        UseRasterizer(test.cull, test.frontCounterClockwise);
        DrawTriangles(UpperLeftHalf(0.5f, 1, 0, 0));
        EXPECT_EQ(test.drawn ? 255 : 0, PixelAt(ReadTarget(), 1, 1).r)
            << "cull " << test.cull << ", front counter-clockwise " << test.frontCounterClockwise;
    }
}

TEST_F(Pipeline, LessEqualPassesEqualDepthAndStopsFartherOnes)
{
    UseDepthBuffer();
    // Depth starts at the far value 1, so the first draw at 0.5 passes.
    mContext->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    UseDepthTest(D3D11_COMPARISON_LESS_EQUAL);
    DrawTriangles(FullScreen(0.5f, 1, 0, 0));
    // The same depth in another colour shows whether the second draw got through: green means that
    // 0.5 <= 0.5 passed.
    DrawTriangles(FullScreen(0.5f, 0, 1, 0));
    EXPECT_EQ((Rgba {0, 255, 0, 255}), PixelAt(ReadTarget(), 3, 3)) << "equal depth passes";
    DrawTriangles(FullScreen(0.7f, 0, 0, 1));
    EXPECT_EQ((Rgba {0, 255, 0, 255}), PixelAt(ReadTarget(), 3, 3)) << "farther fails";
    // Row 3, column 3 of an 8-wide target is element 27. The value is still 0.5, so the rejected
    // draw at 0.7 did not write its depth, and 0.5 has an exact float form.
    EXPECT_FLOAT_EQ(0.5f, ReadDepth()[3 * 8 + 3]);

    UseDepthTest(D3D11_COMPARISON_LESS);
    // White would set red and blue too, so a draw that wrongly passes cannot look like the green
    // already there.
    DrawTriangles(FullScreen(0.5f, 1, 1, 1));
    EXPECT_EQ((Rgba {0, 255, 0, 255}), PixelAt(ReadTarget(), 3, 3)) << "LESS stops equal depth";
}

TEST_F(Pipeline, AReadOnlyDepthViewTestsButDoesNotWrite)
{
    UseDepthBuffer();
    mContext->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    D3D11_DEPTH_STENCIL_VIEW_DESC desc {};
    desc.Format = DXGI_FORMAT_D32_FLOAT;
    desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    // This flag alone has to stop the writes, as the state set by UseDepthTest below has its write
    // mask at ALL.
    desc.Flags = D3D11_DSV_READ_ONLY_DEPTH;
    Ref<ID3D11DepthStencilView> readOnly;
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(mDepth.get(), &desc, &readOnly));
    ID3D11RenderTargetView* views[] = {mTargetView.get()};
    // Replaces the depth view bound so far with the read-only one on the same texture. The clear
    // to 1 was made before, through mDepthView.
    mContext->OMSetRenderTargets(1, views, readOnly.get());
    UseDepthTest(D3D11_COMPARISON_LESS_EQUAL);
    DrawTriangles(FullScreen(0.5f, 1, 0, 0));
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(ReadTarget(), 3, 3)) << "the test passes";
    EXPECT_FLOAT_EQ(1.0f, ReadDepth()[3 * 8 + 3]) << "but nothing is written";
}

TEST_F(Pipeline, DepthClipOffClampsInsteadOfClipping)
{
    UseDepthBuffer();
    mContext->ClearDepthStencilView(mDepthView.get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    UseDepthTest(D3D11_COMPARISON_LESS_EQUAL);
    // With w = 1 the depth is 1.5, outside the range 0 to 1, so the default state clips the whole
    // triangle.
    DrawTriangles(FullScreen(1.5f, 1, 0, 0));
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(ReadTarget(), 3, 3)) << "beyond the far plane is clipped";

    // The same triangle is now kept and its depth limited to the viewport's maximum, 1. That
    // equals the cleared depth, so it passes only because the test is LESS_EQUAL; an unclamped 1.5
    // would fail.
    UseRasterizer(D3D11_CULL_BACK, FALSE, FALSE);
    DrawTriangles(FullScreen(1.5f, 1, 0, 0));
    EXPECT_EQ((Rgba {255, 0, 0, 255}), PixelAt(ReadTarget(), 3, 3)) << "clamped to the far plane";
    EXPECT_FLOAT_EQ(1.0f, ReadDepth()[3 * 8 + 3]);
}

// Edges exactly on pixel centres: the top-left rule covers the pixels on a left or top edge and
// leaves those on a right or bottom edge, in whole viewports and in ones that start mid-pixel.
TEST_F(Pipeline, EdgesOnPixelCentresFollowTheTopLeftRule)
{
    struct Case {
        float viewportX, viewportY;
        int firstColumn, firstRow;
    };
    // In the whole viewport the left edge at 1.5 is the centre of column 1, which is covered, and
    // the right edge at 5.5 that of column 5, which is not: columns 1 to 4, and likewise rows 2 to
    // 5. Shifted by half a pixel, the rectangle spans 2 to 6 and 3 to 7, so columns 2 to 5 and
    // rows 3 to 6 are covered.
    for (const Case& c : {Case {0, 0, 1, 2}, Case {0.5f, 0.5f, 2, 3}}) {
        SCOPED_TRACE(c.viewportY);
        const D3D11_VIEWPORT viewport {c.viewportX, c.viewportY, 8, 8, 0, 1};
        mContext->RSSetViewports(1, &viewport);
        Clear(0, 0, 0, 0);
        // Pixel coordinates of the viewport to clip space: columns 1.5 to 5.5, rows 2.5 to 6.5.
        const auto x = [](float pixels) { return pixels / 4 - 1; };
        // Clip space has y pointing up while rows count downwards, hence the reversed sign. Eight
        // pixels span two units, so four pixels make one unit.
        const auto y = [](float pixels) { return 1 - pixels / 4; };
        // These come to -0.625, 0.375, 0.375 and -0.625, all exact in a float, so rounding does
        // not move the edges off the centres.
        const float left = x(1.5f), right = x(5.5f), top = y(2.5f), bottom = y(6.5f);
        // Two clockwise triangles share the edge from top right to bottom left. Pixel centres lie
        // on it for both viewports, so a gap between the triangles would show as a black pixel
        // inside.
        DrawTriangles({{left, top, 0.5f, 1, 0, 0, 1},
                       {right, top, 0.5f, 1, 0, 0, 1},
                       {left, bottom, 0.5f, 1, 0, 0, 1},
                       {right, top, 0.5f, 1, 0, 0, 1},
                       {right, bottom, 0.5f, 1, 0, 0, 1},
                       {left, bottom, 0.5f, 1, 0, 0, 1}});
        const std::vector<Rgba> pixels = ReadTarget();
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const bool inside = column >= c.firstColumn && column < c.firstColumn + 4 && row >= c.firstRow &&
                                    row < c.firstRow + 4;
                EXPECT_EQ(inside ? 255 : 0, PixelAt(pixels, column, row).r) << "column " << column << ", row " << row;
            }
        }
    }
}

TEST_F(Pipeline, ViewportOffsetsPlaceTheImage)
{
    // FullScreen fills the viewport and not the target, so white belongs in columns 4 to 7 and
    // rows 2 to 5 alone.
    const D3D11_VIEWPORT viewport {4, 2, 4, 4, 0, 1};
    mContext->RSSetViewports(1, &viewport);
    DrawTriangles(FullScreen(0.5f, 1, 1, 1));
    const std::vector<Rgba> pixels = ReadTarget();
    for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 8; ++x) {
            // There is no upper bound for x, as the viewport ends at the target's right edge.
            const bool inside = x >= 4 && y >= 2 && y < 6;
            EXPECT_EQ(inside ? 255 : 0, PixelAt(pixels, x, y).r) << x << ", " << y;
        }
    }
}

TEST_F(Pipeline, SourceAlphaBlendingMixesWithTheTarget)
{
    D3D11_BLEND_DESC desc {};
    // Colour is source * alpha + target * (1 - alpha): with alpha 0.5, red gets 0.5 from the
    // source and blue 0.5 from the target. Alpha is taken from the source alone, which gives 0.5
    // too.
    desc.RenderTarget[0] = {TRUE,
                            D3D11_BLEND_SRC_ALPHA,
                            D3D11_BLEND_INV_SRC_ALPHA,
                            D3D11_BLEND_OP_ADD,
                            D3D11_BLEND_ONE,
                            D3D11_BLEND_ZERO,
                            D3D11_BLEND_OP_ADD,
                            D3D11_COLOR_WRITE_ENABLE_ALL};
    Ref<ID3D11BlendState> blend;
    ASSERT_EQ(S_OK, mDevice->CreateBlendState(&desc, &blend));
    mContext->OMSetBlendState(blend.get(), nullptr, 0xFFFFFFFF);
    Clear(0, 0, 1, 1);
    DrawTriangles(FullScreen(0.5f, 1, 0, 0, 0.5f));
    const Rgba pixel = PixelAt(ReadTarget(), 2, 2);
    // 0.5 * 255 is 127.5, so 127 and 128 are both accepted.
    EXPECT_NEAR(128, pixel.r, 1);
    EXPECT_EQ(0, pixel.g);
    EXPECT_NEAR(128, pixel.b, 1);
    EXPECT_NEAR(128, pixel.a, 1);
}

TEST_F(Pipeline, ColorWriteMaskKeepsMaskedChannels)
{
    D3D11_BLEND_DESC desc {};
    // Blending stays off, so the mask alone decides. Unmasked, the draw would store (255, 255, 0,
    // 0); only green may change, and the other channels keep the blue clear colour.
    desc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_GREEN;
    Ref<ID3D11BlendState> blend;
    ASSERT_EQ(S_OK, mDevice->CreateBlendState(&desc, &blend));
    mContext->OMSetBlendState(blend.get(), nullptr, 0xFFFFFFFF);
    Clear(0, 0, 1, 1);
    DrawTriangles(FullScreen(0.5f, 1, 1, 0, 0));
    EXPECT_EQ((Rgba {0, 255, 255, 255}), PixelAt(ReadTarget(), 2, 2));
}

TEST_F(Pipeline, IndexedDrawsHonourStartIndexAndBaseVertex)
{
    UseBlueHalfAfterAnUnusedVertex();
    mContext->IASetIndexBuffer(mIndices.get(), DXGI_FORMAT_R16_UINT, 0);
    // Three indices from position 3 are 0, 1, 2, and base vertex 1 turns them into vertices 1, 2,
    // 3, the blue half.
    mContext->DrawIndexed(3, 3, 1);
    EXPECT_EQ((Rgba {0, 0, 255, 255}), PixelAt(ReadTarget(), 1, 1));
}

// Indirect draws read Direct3D's argument layout at the given offset, and an indexed one
// honours the index buffer's own offset as the direct draw does.
TEST_F(Pipeline, IndirectDrawsTakeTheirArgumentsFromTheBuffer)
{
    UseBlueHalfAfterAnUnusedVertex();
    struct Case {
        bool indexed;
        UINT indexOffset;
        std::vector<UINT> arguments; // read from byte 4
    };
    // The leading 99 lies before offset 4 and must not be read. Next come the vertex or index
    // count 3 and one instance. Without indices, start vertex 1 and start instance 0 follow; with
    // them, start index, base vertex 1 and start instance 0. The last case moves the index buffer
    // by two indices and starts at 1, which again reaches position 3.
    const Case cases[] = {
        {false, 0, {99, 3, 1, 1, 0}},
        {true, 0, {99, 3, 1, 3, 1, 0}},
        {true, 2 * sizeof(uint16_t), {99, 3, 1, 1, 1, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.indexed ? "indexed" : "not indexed") + ", index offset " +
                     std::to_string(test.indexOffset));
        Clear(0, 0, 0, 0);
        const D3D11_BUFFER_DESC desc {UINT(test.arguments.size() * sizeof(UINT)),
                                      D3D11_USAGE_DEFAULT,
                                      0,
                                      0,
                                      D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS,
                                      0};
        const D3D11_SUBRESOURCE_DATA data {test.arguments.data(), 0, 0};
        Ref<ID3D11Buffer> arguments;
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &data, &arguments));
        // The offset counts bytes, so two 16-bit indices make 4. The case without indices binds
        // the buffer too, but its draw does not use it.
        mContext->IASetIndexBuffer(mIndices.get(), DXGI_FORMAT_R16_UINT, test.indexOffset);
        if (test.indexed)
            mContext->DrawIndexedInstancedIndirect(arguments.get(), 4);
        else
            mContext->DrawInstancedIndirect(arguments.get(), 4);
        const std::vector<Rgba> pixels = ReadTarget();
        EXPECT_EQ((Rgba {0, 0, 255, 255}), PixelAt(pixels, 1, 1));
        EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(pixels, 6, 6));
    }

    // Capturing begins here, so the text searched below comes from the draw with the unflagged
    // buffer.
    DebugOutput output;
    // Apart from the flag these arguments are valid and would draw the blue half from vertex 1, so
    // a black pixel (1, 1) shows that the call was dropped.
    const UINT unflagged[] = {3, 1, 1, 0};
    Ref<ID3D11Buffer> plain(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, unflagged, sizeof(unflagged)));
    Clear(0, 0, 0, 0);
    mContext->DrawInstancedIndirect(plain.get(), 0);
    EXPECT_NE(std::string::npos, output.Stop().find("DrawInstancedIndirect: the arguments need a buffer made with "
                                                    "D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS"));
    EXPECT_EQ((Rgba {0, 0, 0, 0}), PixelAt(ReadTarget(), 1, 1));
}

TEST_F(Pipeline, PixelPositionIsThePixelCentreFromTheTopLeft)
{
    // Dividing by 255 makes an 8-bit channel hold the coordinate itself.
    const char* source = R"(
float4 VSMain(float3 pos : POSITION, float4 color : COLOR) : SV_Position { return float4(pos, 1); }
float4 PSMain(float4 pos : SV_Position) : SV_Target { return float4(pos.x / 255.0, pos.y / 255.0, 0, 1); }
)";
    const std::vector<uint8_t> code = Compile(source, "VSMain", "vs_4_0");
    Ref<ID3D11VertexShader> vertexShader;
    ASSERT_EQ(S_OK, mDevice->CreateVertexShader(code.data(), code.size(), nullptr, &vertexShader));
    Ref<ID3D11PixelShader> pixelShader(MakePixelShader(source));
    Ref<ID3D11InputLayout> layout;
    // Another vertex shader needs a layout checked against its own bytecode, though the table is
    // the same.
    ASSERT_EQ(S_OK, mDevice->CreateInputLayout(kLayout, 2, code.data(), code.size(), &layout));
    mContext->VSSetShader(vertexShader.get(), nullptr, 0);
    mContext->PSSetShader(pixelShader.get(), nullptr, 0);
    mContext->IASetInputLayout(layout.get());
    DrawTriangles(FullScreen(0.5f, 0, 0, 0));
    // The centre of this pixel is (5.5, 2.5), and an 8-bit channel can hold only a whole number on
    // either side, hence the tolerance of 0.6. Rows counted from the bottom would give 5.5 in
    // green and fail.
    const Rgba pixel = PixelAt(ReadTarget(), 5, 2);
    EXPECT_NEAR(5.5, pixel.r, 0.6);
    EXPECT_NEAR(2.5, pixel.g, 0.6);
}

} // namespace
} // namespace d3d11_test
