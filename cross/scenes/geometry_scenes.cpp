// Scenes of where triangles land: clearing, coverage and interpolation, which faces are culled,
// which fragments the depth test keeps, viewports, indexed draws and pixel positions.
#include "colored_triangles.h"
#include "scenes.h"

namespace scenes {
namespace {

void DrawClear(SceneDevice& device)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device.context()->ClearRenderTargetView(device.targetView(), color);
}

// Colours interpolated across one triangle, and the top-left fill rule along its edges.
void DrawInterpolation(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    triangles.Draw({{-0.9f, 0.9f, 0.5f, 1, 0, 0, 1}, {0.9f, 0.7f, 0.5f, 0, 1, 0, 1}, {-0.3f, -0.9f, 0.5f, 0, 0, 1, 1}});
}

ComRef<ID3D11RasterizerState> Rasterizer(SceneDevice& device, D3D11_CULL_MODE cull, BOOL frontCounterClockwise,
                                         BOOL depthClip)
{
    D3D11_RASTERIZER_DESC desc = {};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = cull;
    desc.FrontCounterClockwise = frontCounterClockwise;
    desc.DepthClipEnable = depthClip;
    ComRef<ID3D11RasterizerState> state;
    SCENE_CHECK(device.device()->CreateRasterizerState(&desc, state.Out()));
    return state;
}

// Top half in the default state (clockwise front, back faces culled): the clockwise left
// triangle shows, the counter-clockwise right one does not. Bottom half with
// FrontCounterClockwise: the other way round. A strip along the bottom culls nothing.
void DrawWindingAndCulling(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    const std::vector<ColoredVertex> clockwiseTop = {
        {-0.9f, 0.9f, 0.5f, 0, 1, 0, 1}, {-0.1f, 0.9f, 0.5f, 0, 1, 0, 1}, {-0.9f, 0.1f, 0.5f, 0, 1, 0, 1}};
    const std::vector<ColoredVertex> counterClockwiseTop = {
        {0.1f, 0.9f, 0.5f, 1, 0, 0, 1}, {0.1f, 0.1f, 0.5f, 1, 0, 0, 1}, {0.9f, 0.9f, 0.5f, 1, 0, 0, 1}};
    triangles.Draw(clockwiseTop);
    triangles.Draw(counterClockwiseTop);

    ComRef<ID3D11RasterizerState> counterClockwiseFront = Rasterizer(device, D3D11_CULL_BACK, TRUE, TRUE);
    device.context()->RSSetState(counterClockwiseFront.get());
    triangles.Draw(
        {{-0.9f, -0.1f, 0.5f, 1, 1, 0, 1}, {-0.1f, -0.1f, 0.5f, 1, 1, 0, 1}, {-0.9f, -0.6f, 0.5f, 1, 1, 0, 1}});
    triangles.Draw({{0.1f, -0.1f, 0.5f, 0, 0, 1, 1}, {0.1f, -0.6f, 0.5f, 0, 0, 1, 1}, {0.9f, -0.1f, 0.5f, 0, 0, 1, 1}});

    ComRef<ID3D11RasterizerState> cullNone = Rasterizer(device, D3D11_CULL_NONE, FALSE, TRUE);
    device.context()->RSSetState(cullNone.get());
    triangles.Draw(
        {{-0.9f, -0.7f, 0.5f, 1, 0, 1, 1}, {-0.9f, -0.95f, 0.5f, 1, 0, 1, 1}, {0.9f, -0.7f, 0.5f, 1, 0, 1, 1}});
}

ComRef<ID3D11DepthStencilState> DepthTest(SceneDevice& device, D3D11_COMPARISON_FUNC func)
{
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = TRUE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = func;
    ComRef<ID3D11DepthStencilState> state;
    SCENE_CHECK(device.device()->CreateDepthStencilState(&desc, state.Out()));
    return state;
}

// Less-or-equal as the framework uses it: a nearer rectangle hides a farther one drawn after
// it, and one at equal depth drawn after it passes. A sloped triangle cuts through them.
void DrawDepthTest(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    ComRef<ID3D11DepthStencilState> lessEqual = DepthTest(device, D3D11_COMPARISON_LESS_EQUAL);
    device.context()->OMSetDepthStencilState(lessEqual.get(), 0);
    triangles.Draw(Rectangle(-0.8f, 0.8f, 0.2f, -0.2f, 0.3f, 1, 0, 0));
    triangles.Draw(Rectangle(-0.4f, 0.4f, 0.8f, -0.8f, 0.6f, 0, 1, 0));
    triangles.Draw(Rectangle(-0.8f, 0.0f, -0.4f, -0.2f, 0.3f, 0, 0, 1));
    triangles.Draw({{-1, 1, 0.0f, 1, 1, 1, 1}, {1, 1, 1.0f, 1, 1, 1, 1}, {-1, -1, 1.0f, 1, 1, 1, 1}});
}

// Without depth clipping a triangle beyond the far plane is clamped to it and drawn (left);
// with clipping the same triangle is cut away (right).
void DrawDepthClip(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    ComRef<ID3D11DepthStencilState> lessEqual = DepthTest(device, D3D11_COMPARISON_LESS_EQUAL);
    device.context()->OMSetDepthStencilState(lessEqual.get(), 0);
    ComRef<ID3D11RasterizerState> noClip = Rasterizer(device, D3D11_CULL_BACK, FALSE, FALSE);
    device.context()->RSSetState(noClip.get());
    triangles.Draw(Rectangle(-0.9f, 0.9f, -0.1f, -0.9f, 1.5f, 1, 0.5f, 0));
    ComRef<ID3D11RasterizerState> clip = Rasterizer(device, D3D11_CULL_BACK, FALSE, TRUE);
    device.context()->RSSetState(clip.get());
    triangles.Draw(Rectangle(0.1f, 0.9f, 0.9f, -0.9f, 1.5f, 0, 0.5f, 1));
}

// The same full-target rectangle through three viewports, one of them not pixel-aligned.
void DrawViewports(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    device.SetViewport(4, 4, 24, 24);
    triangles.Draw(Rectangle(-1, 1, 1, -1, 0.5f, 1, 0, 0));
    device.SetViewport(36, 8, 24, 48);
    triangles.Draw(Rectangle(-1, 1, 1, -1, 0.5f, 0, 1, 0));
    device.SetViewport(8.5f, 36.5f, 20, 20);
    triangles.Draw({{-1, 1, 0.5f, 0, 0, 1, 1}, {1, 1, 0.5f, 1, 1, 1, 1}, {-1, -1, 0.5f, 0, 0, 0, 1}});
}

// Rectangles whose edges lie exactly on pixel centres: Direct3D's top-left rule covers the
// pixels on a left or top edge and leaves those on a right or bottom edge.
void DrawFillRuleOnPixelCentres(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    // Pixel coordinates to clip space on the 64 x 64 target.
    const auto x = [](float pixels) { return pixels / 32.0f - 1.0f; };
    const auto y = [](float pixels) { return 1.0f - pixels / 32.0f; };
    triangles.Draw(Rectangle(x(4.5f), y(4.5f), x(28.5f), y(28.5f), 0.5f, 1, 0, 0));
    triangles.Draw(Rectangle(x(36.5f), y(8.5f), x(60.5f), y(20.5f), 0.5f, 0, 1, 0));
    triangles.Draw({{x(8.5f), y(36.5f), 0.5f, 0, 0, 1, 1},
                    {x(56.5f), y(36.5f), 0.5f, 0, 0, 1, 1},
                    {x(8.5f), y(60.5f), 0.5f, 0, 0, 1, 1}});
}

// Twelve bands of 5 1/3 rows each through viewports that start and end between pixel centres:
// a pixel belongs to the band whose viewport holds its centre, so no row stays empty.
void DrawFractionalViewports(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    const float band = float(SceneDevice::kHeight) / 12.0f;
    for (int i = 0; i < 12; ++i) {
        device.SetViewport(0, float(i) * band, float(SceneDevice::kWidth), band);
        const float shade = float(i + 1) / 12.0f;
        triangles.Draw(Rectangle(-1, 1, 1, -1, 0.5f, shade, float(i % 2), 1 - shade));
    }
}

// DrawIndexed with a start index and a base vertex: only the addressed triangles appear, in
// the colours of the shifted vertices.
void DrawIndexedWithBaseVertex(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    std::vector<ColoredVertex> vertices;
    const float colors[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int quad = 0; quad < 4; ++quad) {
        const float left = -0.9f + 0.45f * float(quad);
        const float* c = colors[quad];
        vertices.push_back({left, 0.8f, 0.5f, c[0], c[1], c[2], 1});
        vertices.push_back({left + 0.4f, 0.8f, 0.5f, c[0], c[1], c[2], 1});
        vertices.push_back({left, -0.8f, 0.5f, c[0], c[1], c[2], 1});
        vertices.push_back({left + 0.4f, -0.8f, 0.5f, c[0], c[1], c[2], 1});
    }
    // Two triangles per quad of four vertices; the draw skips the first triangle and starts
    // one quad later.
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3, 0, 1, 2};
    triangles.DrawIndexed(vertices, indices, 9, 3, 4);
}

// SV_Position in the pixel shader is the pixel's centre, counted from the top left.
void DrawPixelPositions(SceneDevice& device)
{
    const char* const shader = R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0.5, 1);
}
float4 PSMain(float4 pos : SV_Position) : SV_Target
{
    return float4(pos.x / 64.0, pos.y / 64.0, (pos.x + pos.y) / 128.0, 1);
}
)";
    ComRef<ID3D11VertexShader> vertexShader = device.VertexShader(shader, "VSMain");
    ComRef<ID3D11PixelShader> pixelShader = device.PixelShader(shader, "PSMain");
    device.context()->VSSetShader(vertexShader.get(), nullptr, 0);
    device.context()->PSSetShader(pixelShader.get(), nullptr, 0);
    device.context()->Draw(3, 0);
}

} // namespace

const std::vector<Scene>& GeometryScenes()
{
    static const std::vector<Scene> scenes = {
        {"clear", DrawClear},
        {"interpolation", DrawInterpolation},
        {"winding_and_culling", DrawWindingAndCulling},
        {"depth_test", DrawDepthTest},
        {"depth_clip", DrawDepthClip},
        {"viewports", DrawViewports},
        {"fractional_viewports", DrawFractionalViewports},
        {"fill_rule_on_pixel_centres", DrawFillRuleOnPixelCentres},
        {"indexed_base_vertex", DrawIndexedWithBaseVertex},
        {"pixel_positions", DrawPixelPositions},
    };
    return scenes;
}

} // namespace scenes
