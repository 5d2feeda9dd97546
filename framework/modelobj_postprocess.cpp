/*
 * Turns the vertices, indices and per-triangle materials left by reading into material runs,
 * bounds, normals and tangents, and resizes or reverses the finished model. All steps work in
 * place on the shared mVertices and mIndices. ReadModel groups and measures first, then builds
 * normals if they are absent or asked for, and last tangents if some material has a bump map.
 * Tangents are made perpendicular to the normals, so normals must be final before them.
 */
#include "modelobj.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
void Subtract(const float a[3], const float b[3], float out[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

// out must not be a or b: out[0] is written before a[0] and b[0] are read for the other
// components.
void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void AddTo(float sum[3], const float v[3])
{
    sum[0] += v[0];
    sum[1] += v[1];
    sum[2] += v[2];
}

// A zero-length vector (a vertex used only by triangles without area) stays zero instead
// of turning into NaN.
void Normalize(float v[3])
{
    const float lengthSquared = Dot(v, v);
    const float scale = lengthSquared > 0.0f ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
    v[0] *= scale;
    v[1] *= scale;
    v[2] *= scale;
}

// Opacity as a sort key; a NaN (a library may say "d nan") sorts last instead of breaking
// the ordering the sort relies on.
float OpacityKey(const ModelOBJ::Mesh& mesh)
{
    const float opacity = mesh.material->opacity;
    return std::isnan(opacity) ? -std::numeric_limits<float>::infinity() : opacity;
}
} // namespace

// Splits the triangles into runs of equal material, counted first and then filled. Materials 0, 0,
// 1, 0 give three meshes with firstIndex 0, 6, 9 and 2, 1, 1 triangles: a material that returns
// later starts a new mesh. The meshes point into mMaterials, so they hold only until that vector
// is reallocated.
void ModelOBJ::GroupMeshes()
{
    // Material slots start at 0, so -1 makes the first triangle open a run.
    int lastMaterial = -1;
    mMeshCount = 0;
    for (int material : mTriangleMaterials)
    {
        if (material != lastMaterial)
        {
            lastMaterial = material;
            ++mMeshCount;
        }
    }

    mMeshes.assign(static_cast<size_t>(mMeshCount), Mesh {0, 0, nullptr});

    lastMaterial = -1;
    int run = 0;
    Mesh* current = nullptr;
    for (int triangle = 0; triangle < mTriangleCount; ++triangle)
    {
        const int material = mTriangleMaterials[static_cast<size_t>(triangle)];
        if (material != lastMaterial)
        {
            lastMaterial = material;
            current = &mMeshes[static_cast<size_t>(run++)];
            current->material = &mMaterials[static_cast<size_t>(material)];
            current->firstIndex = 3 * triangle;
        }
        ++current->numTriangles;
    }

    // Puts opaque meshes ahead of transparent ones; equal opacities keep file order. The triangles
    // need not move, since firstIndex still names their place in mIndices.
    std::stable_sort(mMeshes.begin(), mMeshes.end(),
                     [](const Mesh& a, const Mesh& b) { return OpacityKey(a) > OpacityKey(b); });
}

// Replaces normals, including any read from the file, with the average over the triangles sharing
// each vertex record.
void ModelOBJ::ComputeNormals()
{
    for (Vertex& vertex : mVertices)
        vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0.0f;

    for (int triangle = 0; triangle < mTriangleCount; ++triangle)
    {
        const int* corners = &mIndices[static_cast<size_t>(3 * triangle)];
        Vertex& v0 = mVertices[static_cast<size_t>(corners[0])];
        Vertex& v1 = mVertices[static_cast<size_t>(corners[1])];
        Vertex& v2 = mVertices[static_cast<size_t>(corners[2])];

        float edge1[3], edge2[3], normal[3];
        Subtract(v1.position, v0.position, edge1);
        Subtract(v2.position, v0.position, edge2);
        // Left unnormalized on purpose: its length is twice the triangle's area, so larger
        // triangles weigh more in the sum.
        Cross(edge1, edge2, normal);

        AddTo(v0.normal, normal);
        AddTo(v1.normal, normal);
        AddTo(v2.normal, normal);
    }

    for (Vertex& vertex : mVertices)
        Normalize(vertex.normal);

    mHasNormals = true;
}

// Sums per-triangle tangents and bitangents at each vertex, then makes them perpendicular to the
// normal.
void ModelOBJ::ComputeTangents()
{
    for (Vertex& vertex : mVertices)
    {
        std::fill(std::begin(vertex.tangent), std::end(vertex.tangent), 0.0f);
        std::fill(std::begin(vertex.bitangent), std::end(vertex.bitangent), 0.0f);
    }

    for (int triangle = 0; triangle < mTriangleCount; ++triangle)
    {
        const int* corners = &mIndices[static_cast<size_t>(3 * triangle)];
        Vertex& v0 = mVertices[static_cast<size_t>(corners[0])];
        Vertex& v1 = mVertices[static_cast<size_t>(corners[1])];
        Vertex& v2 = mVertices[static_cast<size_t>(corners[2])];

        float edge1[3], edge2[3];
        Subtract(v1.position, v0.position, edge1);
        Subtract(v2.position, v0.position, edge2);
        const float du1 = v1.texCoord[0] - v0.texCoord[0];
        const float dv1 = v1.texCoord[1] - v0.texCoord[1];
        const float du2 = v2.texCoord[0] - v0.texCoord[0];
        const float dv2 = v2.texCoord[1] - v0.texCoord[1];

        float tangent[3] = {1.0f, 0.0f, 0.0f};
        float bitangent[3] = {0.0f, 1.0f, 0.0f};
        // Solves edge = du * tangent + dv * bitangent for both edges. With (du1, dv1) = (1, 0) and
        // (du2, dv2) = (0, 1), det is 1 and the results are edge1 and edge2. A det near zero, as
        // when all texture coordinates are equal, would blow up in the division, so the x and y
        // axes stand in.
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) >= 1e-6f)
        {
            const float r = 1.0f / det;
            for (int i = 0; i < 3; ++i)
            {
                tangent[i] = r * (dv2 * edge1[i] - dv1 * edge2[i]);
                bitangent[i] = r * (du1 * edge2[i] - du2 * edge1[i]);
            }
        }

        for (Vertex* vertex : {&v0, &v1, &v2})
        {
            AddTo(vertex->tangent, tangent);
            AddTo(vertex->bitangent, bitangent);
        }
    }

    for (Vertex& vertex : mVertices)
    {
        const float* n = vertex.normal;
        float* t = vertex.tangent;

        // Removes the part of the tangent that lies along the normal.
        const float along = Dot(n, t);
        for (int i = 0; i < 3; ++i)
            t[i] -= n[i] * along;
        Normalize(t);

        float k[3];
        Cross(n, t, k);
        // Records handedness by comparing k with the summed bitangent, so it must precede the copy
        // that overwrites that sum. For k = (0, 1, 0), a sum of (0, 1, 0) gives -1 and (0, -1, 0)
        // gives 1.
        t[3] = Dot(k, vertex.bitangent) < 0.0f ? 1.0f : -1.0f;
        std::copy(k, k + 3, vertex.bitangent);
    }

    mHasTangents = true;
}

// radius is the largest full extent, not half of it: a 2 x 6 x 4 box gives 6. Without vertices the
// extents come out negative, which FitToSize rejects.
void ModelOBJ::ComputeBounds(float center[3], float& width, float& height, float& length, float& radius) const
{
    float minimum[3], maximum[3];
    std::fill(minimum, minimum + 3, std::numeric_limits<float>::max());
    std::fill(maximum, maximum + 3, std::numeric_limits<float>::lowest());

    for (const Vertex& vertex : mVertices)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (vertex.position[i] < minimum[i])
                minimum[i] = vertex.position[i];
            if (vertex.position[i] > maximum[i])
                maximum[i] = vertex.position[i];
        }
    }

    for (int i = 0; i < 3; ++i)
        center[i] = (minimum[i] + maximum[i]) / 2.0f;
    width = maximum[0] - minimum[0];
    height = maximum[1] - minimum[1];
    length = maximum[2] - minimum[2];

    const float widerOfTwo = (width < height) ? height : width;
    radius = (widerOfTwo < length) ? length : widerOfTwo;
}

// Scales the model so that its largest extent becomes size. With x from 3 to 7 as the largest
// extent, size 2 and recenter set, factor is 0.5 and offset -5, giving -1 to 1. Without recenter
// the scaling is about the origin, so the center moves too.
void ModelOBJ::FitToSize(float size, bool recenter)
{
    float centerPos[3], width, height, length, radius;
    ComputeBounds(centerPos, width, height, length, radius);

    // A model without extent (one point, or no vertices) has no scale to fit: leave it as it is.
    if (!(radius > 0.0f))
        return;

    const float factor = size / radius;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    if (recenter)
    {
        for (int i = 0; i < 3; ++i)
            offset[i] = -centerPos[i];
    }
    OffsetAndScale(factor, offset);
    ComputeBounds(mCenter, mWidth, mHeight, mLength, mRadius);
}

// The offset is added before scaling, so it is in the model's old units.
void ModelOBJ::OffsetAndScale(float factor, const float offset[3])
{
    for (Vertex& vertex : mVertices)
    {
        for (int i = 0; i < 3; ++i)
            vertex.position[i] = (vertex.position[i] + offset[i]) * factor;
    }
}

// Swapping two corners reverses each triangle's facing, and the normals follow. The bitangent and
// tangent[3] stay valid, because negating both normal and tangent leaves their cross product
// unchanged.
void ModelOBJ::FlipWinding()
{
    for (size_t i = 0; i + 2 < mIndices.size(); i += 3)
        std::swap(mIndices[i + 1], mIndices[i + 2]);

    for (Vertex& vertex : mVertices)
    {
        for (int i = 0; i < 3; ++i)
        {
            vertex.normal[i] = -vertex.normal[i];
            vertex.tangent[i] = -vertex.tangent[i];
        }
    }
}
