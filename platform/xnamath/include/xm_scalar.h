// Scalar helpers: angle wrapping, nearness, and the trigonometric functions on one float. The
// estimate forms give the full-precision result (within 2 ULP of the exact value).
#pragma once

#include "xm_constants.h"
#include "xm_types.h"

#include <cmath>

namespace DirectX {

inline bool XMScalarNearEqual(float S1, float S2, float Epsilon)
{
    return std::fabs(S1 - S2) <= Epsilon;
}

// Value brought into [-pi, pi]: Value - 2 pi * round(Value / 2 pi).
inline float XMScalarModAngle(float Value)
{
    return Value - XM_2PI * std::nearbyint(Value * XM_1DIV2PI);
}

inline float XMScalarSin(float Value)
{
    return std::sin(Value);
}

inline float XMScalarSinEst(float Value)
{
    return std::sin(Value);
}

inline float XMScalarCos(float Value)
{
    return std::cos(Value);
}

inline float XMScalarCosEst(float Value)
{
    return std::cos(Value);
}

inline void XMScalarSinCos(float* pSin, float* pCos, float Value)
{
    XMASSERT(pSin != nullptr && pCos != nullptr);
    *pSin = std::sin(Value);
    *pCos = std::cos(Value);
}

inline void XMScalarSinCosEst(float* pSin, float* pCos, float Value)
{
    XMScalarSinCos(pSin, pCos, Value);
}

inline float XMScalarASin(float Value)
{
    return std::asin(Value);
}

inline float XMScalarASinEst(float Value)
{
    return std::asin(Value);
}

inline float XMScalarACos(float Value)
{
    return std::acos(Value);
}

inline float XMScalarACosEst(float Value)
{
    return std::acos(Value);
}

} // namespace DirectX
