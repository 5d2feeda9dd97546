// Planes (a, b, c, d): the points p with a*p.x + b*p.y + c*p.z + d = 0.
#pragma once

#include "xm_detail.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector3.h"
#include "xm_vector4.h"

namespace DirectX {

inline bool XM_CALLCONV XMPlaneEqual(FXMVECTOR P1, FXMVECTOR P2)
{
    return XMVector4Equal(P1, P2);
}

inline bool XM_CALLCONV XMPlaneNotEqual(FXMVECTOR P1, FXMVECTOR P2)
{
    return XMVector4NotEqual(P1, P2);
}

inline bool XM_CALLCONV XMPlaneIsNaN(FXMVECTOR P)
{
    return XMVector4IsNaN(P);
}

inline bool XM_CALLCONV XMPlaneIsInfinite(FXMVECTOR P)
{
    return XMVector4IsInfinite(P);
}

// a*x + b*y + c*z + d*w.
inline XMVECTOR XM_CALLCONV XMPlaneDot(FXMVECTOR P, FXMVECTOR V)
{
    return XMVector4Dot(P, V);
}

// The signed distance-like value of a point: V's w taken as 1.
inline XMVECTOR XM_CALLCONV XMPlaneDotCoord(FXMVECTOR P, FXMVECTOR V)
{
    return XMVector4Dot(P, XMVectorSetW(V, 1.0f));
}

// The normal's dot product with a direction: V's w taken as 0.
inline XMVECTOR XM_CALLCONV XMPlaneDotNormal(FXMVECTOR P, FXMVECTOR V)
{
    return XMVector3Dot(P, V);
}

// The plane divided by the length of its normal; a zero normal gives zero, an infinite one QNaN.
inline XMVECTOR XM_CALLCONV XMPlaneNormalize(FXMVECTOR P)
{
    return XMVector3Normalize(P);
}

inline XMVECTOR XM_CALLCONV XMPlaneNormalizeEst(FXMVECTOR P)
{
    return XMVector3NormalizeEst(P);
}

// Both planes normalised, then compared component by component within Epsilon.
inline bool XM_CALLCONV XMPlaneNearEqual(FXMVECTOR P1, FXMVECTOR P2, FXMVECTOR Epsilon)
{
    return XMVector4NearEqual(XMPlaneNormalize(P1), XMPlaneNormalize(P2), Epsilon);
}

// Where the line through LinePoint1 and LinePoint2 meets the plane; QNaN when it runs parallel.
inline XMVECTOR XM_CALLCONV XMPlaneIntersectLine(FXMVECTOR P, FXMVECTOR LinePoint1, FXMVECTOR LinePoint2)
{
    const float towards = XMVectorGetX(XMPlaneDotNormal(P, LinePoint1)) - XMVectorGetX(XMPlaneDotNormal(P, LinePoint2));
    if (std::fabs(towards) <= 1.192092896e-7f)
        return XMVectorSplatQNaN();
    const float t = XMVectorGetX(XMPlaneDotCoord(P, LinePoint1)) / towards;
    return _mm_add_ps(LinePoint1, XMVectorScale(_mm_sub_ps(LinePoint2, LinePoint1), t));
}

// Two points of the line where P1 and P2 meet; QNaN in both when the planes are parallel.
inline void XM_CALLCONV XMPlaneIntersectPlane(XMVECTOR* pLinePoint1, XMVECTOR* pLinePoint2, FXMVECTOR P1, FXMVECTOR P2)
{
    XMASSERT(pLinePoint1 != nullptr && pLinePoint2 != nullptr);
    const XMVECTOR direction = XMVector3Cross(P2, P1);
    const float lengthSq = XMVectorGetX(XMVector3LengthSq(direction));
    if (lengthSq <= 1.192092896e-7f) {
        *pLinePoint1 = XMVectorSplatQNaN();
        *pLinePoint2 = XMVectorSplatQNaN();
        return;
    }
    const XMVECTOR fromP1 = XMVectorScale(XMVector3Cross(P2, direction), XMVectorGetW(P1));
    const XMVECTOR fromP2 = XMVectorScale(XMVector3Cross(direction, P1), XMVectorGetW(P2));
    const XMVECTOR point = XMVectorScale(_mm_add_ps(fromP1, fromP2), 1.0f / lengthSq);
    *pLinePoint1 = point;
    *pLinePoint2 = _mm_add_ps(point, direction);
}

// The plane through Point with the given normal: (n, -Point . n).
inline XMVECTOR XM_CALLCONV XMPlaneFromPointNormal(FXMVECTOR Point, FXMVECTOR Normal)
{
    return XMVectorSetW(Normal, -XMVectorGetX(XMVector3Dot(Point, Normal)));
}

// The plane through three points, its unit normal (P1 - P2) x (P1 - P3).
inline XMVECTOR XM_CALLCONV XMPlaneFromPoints(FXMVECTOR Point1, FXMVECTOR Point2, FXMVECTOR Point3)
{
    const XMVECTOR normal = XMVector3Normalize(XMVector3Cross(_mm_sub_ps(Point1, Point2), _mm_sub_ps(Point1, Point3)));
    return XMPlaneFromPointNormal(Point1, normal);
}

// The plane moved by a matrix: P times the inverse transpose of the points' matrix, which
// the caller passes as M.
inline XMVECTOR XM_CALLCONV XMPlaneTransform(FXMVECTOR P, FXMMATRIX M)
{
    return XMVector4Transform(P, M);
}

} // namespace DirectX
