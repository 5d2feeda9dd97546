// The car as indexed triangles: one vertex list shared by every part, one triangle list per
// material, in the generator's own left-handed frame (+y up), the frame the demo renders in.
#pragma once

#include "materials.h"
#include "vec.h"

#include <array>
#include <cstdint>
#include <vector>

struct ModelVertex
{
    Vec3 position;
    Vec3 normal;
    Vec2 texCoord; // Direct3D convention: v = 0 is the top row of the image
};

struct ModelTriangle
{
    uint32_t corners[3];
};

class Model
{
public:
    uint32_t AddVertex(const ModelVertex& vertex);

    // Winds the triangle so that its face normal agrees with its corners' normals; Direct3D
    // then sees the outside wound clockwise.
    void AddTriangle(CarMaterial material, uint32_t a, uint32_t b, uint32_t c);

    // Scales the whole model by `scale`, turns it by `heading` radians about +y (positive
    // turns +x towards -z) and then moves it by `offset`.
    void Place(double scale, double heading, Vec3 offset);

    const std::vector<ModelVertex>& Vertices() const { return mVertices; }
    const std::vector<ModelTriangle>& Triangles(CarMaterial material) const
    {
        return mTriangles[static_cast<size_t>(material)];
    }

private:
    std::vector<ModelVertex> mVertices;
    std::array<std::vector<ModelTriangle>, kCarMaterialCount> mTriangles;
};
