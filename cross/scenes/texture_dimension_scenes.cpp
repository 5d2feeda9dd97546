// Scenes of textures with slices: a cube map whose faces are drawn through render-target views
// of their slices and then seen all round as a panorama, and a 2D array whose slice the pixel
// shader picks, through a view of every slice and a view of some.
#include <cstdint>
#include <string>
#include <vector>

#include "scenes.h"

namespace scenes {
namespace {

// A triangle over the viewport with TEXCOORD0 running 0..1 across it (0, 0 at the top left); the
// pixel shaders that follow it in one source take its VSOut.
const char* const kFullViewport = R"(
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VSOut VSMain(uint id : SV_VertexID)
{
    VSOut o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.pos = float4(corner * float2(2, -2) + float2(-1, 1), 0.5, 1);
    o.uv = corner;
    return o;
}
)";

const char* const kPaintShader = R"(
cbuffer Paint : register(b0) { float4 paint; };
float4 PSMain() : SV_Target { return paint; }
)";

// One tile per face: the face's axis plus the tile's position along two others, reaching a fifth
// past the face's edges so that the neighbouring faces show too (Wine 8's HLSL compiler has no
// sin or cos for a panorama).
const char* const kTileShader = R"(
cbuffer Tile : register(b0) { float4 major; float4 across; float4 down; };
TextureCube sky : register(t0);
SamplerState smp : register(s0);
float4 PSMain(VSOut i) : SV_Target
{
    float2 t = i.uv * 2.4 - 1.2;
    return sky.Sample(smp, major.xyz + t.x * across.xyz + t.y * down.xyz);
}
)";

const char* const kArrayShader = R"(
Texture2DArray layers : register(t0);
SamplerState smp : register(s0);
float4 PSMain(VSOut i) : SV_Target { return layers.Sample(smp, float3(i.uv, floor(i.uv.x * 4))); }
)";

void UseFullViewport(SceneDevice& device, const char* pixelSource)
{
    const std::string source = std::string(kFullViewport) + pixelSource;
    const ComRef<ID3D11VertexShader> vertexShader = device.VertexShader(source.c_str(), "VSMain");
    const ComRef<ID3D11PixelShader> pixelShader = device.PixelShader(source.c_str(), "PSMain");
    ID3D11DeviceContext* context = device.context();
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.get(), nullptr, 0);
    context->PSSetShader(pixelShader.get(), nullptr, 0);
}

ComRef<ID3D11RenderTargetView> SliceTarget(SceneDevice& device, ID3D11Texture2D* texture, UINT slice)
{
    D3D11_RENDER_TARGET_VIEW_DESC desc = {};
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray.MipSlice = 0;
    desc.Texture2DArray.FirstArraySlice = slice;
    desc.Texture2DArray.ArraySize = 1;
    ComRef<ID3D11RenderTargetView> view;
    SCENE_CHECK(device.device()->CreateRenderTargetView(texture, &desc, view.Out()));
    return view;
}

// Six 8 x 8 faces, each cleared to its colour with its top-left quarter painted white through a
// view of its slice, seen as a panorama with point sampling.
void DrawCubeMapFaces(SceneDevice& device)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = 8;
    desc.Height = 8;
    desc.MipLevels = 1;
    desc.ArraySize = 6;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    desc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
    ComRef<ID3D11Texture2D> cube;
    SCENE_CHECK(device.device()->CreateTexture2D(&desc, nullptr, cube.Out()));
    const float colours[6][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    const float white[4] = {1, 1, 1, 1};
    const ComRef<ID3D11Buffer> paint = device.Buffer(D3D11_BIND_CONSTANT_BUFFER, white, sizeof(white));
    ID3D11DeviceContext* context = device.context();
    UseFullViewport(device, kPaintShader);
    ID3D11Buffer* buffers[] = {paint.get()};
    context->PSSetConstantBuffers(0, 1, buffers);
    for (UINT face = 0; face < 6; ++face) {
        const ComRef<ID3D11RenderTargetView> target = SliceTarget(device, cube.get(), face);
        context->ClearRenderTargetView(target.get(), colours[face]);
        ID3D11RenderTargetView* targets[] = {target.get()};
        context->OMSetRenderTargets(1, targets, nullptr);
        device.SetViewport(0, 0, 4, 4);
        context->Draw(3, 0);
    }
    ID3D11RenderTargetView* sceneTarget[] = {device.targetView()};
    context->OMSetRenderTargets(1, sceneTarget, device.depthView());
    device.SetViewport(0, 0, float(SceneDevice::kWidth), float(SceneDevice::kHeight));

    ComRef<ID3D11ShaderResourceView> view;
    SCENE_CHECK(device.device()->CreateShaderResourceView(cube.get(), nullptr, view.Out()));
    const ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT,
                                                              D3D11_TEXTURE_ADDRESS_CLAMP);
    UseFullViewport(device, kTileShader);
    ID3D11ShaderResourceView* views[] = {view.get()};
    ID3D11SamplerState* samplers[] = {sampler.get()};
    context->PSSetShaderResources(0, 1, views);
    context->PSSetSamplers(0, 1, samplers);
    // Each face seen from inside the cube, upright: its axis, then what runs right and down.
    const float tiles[6][12] = {
        {1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0}, {-1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0},
        {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},   {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0},
        {0, 0, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0},  {0, 0, -1, 0, -1, 0, 0, 0, 0, -1, 0, 0},
    };
    const float tileWidths[3] = {21, 21, 22};
    for (UINT face = 0; face < 6; ++face) {
        const ComRef<ID3D11Buffer> tile = device.Buffer(D3D11_BIND_CONSTANT_BUFFER, tiles[face], sizeof(tiles[face]));
        ID3D11Buffer* tileBuffers[] = {tile.get()};
        context->PSSetConstantBuffers(0, 1, tileBuffers);
        const UINT column = face % 3;
        device.SetViewport(21.0f * float(column), 32.0f * float(face / 3), tileWidths[column], 32);
        context->Draw(3, 0);
    }
}

// Four 4 x 4 slices, each a two-colour checker (slice 3 cleared grey through a view of it); the
// top half reads slice floor(4u) of every slice, the bottom half of a view of slices 1 and 2,
// where indices past the view's last slice read its last.
void DrawTextureArraySlices(SceneDevice& device)
{
    const uint32_t colours[4][2] = {
        {0xFF0000FF, 0xFF000080}, {0xFF00FF00, 0xFF008000}, {0xFFFF0000, 0xFF800000}, {0xFF00FFFF, 0xFF008080}};
    std::vector<std::vector<uint32_t>> slices(4);
    std::vector<D3D11_SUBRESOURCE_DATA> initial;
    for (UINT slice = 0; slice < 4; ++slice) {
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x)
                slices[slice].push_back(colours[slice][(x + y) % 2]);
        initial.push_back({slices[slice].data(), 16, 0});
    }
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = 4;
    desc.Height = 4;
    desc.MipLevels = 1;
    desc.ArraySize = 4;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    ComRef<ID3D11Texture2D> array;
    SCENE_CHECK(device.device()->CreateTexture2D(&desc, initial.data(), array.Out()));
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    device.context()->ClearRenderTargetView(SliceTarget(device, array.get(), 3).get(), grey);

    ComRef<ID3D11ShaderResourceView> everySlice;
    SCENE_CHECK(device.device()->CreateShaderResourceView(array.get(), nullptr, everySlice.Out()));
    D3D11_SHADER_RESOURCE_VIEW_DESC middleDesc = {};
    middleDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    middleDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    middleDesc.Texture2DArray.MostDetailedMip = 0;
    middleDesc.Texture2DArray.MipLevels = 1;
    middleDesc.Texture2DArray.FirstArraySlice = 1;
    middleDesc.Texture2DArray.ArraySize = 2;
    ComRef<ID3D11ShaderResourceView> middleSlices;
    SCENE_CHECK(device.device()->CreateShaderResourceView(array.get(), &middleDesc, middleSlices.Out()));

    const ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT,
                                                              D3D11_TEXTURE_ADDRESS_WRAP);
    ID3D11DeviceContext* context = device.context();
    UseFullViewport(device, kArrayShader);
    ID3D11SamplerState* samplers[] = {sampler.get()};
    context->PSSetSamplers(0, 1, samplers);
    const float half = float(SceneDevice::kHeight) / 2;
    ID3D11ShaderResourceView* views[2] = {everySlice.get(), middleSlices.get()};
    for (UINT i = 0; i < 2; ++i) {
        device.SetViewport(0, half * float(i), float(SceneDevice::kWidth), half);
        context->PSSetShaderResources(0, 1, &views[i]);
        context->Draw(3, 0);
    }
}

} // namespace

const std::vector<Scene>& TextureDimensionScenes()
{
    static const std::vector<Scene> scenes = {
        {"cube_map_faces", DrawCubeMapFaces},
        {"texture_array_slices", DrawTextureArraySlices},
    };
    return scenes;
}

} // namespace scenes
