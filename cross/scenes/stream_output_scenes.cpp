// Scenes of stream output: coloured triangles drawn while the vertex shader's output is
// captured, then the capture drawn again beside them, once with a vertex count of the scene's
// own and once with DrawAuto, which takes the count from what was written.
#include "colored_triangles.h"
#include "scenes.h"

namespace scenes {
namespace {

const char* const kShaders = R"(
struct V { float4 pos : SV_Position; float4 colour : COLOR; };
V VSCapture(float3 pos : POSITION, float4 colour : COLOR)
{
    V v;
    v.pos = float4(pos, 1);
    v.colour = colour;
    return v;
}
V VSReplay(float4 pos : POSITION, float4 colour : COLOR)
{
    V v;
    v.pos = pos + float4(1, 0, 0, 0);
    v.colour = float4(1 - colour.rgb, 1);
    return v;
}
float4 PSMain(V v) : SV_Target { return v.colour; }
)";

// Three triangles in the left half of the target, one of them upside down.
const ColoredVertex kTriangles[] = {
    {-0.95f, 0.9f, 0.5f, 1, 0, 0, 1},   {-0.1f, 0.8f, 0.5f, 1, 1, 0, 1},  {-0.8f, 0.1f, 0.5f, 0, 1, 0, 1},
    {-0.9f, -0.05f, 0.5f, 0, 0, 1, 1},  {-0.2f, -0.2f, 0.5f, 0, 1, 1, 1}, {-0.6f, -0.95f, 0.5f, 1, 0, 1, 1},
    {-0.45f, -0.15f, 0.5f, 1, 1, 1, 1}, {-0.05f, 0.3f, 0.5f, 1, 0, 0, 1}, {-0.3f, 0.35f, 0.5f, 0, 0, 0, 1},
};
constexpr UINT kVertexCount = 9;
constexpr UINT kCapturedStride = 32; // SV_Position and COLOR, four floats each

void Draw(SceneDevice& device, bool drawAuto)
{
    ID3D11Device* d3d = device.device();
    ID3D11DeviceContext* context = device.context();
    std::vector<uint8_t> captureCode;
    const ComRef<ID3D11VertexShader> capture = device.VertexShader(kShaders, "VSCapture", &captureCode);
    std::vector<uint8_t> replayCode;
    const ComRef<ID3D11VertexShader> replay = device.VertexShader(kShaders, "VSReplay", &replayCode);
    const ComRef<ID3D11PixelShader> pixel = device.PixelShader(kShaders, "PSMain");

    const D3D11_SO_DECLARATION_ENTRY entries[] = {
        {0, "SV_POSITION", 0, 0, 4, 0},
        {0, "COLOR", 0, 0, 4, 0},
    };
    const UINT stride = kCapturedStride;
    ComRef<ID3D11GeometryShader> streamOutput;
    SCENE_CHECK(d3d->CreateGeometryShaderWithStreamOutput(captureCode.data(), captureCode.size(), entries, 2, &stride,
                                                          1, 0, nullptr, streamOutput.Out()));
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = kVertexCount * kCapturedStride;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_VERTEX_BUFFER;
    ComRef<ID3D11Buffer> captured;
    SCENE_CHECK(d3d->CreateBuffer(&desc, nullptr, captured.Out()));

    const D3D11_INPUT_ELEMENT_DESC inputs[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ComRef<ID3D11InputLayout> captureLayout;
    SCENE_CHECK(d3d->CreateInputLayout(inputs, 2, captureCode.data(), captureCode.size(), captureLayout.Out()));
    const D3D11_INPUT_ELEMENT_DESC replayInputs[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ComRef<ID3D11InputLayout> replayLayout;
    SCENE_CHECK(d3d->CreateInputLayout(replayInputs, 2, replayCode.data(), replayCode.size(), replayLayout.Out()));
    const ComRef<ID3D11Buffer> vertices = device.Buffer(D3D11_BIND_VERTEX_BUFFER, kTriangles, sizeof(kTriangles));

    // The capture, drawn as it is written (stream 0 is rasterized).
    ID3D11Buffer* target = captured.get();
    const UINT offset = 0;
    context->SOSetTargets(1, &target, &offset);
    ID3D11Buffer* source = vertices.get();
    const UINT sourceStride = sizeof(ColoredVertex);
    context->IASetVertexBuffers(0, 1, &source, &sourceStride, &offset);
    context->IASetInputLayout(captureLayout.get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(capture.get(), nullptr, 0);
    context->GSSetShader(streamOutput.get(), nullptr, 0);
    context->PSSetShader(pixel.get(), nullptr, 0);
    context->Draw(kVertexCount, 0);
    ID3D11Buffer* none = nullptr;
    context->SOSetTargets(1, &none, &offset);
    context->GSSetShader(nullptr, nullptr, 0);

    // The captured vertices again, moved into the right half with their colours inverted.
    context->IASetVertexBuffers(0, 1, &target, &stride, &offset);
    context->IASetInputLayout(replayLayout.get());
    context->VSSetShader(replay.get(), nullptr, 0);
    if (drawAuto)
        context->DrawAuto();
    else
        context->Draw(kVertexCount, 0);
}

void DrawStreamOutputReplay(SceneDevice& device)
{
    Draw(device, false);
}

void DrawStreamOutputDrawAuto(SceneDevice& device)
{
    Draw(device, true);
}

} // namespace

const std::vector<Scene>& StreamOutputScenes()
{
    static const std::vector<Scene> scenes = {
        {"stream_output_replay", DrawStreamOutputReplay},
        {"stream_output_draw_auto", DrawStreamOutputDrawAuto},
    };
    return scenes;
}

} // namespace scenes
