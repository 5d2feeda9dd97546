#include "bench_scene.h"

#include <cmath>

namespace bench {

Mesh MakeGrid(int quads)
{
    Mesh mesh;
    const int side = quads + 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float u = float(x) / float(quads);
            const float v = float(y) / float(quads);
            // A rippled surface, so that the light varies across it.
            const float nx = 0.4f * std::sin(u * 25.0f);
            const float ny = 0.4f * std::cos(v * 19.0f);
            const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            mesh.vertices.push_back(
                {{u * 2 - 1, 1 - v * 2, 0.5f}, {nx / length, ny / length, -1 / length}, {u * 8, v * 8}});
        }
    }
    for (int y = 0; y < quads; ++y) {
        for (int x = 0; x < quads; ++x) {
            const auto i = uint16_t(y * side + x);
            const auto right = uint16_t(i + 1);
            const auto below = uint16_t(i + side);
            const auto diagonal = uint16_t(below + 1);
            // Clockwise on the screen: front faces for Direct3D's default.
            mesh.indices.insert(mesh.indices.end(), {i, right, below, right, diagonal, below});
        }
    }
    return mesh;
}

std::vector<uint32_t> MakeCheckerTexture(int size)
{
    std::vector<uint32_t> texels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texels[size_t(y) * size + x] = ((x / 16 + y / 16) % 2) ? 0xFF30A0E0u : 0xFFF0F0F0u;
    return texels;
}

namespace {

std::array<float, 16> Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

} // namespace

FrameConstants GridConstants(int frame)
{
    // A small turn about z, scaled so that the corners stay on screen.
    const float angle = 0.01f * float(frame % 100);
    const float c = 0.9f * std::cos(angle);
    const float s = 0.9f * std::sin(angle);
    FrameConstants constants {};
    constants.worldViewProj = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    constants.world = Identity();
    constants.lightDirection = {0, 0.70710677f, -0.70710677f, 0};
    return constants;
}

FrameConstants SmallDrawConstants(int i)
{
    // The grid's first quad spans 2 / kGridQuads; scaled and moved to a 40 x 25 layout.
    const float scale = 2.0f;
    const float x = float(i % 40) / 20.0f;
    const float y = -float(i / 40) / 12.5f;
    FrameConstants constants {};
    constants.worldViewProj = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, x + 1, y - 1, 0, 1};
    constants.world = Identity();
    constants.lightDirection = {0, 0.70710677f, -0.70710677f, 0};
    return constants;
}

} // namespace bench
