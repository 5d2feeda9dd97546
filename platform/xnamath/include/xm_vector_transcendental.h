// Powers, logarithms and trigonometric functions of every component. The estimate forms give
// the full-precision result (within 2 ULP of the exact value); IEEE special values pass
// through as the C library defines them (atan2's table of signed zeros and infinities too).
#pragma once

#include "xm_detail.h"
#include "xm_types.h"

#include <cmath>

namespace DirectX {

// Components of 128 and above overflow to infinity, since 2^128 is past the largest float; 3 gives
// 8.
inline XMVECTOR XM_CALLCONV XMVectorExp2(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::exp2(f); });
}

// The older name of XMVectorExp2: two to the power V.
inline XMVECTOR XM_CALLCONV XMVectorExp(FXMVECTOR V)
{
    return XMVectorExp2(V);
}

// Base e. XMVectorExp is base two, so the two cannot stand in for each other: for 1 this gives
// about 2.718 and XMVectorExp gives 2.
inline XMVECTOR XM_CALLCONV XMVectorExpE(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::exp(f); });
}

// The standard library has exp and exp2 but no exp10, so the power is taken with pow on a base of
// ten.
inline XMVECTOR XM_CALLCONV XMVectorExp10(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::pow(10.0f, f); });
}

// 8 gives 3, zero gives minus infinity and a negative component gives NaN; the other logarithms
// here treat zero and negatives the same way.
inline XMVECTOR XM_CALLCONV XMVectorLog2(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::log2(f); });
}

// The older name of XMVectorLog2.
inline XMVECTOR XM_CALLCONV XMVectorLog(FXMVECTOR V)
{
    return XMVectorLog2(V);
}

// Base e, the inverse of XMVectorExpE; XMVectorLog is base two.
inline XMVECTOR XM_CALLCONV XMVectorLogE(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::log(f); });
}

inline XMVECTOR XM_CALLCONV XMVectorLog10(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::log10(f); });
}

// Component by component, V1 is the base and V2 the exponent. A negative finite base with a finite
// non-integer exponent gives NaN, while an exponent of zero gives 1 for every base, NaN included.
inline XMVECTOR XM_CALLCONV XMVectorPow(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Map(V1, V2, [](float base, float exponent) { return std::pow(base, exponent); });
}

// Angles are in radians here and in the other circular functions.
inline XMVECTOR XM_CALLCONV XMVectorSin(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::sin(f); });
}

inline XMVECTOR XM_CALLCONV XMVectorCos(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::cos(f); });
}

// Both pointers must be valid, as both results are written. They should point to different
// vectors: the cosine is stored last and would replace the sine.
inline void XM_CALLCONV XMVectorSinCos(XMVECTOR* pSin, XMVECTOR* pCos, FXMVECTOR V)
{
    XMASSERT(pSin != nullptr && pCos != nullptr);
    *pSin = XMVectorSin(V);
    *pCos = XMVectorCos(V);
}

inline XMVECTOR XM_CALLCONV XMVectorTan(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::tan(f); });
}

inline XMVECTOR XM_CALLCONV XMVectorSinH(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::sinh(f); });
}

inline XMVECTOR XM_CALLCONV XMVectorCosH(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::cosh(f); });
}

// Large magnitudes settle at -1 or 1, where XMVectorSinH and XMVectorCosH overflow to infinity.
inline XMVECTOR XM_CALLCONV XMVectorTanH(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::tanh(f); });
}

// Components outside [-1, 1] give NaN; a dot product that rounding has pushed just past 1 needs
// clamping first. Results lie in [-pi/2, pi/2].
inline XMVECTOR XM_CALLCONV XMVectorASin(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::asin(f); });
}

// The same domain as XMVectorASin, with results in [0, pi].
inline XMVECTOR XM_CALLCONV XMVectorACos(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::acos(f); });
}

// Results lie in [-pi/2, pi/2]. A ratio y/x has lost the signs of its parts, so opposite quadrants
// look alike; XMVectorATan2 takes both parts and tells them apart.
inline XMVECTOR XM_CALLCONV XMVectorATan(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::atan(f); });
}

// The angle of the point (X, Y), in (-pi, pi].
inline XMVECTOR XM_CALLCONV XMVectorATan2(FXMVECTOR Y, FXMVECTOR X)
{
    return xmkit::Map(Y, X, [](float y, float x) { return std::atan2(y, x); });
}

inline XMVECTOR XM_CALLCONV XMVectorSinEst(FXMVECTOR V)
{
    return XMVectorSin(V);
}

inline XMVECTOR XM_CALLCONV XMVectorCosEst(FXMVECTOR V)
{
    return XMVectorCos(V);
}

// Forwards to XMVectorSinCos, so its rule on the two pointers holds here too.
inline void XM_CALLCONV XMVectorSinCosEst(XMVECTOR* pSin, XMVECTOR* pCos, FXMVECTOR V)
{
    XMVectorSinCos(pSin, pCos, V);
}

inline XMVECTOR XM_CALLCONV XMVectorTanEst(FXMVECTOR V)
{
    return XMVectorTan(V);
}

inline XMVECTOR XM_CALLCONV XMVectorASinEst(FXMVECTOR V)
{
    return XMVectorASin(V);
}

inline XMVECTOR XM_CALLCONV XMVectorACosEst(FXMVECTOR V)
{
    return XMVectorACos(V);
}

inline XMVECTOR XM_CALLCONV XMVectorATanEst(FXMVECTOR V)
{
    return XMVectorATan(V);
}

inline XMVECTOR XM_CALLCONV XMVectorATan2Est(FXMVECTOR Y, FXMVECTOR X)
{
    return XMVectorATan2(Y, X);
}

} // namespace DirectX
