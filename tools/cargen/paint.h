// Building blocks for the texture painters.
#pragma once

#include "image.h"

#include <algorithm>
#include <cmath>

inline float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

inline Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

inline Colour Shade(Colour c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

inline Colour Glowing(Colour c, float glow) { return {c.r, c.g, c.b, 1.0f - glow}; }

// 1 between lo and hi, 0 outside; sampling over each pixel softens the edges.
inline float Inside(float x, float lo, float hi) { return x >= lo && x <= hi ? 1.0f : 0.0f; }

inline float SmoothStep(float edge0, float edge1, float x)
{
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// An engraved panel line at `at`, `width` pixels wide, with a lit lip on its upper side;
// `pixels` converts a coordinate difference into pixels. Returns the shading factor.
inline float PanelLine(float x, float at, float pixels, float width = 1.6f)
{
    float d = (x - at) * pixels;
    if (std::abs(d) < 0.5f * width)
        return 0.45f;
    if (d < 0.0f && d > -0.5f * width - 1.0f)
        return 1.12f;
    return 1.0f;
}

// Fractional part in [0, 1).
inline float Fract(float x) { return x - std::floor(x); }
