// The operations that 2-, 3- and 4-component vectors share, written once over the number of
// components they read: tests over those components, dot products, lengths, normalisation,
// reflection and refraction. XMVector2..., XMVector3... and XMVector4... call these.
#pragma once

#include "xm_detail.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector_arith.h"
#include "xm_vector_compare.h"

#include <cmath>

namespace DirectX::xmkit {

inline bool Equal(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return All(_mm_cmpeq_ps(V1, V2), count);
}

inline uint32_t EqualR(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return Record(_mm_cmpeq_ps(V1, V2), count);
}

inline bool EqualInt(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return All(XMVectorEqualInt(V1, V2), count);
}

inline uint32_t EqualIntR(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return Record(XMVectorEqualInt(V1, V2), count);
}

inline bool NearEqual(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR Epsilon, int count)
{
    return All(XMVectorNearEqual(V1, V2, Epsilon), count);
}

inline bool NotEqual(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return Any(_mm_cmpneq_ps(V1, V2), count);
}

inline bool NotEqualInt(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return !All(XMVectorEqualInt(V1, V2), count);
}

inline bool Greater(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return All(_mm_cmpgt_ps(V1, V2), count);
}

inline uint32_t GreaterR(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return Record(_mm_cmpgt_ps(V1, V2), count);
}

inline bool GreaterOrEqual(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return All(_mm_cmpge_ps(V1, V2), count);
}

inline uint32_t GreaterOrEqualR(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return Record(_mm_cmpge_ps(V1, V2), count);
}

inline bool Less(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return All(_mm_cmplt_ps(V1, V2), count);
}

inline bool LessOrEqual(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    return All(_mm_cmple_ps(V1, V2), count);
}

inline bool InBounds(FXMVECTOR V, FXMVECTOR Bounds, int count)
{
    return All(XMVectorInBounds(V, Bounds), count);
}

inline uint32_t InBoundsR(FXMVECTOR V, FXMVECTOR Bounds, int count)
{
    return InBounds(V, Bounds, count) ? 0x20u : 0u;
}

inline bool IsNaN(FXMVECTOR V, int count)
{
    return Any(XMVectorIsNaN(V), count);
}

inline bool IsInfinite(FXMVECTOR V, int count)
{
    return Any(XMVectorIsInfinite(V), count);
}

inline XMVECTOR LengthSq(FXMVECTOR V, int count)
{
    return Dot(V, V, count);
}

inline XMVECTOR Length(FXMVECTOR V, int count)
{
    return _mm_sqrt_ps(Dot(V, V, count));
}

inline XMVECTOR ReciprocalLength(FXMVECTOR V, int count)
{
    return _mm_div_ps(_mm_set1_ps(1.0f), Length(V, count));
}

// The processor's reciprocal square-root estimate: relative error at most 1.5 * 2^-12.
inline XMVECTOR ReciprocalLengthEst(FXMVECTOR V, int count)
{
    return _mm_rsqrt_ps(Dot(V, V, count));
}

// All four components divided by the length; a vector of length 0 becomes zero, one of
// infinite length QNaN.
inline XMVECTOR Normalize(FXMVECTOR V, int count)
{
    const XMVECTOR length = Length(V, count);
    const XMVECTOR nonZero = _mm_cmpneq_ps(length, _mm_setzero_ps());
    const XMVECTOR infinite = _mm_cmpeq_ps(length, XMVectorSplatInfinity());
    const XMVECTOR quotient = _mm_and_ps(_mm_div_ps(V, length), nonZero);
    return XMVectorSelect(quotient, XMVectorSplatQNaN(), infinite);
}

// Normalisation by the reciprocal square-root estimate (relative error at most 1.5 * 2^-12);
// a vector of length 0 or of infinite length gives QNaN.
inline XMVECTOR NormalizeEst(FXMVECTOR V, int count)
{
    const XMVECTOR lengthSq = Dot(V, V, count);
    const XMVECTOR unusable = _mm_or_ps(_mm_cmpeq_ps(lengthSq, _mm_setzero_ps()),
                                        _mm_cmpeq_ps(lengthSq, XMVectorSplatInfinity()));
    return XMVectorSelect(_mm_mul_ps(V, _mm_rsqrt_ps(lengthSq)), XMVectorSplatQNaN(), unusable);
}

// V scaled to the nearest length within [LengthMin, LengthMax]; a zero vector stays zero.
inline XMVECTOR ClampLengthV(FXMVECTOR V, FXMVECTOR LengthMin, FXMVECTOR LengthMax, int count)
{
    XMASSERT(XMVectorGetX(LengthMin) >= 0.0f && XMVectorGetX(LengthMin) <= XMVectorGetX(LengthMax));
    const XMVECTOR length = Length(V, count);
    const XMVECTOR clamped = _mm_max_ps(LengthMin, _mm_min_ps(length, LengthMax));
    const XMVECTOR scaled = _mm_mul_ps(V, _mm_div_ps(clamped, length));
    const XMVECTOR keep = _mm_or_ps(_mm_cmpeq_ps(clamped, length), _mm_cmpeq_ps(length, _mm_setzero_ps()));
    return XMVectorSelect(scaled, V, keep);
}

// Incident - 2 dot(Incident, Normal) Normal.
inline XMVECTOR Reflect(FXMVECTOR Incident, FXMVECTOR Normal, int count)
{
    const XMVECTOR dot = Dot(Incident, Normal, count);
    return _mm_sub_ps(Incident, _mm_mul_ps(_mm_add_ps(dot, dot), Normal));
}

// With d = dot(I, N) and k = 1 - eta^2 (1 - d^2): eta I - (eta d + sqrt(k)) N, or zero when k < 0
// (total internal reflection).
inline XMVECTOR RefractV(FXMVECTOR Incident, FXMVECTOR Normal, FXMVECTOR RefractionIndex, int count)
{
    const XMVECTOR one = _mm_set1_ps(1.0f);
    const XMVECTOR d = Dot(Incident, Normal, count);
    const XMVECTOR k = _mm_sub_ps(
        one, _mm_mul_ps(_mm_mul_ps(RefractionIndex, RefractionIndex), _mm_sub_ps(one, _mm_mul_ps(d, d))));
    const XMVECTOR refracted = _mm_sub_ps(
        _mm_mul_ps(RefractionIndex, Incident),
        _mm_mul_ps(_mm_add_ps(_mm_mul_ps(RefractionIndex, d), _mm_sqrt_ps(k)), Normal));
    return _mm_and_ps(refracted, _mm_cmpge_ps(k, _mm_setzero_ps()));
}

// The angle between two unit vectors: acos of their dot product, clamped to [-1, 1].
inline XMVECTOR AngleBetweenNormals(FXMVECTOR N1, FXMVECTOR N2, int count)
{
    const XMVECTOR cosine = XMVectorClamp(Dot(N1, N2, count), _mm_set1_ps(-1.0f), _mm_set1_ps(1.0f));
    return Map(cosine, [](float c) { return std::acos(c); });
}

inline XMVECTOR AngleBetweenVectors(FXMVECTOR V1, FXMVECTOR V2, int count)
{
    const XMVECTOR lengths = _mm_mul_ps(Length(V1, count), Length(V2, count));
    const XMVECTOR cosine = XMVectorClamp(_mm_div_ps(Dot(V1, V2, count), lengths), _mm_set1_ps(-1.0f),
                                          _mm_set1_ps(1.0f));
    return Map(cosine, [](float c) { return std::acos(c); });
}

// The distance from Point to the line through LinePoint1 and LinePoint2.
inline XMVECTOR LinePointDistance(FXMVECTOR LinePoint1, FXMVECTOR LinePoint2, FXMVECTOR Point, int count)
{
    const XMVECTOR toPoint = _mm_sub_ps(Point, LinePoint1);
    const XMVECTOR line = _mm_sub_ps(LinePoint2, LinePoint1);
    const XMVECTOR along = _mm_div_ps(Dot(toPoint, line, count), LengthSq(line, count));
    return Length(_mm_sub_ps(toPoint, _mm_mul_ps(line, along)), count);
}

} // namespace DirectX::xmkit
