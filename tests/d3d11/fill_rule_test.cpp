// Direct3D's top-left rule for pixel centres exactly on a triangle's edge, in every edge
// direction and both windings: such a pixel is covered only when the edge is a top edge (flat,
// above the interior) or a left edge (the interior on its right). The expected coverage comes
// from the documented rule, evaluated exactly on the CPU.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kSize = 16;

// Pixel coordinates; centres are at n + 0.5.
struct Point {
    float x, y;
};
using Triangle = std::array<Point, 3>;

const char* const kShader = R"(
float4 VSMain(float2 pixel : POSITION) : SV_Position
{
    return float4(pixel.x / 8 - 1, 1 - pixel.y / 8, 0.5, 1);
}
float4 PSMain() : SV_Target { return float4(1, 1, 1, 1); }
)";

// The documented rule on doubled coordinates, where every vertex used here is an integer.
bool Covers(const Triangle& triangle, int column, int row)
{
    long long v[3][2];
    for (int i = 0; i < 3; ++i) {
        v[i][0] = static_cast<long long>(triangle[i].x * 2);
        v[i][1] = static_cast<long long>(triangle[i].y * 2);
    }
    auto edge = [](const long long* a, const long long* b, long long px, long long py) {
        return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
    };
    // Orient the edges so that the interior is where every edge function is positive (rows grow
    // downwards).
    int order[3] = {0, 1, 2};
    if (edge(v[0], v[1], v[2][0], v[2][1]) < 0)
        std::swap(order[1], order[2]);
    const long long px = 2 * column + 1;
    const long long py = 2 * row + 1;
    for (int i = 0; i < 3; ++i) {
        const long long* a = v[order[i]];
        const long long* b = v[order[(i + 1) % 3]];
        const long long value = edge(a, b, px, py);
        const long long dx = b[0] - a[0];
        const long long dy = b[1] - a[1];
        const bool top = dy == 0 && dx > 0;
        const bool left = dy < 0;
        if (value < 0 || (value == 0 && !top && !left))
            return false;
    }
    return true;
}

class FillRule : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        UseRenderTarget(kSize, kSize);
        mVertexShader.Attach(MakeVertexShader(kShader));
        mPixelShader.Attach(MakePixelShader(kShader));
        const std::vector<uint8_t> code = Compile(kShader, "VSMain", "vs_4_0");
        const D3D11_INPUT_ELEMENT_DESC layout[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
        ASSERT_EQ(S_OK, mDevice->CreateInputLayout(layout, 1, code.data(), code.size(), &mLayout));
        D3D11_RASTERIZER_DESC desc {};
        desc.FillMode = D3D11_FILL_SOLID;
        desc.CullMode = D3D11_CULL_NONE;
        desc.DepthClipEnable = TRUE;
        ASSERT_EQ(S_OK, mDevice->CreateRasterizerState(&desc, &mRasterizer));
    }

    void TearDown() override
    {
        mVertexShader.Reset();
        mPixelShader.Reset();
        mLayout.Reset();
        mRasterizer.Reset();
        DeviceTest::TearDown();
    }

    // Which pixels the triangle covers, as rows of '#' and '.'.
    std::string Draw(const Triangle& triangle)
    {
        const float black[4] = {0, 0, 0, 0};
        mContext->ClearRenderTargetView(mTargetView.get(), black);
        Ref<ID3D11Buffer> vertices(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, triangle.data(), sizeof(triangle)));
        ID3D11Buffer* const buffers[] = {vertices.get()};
        const UINT stride = sizeof(Point);
        const UINT offset = 0;
        mContext->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        mContext->IASetInputLayout(mLayout.get());
        mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        mContext->VSSetShader(mVertexShader.get(), nullptr, 0);
        mContext->PSSetShader(mPixelShader.get(), nullptr, 0);
        mContext->RSSetState(mRasterizer.get());
        mContext->Draw(3, 0);
        const std::vector<Rgba> pixels = ReadTarget();
        std::string picture;
        for (UINT row = 0; row < kSize; ++row) {
            for (UINT column = 0; column < kSize; ++column)
                picture += PixelAt(pixels, column, row).r == 255 ? '#' : '.';
            picture += '\n';
        }
        return picture;
    }

    static std::string Expected(const Triangle& triangle)
    {
        std::string picture;
        for (int row = 0; row < int(kSize); ++row) {
            for (int column = 0; column < int(kSize); ++column)
                picture += Covers(triangle, column, row) ? '#' : '.';
            picture += '\n';
        }
        return picture;
    }

    Ref<ID3D11VertexShader> mVertexShader;
    Ref<ID3D11PixelShader> mPixelShader;
    Ref<ID3D11InputLayout> mLayout;
    Ref<ID3D11RasterizerState> mRasterizer;
};

// Microsoft's example in "Rasterization Rules": two triangles sharing a diagonal of a 5 x 5
// square; the first gets 15 pixels, the second 10, because the shared edge is the first one's
// left edge.
TEST_F(FillRule, MicrosoftsExampleGivesFifteenAndTenPixels)
{
    const Triangle first {{{0.5f, 0.5f}, {5.5f, 0.5f}, {5.5f, 5.5f}}};
    const Triangle second {{{0.5f, 5.5f}, {0.5f, 0.5f}, {5.5f, 5.5f}}};
    const std::string firstPicture = Draw(first);
    const std::string secondPicture = Draw(second);
    EXPECT_EQ(15, std::count(firstPicture.begin(), firstPicture.end(), '#')) << firstPicture;
    EXPECT_EQ(10, std::count(secondPicture.begin(), secondPicture.end(), '#')) << secondPicture;
    EXPECT_EQ(Expected(first), firstPicture);
    EXPECT_EQ(Expected(second), secondPicture);
}

// A star of eight triangles around the pixel centre (8.5, 8.5), its spokes pointing in the eight
// compass directions, so that edges in every direction pass through pixel centres; shallow and
// steep slopes as well. Each triangle is drawn in both windings.
TEST_F(FillRule, EveryEdgeDirectionFollowsTheTopLeftRule)
{
    const Point centre {8.5f, 8.5f};
    const Point spokes[8] = {{14.5f, 8.5f}, {14.5f, 14.5f}, {8.5f, 14.5f}, {2.5f, 14.5f},
                             {2.5f, 8.5f},  {2.5f, 2.5f},   {8.5f, 2.5f},  {14.5f, 2.5f}};
    std::vector<Triangle> triangles;
    for (int i = 0; i < 8; ++i)
        triangles.push_back({centre, spokes[i], spokes[(i + 1) % 8]});
    // Slopes of 1/4 and 4 through a pixel centre every fourth row or column.
    triangles.push_back({{{0.5f, 0.5f}, {12.5f, 3.5f}, {0.5f, 6.5f}}});
    triangles.push_back({{{2.5f, 0.5f}, {5.5f, 12.5f}, {14.5f, 12.5f}}});
    triangles.push_back({{{15.5f, 0.5f}, {3.5f, 3.5f}, {15.5f, 9.5f}}});
    for (const Triangle& triangle : triangles) {
        for (const Triangle& wound : {triangle, Triangle {triangle[0], triangle[2], triangle[1]}}) {
            SCOPED_TRACE(testing::Message() << "(" << wound[0].x << ", " << wound[0].y << ") (" << wound[1].x << ", "
                                            << wound[1].y << ") (" << wound[2].x << ", " << wound[2].y << ")");
            EXPECT_EQ(Expected(wound), Draw(wound));
        }
    }
}

} // namespace
} // namespace d3d11_test
