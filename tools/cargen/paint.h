// Building blocks for the texture painters.
#pragma once

#include "image.h"
#include "scalar.h"

#include <cmath>

inline Colour Mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

inline Colour Shade(Colour c, double factor)
{
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

inline Colour Glowing(Colour c, double glow)
{
    return {c.r, c.g, c.b, 1.0 - glow};
}

// 1 between lo and hi, 0 outside; sampling over each pixel softens the edges.
inline double Inside(double x, double lo, double hi)
{
    return x >= lo && x <= hi ? 1.0 : 0.0;
}

// An engraved panel line at `at`, `width` pixels wide, with a lit lip on its upper side;
// `pixels` converts a coordinate difference into pixels. Returns the shading factor.
inline double PanelLine(double x, double at, double pixels, double width = 1.6)
{
    double d = (x - at) * pixels;
    if (std::abs(d) < 0.5 * width)
        return 0.45;
    if (d < 0.0 && d > -0.5 * width - 1.0)
        return 1.12;
    return 1.0;
}
