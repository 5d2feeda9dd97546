// A full-screen draw with shaders of the test's own, for tests whose subject is what a pixel
// shader reads (textures, constants) rather than the geometry.
#pragma once

#include <array>
#include <string>

#include "d3d11_test_support.h"

namespace d3d11_test {

// The vertex shader of DrawFullScreen: one triangle over the target, with TEXCOORD0 running
// 0..1 across it (0, 0 at the top left) and no vertex input.
extern const char* const kFullScreenVertexShader;

class DrawTest : public DeviceTest {
protected:
    void TearDown() override;
    // Draws the full-screen triangle with pixelSource's PSMain.
    void DrawFullScreen(const std::string& pixelSource);
    // A float target, for colours read back exactly.
    std::array<float, 4> DrawFullScreenAsFloats(const std::string& pixelSource);

    Ref<ID3D11VertexShader> mFullScreen;
    Ref<ID3D11PixelShader> mPixelShader;
};

} // namespace d3d11_test
