/*
 * Covers the current render target with one triangle, coloured by a pixel shader compiled from the
 * caller's source. The vertex shader is made on the first draw and kept until TearDown; the pixel
 * shader is replaced on each draw. DrawFullScreen needs a target set up beforehand, while
 * DrawFullScreenAsFloats makes its own of one pixel and reads its 16 bytes back.
 */
#include "draw_fixture.h"

#include <cstring>

namespace d3d11_test {

// Ids 0, 1 and 2 give uv (0, 0), (2, 0) and (0, 2), so positions (-1, 1), (3, 1) and (-1, -3);
// clipping leaves exactly the target.
const char* const kFullScreenVertexShader = R"(
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VSOut VSMain(uint id : SV_VertexID)
{
    VSOut o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv.x * 2 - 1, 1 - o.uv.y * 2, 0.5, 1);
    return o;
}
)";

void DrawTest::TearDown()
{
    mFullScreen.Reset();
    mPixelShader.Reset();
    DeviceTest::TearDown();
}

void DrawTest::DrawFullScreen(const std::string& pixelSource)
{
    if (!mFullScreen)
        mFullScreen.Attach(MakeVertexShader(kFullScreenVertexShader));
    mPixelShader.Attach(MakePixelShader(pixelSource));
    mContext->VSSetShader(mFullScreen.get(), nullptr, 0);
    mContext->PSSetShader(mPixelShader.get(), nullptr, 0);
    mContext->IASetInputLayout(nullptr);
    mContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->Draw(3, 0);
}

std::array<float, 4> DrawTest::DrawFullScreenAsFloats(const std::string& pixelSource)
{
    UseRenderTarget(1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT);
    DrawFullScreen(pixelSource);
    const std::vector<uint8_t> bytes = ReadBytes(mTarget.get(), 0, 16);
    std::array<float, 4> color {};
    std::memcpy(color.data(), bytes.data(), sizeof(color));
    return color;
}

} // namespace d3d11_test
