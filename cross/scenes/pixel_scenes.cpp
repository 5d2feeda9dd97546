// Scenes of what a pixel becomes: blending and write masks, texture sampling with each filter
// and address mode, textures loaded from real image files, constant buffers as HLSL packs
// them, and contents replaced between draws.
#include <d3dx11.h>

#include <cstring>
#include <iterator>
#include <string>

#include "colored_triangles.h"
#include "scenes.h"

namespace scenes {
namespace {

ComRef<ID3D11BlendState> Blend(SceneDevice& device, BOOL enable, UINT8 writeMask)
{
    D3D11_BLEND_DESC desc = {};
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = enable;
    target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_ZERO;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    target.RenderTargetWriteMask = writeMask;
    ComRef<ID3D11BlendState> state;
    SCENE_CHECK(device.device()->CreateBlendState(&desc, state.Out()));
    return state;
}

// Source-alpha blending over a blue target, with alpha running from 0 to 1 across a triangle.
void DrawAlphaBlending(SceneDevice& device)
{
    const float blue[4] = {0, 0, 1, 1};
    device.context()->ClearRenderTargetView(device.targetView(), blue);
    ColoredTriangles triangles(device);
    ComRef<ID3D11BlendState> blend = Blend(device, TRUE, D3D11_COLOR_WRITE_ENABLE_ALL);
    const float factor[4] = {0, 0, 0, 0};
    device.context()->OMSetBlendState(blend.get(), factor, 0xFFFFFFFF);
    triangles.Draw({{-1, 1, 0.5f, 1, 0, 0, 0}, {1, 1, 0.5f, 1, 1, 0, 1}, {-1, -1, 0.5f, 1, 0, 0, 0.5f}});
    triangles.Draw(Rectangle(0.2f, 0.2f, 0.9f, -0.9f, 0.5f, 0, 1, 0, 0.25f));
}

// A white draw through a write mask of red and alpha keeps the target's green and blue.
void DrawColorWriteMask(SceneDevice& device)
{
    const float teal[4] = {0, 0.5f, 0.5f, 0.25f};
    device.context()->ClearRenderTargetView(device.targetView(), teal);
    ColoredTriangles triangles(device);
    ComRef<ID3D11BlendState> mask = Blend(device, FALSE, D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_ALPHA);
    const float factor[4] = {0, 0, 0, 0};
    device.context()->OMSetBlendState(mask.get(), factor, 0xFFFFFFFF);
    triangles.Draw(Rectangle(-0.6f, 0.6f, 0.6f, -0.6f, 0.5f, 1, 1, 1, 1));
}

// A full-target triangle whose texture coordinates are scaled and offset by the vertex
// stage's constants, sampled through slot 0.
const char* const kTexturedShader = R"(
cbuffer Transform : register(b0) { float4 uvScaleOffset; };
Texture2D tex : register(t0);
SamplerState smp : register(s0);
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VSOut VSMain(uint id : SV_VertexID)
{
    VSOut o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.pos = float4(corner * float2(2, -2) + float2(-1, 1), 0.5, 1);
    o.uv = corner * uvScaleOffset.xy + uvScaleOffset.zw;
    return o;
}
float4 PSMain(VSOut i) : SV_Target { return tex.Sample(smp, i.uv); }
)";

void DrawTextured(SceneDevice& device, ID3D11ShaderResourceView* view, ID3D11SamplerState* sampler, float scaleU,
                  float scaleV, float offsetU, float offsetV)
{
    ComRef<ID3D11VertexShader> vertexShader = device.VertexShader(kTexturedShader, "VSMain");
    ComRef<ID3D11PixelShader> pixelShader = device.PixelShader(kTexturedShader, "PSMain");
    const float transform[4] = {scaleU, scaleV, offsetU, offsetV};
    ComRef<ID3D11Buffer> constants = device.Buffer(D3D11_BIND_CONSTANT_BUFFER, transform, sizeof(transform));
    ID3D11DeviceContext* context = device.context();
    ID3D11Buffer* buffers[] = {constants.get()};
    ID3D11ShaderResourceView* views[] = {view};
    ID3D11SamplerState* samplers[] = {sampler};
    context->VSSetShader(vertexShader.get(), nullptr, 0);
    context->VSSetConstantBuffers(0, 1, buffers);
    context->PSSetShader(pixelShader.get(), nullptr, 0);
    context->PSSetShaderResources(0, 1, views);
    context->PSSetSamplers(0, 1, samplers);
    context->Draw(3, 0);
}

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return r | g << 8 | b << 16 | a << 24;
}

// 4 x 4 texels in four colours, each texel distinct from its neighbours.
std::vector<std::vector<uint32_t>> Checker()
{
    const uint32_t colors[4] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 255, 128)};
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            texels.push_back(colors[(x + 2 * y) % 4]);
    return {texels};
}

// Nearest texels, repeated: the 4 x 4 texture three times across, shifted by half a texel.
void DrawPointWrap(SceneDevice& device)
{
    ComRef<ID3D11ShaderResourceView> view = device.Texture(4, 4, Checker());
    ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP);
    DrawTextured(device, view.get(), sampler.get(), 6, 6, 0.125f, 0.125f);
}

// Bilinear magnification, clamped at the edges beyond 0..1.
void DrawLinearClamp(SceneDevice& device)
{
    ComRef<ID3D11ShaderResourceView> view = device.Texture(4, 4, Checker());
    ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP);
    DrawTextured(device, view.get(), sampler.get(), 3, 3, -0.25f, -0.25f);
}

// Bilinear magnification, mirrored beyond 0..1.
void DrawLinearMirror(SceneDevice& device)
{
    ComRef<ID3D11ShaderResourceView> view = device.Texture(4, 4, Checker());
    ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_MIRROR);
    DrawTextured(device, view.get(), sampler.get(), 4, 4, -0.5f, -0.5f);
}

// A 64 x 64 texture whose mip levels each have their own colour pattern, minified so that the
// level of detail lies between 2 and 3: trilinear filtering blends the two levels.
void DrawTrilinearMips(SceneDevice& device)
{
    const uint32_t tints[7][2] = {{Rgba(255, 0, 0), Rgba(128, 0, 0)},     {Rgba(0, 255, 0), Rgba(0, 128, 0)},
                                  {Rgba(0, 0, 255), Rgba(0, 0, 128)},     {Rgba(255, 255, 0), Rgba(128, 128, 0)},
                                  {Rgba(0, 255, 255), Rgba(0, 128, 128)}, {Rgba(255, 0, 255), Rgba(128, 0, 128)},
                                  {Rgba(255, 255, 255), Rgba(0, 0, 0)}};
    std::vector<std::vector<uint32_t>> levels;
    for (uint32_t level = 0, side = 64; side >= 1; ++level, side /= 2) {
        std::vector<uint32_t> texels;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                texels.push_back(tints[level][(x / 2 + y / 2) % 2]);
        levels.push_back(texels);
    }
    ComRef<ID3D11ShaderResourceView> view = device.Texture(64, 64, levels);
    ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP);
    DrawTextured(device, view.get(), sampler.get(), 12, 12, 0, 0);
}

// An image file through D3DX11's loader, drawn over the target with the framework's trilinear
// wrapping sampler, minified so that the generated (or stored) mip levels take part.
void DrawFile(SceneDevice& device, const char* path, float scale)
{
    ComRef<ID3D11ShaderResourceView> view;
    HRESULT loaded = S_OK;
    SCENE_CHECK(D3DX11CreateShaderResourceViewFromFileA(device.device(), path, nullptr, nullptr, view.Out(), &loaded));
    ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP);
    DrawTextured(device, view.get(), sampler.get(), scale, scale, 0, 0);
}

void DrawPngFile(SceneDevice& device)
{
    DrawFile(device, "Assets\\SpaceCar\\body.png", 2);
}

void DrawJpegFile(SceneDevice& device)
{
    DrawFile(device, "/usr/share/assimp/models/OBJ/SpiderTex.jpg", 2);
}

void DrawBc1DdsFile(SceneDevice& device)
{
    DrawFile(device, "tests\\d3dx11\\data\\bc1_64x32.dds", 2);
}

void DrawBc3DdsFile(SceneDevice& device)
{
    DrawFile(device, "tests\\d3dx11\\data\\bc3_64x32.dds", 1);
}

void DrawBgraDdsFile(SceneDevice& device)
{
    DrawFile(device, "tests\\d3dx11\\data\\bgra_16x8.dds", 1);
}

// Constant-buffer layouts as HLSL packs them, each read back by a pixel shader into one band
// of the target. The buffer holds 0.01, 0.02, ...: the float at byte 4k is 0.01 (k + 1).
struct Layout {
    const char* declarations;
    const char* result;
};

const Layout kLayouts[] = {
    {"float4 a;", "a"},
    {"float a; float3 b;", "float4(b, a)"},
    {"float2 a; float2 b;", "float4(b, a)"},
    {"float3 a; float b;", "float4(b, a)"},
    {"float a; float2 b; float c;", "float4(c, b, a)"},
    {"float2 a; float3 b;", "float4(b, a.x)"},
    {"float a[3];", "float4(a[0], a[1], a[2], 0)"},
    {"float a[2]; float b;", "float4(a[0], a[1], b, 0)"},
    {"row_major float4x4 m;", "mul(float4(0, 1, 0, 0), m)"},
    {"float4x4 m;", "mul(m, float4(0, 1, 0, 0))"},
    {"float4x4 wvp; float4x4 world; float4 light;", "light"},
    {"float a; float4 b;", "b"},
};

void DrawConstantBufferLayouts(SceneDevice& device)
{
    std::vector<float> ramp(64);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.01f * float(i + 1);
    ComRef<ID3D11Buffer> constants = device.Buffer(D3D11_BIND_CONSTANT_BUFFER, ramp.data(), UINT(ramp.size() * 4));
    // Whole-pixel bands: fractional viewports have a scene of their own.
    const float band = float(SceneDevice::kHeight / std::size(kLayouts));
    for (size_t i = 0; i < std::size(kLayouts); ++i) {
        const std::string source = std::string(R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0.5, 1);
}
cbuffer Values : register(b0) { )") +
                                   kLayouts[i].declarations + R"( };
float4 PSMain(float4 pos : SV_Position) : SV_Target { return )" +
                                   kLayouts[i].result + R"(; }
)";
        ComRef<ID3D11VertexShader> vertexShader = device.VertexShader(source.c_str(), "VSMain");
        ComRef<ID3D11PixelShader> pixelShader = device.PixelShader(source.c_str(), "PSMain");
        ID3D11Buffer* buffers[] = {constants.get()};
        device.context()->VSSetShader(vertexShader.get(), nullptr, 0);
        device.context()->PSSetShader(pixelShader.get(), nullptr, 0);
        device.context()->PSSetConstantBuffers(0, 1, buffers);
        device.SetViewport(0, float(i) * band, float(SceneDevice::kWidth), band);
        device.context()->Draw(3, 0);
    }
}

// The vertex and pixel stages each read their own buffer in slot 0: the vertex stage's places
// and tints the triangle, the pixel stage's scales the tint.
void DrawPerStageConstantBuffers(SceneDevice& device)
{
    const char* const shader = R"(
cbuffer Frame : register(b0) { float4 offsetAndTint; };
struct VSOut { float4 pos : SV_Position; float4 color : COLOR; };
VSOut VSMain(uint id : SV_VertexID)
{
    VSOut o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.pos = float4(corner * float2(1, -1) + offsetAndTint.xy, 0.5, 1);
    o.color = float4(offsetAndTint.zw, corner.x * 0.5, 1);
    return o;
}
float4 PSMain(VSOut i) : SV_Target { return i.color * offsetAndTint; }
)";
    const float vertexValues[4] = {-0.75f, 0.75f, 0.8f, 0.3f};
    const float pixelValues[4] = {1.0f, 0.5f, 0.75f, 1.0f};
    ComRef<ID3D11Buffer> vertexConstants = device.Buffer(D3D11_BIND_CONSTANT_BUFFER, vertexValues,
                                                         sizeof(vertexValues));
    ComRef<ID3D11Buffer> pixelConstants = device.Buffer(D3D11_BIND_CONSTANT_BUFFER, pixelValues, sizeof(pixelValues));
    ComRef<ID3D11VertexShader> vertexShader = device.VertexShader(shader, "VSMain");
    ComRef<ID3D11PixelShader> pixelShader = device.PixelShader(shader, "PSMain");
    ID3D11Buffer* vertexBuffers[] = {vertexConstants.get()};
    ID3D11Buffer* pixelBuffers[] = {pixelConstants.get()};
    ID3D11DeviceContext* context = device.context();
    context->VSSetShader(vertexShader.get(), nullptr, 0);
    context->VSSetConstantBuffers(0, 1, vertexBuffers);
    context->PSSetShader(pixelShader.get(), nullptr, 0);
    context->PSSetConstantBuffers(0, 1, pixelBuffers);
    context->Draw(3, 0);
}

// Contents replaced between draws: a dynamic constant buffer rewritten with WRITE_DISCARD before
// each of three draws (each draw keeps the colour it was given), and a texture whose middle is
// replaced with UpdateSubresource before it is drawn.
void DrawUpdatedContents(SceneDevice& device)
{
    const char* const shader = R"(
cbuffer Draw : register(b0) { float4 placeAndShade; };
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(0.25, -0.25) + placeAndShade.xy, 0.5, 1);
}
float4 PSMain(float4 pos : SV_Position) : SV_Target { return float4(placeAndShade.z, placeAndShade.w, 1 - placeAndShade.z, 1); }
)";
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = 16;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ComRef<ID3D11Buffer> constants;
    SCENE_CHECK(device.device()->CreateBuffer(&desc, nullptr, constants.Out()));

    // The lower half first: a checker texture whose middle 2 x 2 texels are replaced.
    ComRef<ID3D11ShaderResourceView> view = device.Texture(4, 4, Checker());
    ComRef<ID3D11Resource> texture;
    view->GetResource(texture.Out());
    const uint32_t middle[4] = {Rgba(255, 128, 0), Rgba(0, 128, 255), Rgba(128, 0, 255), Rgba(0, 0, 0)};
    const D3D11_BOX box = {1, 1, 0, 3, 3, 1};
    device.context()->UpdateSubresource(texture.get(), 0, &box, middle, 2 * 4, 0);
    ComRef<ID3D11SamplerState> sampler = device.Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP);
    device.SetViewport(0, 32, 64, 32);
    DrawTextured(device, view.get(), sampler.get(), 2, 2, 0, 0);

    device.SetViewport(0, 0, 64, 32);
    ComRef<ID3D11VertexShader> vertexShader = device.VertexShader(shader, "VSMain");
    ComRef<ID3D11PixelShader> pixelShader = device.PixelShader(shader, "PSMain");
    ID3D11DeviceContext* context = device.context();
    ID3D11Buffer* buffers[] = {constants.get()};
    context->VSSetShader(vertexShader.get(), nullptr, 0);
    context->PSSetShader(pixelShader.get(), nullptr, 0);
    context->VSSetConstantBuffers(0, 1, buffers);
    context->PSSetConstantBuffers(0, 1, buffers);
    const float draws[3][4] = {{-0.9f, 0.9f, 1.0f, 0.0f}, {-0.35f, 0.6f, 0.5f, 1.0f}, {0.2f, 0.3f, 0.0f, 0.5f}};
    for (const float(&values)[4] : draws) {
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        SCENE_CHECK(context->Map(constants.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        std::memcpy(mapped.pData, values, sizeof(values));
        context->Unmap(constants.get(), 0);
        context->Draw(3, 0);
    }
}

} // namespace

const std::vector<Scene>& PixelScenes()
{
    static const std::vector<Scene> scenes = {
        {"alpha_blending", DrawAlphaBlending},
        {"color_write_mask", DrawColorWriteMask},
        {"sampling_point_wrap", DrawPointWrap},
        {"sampling_linear_clamp", DrawLinearClamp},
        {"sampling_linear_mirror", DrawLinearMirror},
        {"sampling_trilinear_mips", DrawTrilinearMips},
        {"texture_png_file", DrawPngFile},
        {"texture_jpeg_file", DrawJpegFile},
        {"texture_bc1_dds_file", DrawBc1DdsFile},
        {"texture_bc3_dds_file", DrawBc3DdsFile},
        {"texture_bgra_dds_file", DrawBgraDdsFile},
        {"constant_buffer_layouts", DrawConstantBufferLayouts},
        {"per_stage_constant_buffers", DrawPerStageConstantBuffers},
        {"updated_contents", DrawUpdatedContents},
    };
    return scenes;
}

} // namespace scenes
