// Arithmetic on whole vectors, component by component: sums and products, rounding, minimum
// and maximum, roots and reciprocals, angle wrapping, and interpolation between vectors.
#pragma once

#include "xm_constants.h"
#include "xm_detail.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector_compare.h"

#include <cmath>

namespace DirectX {

// Computes results component by component, with XMVectorSum the one operation that mixes
// components. Much of it is one or two SSE operations; rounding goes through xmkit::Map with a
// scalar function, and the remainder and angle reductions build on that rounding. The scalar forms
// of the Hermite, Catmull-Rom and barycentric functions splat their parameters and call the V
// forms, so the formulas stay in one place. The conversions treat a vector's bits as 32-bit
// integers. Minimum and maximum return the V2 component when either operand is NaN, so operand
// order matters.
inline XMVECTOR XM_CALLCONV XMVectorMin(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_min_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorMax(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_max_ps(V1, V2);
}

// To the nearest integer, halves to even.
inline XMVECTOR XM_CALLCONV XMVectorRound(FXMVECTOR V)
{
    // nearbyint follows the current rounding mode, so halves go to even only under the default
    // one: 2.5 gives 2 and 3.5 gives 4.
    return xmkit::Map(V, [](float f) { return std::nearbyint(f); });
}

// Drops the fraction toward zero: -1.7 gives -1, where XMVectorFloor gives -2. The result stays a
// float, so values beyond the 32-bit integer range survive.
inline XMVECTOR XM_CALLCONV XMVectorTruncate(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::trunc(f); });
}

inline XMVECTOR XM_CALLCONV XMVectorFloor(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::floor(f); });
}

inline XMVECTOR XM_CALLCONV XMVectorCeiling(FXMVECTOR V)
{
    return xmkit::Map(V, [](float f) { return std::ceil(f); });
}

inline XMVECTOR XM_CALLCONV XMVectorClamp(FXMVECTOR V, FXMVECTOR Min, FXMVECTOR Max)
{
    // Fails if Min exceeds Max in any component, and also if either limit is NaN, since the
    // comparison is then false.
    XMASSERT(xmkit::All(_mm_cmple_ps(Min, Max), 4));
    // _mm_min_ps returns its second operand when one is NaN, so a NaN in V becomes Max. The angle
    // functions rely on this to keep acos within its domain.
    return _mm_max_ps(Min, _mm_min_ps(V, Max));
}

// The same nesting as XMVectorClamp with limits 0 and 1, so a NaN component becomes 1.
inline XMVECTOR XM_CALLCONV XMVectorSaturate(FXMVECTOR V)
{
    return _mm_max_ps(_mm_setzero_ps(), _mm_min_ps(V, _mm_set1_ps(1.0f)));
}

inline XMVECTOR XM_CALLCONV XMVectorNegate(FXMVECTOR V)
{
    // Flipping the sign bit turns +0 into -0, which subtracting from zero would not do.
    return _mm_xor_ps(V, xmkit::SignBits());
}

inline XMVECTOR XM_CALLCONV XMVectorAbs(FXMVECTOR V)
{
    return xmkit::Magnitude(V);
}

inline XMVECTOR XM_CALLCONV XMVectorAdd(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_add_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorSubtract(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_sub_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorMultiply(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_mul_ps(V1, V2);
}

// V1 * V2 + V3.
inline XMVECTOR XM_CALLCONV XMVectorMultiplyAdd(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR V3)
{
    return _mm_add_ps(_mm_mul_ps(V1, V2), V3);
}

// V3 - V1 * V2.
inline XMVECTOR XM_CALLCONV XMVectorNegativeMultiplySubtract(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR V3)
{
    return _mm_sub_ps(V3, _mm_mul_ps(V1, V2));
}

inline XMVECTOR XM_CALLCONV XMVectorDivide(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_div_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorScale(FXMVECTOR V, float ScaleFactor)
{
    return _mm_mul_ps(V, _mm_set1_ps(ScaleFactor));
}

// All four components added, in every component.
inline XMVECTOR XM_CALLCONV XMVectorSum(FXMVECTOR V)
{
    // A dot product with all ones is the plain sum: (1, 2, 3, 4) gives 10 in every component.
    return xmkit::Dot(V, _mm_set1_ps(1.0f), 4);
}

inline XMVECTOR XM_CALLCONV XMVectorReciprocal(FXMVECTOR V)
{
    return _mm_div_ps(_mm_set1_ps(1.0f), V);
}

// The processor's estimate: relative error at most 1.5 * 2^-12.
inline XMVECTOR XM_CALLCONV XMVectorReciprocalEst(FXMVECTOR V)
{
    return _mm_rcp_ps(V);
}

inline XMVECTOR XM_CALLCONV XMVectorSqrt(FXMVECTOR V)
{
    return _mm_sqrt_ps(V);
}

// Uses the full square root, so it matches XMVectorSqrt exactly; negative components give NaN.
inline XMVECTOR XM_CALLCONV XMVectorSqrtEst(FXMVECTOR V)
{
    return _mm_sqrt_ps(V);
}

// Two full-precision steps, a root and a division, in contrast to the estimate below. A component
// of +0 gives infinity.
inline XMVECTOR XM_CALLCONV XMVectorReciprocalSqrt(FXMVECTOR V)
{
    return _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(V));
}

// The processor's estimate: relative error at most 1.5 * 2^-12.
inline XMVECTOR XM_CALLCONV XMVectorReciprocalSqrtEst(FXMVECTOR V)
{
    return _mm_rsqrt_ps(V);
}

// The remainder of V1 / V2 with the sign of V1: V1 - V2 * truncate(V1 / V2).
inline XMVECTOR XM_CALLCONV XMVectorMod(FXMVECTOR V1, FXMVECTOR V2)
{
    // Truncation, not floor, is what gives the result the sign of V1: -7 and 3 give a quotient of
    // -2 and a remainder of -1. A zero in V2 gives NaN.
    const XMVECTOR quotient = XMVectorTruncate(_mm_div_ps(V1, V2));
    return _mm_sub_ps(V1, _mm_mul_ps(V2, quotient));
}

// Angles brought into [-pi, pi): Angles - 2 pi * round(Angles / 2 pi).
inline XMVECTOR XM_CALLCONV XMVectorModAngles(FXMVECTOR Angles)
{
    // Counts the whole turns to remove, to the nearest. For 3 pi / 2 the ratio is 0.75, which
    // rounds to 1 turn and leaves -pi / 2.
    const XMVECTOR turns = XMVectorRound(_mm_mul_ps(Angles, _mm_set1_ps(XM_1DIV2PI)));
    return _mm_sub_ps(Angles, _mm_mul_ps(turns, _mm_set1_ps(XM_2PI)));
}

namespace xmkit {

// A sum or difference of two angles in [-pi, pi) brought back into that range.
inline XMVECTOR WrapAngle(FXMVECTOR angle)
{
    // Two angles in range add up to at least -2 pi and less than 2 pi, so one turn up or down is
    // enough and no rounding is needed.
    const XMVECTOR pi = _mm_set1_ps(XM_PI);
    const XMVECTOR twoPi = _mm_set1_ps(XM_2PI);
    // The comparison mask is all ones or zero, so the and yields either a full turn or 0 without a
    // branch. A sum of -4 is below -pi and becomes about 2.283.
    const XMVECTOR low = _mm_and_ps(_mm_cmplt_ps(angle, _mm_xor_ps(pi, SignBits())), twoPi);
    // The test includes pi itself, which maps to -pi and keeps the range half open.
    const XMVECTOR high = _mm_and_ps(_mm_cmpge_ps(angle, pi), twoPi);
    return _mm_sub_ps(_mm_add_ps(angle, low), high);
}

} // namespace xmkit

// Both inputs must already lie in [-pi, pi), since just one turn is corrected. Bring other angles
// into range with XMVectorModAngles first.
inline XMVECTOR XM_CALLCONV XMVectorAddAngles(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::WrapAngle(_mm_add_ps(V1, V2));
}

inline XMVECTOR XM_CALLCONV XMVectorSubtractAngles(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::WrapAngle(_mm_sub_ps(V1, V2));
}

// V0 + t (V1 - V0).
inline XMVECTOR XM_CALLCONV XMVectorLerp(FXMVECTOR V0, FXMVECTOR V1, float t)
{
    // t is not clamped, so values outside [0, 1] extrapolate. From 10 to 20, t = 0.25 gives 12.5
    // and t = 2 gives 30.
    return _mm_add_ps(V0, _mm_mul_ps(_mm_set1_ps(t), _mm_sub_ps(V1, V0)));
}

// Each component has its own weight, so one call can blend x and y by different amounts.
inline XMVECTOR XM_CALLCONV XMVectorLerpV(FXMVECTOR V0, FXMVECTOR V1, FXMVECTOR T)
{
    return _mm_add_ps(V0, _mm_mul_ps(T, _mm_sub_ps(V1, V0)));
}

// Cubic Hermite spline: (2t^3 - 3t^2 + 1) P0 + (t^3 - 2t^2 + t) T0 + (-2t^3 + 3t^2) P1 + (t^3 - t^2) T1.
inline XMVECTOR XM_CALLCONV XMVectorHermiteV(FXMVECTOR Position0, FXMVECTOR Tangent0, FXMVECTOR Position1,
                                             GXMVECTOR Tangent1, HXMVECTOR T)
{
    const XMVECTOR t2 = _mm_mul_ps(T, T);
    const XMVECTOR t3 = _mm_mul_ps(t2, T);
    const XMVECTOR one = _mm_set1_ps(1.0f);
    const XMVECTOR two = _mm_set1_ps(2.0f);
    const XMVECTOR three = _mm_set1_ps(3.0f);
    // The weights of the two positions add up to 1 for any T. At T = 0.5 they are 0.5 each, and
    // the tangent weights are 0.125 and -0.125. At 0 only Position0 counts, at 1 only Position1.
    const XMVECTOR p0 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(two, t3), _mm_mul_ps(three, t2)), one);
    const XMVECTOR t0 = _mm_add_ps(_mm_sub_ps(t3, _mm_mul_ps(two, t2)), T);
    const XMVECTOR p1 = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-2.0f), t3), _mm_mul_ps(three, t2));
    const XMVECTOR t1 = _mm_sub_ps(t3, t2);
    XMVECTOR result = _mm_mul_ps(p0, Position0);
    result = _mm_add_ps(result, _mm_mul_ps(t0, Tangent0));
    result = _mm_add_ps(result, _mm_mul_ps(p1, Position1));
    return _mm_add_ps(result, _mm_mul_ps(t1, Tangent1));
}

inline XMVECTOR XM_CALLCONV XMVectorHermite(FXMVECTOR Position0, FXMVECTOR Tangent0, FXMVECTOR Position1,
                                            GXMVECTOR Tangent1, float t)
{
    return XMVectorHermiteV(Position0, Tangent0, Position1, Tangent1, _mm_set1_ps(t));
}

// Catmull-Rom spline through P1 and P2:
// ((-t^3 + 2t^2 - t) P0 + (3t^3 - 5t^2 + 2) P1 + (-3t^3 + 4t^2 + t) P2 + (t^3 - t^2) P3) / 2.
inline XMVECTOR XM_CALLCONV XMVectorCatmullRomV(FXMVECTOR Position0, FXMVECTOR Position1, FXMVECTOR Position2,
                                                GXMVECTOR Position3, HXMVECTOR T)
{
    const XMVECTOR t2 = _mm_mul_ps(T, T);
    const XMVECTOR t3 = _mm_mul_ps(t2, T);
    // These weights are twice the true ones, which keeps their coefficients whole; the product
    // with 0.5 at the end makes up for it. At T = 0.5 they are -0.125, 1.125, 1.125 and -0.125,
    // adding up to 2.
    const XMVECTOR w0 = _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), t2), t3), T);
    const XMVECTOR w1 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(3.0f), t3), _mm_mul_ps(_mm_set1_ps(5.0f), t2)),
                                   _mm_set1_ps(2.0f));
    const XMVECTOR w2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(-3.0f), t3), _mm_mul_ps(_mm_set1_ps(4.0f), t2)),
                                   T);
    const XMVECTOR w3 = _mm_sub_ps(t3, t2);
    XMVECTOR result = _mm_mul_ps(w0, Position0);
    result = _mm_add_ps(result, _mm_mul_ps(w1, Position1));
    result = _mm_add_ps(result, _mm_mul_ps(w2, Position2));
    result = _mm_add_ps(result, _mm_mul_ps(w3, Position3));
    // Without this halving T = 0 would give 2 * Position1 instead of Position1.
    return _mm_mul_ps(result, _mm_set1_ps(0.5f));
}

inline XMVECTOR XM_CALLCONV XMVectorCatmullRom(FXMVECTOR Position0, FXMVECTOR Position1, FXMVECTOR Position2,
                                               GXMVECTOR Position3, float t)
{
    return XMVectorCatmullRomV(Position0, Position1, Position2, Position3, _mm_set1_ps(t));
}

// P0 + f (P1 - P0) + g (P2 - P0).
inline XMVECTOR XM_CALLCONV XMVectorBaryCentricV(FXMVECTOR Position0, FXMVECTOR Position1, FXMVECTOR Position2,
                                                 GXMVECTOR F, HXMVECTOR G)
{
    // The weights work out as 1 - F - G, F and G: 0.25 and 0.5 leave 0.25 for Position0. The point
    // is inside the triangle while F and G are not negative and their sum is at most 1; nothing
    // here enforces that.
    const XMVECTOR towards1 = _mm_mul_ps(F, _mm_sub_ps(Position1, Position0));
    const XMVECTOR towards2 = _mm_mul_ps(G, _mm_sub_ps(Position2, Position0));
    return _mm_add_ps(_mm_add_ps(Position0, towards1), towards2);
}

inline XMVECTOR XM_CALLCONV XMVectorBaryCentric(FXMVECTOR Position0, FXMVECTOR Position1, FXMVECTOR Position2, float f,
                                                float g)
{
    return XMVectorBaryCentricV(Position0, Position1, Position2, _mm_set1_ps(f), _mm_set1_ps(g));
}

// Integers as floats and back, scaled by a power of two (fixed-point values).

inline XMVECTOR XM_CALLCONV XMConvertVectorIntToFloat(FXMVECTOR VInt, uint32_t DivExponent)
{
    XMASSERT(DivExponent < 32);
    // The cast keeps the bits and the conversion reads them as signed integers. Magnitudes above
    // 2^24 may round, as a float has 24 significant bits.
    const XMVECTOR asFloat = _mm_cvtepi32_ps(_mm_castps_si128(VInt));
    // 1ull keeps a shift by 31 in range, where a signed int would overflow. 384 with DivExponent 8
    // gives 384 / 256 = 1.5.
    return _mm_mul_ps(asFloat, _mm_set1_ps(1.0f / static_cast<float>(1ull << DivExponent)));
}

// Truncated toward zero and saturated to the 32-bit range; NaN becomes 0.
inline XMVECTOR XM_CALLCONV XMConvertVectorFloatToInt(FXMVECTOR VFloat, uint32_t MulExponent)
{
    XMASSERT(MulExponent < 32);
    alignas(16) float f[4];
    // Scaling comes before the range tests, because it is the scaled value that must fit: 1.5 with
    // MulExponent 8 becomes 384.
    _mm_store_ps(f, _mm_mul_ps(VFloat, _mm_set1_ps(static_cast<float>(1ull << MulExponent))));
    alignas(16) int32_t result[4];
    for (int i = 0; i < 4; ++i) {
        // NaN is tested first because it fails both comparisons below and would reach the cast,
        // which is undefined for NaN and for values out of range. The upper limit is 2^31 because
        // INT32_MAX has no exact float.
        if (std::isnan(f[i]))
            result[i] = 0;
        else if (f[i] >= 2147483648.0f)
            result[i] = INT32_MAX;
        else if (f[i] <= -2147483648.0f)
            result[i] = INT32_MIN;
        else
            result[i] = static_cast<int32_t>(f[i]);
    }
    // The result carries integer bits in a float vector; read it with integer operations or an
    // integer store.
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(result)));
}

inline XMVECTOR XM_CALLCONV XMConvertVectorUIntToFloat(FXMVECTOR VUInt, uint32_t DivExponent)
{
    XMASSERT(DivExponent < 32);
    // The SSE2 conversion is signed and would turn 0x80000000 into -2^31, so the components are
    // converted one by one as unsigned.
    alignas(16) uint32_t u[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(u), _mm_castps_si128(VUInt));
    const float scale = 1.0f / static_cast<float>(1ull << DivExponent);
    return _mm_setr_ps(static_cast<float>(u[0]) * scale, static_cast<float>(u[1]) * scale,
                       static_cast<float>(u[2]) * scale, static_cast<float>(u[3]) * scale);
}

// Truncated and saturated to [0, 2^32 - 1]; NaN becomes 0.
inline XMVECTOR XM_CALLCONV XMConvertVectorFloatToUInt(FXMVECTOR VFloat, uint32_t MulExponent)
{
    XMASSERT(MulExponent < 32);
    alignas(16) float f[4];
    _mm_store_ps(f, _mm_mul_ps(VFloat, _mm_set1_ps(static_cast<float>(1ull << MulExponent))));
    alignas(16) uint32_t result[4];
    for (int i = 0; i < 4; ++i) {
        // Negative values share the NaN branch, as casting -1 or below to unsigned is undefined.
        // The upper limit is 2^32, since UINT32_MAX has no exact float.
        if (std::isnan(f[i]) || f[i] <= 0.0f)
            result[i] = 0;
        else if (f[i] >= 4294967296.0f)
            result[i] = UINT32_MAX;
        else
            result[i] = static_cast<uint32_t>(f[i]);
    }
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(result)));
}

} // namespace DirectX
