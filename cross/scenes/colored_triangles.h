// Triangles of coloured vertices in clip space, the shared subject of the geometry scenes.
#pragma once

#include <vector>

#include "scene_device.h"

namespace scenes {

struct ColoredVertex {
    float x, y, z;
    float r, g, b, a;
};

// Binds the colour-passing shaders and their input layout.
class ColoredTriangles {
public:
    explicit ColoredTriangles(SceneDevice& device);
    void Bind();
    void Draw(const std::vector<ColoredVertex>& vertices);
    // Indexed draw of indices [startIndex, startIndex + count) with baseVertex added to each.
    void DrawIndexed(const std::vector<ColoredVertex>& vertices, const std::vector<uint16_t>& indices, UINT count,
                     UINT startIndex, INT baseVertex);

private:
    void BindVertices(const std::vector<ColoredVertex>& vertices, ComRef<ID3D11Buffer>& buffer);

    SceneDevice& mDevice;
    ComRef<ID3D11VertexShader> mVertexShader;
    ComRef<ID3D11PixelShader> mPixelShader;
    ComRef<ID3D11InputLayout> mLayout;
};

// A rectangle from (left, top) to (right, bottom) in clip space as two clockwise triangles.
std::vector<ColoredVertex> Rectangle(float left, float top, float right, float bottom, float z, float r, float g,
                                     float b, float a = 1);

} // namespace scenes
