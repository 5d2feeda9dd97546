/*
 * Builds a two-quad mesh whose quads each fill one half of the target, and counts the pixels of
 * one colour in a half or the whole, so that a draw call can be checked against an exact number.
 */
#include "mesh_test_support.h"

namespace velmora_test {

OwnedMeshData TwoQuads()
{
    static const float kCorners[8][2] = {
        {-1, -1}, {-1, 1}, {0, 1}, {0, -1}, // left quad
        {0, -1},  {0, 1},  {1, 1}, {1, -1}, // right quad
    };
    // Bottom left, top left, top right, then bottom left, top right, bottom right: clockwise
    // with y up, as Direct3D's front faces are.
    static const WORD kIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

    OwnedMeshData data(new MeshData);
    data->vertexCount = 8;
    data->vertices = new Vertex[8];
    for (int i = 0; i < 8; ++i) {
        data->vertices[i].position = XMFLOAT3(kCorners[i][0], kCorners[i][1], 0.5f);
        data->vertices[i].normal = XMFLOAT3(0, 0, -1);
        // Maps clip space to texture space with v running downwards: the corner (-1, 1) gives (0,
        // 0) and (1, -1) gives (1, 1).
        data->vertices[i].texCoord = XMFLOAT2(0.5f * (kCorners[i][0] + 1), 0.5f * (1 - kCorners[i][1]));
    }
    data->indexCount = 12;
    data->indices = new WORD[12];
    for (int i = 0; i < 12; ++i)
        data->indices[i] = kIndices[i];
    data->subsetCount = 2;
    data->subsets = new SubsetData[2];
    for (int s = 0; s < 2; ++s) {
        data->subsets[s].startIndex = 6 * s;
        data->subsets[s].indexCount = 6;
    }
    return data;
}

int CountPixels(const std::vector<Rgba>& pixels, int width, const Rgba& colour, Region region)
{
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Pixels lie row by row, so the remainder is the column: at a width of 64, pixel 70 is in
        // column 6.
        int x = (int)(i % width);
        bool inRegion = region == Everywhere || (region == LeftHalf ? x < width / 2 : x >= width / 2);
        if (inRegion && pixels[i] == colour)
            ++count;
    }
    return count;
}

} // namespace velmora_test
