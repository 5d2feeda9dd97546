#include "colored_triangles.h"

namespace scenes {
namespace {

const char* const kColorShader = R"(
struct VSIn { float3 pos : POSITION; float4 color : COLOR; };
struct VSOut { float4 pos : SV_Position; float4 color : COLOR; };
VSOut VSMain(VSIn i) { VSOut o; o.pos = float4(i.pos, 1); o.color = i.color; return o; }
float4 PSMain(VSOut i) : SV_Target { return i.color; }
)";

const D3D11_INPUT_ELEMENT_DESC kLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

} // namespace

ColoredTriangles::ColoredTriangles(SceneDevice& device) : mDevice(device)
{
    std::vector<uint8_t> code;
    mVertexShader = device.VertexShader(kColorShader, "VSMain", &code);
    mPixelShader = device.PixelShader(kColorShader, "PSMain");
    SCENE_CHECK(device.device()->CreateInputLayout(kLayout, 2, code.data(), code.size(), mLayout.Out()));
    Bind();
}

void ColoredTriangles::Bind()
{
    ID3D11DeviceContext* context = mDevice.context();
    context->VSSetShader(mVertexShader.get(), nullptr, 0);
    context->PSSetShader(mPixelShader.get(), nullptr, 0);
    context->IASetInputLayout(mLayout.get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

void ColoredTriangles::BindVertices(const std::vector<ColoredVertex>& vertices, ComRef<ID3D11Buffer>& buffer)
{
    buffer = mDevice.Buffer(D3D11_BIND_VERTEX_BUFFER, vertices.data(), UINT(vertices.size() * sizeof(ColoredVertex)));
    ID3D11Buffer* buffers[] = {buffer.get()};
    const UINT stride = sizeof(ColoredVertex);
    const UINT offset = 0;
    mDevice.context()->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
}

void ColoredTriangles::Draw(const std::vector<ColoredVertex>& vertices)
{
    ComRef<ID3D11Buffer> buffer;
    BindVertices(vertices, buffer);
    mDevice.context()->Draw(UINT(vertices.size()), 0);
}

void ColoredTriangles::DrawIndexed(const std::vector<ColoredVertex>& vertices, const std::vector<uint16_t>& indices,
                                   UINT count, UINT startIndex, INT baseVertex)
{
    ComRef<ID3D11Buffer> buffer;
    BindVertices(vertices, buffer);
    ComRef<ID3D11Buffer> indexBuffer = mDevice.Buffer(D3D11_BIND_INDEX_BUFFER, indices.data(),
                                                      UINT(indices.size() * sizeof(uint16_t)));
    mDevice.context()->IASetIndexBuffer(indexBuffer.get(), DXGI_FORMAT_R16_UINT, 0);
    mDevice.context()->DrawIndexed(count, startIndex, baseVertex);
}

std::vector<ColoredVertex> Rectangle(float left, float top, float right, float bottom, float z, float r, float g,
                                     float b, float a)
{
    return {{left, top, z, r, g, b, a},    {right, top, z, r, g, b, a}, {left, bottom, z, r, g, b, a},
            {left, bottom, z, r, g, b, a}, {right, top, z, r, g, b, a}, {right, bottom, z, r, g, b, a}};
}

} // namespace scenes
