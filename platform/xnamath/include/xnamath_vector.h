// Vector operations. The three-component ones read x, y and z only; sums run x, then y,
// then z, so that results match the same arithmetic written out by hand.
#pragma once

#include "xnamath_types.h"

#include <cmath>

namespace xnamath_detail {

// Lanes: 0 = x, 1 = y, 2 = z, 3 = w.
template <int lane> inline XMVECTOR Splat(FXMVECTOR v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}

// True where lanes x, y and z of the comparison mask are all set; w is ignored.
inline bool AllXyz(FXMVECTOR mask)
{
    return (_mm_movemask_ps(mask) & 7) == 7;
}

inline bool AnyXyz(FXMVECTOR mask)
{
    return (_mm_movemask_ps(mask) & 7) != 0;
}

} // namespace xnamath_detail

inline XMVECTOR XMVectorSet(float x, float y, float z, float w)
{
    return _mm_setr_ps(x, y, z, w);
}

inline XMVECTOR XMVectorZero()
{
    return _mm_setzero_ps();
}

inline float XMVectorGetX(FXMVECTOR v)
{
    return _mm_cvtss_f32(v);
}

inline float XMVectorGetY(FXMVECTOR v)
{
    return _mm_cvtss_f32(xnamath_detail::Splat<1>(v));
}

inline float XMVectorGetZ(FXMVECTOR v)
{
    return _mm_cvtss_f32(xnamath_detail::Splat<2>(v));
}

inline XMVECTOR XMVectorAdd(FXMVECTOR a, FXMVECTOR b)
{
    return _mm_add_ps(a, b);
}

inline XMVECTOR XMVectorSubtract(FXMVECTOR a, FXMVECTOR b)
{
    return _mm_sub_ps(a, b);
}

inline XMVECTOR XMVectorScale(FXMVECTOR v, float scale)
{
    return _mm_mul_ps(v, _mm_set1_ps(scale));
}

// a.x*b.x + a.y*b.y + a.z*b.z in every lane.
inline XMVECTOR XMVector3Dot(FXMVECTOR a, FXMVECTOR b)
{
    const XMVECTOR products = _mm_mul_ps(a, b);
    const XMVECTOR sum = _mm_add_ss(_mm_add_ss(products, xnamath_detail::Splat<1>(products)),
                                    xnamath_detail::Splat<2>(products));
    return xnamath_detail::Splat<0>(sum);
}

// (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x, 0).
inline XMVECTOR XMVector3Cross(FXMVECTOR a, FXMVECTOR b)
{
    const XMVECTOR aYzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const XMVECTOR bZxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    const XMVECTOR aZxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const XMVECTOR bYzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const XMVECTOR cross = _mm_sub_ps(_mm_mul_ps(aYzx, bZxy), _mm_mul_ps(aZxy, bYzx));
    const XMVECTOR xyzMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    return _mm_and_ps(cross, xyzMask);
}

inline XMVECTOR XMVector3Length(FXMVECTOR v)
{
    return _mm_sqrt_ps(XMVector3Dot(v, v));
}

// All four components divided by the length of x, y, z; a vector of length 0 becomes zero.
inline XMVECTOR XMVector3Normalize(FXMVECTOR v)
{
    const XMVECTOR length = XMVector3Length(v);
    const XMVECTOR nonZero = _mm_cmpneq_ps(length, _mm_setzero_ps());
    return _mm_and_ps(_mm_div_ps(v, length), nonZero);
}

inline bool XMVector3Equal(FXMVECTOR a, FXMVECTOR b)
{
    return xnamath_detail::AllXyz(_mm_cmpeq_ps(a, b));
}

inline bool XMVector3IsInfinite(FXMVECTOR v)
{
    const XMVECTOR magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return xnamath_detail::AnyXyz(_mm_cmpeq_ps(magnitude, _mm_set1_ps(INFINITY)));
}

inline void XMStoreFloat4(XMFLOAT4* pDestination, FXMVECTOR v)
{
    _mm_storeu_ps(&pDestination->x, v);
}

inline bool XMScalarNearEqual(float a, float b, float epsilon)
{
    return std::fabs(a - b) <= epsilon;
}

// x*row0 + y*row1 + z*row2: a direction transformed without the translation row.
inline XMVECTOR XMVector3TransformNormal(FXMVECTOR v, CXMMATRIX m)
{
    const XMVECTOR x = _mm_mul_ps(xnamath_detail::Splat<0>(v), m.r[0]);
    const XMVECTOR y = _mm_mul_ps(xnamath_detail::Splat<1>(v), m.r[1]);
    const XMVECTOR z = _mm_mul_ps(xnamath_detail::Splat<2>(v), m.r[2]);
    return _mm_add_ps(_mm_add_ps(x, y), z);
}
