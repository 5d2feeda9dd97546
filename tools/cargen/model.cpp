/*
 * Gathers shared vertices and per-material triangles, then transforms them as a whole. Corners
 * must be added before the triangles that use them, because AddTriangle reads their normals at
 * once.
 */
#include "model.h"

#include <cmath>
#include <utility>

uint32_t Model::AddVertex(const ModelVertex& vertex)
{
    mVertices.push_back(vertex);
    return static_cast<uint32_t>(mVertices.size() - 1);
}

void Model::AddTriangle(CarMaterial material, uint32_t a, uint32_t b, uint32_t c)
{
    const ModelVertex& va = mVertices[a];
    const ModelVertex& vb = mVertices[b];
    const ModelVertex& vc = mVertices[c];
    Vec3 faceNormal = Cross(vb.position - va.position, vc.position - va.position);
    // For corners (0,0,0), (1,0,0), (0,1,0) the face normal is (0,0,1); corner normals of (0,0,-1)
    // give -3, so b and c swap.
    if (Dot(faceNormal, va.normal + vb.normal + vc.normal) < 0.0)
        std::swap(b, c);
    mTriangles[static_cast<size_t>(material)].push_back({{a, b, c}});
}

void Model::Place(double scale, double heading, Vec3 offset)
{
    double c = std::cos(heading);
    double s = std::sin(heading);
    auto turn = [c, s](Vec3 p) { return Vec3 {c * p.x + s * p.z, p.y, -s * p.x + c * p.z}; };
    for (ModelVertex& vertex : mVertices)
    {
        vertex.position = turn(vertex.position) * scale + offset;
        // Uniform scaling and moving leave directions alone, so normals only turn and keep their
        // length.
        vertex.normal = turn(vertex.normal);
    }
}
