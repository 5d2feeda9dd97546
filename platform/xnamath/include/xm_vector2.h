// Operations on the x and y components of a vector (2D points and directions).
#pragma once

#include "xm_detail.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector_geometry.h"

namespace DirectX {

// Compares, measures, reflects and transforms vectors by their x and y components. Comparisons,
// lengths, angles, reflection and refraction forward to xmkit helpers with a component count of 2,
// the same helpers the 3D functions call with 3. The cross product, perpendicular, line
// intersection and matrix transforms are worked out here directly. Scalar-like results such as the
// cross product come back as a vector, so callers read one component or multiply by the result
// directly. XMVector2IntersectLine builds on XMVector2Cross, and XMVector2TransformCoord on
// XMVector2Transform.
inline bool XM_CALLCONV XMVector2Equal(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Equal(V1, V2, 2);
}

// The R comparisons return a uint32_t from their helper instead of a bool, so do not treat the
// result as a plain true or false.
inline uint32_t XM_CALLCONV XMVector2EqualR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualR(V1, V2, 2);
}

// Compares through the integer helper rather than the float one. Under float rules 0.0f equals
// -0.0f and a NaN equals nothing, whereas their integer bit patterns follow neither rule.
inline bool XM_CALLCONV XMVector2EqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualInt(V1, V2, 2);
}

inline uint32_t XM_CALLCONV XMVector2EqualIntR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualIntR(V1, V2, 2);
}

// Epsilon is a vector, so a tolerance is supplied per component.
inline bool XM_CALLCONV XMVector2NearEqual(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR Epsilon)
{
    return xmkit::NearEqual(V1, V2, Epsilon, 2);
}

inline bool XM_CALLCONV XMVector2NotEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::NotEqual(V1, V2, 2);
}

inline bool XM_CALLCONV XMVector2NotEqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::NotEqualInt(V1, V2, 2);
}

inline bool XM_CALLCONV XMVector2Greater(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Greater(V1, V2, 2);
}

inline uint32_t XM_CALLCONV XMVector2GreaterR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterR(V1, V2, 2);
}

inline bool XM_CALLCONV XMVector2GreaterOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterOrEqual(V1, V2, 2);
}

inline uint32_t XM_CALLCONV XMVector2GreaterOrEqualR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterOrEqualR(V1, V2, 2);
}

inline bool XM_CALLCONV XMVector2Less(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Less(V1, V2, 2);
}

inline bool XM_CALLCONV XMVector2LessOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::LessOrEqual(V1, V2, 2);
}

inline bool XM_CALLCONV XMVector2InBounds(FXMVECTOR V, FXMVECTOR Bounds)
{
    return xmkit::InBounds(V, Bounds, 2);
}

inline uint32_t XM_CALLCONV XMVector2InBoundsR(FXMVECTOR V, FXMVECTOR Bounds)
{
    return xmkit::InBoundsR(V, Bounds, 2);
}

inline bool XM_CALLCONV XMVector2IsNaN(FXMVECTOR V)
{
    return xmkit::IsNaN(V, 2);
}

inline bool XM_CALLCONV XMVector2IsInfinite(FXMVECTOR V)
{
    return xmkit::IsInfinite(V, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2Dot(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Dot(V1, V2, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2LengthSq(FXMVECTOR V)
{
    return xmkit::LengthSq(V, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2ReciprocalLengthEst(FXMVECTOR V)
{
    return xmkit::ReciprocalLengthEst(V, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2ReciprocalLength(FXMVECTOR V)
{
    return xmkit::ReciprocalLength(V, 2);
}

// Calls the same helper as XMVector2Length, so both give the same result; the reciprocal and
// normalize estimates do have helpers of their own.
inline XMVECTOR XM_CALLCONV XMVector2LengthEst(FXMVECTOR V)
{
    return xmkit::Length(V, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2Length(FXMVECTOR V)
{
    return xmkit::Length(V, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2NormalizeEst(FXMVECTOR V)
{
    return xmkit::NormalizeEst(V, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2Normalize(FXMVECTOR V)
{
    return xmkit::Normalize(V, 2);
}

// The float limits are spread over all components so that this and the vector form share one
// implementation.
inline XMVECTOR XM_CALLCONV XMVector2ClampLength(FXMVECTOR V, float LengthMin, float LengthMax)
{
    return xmkit::ClampLengthV(V, _mm_set1_ps(LengthMin), _mm_set1_ps(LengthMax), 2);
}

inline XMVECTOR XM_CALLCONV XMVector2ClampLengthV(FXMVECTOR V, FXMVECTOR LengthMin, FXMVECTOR LengthMax)
{
    return xmkit::ClampLengthV(V, LengthMin, LengthMax, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2Reflect(FXMVECTOR Incident, FXMVECTOR Normal)
{
    return xmkit::Reflect(Incident, Normal, 2);
}

// Broadcasts the index and then takes the same path as XMVector2RefractV.
inline XMVECTOR XM_CALLCONV XMVector2Refract(FXMVECTOR Incident, FXMVECTOR Normal, float RefractionIndex)
{
    return xmkit::RefractV(Incident, Normal, _mm_set1_ps(RefractionIndex), 2);
}

inline XMVECTOR XM_CALLCONV XMVector2RefractV(FXMVECTOR Incident, FXMVECTOR Normal, FXMVECTOR RefractionIndex)
{
    return xmkit::RefractV(Incident, Normal, RefractionIndex, 2);
}

// No cheaper approximation is used: this makes the same call as XMVector2AngleBetweenNormals.
inline XMVECTOR XM_CALLCONV XMVector2AngleBetweenNormalsEst(FXMVECTOR N1, FXMVECTOR N2)
{
    return xmkit::AngleBetweenNormals(N1, N2, 2);
}

inline XMVECTOR XM_CALLCONV XMVector2AngleBetweenNormals(FXMVECTOR N1, FXMVECTOR N2)
{
    return xmkit::AngleBetweenNormals(N1, N2, 2);
}

// Uses a separate helper from the normals versions, which expect inputs that are already of unit
// length.
inline XMVECTOR XM_CALLCONV XMVector2AngleBetweenVectors(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::AngleBetweenVectors(V1, V2, 2);
}

// The first two points define the line and the third is measured against it, so the argument order
// matters.
inline XMVECTOR XM_CALLCONV XMVector2LinePointDistance(FXMVECTOR LinePoint1, FXMVECTOR LinePoint2, FXMVECTOR Point)
{
    return xmkit::LinePointDistance(LinePoint1, LinePoint2, Point, 2);
}

// V1.x * V2.y - V1.y * V2.x in every component.
inline XMVECTOR XM_CALLCONV XMVector2Cross(FXMVECTOR V1, FXMVECTOR V2)
{
    // Gives (V2.y, V2.x, V2.y, V2.x), lining up each component of V1 with the opposite one of V2.
    const XMVECTOR swapped = _mm_shuffle_ps(V2, V2, _MM_SHUFFLE(0, 1, 0, 1));
    const XMVECTOR products = _mm_mul_ps(V1, swapped);
    // Only lane 0 of the subtraction matters; the splat then copies it everywhere. For (1, 2) and
    // (3, 4) the products start with 4 and 6, so each component is -2.
    return xmkit::Splat<0>(_mm_sub_ss(products, xmkit::Splat<1>(products)));
}

// (-V.y, V.x): V turned a quarter left.
inline XMVECTOR XM_CALLCONV XMVector2Orthogonal(FXMVECTOR V)
{
    // The z and w components pass through unchanged. (3, 1) becomes (-1, 3), whose dot product
    // with the input is 0.
    return XMVectorSet(-XMVectorGetY(V), XMVectorGetX(V), XMVectorGetZ(V), XMVectorGetW(V));
}

// The point where the line through Line1Point1 and Line1Point2 meets the line through
// Line2Point1 and Line2Point2; QNaN for parallel lines, +infinity for the same line.
inline XMVECTOR XM_CALLCONV XMVector2IntersectLine(FXMVECTOR Line1Point1, FXMVECTOR Line1Point2, FXMVECTOR Line2Point1,
                                                   GXMVECTOR Line2Point2)
{
    const XMVECTOR line1 = _mm_sub_ps(Line1Point2, Line1Point1);
    const XMVECTOR line2 = _mm_sub_ps(Line2Point2, Line2Point1);
    const XMVECTOR between = _mm_sub_ps(Line1Point1, Line2Point1);
    const float c1 = XMVectorGetX(XMVector2Cross(line1, line2));
    const float c2 = XMVectorGetX(XMVector2Cross(line2, between));
    const float epsilon = 1.192092896e-7f;
    // c1 is zero when the directions are parallel, and the division below would fail; c2 then
    // tells whether the start points lie on one line. The tolerance is absolute while both cross
    // products grow with the lengths of the segments, so very short segments can count as
    // parallel.
    if (std::fabs(c1) <= epsilon)
        return std::fabs(c2) <= epsilon ? XMVectorSplatInfinity() : XMVectorSplatQNaN();
    // The lines are endless: t may fall outside 0 to 1. For (0, 0)-(2, 0) and (1, -1)-(1, 1), c1 =
    // 4 and c2 = 2, so t = 0.5 and the point is (1, 0).
    return _mm_add_ps(Line1Point1, _mm_mul_ps(line1, _mm_set1_ps(c2 / c1)));
}

// x * row0 + y * row1 + row3: a point, with the w the matrix gives it.
inline XMVECTOR XM_CALLCONV XMVector2Transform(FXMVECTOR V, FXMMATRIX M)
{
    // V.z and V.w are not read, and neither is row 2: the input counts as (x, y, 0, 1). With
    // identity rows and a row 3 of (10, 20, 0, 1), the point (1, 2) becomes (11, 22, 0, 1).
    const XMVECTOR x = _mm_mul_ps(xmkit::Splat<0>(V), M.r[0]);
    const XMVECTOR y = _mm_mul_ps(xmkit::Splat<1>(V), M.r[1]);
    return _mm_add_ps(_mm_add_ps(x, y), M.r[3]);
}

// The transformed point divided by its w.
inline XMVECTOR XM_CALLCONV XMVector2TransformCoord(FXMVECTOR V, FXMMATRIX M)
{
    const XMVECTOR transformed = XMVector2Transform(V, M);
    // Dividing all four components also turns w into 1: (4, 6, 0, 2) becomes (2, 3, 0, 1). A w of
    // zero is not checked and yields infinities or NaNs.
    return _mm_div_ps(transformed, xmkit::Splat<3>(transformed));
}

// x * row0 + y * row1: a direction, without the translation row.
inline XMVECTOR XM_CALLCONV XMVector2TransformNormal(FXMVECTOR V, FXMMATRIX M)
{
    const XMVECTOR x = _mm_mul_ps(xmkit::Splat<0>(V), M.r[0]);
    const XMVECTOR y = _mm_mul_ps(xmkit::Splat<1>(V), M.r[1]);
    // The result is not normalized, so a scaling matrix changes the length of the direction.
    return _mm_add_ps(x, y);
}

} // namespace DirectX
