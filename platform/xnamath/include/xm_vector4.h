// Operations on all four components of a vector (4D and homogeneous vectors).
#pragma once

#include "xm_detail.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector_geometry.h"

namespace DirectX {

// Fixes the component count at 4 and hands most of the work to the xmkit helpers, which are
// written over a count. Equality, ordering and bounds tests need all four components to pass,
// while the not-equal, NaN and infinity tests need just one. The R forms return a comparison
// record instead of a bool. Scalar results such as dot products and lengths come back as vectors
// holding the value in every component. The cross product, the orthogonal vector and the matrix
// transform are computed here directly.
inline bool XM_CALLCONV XMVector4Equal(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Equal(V1, V2, 4);
}

inline uint32_t XM_CALLCONV XMVector4EqualR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualR(V1, V2, 4);
}

// Compares bit patterns, not values: +0 and -0 differ here though XMVector4Equal calls them equal,
// and a NaN matches a NaN with the same bits.
inline bool XM_CALLCONV XMVector4EqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualInt(V1, V2, 4);
}

inline uint32_t XM_CALLCONV XMVector4EqualIntR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualIntR(V1, V2, 4);
}

inline bool XM_CALLCONV XMVector4NearEqual(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR Epsilon)
{
    return xmkit::NearEqual(V1, V2, Epsilon, 4);
}

// One component that differs or holds a NaN is enough for true, so the result is the exact
// opposite of XMVector4Equal.
inline bool XM_CALLCONV XMVector4NotEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::NotEqual(V1, V2, 4);
}

inline bool XM_CALLCONV XMVector4NotEqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::NotEqualInt(V1, V2, 4);
}

inline bool XM_CALLCONV XMVector4Greater(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Greater(V1, V2, 4);
}

inline uint32_t XM_CALLCONV XMVector4GreaterR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterR(V1, V2, 4);
}

inline bool XM_CALLCONV XMVector4GreaterOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterOrEqual(V1, V2, 4);
}

inline uint32_t XM_CALLCONV XMVector4GreaterOrEqualR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterOrEqualR(V1, V2, 4);
}

inline bool XM_CALLCONV XMVector4Less(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Less(V1, V2, 4);
}

inline bool XM_CALLCONV XMVector4LessOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::LessOrEqual(V1, V2, 4);
}

inline bool XM_CALLCONV XMVector4InBounds(FXMVECTOR V, FXMVECTOR Bounds)
{
    return xmkit::InBounds(V, Bounds, 4);
}

inline uint32_t XM_CALLCONV XMVector4InBoundsR(FXMVECTOR V, FXMVECTOR Bounds)
{
    return xmkit::InBoundsR(V, Bounds, 4);
}

inline bool XM_CALLCONV XMVector4IsNaN(FXMVECTOR V)
{
    return xmkit::IsNaN(V, 4);
}

inline bool XM_CALLCONV XMVector4IsInfinite(FXMVECTOR V)
{
    return xmkit::IsInfinite(V, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4Dot(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Dot(V1, V2, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4LengthSq(FXMVECTOR V)
{
    return xmkit::LengthSq(V, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4ReciprocalLengthEst(FXMVECTOR V)
{
    return xmkit::ReciprocalLengthEst(V, 4);
}

// A zero vector gives infinity, from 1 / 0; callers that can meet one must test for it.
inline XMVECTOR XM_CALLCONV XMVector4ReciprocalLength(FXMVECTOR V)
{
    return xmkit::ReciprocalLength(V, 4);
}

// Takes the same full square root as XMVector4Length, so the two give equal results.
inline XMVECTOR XM_CALLCONV XMVector4LengthEst(FXMVECTOR V)
{
    return xmkit::Length(V, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4Length(FXMVECTOR V)
{
    return xmkit::Length(V, 4);
}

// Differs from XMVector4Normalize at length 0: this form gives QNaN, the other gives zero.
inline XMVECTOR XM_CALLCONV XMVector4NormalizeEst(FXMVECTOR V)
{
    return xmkit::NormalizeEst(V, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4Normalize(FXMVECTOR V)
{
    return xmkit::Normalize(V, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4ClampLength(FXMVECTOR V, float LengthMin, float LengthMax)
{
    // The limits are splatted because the helper clamps in vector form. (0, 3, 0, 4) has length 5;
    // clamped to [1, 2] it is scaled by 2 / 5 to (0, 1.2, 0, 1.6).
    return xmkit::ClampLengthV(V, _mm_set1_ps(LengthMin), _mm_set1_ps(LengthMax), 4);
}

inline XMVECTOR XM_CALLCONV XMVector4ClampLengthV(FXMVECTOR V, FXMVECTOR LengthMin, FXMVECTOR LengthMax)
{
    return xmkit::ClampLengthV(V, LengthMin, LengthMax, 4);
}

// Normal must have unit length, which is not checked. (1, -1, 0, 0) off (0, 1, 0, 0) has dot
// product -1 and gives (1, 1, 0, 0).
inline XMVECTOR XM_CALLCONV XMVector4Reflect(FXMVECTOR Incident, FXMVECTOR Normal)
{
    return xmkit::Reflect(Incident, Normal, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4Refract(FXMVECTOR Incident, FXMVECTOR Normal, float RefractionIndex)
{
    // With index 1.5 and a dot product of -0.6, k = 1 - 2.25 * 0.64 = -0.44, so the result is
    // zero.
    return xmkit::RefractV(Incident, Normal, _mm_set1_ps(RefractionIndex), 4);
}

inline XMVECTOR XM_CALLCONV XMVector4RefractV(FXMVECTOR Incident, FXMVECTOR Normal, FXMVECTOR RefractionIndex)
{
    return xmkit::RefractV(Incident, Normal, RefractionIndex, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4AngleBetweenNormalsEst(FXMVECTOR N1, FXMVECTOR N2)
{
    return xmkit::AngleBetweenNormals(N1, N2, 4);
}

inline XMVECTOR XM_CALLCONV XMVector4AngleBetweenNormals(FXMVECTOR N1, FXMVECTOR N2)
{
    return xmkit::AngleBetweenNormals(N1, N2, 4);
}

// The inputs need not be unit vectors, as the helper divides by both lengths. If one is zero, 0 /
// 0 gives NaN, which the clamp turns into 1, so the angle is 0.
inline XMVECTOR XM_CALLCONV XMVector4AngleBetweenVectors(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::AngleBetweenVectors(V1, V2, 4);
}

// The vector perpendicular to V1, V2 and V3: the cofactors of the 4 x 4 determinant whose
// rows are the unknown axis, V1, V2 and V3.
inline XMVECTOR XM_CALLCONV XMVector4Cross(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR V3)
{
    alignas(16) float a[4];
    alignas(16) float b[4];
    alignas(16) float c[4];
    _mm_store_ps(a, V1);
    _mm_store_ps(b, V2);
    _mm_store_ps(c, V3);
    // The 2 x 2 minors of V2 and V3, named after the two columns they take. Computing them once
    // pays off because each enters two of the four result components.
    const float zw = b[2] * c[3] - b[3] * c[2];
    const float yw = b[1] * c[3] - b[3] * c[1];
    const float yz = b[1] * c[2] - b[2] * c[1];
    const float xw = b[0] * c[3] - b[3] * c[0];
    const float xz = b[0] * c[2] - b[2] * c[0];
    const float xy = b[0] * c[1] - b[1] * c[0];
    // The signs alternate along the first row of the determinant. For the x, y and z unit axes
    // only yz = 1 survives, so w is -1 and the axis lies along negative w.
    return XMVectorSet(a[1] * zw - a[2] * yw + a[3] * yz, -(a[0] * zw - a[2] * xw + a[3] * xz),
                       a[0] * yw - a[1] * xw + a[3] * xy, -(a[0] * yz - a[1] * xz + a[2] * xy));
}

// (V.z, V.w, -V.x, -V.y).
inline XMVECTOR XM_CALLCONV XMVector4Orthogonal(FXMVECTOR V)
{
    // The shuffle arguments run from the highest component to the lowest, so this reads (z, w, x,
    // y).
    const XMVECTOR swapped = _mm_shuffle_ps(V, V, _MM_SHUFFLE(1, 0, 3, 2));
    // -0.0f has only its sign bit set, so the xor negates z and w and leaves x and y alone. (1, 2,
    // 3, 4) gives (3, 4, -1, -2), whose dot product with the input is 3 + 8 - 3 - 8 = 0.
    return _mm_xor_ps(swapped, _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f));
}

// x * row0 + y * row1 + z * row2 + w * row3.
inline XMVECTOR XM_CALLCONV XMVector4Transform(FXMVECTOR V, FXMMATRIX M)
{
    // V is a row vector on the left of M, so each component weights a whole row.
    const XMVECTOR x = _mm_mul_ps(xmkit::Splat<0>(V), M.r[0]);
    const XMVECTOR y = _mm_mul_ps(xmkit::Splat<1>(V), M.r[1]);
    const XMVECTOR z = _mm_mul_ps(xmkit::Splat<2>(V), M.r[2]);
    // Row 3 holds the translation of an affine matrix: w = 1 applies it and w = 0 leaves it out.
    // No divide by w follows.
    const XMVECTOR w = _mm_mul_ps(xmkit::Splat<3>(V), M.r[3]);
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(x, y), z), w);
}

} // namespace DirectX
