// Block-compressed volume textures: 8 x 8 x 4 volumes of four BC formats a scene, filled with
// blocks from a small generator, drawn in a quadrant each with point sampling, the depth slice
// running along the quadrant's diagonal. (Wine 8 refuses BC4 and BC5 volumes on this driver, so
// they stay out: a refused call ends the scenes program.)
#include <cstdint>
#include <string>
#include <vector>

#include "scenes.h"

namespace scenes {
namespace {

const char* const kVolumeShader = R"(
struct VSOut { float4 pos : SV_Position; float3 uvw : TEXCOORD0; };
VSOut VSMain(uint id : SV_VertexID)
{
    VSOut o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.pos = float4(corner * float2(2, -2) + float2(-1, 1), 0.5, 1);
    o.uvw = float3(corner, (corner.x + corner.y) * 0.5);
    return o;
}
Texture3D volume : register(t0);
SamplerState smp : register(s0);
float4 PSMain(VSOut i) : SV_Target
{
    float4 c = volume.Sample(smp, i.uvw);
    return float4(saturate(c.rgb * 0.5 + 0.5), 1);
}
)";

constexpr UINT kSide = 8;
constexpr UINT kDepth = 4;

ComRef<ID3D11ShaderResourceView> Volume(SceneDevice& device, DXGI_FORMAT format, UINT blockBytes, uint32_t seed)
{
    const UINT rowPitch = kSide / 4 * blockBytes;
    const UINT depthPitch = kSide / 4 * rowPitch;
    std::vector<uint8_t> blocks(size_t(depthPitch) * kDepth);
    uint32_t state = seed;
    for (uint8_t& byte : blocks) {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    D3D11_TEXTURE3D_DESC desc = {};
    desc.Width = kSide;
    desc.Height = kSide;
    desc.Depth = kDepth;
    desc.MipLevels = 1;
    desc.Format = format;
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA initial = {blocks.data(), rowPitch, depthPitch};
    ComRef<ID3D11Texture3D> texture;
    SCENE_CHECK(device.device()->CreateTexture3D(&desc, &initial, texture.Out()));
    ComRef<ID3D11ShaderResourceView> view;
    SCENE_CHECK(device.device()->CreateShaderResourceView(texture.get(), nullptr, view.Out()));
    return view;
}

struct Quadrant {
    DXGI_FORMAT format;
    UINT blockBytes;
};

// Each colour drawn as c * 0.5 + 0.5, so that signed values show too.
void DrawQuadrants(SceneDevice& device, const Quadrant (&quadrants)[4])
{
    const ComRef<ID3D11VertexShader> vertexShader = device.VertexShader(kVolumeShader, "VSMain");
    const ComRef<ID3D11PixelShader> pixelShader = device.PixelShader(kVolumeShader, "PSMain");
    const ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT,
                                                              D3D11_TEXTURE_ADDRESS_CLAMP);
    ID3D11DeviceContext* context = device.context();
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.get(), nullptr, 0);
    context->PSSetShader(pixelShader.get(), nullptr, 0);
    ID3D11SamplerState* samplers[] = {sampler.get()};
    context->PSSetSamplers(0, 1, samplers);
    const float half = float(SceneDevice::kWidth) / 2;
    for (UINT i = 0; i < 4; ++i) {
        const ComRef<ID3D11ShaderResourceView> view = Volume(device, quadrants[i].format, quadrants[i].blockBytes,
                                                             i + 1);
        ID3D11ShaderResourceView* views[] = {view.get()};
        context->PSSetShaderResources(0, 1, views);
        device.SetViewport(half * float(i % 2), half * float(i / 2), half, half);
        context->Draw(3, 0);
    }
}

void DrawCompressedVolumes(SceneDevice& device)
{
    const Quadrant quadrants[4] = {{DXGI_FORMAT_BC1_UNORM, 8},
                                   {DXGI_FORMAT_BC2_UNORM, 16},
                                   {DXGI_FORMAT_BC6H_UF16, 16},
                                   {DXGI_FORMAT_BC7_UNORM, 16}};
    DrawQuadrants(device, quadrants);
}

// Blocks read through sRGB formats, which convert to linear as they are read.
void DrawSrgbCompressedVolumes(SceneDevice& device)
{
    const Quadrant quadrants[4] = {{DXGI_FORMAT_BC1_UNORM_SRGB, 8},
                                   {DXGI_FORMAT_BC2_UNORM_SRGB, 16},
                                   {DXGI_FORMAT_BC3_UNORM_SRGB, 16},
                                   {DXGI_FORMAT_BC7_UNORM_SRGB, 16}};
    DrawQuadrants(device, quadrants);
}

} // namespace

const std::vector<Scene>& CompressedVolumeScenes()
{
    static const std::vector<Scene> scenes = {
        {"texture_bc_volumes", DrawCompressedVolumes},
        {"texture_bc_srgb_volumes", DrawSrgbCompressedVolumes},
    };
    return scenes;
}

} // namespace scenes
