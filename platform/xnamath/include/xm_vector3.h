// Operations on the x, y and z components of a vector (3D points and directions). Sums run
// x, then y, then z, so that results match the same arithmetic written out by hand.
#pragma once

#include "xm_detail.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector_geometry.h"

namespace DirectX {

// Compares, measures, reflects and transforms vectors by their x, y and z components. Much of the
// work is forwarded to the xmkit helpers with a component count of 3, so a change to a helper
// reaches the 2D functions too. Cross product, perpendicular, splitting along a normal and the
// matrix transforms are computed here with row vectors multiplied on the left of the matrix.
// XMVector3Orthogonal relies on XMVector3Cross, XMVector3ComponentsFromNormal on XMVector3Dot, and
// XMVector3TransformCoord on XMVector3Transform.
inline bool XM_CALLCONV XMVector3Equal(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Equal(V1, V2, 3);
}

// Like the other R forms, this hands back the helper's uint32_t rather than a bool; callers must
// interpret it, not just test it for non-zero.
inline uint32_t XM_CALLCONV XMVector3EqualR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualR(V1, V2, 3);
}

// Goes by the integer helper, so use it for masks and packed integers, where float equality would
// mishandle patterns that happen to be NaNs.
inline bool XM_CALLCONV XMVector3EqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualInt(V1, V2, 3);
}

inline uint32_t XM_CALLCONV XMVector3EqualIntR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::EqualIntR(V1, V2, 3);
}

inline bool XM_CALLCONV XMVector3NearEqual(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR Epsilon)
{
    return xmkit::NearEqual(V1, V2, Epsilon, 3);
}

inline bool XM_CALLCONV XMVector3NotEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::NotEqual(V1, V2, 3);
}

inline bool XM_CALLCONV XMVector3NotEqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::NotEqualInt(V1, V2, 3);
}

inline bool XM_CALLCONV XMVector3Greater(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Greater(V1, V2, 3);
}

inline uint32_t XM_CALLCONV XMVector3GreaterR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterR(V1, V2, 3);
}

inline bool XM_CALLCONV XMVector3GreaterOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterOrEqual(V1, V2, 3);
}

inline uint32_t XM_CALLCONV XMVector3GreaterOrEqualR(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::GreaterOrEqualR(V1, V2, 3);
}

inline bool XM_CALLCONV XMVector3Less(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Less(V1, V2, 3);
}

inline bool XM_CALLCONV XMVector3LessOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::LessOrEqual(V1, V2, 3);
}

inline bool XM_CALLCONV XMVector3InBounds(FXMVECTOR V, FXMVECTOR Bounds)
{
    return xmkit::InBounds(V, Bounds, 3);
}

inline uint32_t XM_CALLCONV XMVector3InBoundsR(FXMVECTOR V, FXMVECTOR Bounds)
{
    return xmkit::InBoundsR(V, Bounds, 3);
}

inline bool XM_CALLCONV XMVector3IsNaN(FXMVECTOR V)
{
    return xmkit::IsNaN(V, 3);
}

inline bool XM_CALLCONV XMVector3IsInfinite(FXMVECTOR V)
{
    return xmkit::IsInfinite(V, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3Dot(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::Dot(V1, V2, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3LengthSq(FXMVECTOR V)
{
    return xmkit::LengthSq(V, 3);
}

// Has its own helper, apart from XMVector3ReciprocalLength, so the two need not agree to the last
// bit.
inline XMVECTOR XM_CALLCONV XMVector3ReciprocalLengthEst(FXMVECTOR V)
{
    return xmkit::ReciprocalLengthEst(V, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3ReciprocalLength(FXMVECTOR V)
{
    return xmkit::ReciprocalLength(V, 3);
}

// Shares its helper with XMVector3Length, so choosing the estimate here changes neither the result
// nor the cost.
inline XMVECTOR XM_CALLCONV XMVector3LengthEst(FXMVECTOR V)
{
    return xmkit::Length(V, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3Length(FXMVECTOR V)
{
    return xmkit::Length(V, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3NormalizeEst(FXMVECTOR V)
{
    return xmkit::NormalizeEst(V, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3Normalize(FXMVECTOR V)
{
    return xmkit::Normalize(V, 3);
}

// Spreads both limits over a register and joins the path of XMVector3ClampLengthV; a change to the
// clamping there affects both.
inline XMVECTOR XM_CALLCONV XMVector3ClampLength(FXMVECTOR V, float LengthMin, float LengthMax)
{
    return xmkit::ClampLengthV(V, _mm_set1_ps(LengthMin), _mm_set1_ps(LengthMax), 3);
}

inline XMVECTOR XM_CALLCONV XMVector3ClampLengthV(FXMVECTOR V, FXMVECTOR LengthMin, FXMVECTOR LengthMax)
{
    return xmkit::ClampLengthV(V, LengthMin, LengthMax, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3Reflect(FXMVECTOR Incident, FXMVECTOR Normal)
{
    return xmkit::Reflect(Incident, Normal, 3);
}

// The scalar index is broadcast because the shared helper takes it as a vector.
inline XMVECTOR XM_CALLCONV XMVector3Refract(FXMVECTOR Incident, FXMVECTOR Normal, float RefractionIndex)
{
    return xmkit::RefractV(Incident, Normal, _mm_set1_ps(RefractionIndex), 3);
}

inline XMVECTOR XM_CALLCONV XMVector3RefractV(FXMVECTOR Incident, FXMVECTOR Normal, FXMVECTOR RefractionIndex)
{
    return xmkit::RefractV(Incident, Normal, RefractionIndex, 3);
}

// Makes the same call as XMVector3AngleBetweenNormals and so returns the same angle.
inline XMVECTOR XM_CALLCONV XMVector3AngleBetweenNormalsEst(FXMVECTOR N1, FXMVECTOR N2)
{
    return xmkit::AngleBetweenNormals(N1, N2, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3AngleBetweenNormals(FXMVECTOR N1, FXMVECTOR N2)
{
    return xmkit::AngleBetweenNormals(N1, N2, 3);
}

// For inputs of arbitrary length; the normals versions above expect unit vectors.
inline XMVECTOR XM_CALLCONV XMVector3AngleBetweenVectors(FXMVECTOR V1, FXMVECTOR V2)
{
    return xmkit::AngleBetweenVectors(V1, V2, 3);
}

inline XMVECTOR XM_CALLCONV XMVector3LinePointDistance(FXMVECTOR LinePoint1, FXMVECTOR LinePoint2, FXMVECTOR Point)
{
    return xmkit::LinePointDistance(LinePoint1, LinePoint2, Point, 3);
}

// (V1.y*V2.z - V1.z*V2.y, V1.z*V2.x - V1.x*V2.z, V1.x*V2.y - V1.y*V2.x, 0).
inline XMVECTOR XM_CALLCONV XMVector3Cross(FXMVECTOR V1, FXMVECTOR V2)
{
    // The selectors read from the highest lane down, so this is (y, z, x, w) of V1, and the next
    // line is (z, x, y, w) of V2. Multiplied lane by lane they give the positive terms of the
    // cross product; the other two shuffles give the terms to subtract.
    const XMVECTOR aYzx = _mm_shuffle_ps(V1, V1, _MM_SHUFFLE(3, 0, 2, 1));
    const XMVECTOR bZxy = _mm_shuffle_ps(V2, V2, _MM_SHUFFLE(3, 1, 0, 2));
    const XMVECTOR aZxy = _mm_shuffle_ps(V1, V1, _MM_SHUFFLE(3, 1, 0, 2));
    const XMVECTOR bYzx = _mm_shuffle_ps(V2, V2, _MM_SHUFFLE(3, 0, 2, 1));
    const XMVECTOR cross = _mm_sub_ps(_mm_mul_ps(aYzx, bZxy), _mm_mul_ps(aZxy, bYzx));
    // The w lane holds w1*w2 - w1*w2, which is NaN when that product is infinite or NaN, so it is
    // cleared by mask and not left to the subtraction. For the x and y axes the result is (0, 0,
    // 1, 0).
    return _mm_and_ps(cross, xmkit::Ints(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0));
}

// A vector perpendicular to V: its cross product with the axis V leans on least.
inline XMVECTOR XM_CALLCONV XMVector3Orthogonal(FXMVECTOR V)
{
    const float x = std::fabs(XMVectorGetX(V));
    const float y = std::fabs(XMVectorGetY(V));
    const float z = std::fabs(XMVectorGetZ(V));
    // The z axis is the default, kept when z is the strictly smallest magnitude.
    XMVECTOR axis = XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f);
    // Crossing with the axis of the smallest component keeps the result well away from zero, since
    // V cannot be parallel to it unless V is zero. Ties go to x, then y.
    if (x <= y && x <= z)
        axis = XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f);
    else if (y <= z)
        axis = XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f);
    // The result is not normalized, and a zero V gives zero. For (3, 1, 2) the y axis is chosen
    // and the result is (-2, 0, 3), whose dot product with V is -6 + 6 = 0.
    return XMVector3Cross(V, axis);
}

// V split into its part along the unit vector Normal and the rest.
inline void XM_CALLCONV XMVector3ComponentsFromNormal(XMVECTOR* pParallel, XMVECTOR* pPerpendicular, FXMVECTOR V,
                                                      FXMVECTOR Normal)
{
    XMASSERT(pParallel != nullptr && pPerpendicular != nullptr);
    // Normal must have unit length, or the part is scaled by its squared length. For V = (3, 4, 0)
    // and Normal = (0, 1, 0) the dot product is 4, so the parallel part is (0, 4, 0) and the rest
    // is (3, 0, 0). Keeping it in a local lets the subtraction work whatever the output pointers
    // refer to.
    const XMVECTOR parallel = _mm_mul_ps(Normal, XMVector3Dot(V, Normal));
    *pParallel = parallel;
    *pPerpendicular = _mm_sub_ps(V, parallel);
}

// x * row0 + y * row1 + z * row2 + row3: a point, with the w the matrix gives it.
inline XMVECTOR XM_CALLCONV XMVector3Transform(FXMVECTOR V, FXMMATRIX M)
{
    // V.w is not read: the translation row is added once, as if w were 1.
    const XMVECTOR x = _mm_mul_ps(xmkit::Splat<0>(V), M.r[0]);
    const XMVECTOR y = _mm_mul_ps(xmkit::Splat<1>(V), M.r[1]);
    const XMVECTOR z = _mm_mul_ps(xmkit::Splat<2>(V), M.r[2]);
    // The additions run left to right with row 3 last. Float addition is not associative, so
    // regrouping them could change the last bits of the result.
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(x, y), z), M.r[3]);
}

// The transformed point divided by its w.
inline XMVECTOR XM_CALLCONV XMVector3TransformCoord(FXMVECTOR V, FXMMATRIX M)
{
    const XMVECTOR transformed = XMVector3Transform(V, M);
    // This is the perspective divide: (2, 4, 6, 2) becomes (1, 2, 3, 1). The caller must rule out
    // w = 0, as with points on the eye plane of a projection.
    return _mm_div_ps(transformed, xmkit::Splat<3>(transformed));
}

// x * row0 + y * row1 + z * row2: a direction transformed without the translation row.
inline XMVECTOR XM_CALLCONV XMVector3TransformNormal(FXMVECTOR V, FXMMATRIX M)
{
    const XMVECTOR x = _mm_mul_ps(xmkit::Splat<0>(V), M.r[0]);
    const XMVECTOR y = _mm_mul_ps(xmkit::Splat<1>(V), M.r[1]);
    const XMVECTOR z = _mm_mul_ps(xmkit::Splat<2>(V), M.r[2]);
    // Without row 3, moving an object leaves its directions alone. The matrix is used as given, so
    // for surface normals under non-uniform scaling the caller has to pass the inverse transpose,
    // and to renormalize if unit length matters.
    return _mm_add_ps(_mm_add_ps(x, y), z);
}

} // namespace DirectX
