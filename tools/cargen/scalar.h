// Scalar helpers shared by the shapes and the texture painters.
#pragma once

#include <algorithm>
#include <cmath>

inline double Clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

inline double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

inline double SmoothStep(double edge0, double edge1, double x)
{
    double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// Fractional part in [0, 1).
inline double Fract(double x)
{
    return x - std::floor(x);
}
