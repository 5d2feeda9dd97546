// Smooth surfaces swept through rings of points, and flat caps that close them.
#pragma once

#include "model.h"

#include <functional>
#include <vector>

// One cross-section: points once around (not repeated), and a point inside the section that
// tells which side of the surface is its outside.
struct Ring
{
    Vec3 centre;
    std::vector<Vec3> points;
};

enum class Facing
{
    Outward, // seen from outside the rings, like a hull
    Inward, // seen from inside, like the wall of a nozzle
};

// Maps grid position (ring index, point index, or the point count for the seam's repeat)
// to a texture coordinate.
using GridUv = std::function<Vec2(int ring, int point)>;

// Maps a ring's rows and columns linearly onto a rectangle of the texture.
GridUv UvRectangle(int ringCount, int pointsPerRing, double u0, double v0, double u1, double v1);

// Stitches consecutive rings (all with the same point count) into a smoothly shaded surface.
// The seam column is repeated so that the texture can wrap once around.
void AddTube(Model& model, CarMaterial material, const std::vector<Ring>& rings, Facing facing, const GridUv& uv);

// Closes a ring with a flat fan facing along `normal`; the ring is mapped onto the texture
// disc with the given centre and radius.
void AddCap(Model& model, CarMaterial material, const Ring& ring, Vec3 normal, Vec2 uvCentre, double uvRadius);
