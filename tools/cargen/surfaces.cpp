/*
 * Turns rings of points into vertices and triangles of a Model. AddTube lays the rings out as a
 * grid, takes normals from GridNormal and texture coordinates from the caller's GridUv, and joins
 * neighbours; AddCap builds a separate fan. Neither has to care about corner order, since
 * Model::AddTriangle winds triangles by the normals set here.
 */
#include "surfaces.h"

#include <algorithm>

GridUv UvRectangle(int ringCount, int pointsPerRing, double u0, double v0, double u1, double v1)
{
    return [=](int ring, int point)
    {
        // A lone ring would divide by zero, so it maps to u0. With 8 points per ring, point 4
        // lands halfway and the seam's point 8 exactly on v1.
        double along = ringCount > 1 ? static_cast<double>(ring) / static_cast<double>(ringCount - 1) : 0.0;
        double around = static_cast<double>(point) / static_cast<double>(pointsPerRing);
        return Vec2 {u0 + (u1 - u0) * along, v0 + (v1 - v0) * around};
    };
}

namespace
{

// Central differences across the grid (one-sided at the first and last ring), wrapping
// around each ring.
Vec3 GridNormal(const std::vector<Ring>& rings, int ring, int point, Facing facing)
{
    const int ringCount = static_cast<int>(rings.size());
    const int pointCount = static_cast<int>(rings[ring].points.size());
    const Ring& here = rings[ring];
    const Vec3& p = here.points[point];

    const Ring& before = rings[std::max(ring - 1, 0)];
    const Ring& after = rings[std::min(ring + 1, ringCount - 1)];
    Vec3 along = after.points[point] - before.points[point];
    // Adding pointCount before the remainder keeps the index from going negative: point 0 of 8
    // looks back to 7.
    Vec3 around = here.points[(point + 1) % pointCount] - here.points[(point + pointCount - 1) % pointCount];

    Vec3 outward = Normalize(p - here.centre, {0.0, 1.0, 0.0});
    // The sign of the cross product depends on the order of rings and points, so the result is
    // turned away from the centre below. Where a ring has shrunk to one point, around is zero and
    // outward stands in.
    Vec3 normal = Normalize(Cross(along, around), outward);
    if (Dot(normal, outward) < 0.0)
        normal = -normal;
    return facing == Facing::Outward ? normal : -normal;
}

} // namespace

void AddTube(Model& model, CarMaterial material, const std::vector<Ring>& rings, Facing facing, const GridUv& uv)
{
    const int ringCount = static_cast<int>(rings.size());
    const int pointCount = static_cast<int>(rings.front().points.size());
    const int columns = pointCount + 1;

    std::vector<uint32_t> grid;
    grid.reserve(static_cast<size_t>(ringCount * columns));
    for (int ring = 0; ring < ringCount; ++ring)
    {
        for (int column = 0; column < columns; ++column)
        {
            // The last column reuses point 0 with the same position and normal but its own texture
            // coordinate. Three rings of 8 points give 27 vertices and 32 triangles.
            int point = column % pointCount;
            grid.push_back(
                model.AddVertex({rings[ring].points[point], GridNormal(rings, ring, point, facing), uv(ring, column)}));
        }
    }

    for (int ring = 0; ring + 1 < ringCount; ++ring)
    {
        for (int column = 0; column + 1 < columns; ++column)
        {
            uint32_t a = grid[ring * columns + column];
            uint32_t b = grid[ring * columns + column + 1];
            uint32_t c = grid[(ring + 1) * columns + column + 1];
            uint32_t d = grid[(ring + 1) * columns + column];
            model.AddTriangle(material, a, b, c);
            model.AddTriangle(material, a, c, d);
        }
    }
}

void AddCap(Model& model, CarMaterial material, const Ring& ring, Vec3 normal, Vec2 uvCentre, double uvRadius)
{
    // Two axes across the cap for the planar texture mapping.
    Vec3 helper = std::abs(normal.y) < 0.9 ? Vec3 {0.0, 1.0, 0.0} : Vec3 {1.0, 0.0, 0.0};
    // The helper axis changes for a nearly vertical normal, where a cross product with y would
    // almost vanish.
    Vec3 across = Normalize(Cross(helper, normal), {1.0, 0.0, 0.0});
    Vec3 up = Cross(normal, across);

    double extent = 0.0;
    for (const Vec3& p : ring.points)
        extent = std::max(extent, Length(p - ring.centre));
    auto mapped = [&](Vec3 p)
    {
        Vec3 d = p - ring.centre;
        double scale = extent > 0.0 ? uvRadius / extent : 0.0;
        // The farthest rim point lands uvRadius from uvCentre; v is subtracted because it grows
        // downwards in the image.
        return Vec2 {uvCentre.u + Dot(d, across) * scale, uvCentre.v - Dot(d, up) * scale};
    };

    // The cap gets its own vertices with the flat normal, so its edge stays sharp where it meets a
    // tube.
    uint32_t centre = model.AddVertex({ring.centre, normal, uvCentre});
    std::vector<uint32_t> rim;
    for (const Vec3& p : ring.points)
        rim.push_back(model.AddVertex({p, normal, mapped(p)}));
    for (size_t i = 0; i < rim.size(); ++i)
        model.AddTriangle(material, centre, rim[i], rim[(i + 1) % rim.size()]);
}
