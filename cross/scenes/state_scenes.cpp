// Scenes of the rules and state a program written for Windows relies on: the top-left fill rule
// for edges through pixel centres in every direction, scissor rectangles, a library saving and
// restoring the program's state through the getters, and the DXGI objects behind the device.
#include <cstring>

#include "colored_triangles.h"
#include "scenes.h"

namespace scenes {
namespace {

// Pixel coordinates of the 64 x 64 target to clip space; exact for pixel centres.
float ClipX(float pixels)
{
    return pixels / 32.0f - 1.0f;
}
float ClipY(float pixels)
{
    return 1.0f - pixels / 32.0f;
}

ColoredVertex At(float x, float y, const float (&color)[3])
{
    return {ClipX(x), ClipY(y), 0.5f, color[0], color[1], color[2], 1};
}

ComRef<ID3D11RasterizerState> Rasterizer(SceneDevice& device, BOOL scissor)
{
    D3D11_RASTERIZER_DESC desc = {};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_NONE;
    desc.DepthClipEnable = TRUE;
    desc.ScissorEnable = scissor;
    ComRef<ID3D11RasterizerState> state;
    SCENE_CHECK(device.device()->CreateRasterizerState(&desc, state.Out()));
    return state;
}

// Depth testing off, so that later draws at the same depth land on earlier ones.
ComRef<ID3D11DepthStencilState> NoDepthTest(SceneDevice& device)
{
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = FALSE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = D3D11_COMPARISON_LESS;
    ComRef<ID3D11DepthStencilState> state;
    SCENE_CHECK(device.device()->CreateDepthStencilState(&desc, state.Out()));
    return state;
}

// Triangles sharing edges that pass through pixel centres: a star of eight around (16.5, 16.5)
// with spokes in the eight compass directions, Microsoft's example of two triangles on the
// diagonal of a square (15 and 10 pixels), and pairs along slopes of 1/4 and 4. Each pixel on a
// shared edge takes the colour of the triangle whose top or left edge it is.
void DrawFillRuleTable(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    const ComRef<ID3D11RasterizerState> noCulling = Rasterizer(device, FALSE);
    device.context()->RSSetState(noCulling.get());
    const float colors[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},    {1, 1, 0},
                                {1, 0, 1}, {0, 1, 1}, {1, 0.5f, 0}, {0.5f, 0.5f, 1}};
    const float spokes[8][2] = {{28.5f, 16.5f}, {28.5f, 28.5f}, {16.5f, 28.5f}, {4.5f, 28.5f},
                                {4.5f, 16.5f},  {4.5f, 4.5f},   {16.5f, 4.5f},  {28.5f, 4.5f}};
    std::vector<ColoredVertex> star;
    for (int i = 0; i < 8; ++i) {
        const float* next = spokes[(i + 1) % 8];
        // Alternate windings: the rule does not depend on them.
        const ColoredVertex a = At(16.5f, 16.5f, colors[i]);
        const ColoredVertex b = At(spokes[i][0], spokes[i][1], colors[i]);
        const ColoredVertex c = At(next[0], next[1], colors[i]);
        star.insert(star.end(), {a, i % 2 ? c : b, i % 2 ? b : c});
    }
    triangles.Draw(star);

    triangles.Draw({At(36.5f, 4.5f, colors[0]), At(56.5f, 4.5f, colors[0]), At(56.5f, 24.5f, colors[0]),
                    At(36.5f, 24.5f, colors[1]), At(36.5f, 4.5f, colors[1]), At(56.5f, 24.5f, colors[1])});

    // Shallow: an edge from (2.5, 36.5) to (30.5, 43.5) through a centre every fourth column.
    triangles.Draw({At(2.5f, 36.5f, colors[2]), At(30.5f, 43.5f, colors[2]), At(2.5f, 60.5f, colors[2]),
                    At(2.5f, 36.5f, colors[3]), At(30.5f, 36.5f, colors[3]), At(30.5f, 43.5f, colors[3]),
                    At(30.5f, 43.5f, colors[4]), At(30.5f, 60.5f, colors[4]), At(2.5f, 60.5f, colors[4])});
    // Steep: an edge from (40.5, 36.5) to (46.5, 60.5) through a centre every fourth row.
    triangles.Draw({At(34.5f, 36.5f, colors[5]), At(40.5f, 36.5f, colors[5]), At(46.5f, 60.5f, colors[5]),
                    At(40.5f, 36.5f, colors[6]), At(60.5f, 36.5f, colors[6]), At(46.5f, 60.5f, colors[6]),
                    At(46.5f, 60.5f, colors[7]), At(60.5f, 36.5f, colors[7]), At(60.5f, 60.5f, colors[7])});
}

// Whole-target quads: the first with scissoring off, its rectangle ignored; then scissored
// ones, one rectangle reaching past the target's corner, and two viewports' worth of rectangles
// in one call, of which viewport 0 uses the first.
void DrawScissorRects(SceneDevice& device)
{
    ColoredTriangles triangles(device);
    ID3D11DeviceContext* context = device.context();
    const std::vector<ColoredVertex> whole = Rectangle(-1, 1, 1, -1, 0.5f, 0.25f, 0.25f, 0.25f);
    const ComRef<ID3D11RasterizerState> unscissored = Rasterizer(device, FALSE);
    const ComRef<ID3D11RasterizerState> scissored = Rasterizer(device, TRUE);
    const ComRef<ID3D11DepthStencilState> noDepth = NoDepthTest(device);
    context->OMSetDepthStencilState(noDepth.get(), 0);
    const D3D11_RECT ignored = {10, 10, 20, 20};
    context->RSSetScissorRects(1, &ignored);
    context->RSSetState(unscissored.get());
    triangles.Draw(whole);

    context->RSSetState(scissored.get());
    struct Band {
        D3D11_RECT rect;
        float r, g, b;
    };
    const Band bands[] = {{{4, 4, 28, 20}, 1, 0, 0}, {{-8, 40, 12, 80}, 0, 1, 0}, {{36, 8, 60, 60}, 0, 0, 1}};
    for (const Band& band : bands) {
        context->RSSetScissorRects(1, &band.rect);
        triangles.Draw(Rectangle(-1, 1, 1, -1, 0.5f, band.r, band.g, band.b));
    }
    const D3D11_RECT two[2] = {{20, 30, 44, 34}, {0, 0, 64, 64}};
    context->RSSetScissorRects(2, two);
    triangles.Draw(Rectangle(-1, 1, 1, -1, 0.5f, 1, 1, 0));
}

// What a library drawing over a program saves with the getters and restores afterwards, as
// Dear ImGui's Direct3D 11 backend does: the program adds a dim red rectangle, the library draws
// its own green one with its own viewport, blending, rasterizer state and scissor rectangle, and
// after the restore the program's draw call, repeated without binding anything, adds the same
// red again on the left: only there, and twice as bright.
void DrawStateSaveRestore(SceneDevice& device)
{
    ID3D11DeviceContext* context = device.context();
    ColoredTriangles program(device);
    D3D11_BLEND_DESC additive = {};
    additive.RenderTarget[0] = {TRUE,
                                D3D11_BLEND_ONE,
                                D3D11_BLEND_ONE,
                                D3D11_BLEND_OP_ADD,
                                D3D11_BLEND_ONE,
                                D3D11_BLEND_ONE,
                                D3D11_BLEND_OP_ADD,
                                D3D11_COLOR_WRITE_ENABLE_ALL};
    ComRef<ID3D11BlendState> blend;
    SCENE_CHECK(device.device()->CreateBlendState(&additive, blend.Out()));
    context->OMSetBlendState(blend.get(), nullptr, 0xFFFFFFFF);
    const ComRef<ID3D11DepthStencilState> noDepth = NoDepthTest(device);
    context->OMSetDepthStencilState(noDepth.get(), 0);
    device.SetViewport(0, 0, 32, 64);
    const ComRef<ID3D11Buffer> programVertices = device.Buffer(
        D3D11_BIND_VERTEX_BUFFER, Rectangle(-0.75f, 0.75f, 0.75f, -0.75f, 0.5f, 0.25f, 0, 0).data(),
        UINT(6 * sizeof(ColoredVertex)));
    ID3D11Buffer* const programBuffers[] = {programVertices.get()};
    const UINT stride = sizeof(ColoredVertex);
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, programBuffers, &stride, &offset);
    context->Draw(6, 0);

    // The library's backup.
    UINT scissorCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    UINT viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    D3D11_RECT scissors[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
    D3D11_VIEWPORT viewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
    context->RSGetScissorRects(&scissorCount, scissors);
    context->RSGetViewports(&viewportCount, viewports);
    ID3D11RasterizerState* savedRasterizer = nullptr;
    context->RSGetState(&savedRasterizer);
    ID3D11BlendState* savedBlend = nullptr;
    FLOAT blendFactor[4];
    UINT sampleMask = 0;
    context->OMGetBlendState(&savedBlend, blendFactor, &sampleMask);
    ID3D11DepthStencilState* savedDepth = nullptr;
    UINT stencilRef = 0;
    context->OMGetDepthStencilState(&savedDepth, &stencilRef);
    ID3D11VertexShader* savedVs = nullptr;
    ID3D11PixelShader* savedPs = nullptr;
    context->VSGetShader(&savedVs, nullptr, nullptr);
    context->PSGetShader(&savedPs, nullptr, nullptr);
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    context->IAGetPrimitiveTopology(&topology);
    ID3D11Buffer* savedVertices = nullptr;
    UINT savedStride = 0;
    UINT savedOffset = 0;
    context->IAGetVertexBuffers(0, 1, &savedVertices, &savedStride, &savedOffset);
    ID3D11InputLayout* savedLayout = nullptr;
    context->IAGetInputLayout(&savedLayout);

    // The library's own drawing.
    ColoredTriangles library(device);
    const ComRef<ID3D11RasterizerState> scissored = Rasterizer(device, TRUE);
    context->RSSetState(scissored.get());
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    context->OMSetDepthStencilState(nullptr, 0);
    device.SetViewport(0, 0, 64, 64);
    const D3D11_RECT corner = {36, 8, 60, 40};
    context->RSSetScissorRects(1, &corner);
    library.Draw(Rectangle(-1, 1, 1, -1, 0.5f, 0, 1, 0));

    // The restore, each reference given back.
    context->RSSetScissorRects(scissorCount, scissors);
    context->RSSetViewports(viewportCount, viewports);
    context->RSSetState(savedRasterizer);
    context->OMSetBlendState(savedBlend, blendFactor, sampleMask);
    context->OMSetDepthStencilState(savedDepth, stencilRef);
    context->VSSetShader(savedVs, nullptr, 0);
    context->PSSetShader(savedPs, nullptr, 0);
    context->IASetPrimitiveTopology(topology);
    context->IASetVertexBuffers(0, 1, &savedVertices, &savedStride, &savedOffset);
    context->IASetInputLayout(savedLayout);
    for (IUnknown* saved :
         {static_cast<IUnknown*>(savedRasterizer), static_cast<IUnknown*>(savedBlend),
          static_cast<IUnknown*>(savedDepth), static_cast<IUnknown*>(savedVs), static_cast<IUnknown*>(savedPs),
          static_cast<IUnknown*>(savedVertices), static_cast<IUnknown*>(savedLayout)}) {
        if (saved)
            saved->Release();
    }
    context->Draw(6, 0);
}

// The way programs reach DXGI from their device (device, IDXGIDevice, adapter, factory): one
// cell per step, green when the step answers as documented, red when not.
void DrawDxgiChain(SceneDevice& device)
{
    bool steps[8] = {};
    ComRef<IDXGIDevice> dxgiDevice;
    steps[0] = SUCCEEDED(
        device.device()->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(dxgiDevice.Out())));
    ComRef<IDXGIDevice1> dxgiDevice1;
    steps[1] = SUCCEEDED(
        device.device()->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(dxgiDevice1.Out())));
    ComRef<IDXGIAdapter> adapter;
    ComRef<IDXGIAdapter> parent;
    ComRef<IDXGIFactory> factory;
    ComRef<IDXGIFactory1> factory1;
    ComRef<IDXGIAdapter> enumerated;
    if (dxgiDevice) {
        steps[2] = SUCCEEDED(dxgiDevice->GetAdapter(adapter.Out()));
        steps[3] = SUCCEEDED(dxgiDevice->GetParent(__uuidof(IDXGIAdapter), reinterpret_cast<void**>(parent.Out()))) &&
                   parent.get() == adapter.get();
    }
    if (adapter) {
        steps[4] = SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(factory.Out())));
        steps[5] = SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory1.Out())));
        DXGI_ADAPTER_DESC desc = {};
        steps[6] = SUCCEEDED(adapter->GetDesc(&desc)) && desc.Description[0] != 0;
    }
    if (factory) {
        DXGI_ADAPTER_DESC mine = {};
        DXGI_ADAPTER_DESC listed = {};
        steps[7] = SUCCEEDED(factory->EnumAdapters(0, enumerated.Out())) && SUCCEEDED(adapter->GetDesc(&mine)) &&
                   SUCCEEDED(enumerated->GetDesc(&listed)) &&
                   std::memcmp(&mine.AdapterLuid, &listed.AdapterLuid, sizeof(mine.AdapterLuid)) == 0;
    }
    ColoredTriangles triangles(device);
    for (int i = 0; i < 8; ++i) {
        const float left = ClipX(float(i % 4) * 16.0f + 2.0f);
        const float top = ClipY(float(i / 4) * 32.0f + 2.0f);
        const float right = ClipX(float(i % 4) * 16.0f + 14.0f);
        const float bottom = ClipY(float(i / 4) * 32.0f + 30.0f);
        triangles.Draw(Rectangle(left, top, right, bottom, 0.5f, steps[i] ? 0.0f : 1.0f, steps[i] ? 1.0f : 0.0f, 0));
    }
}

} // namespace

const std::vector<Scene>& StateScenes()
{
    static const std::vector<Scene> scenes = {
        {"fill_rule_table", DrawFillRuleTable},
        {"scissor_rects", DrawScissorRects},
        {"state_save_restore", DrawStateSaveRestore},
        {"dxgi_chain", DrawDxgiChain},
    };
    return scenes;
}

} // namespace scenes
