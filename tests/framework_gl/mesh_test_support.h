// Hand-made mesh data and pixel counting for the mesh tests.
#pragma once

#include <memory>
#include <vector>

#include "device_test_support.h"
#include "meshdata.h"

namespace velmora_test {

using OwnedMeshData = std::unique_ptr<MeshData>;

// Two quads in clip space, wound clockwise as the front faces are: subset 0 covers the left
// half of the target (indices 0-5), subset 1 the right half (indices 6-11). Eight vertices.
OwnedMeshData TwoQuads();

enum Region {
    Everywhere,
    LeftHalf,
    RightHalf,
};

// Pixels of the region (of a target `width` pixels wide) that have exactly the colour.
int CountPixels(const std::vector<Rgba>& pixels, int width, const Rgba& colour, Region region);

} // namespace velmora_test
