// The benchmark's scenes, shared by both renderers: a lit, textured grid of 51,200 triangles
// over an 800 x 600 target, and 1,000 small quads each drawn after its own constant update.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bench {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGridQuads = 160; // 160 x 160 quads: 51,200 triangles
constexpr int kSmallDraws = 1000;

struct Vertex {
    float position[3];
    float normal[3];
    float texCoord[2];
};

// 144 bytes, laid out as the demo's per-frame constants (matrices row by row, row_major).
struct FrameConstants {
    std::array<float, 16> worldViewProj;
    std::array<float, 16> world;
    std::array<float, 4> lightDirection;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

Mesh MakeGrid(int quads);
std::vector<uint32_t> MakeCheckerTexture(int size);
// The grid's constants for a frame, turning a little each frame.
FrameConstants GridConstants(int frame);
// The constants of small quad number i: a translated, scaled copy of the grid's first quad.
FrameConstants SmallDrawConstants(int i);

} // namespace bench
