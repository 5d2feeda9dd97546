// Quaternions (x, y, z, w) = (axis * sin(angle / 2), cos(angle / 2)) for rotations.
// XMQuaternionMultiply(Q1, Q2) is the rotation Q1 followed by Q2, as matrices multiply.
#pragma once

#include "xm_detail.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector3.h"
#include "xm_vector4.h"

#include <cmath>

namespace DirectX {

inline bool XM_CALLCONV XMQuaternionEqual(FXMVECTOR Q1, FXMVECTOR Q2)
{
    return XMVector4Equal(Q1, Q2);
}

inline bool XM_CALLCONV XMQuaternionNotEqual(FXMVECTOR Q1, FXMVECTOR Q2)
{
    return XMVector4NotEqual(Q1, Q2);
}

inline bool XM_CALLCONV XMQuaternionIsNaN(FXMVECTOR Q)
{
    return XMVector4IsNaN(Q);
}

inline bool XM_CALLCONV XMQuaternionIsInfinite(FXMVECTOR Q)
{
    return XMVector4IsInfinite(Q);
}

inline XMVECTOR XM_CALLCONV XMQuaternionIdentity()
{
    return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
}

inline bool XM_CALLCONV XMQuaternionIsIdentity(FXMVECTOR Q)
{
    return XMVector4Equal(Q, XMQuaternionIdentity());
}

inline XMVECTOR XM_CALLCONV XMQuaternionDot(FXMVECTOR Q1, FXMVECTOR Q2)
{
    return XMVector4Dot(Q1, Q2);
}

// The Hamilton product Q2 Q1: the rotation Q1 followed by Q2.
inline XMVECTOR XM_CALLCONV XMQuaternionMultiply(FXMVECTOR Q1, FXMVECTOR Q2)
{
    alignas(16) float a[4];
    alignas(16) float b[4];
    _mm_store_ps(a, Q2);
    _mm_store_ps(b, Q1);
    return XMVectorSet(
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]);
}

inline XMVECTOR XM_CALLCONV XMQuaternionLengthSq(FXMVECTOR Q)
{
    return XMVector4LengthSq(Q);
}

inline XMVECTOR XM_CALLCONV XMQuaternionReciprocalLength(FXMVECTOR Q)
{
    return XMVector4ReciprocalLength(Q);
}

inline XMVECTOR XM_CALLCONV XMQuaternionLength(FXMVECTOR Q)
{
    return XMVector4Length(Q);
}

inline XMVECTOR XM_CALLCONV XMQuaternionNormalizeEst(FXMVECTOR Q)
{
    return XMVector4NormalizeEst(Q);
}

inline XMVECTOR XM_CALLCONV XMQuaternionNormalize(FXMVECTOR Q)
{
    return XMVector4Normalize(Q);
}

// (-x, -y, -z, w).
inline XMVECTOR XM_CALLCONV XMQuaternionConjugate(FXMVECTOR Q)
{
    return _mm_xor_ps(Q, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
}

// The conjugate over the squared length; zero for a quaternion of (nearly) zero length.
inline XMVECTOR XM_CALLCONV XMQuaternionInverse(FXMVECTOR Q)
{
    const XMVECTOR lengthSq = XMVector4LengthSq(Q);
    const XMVECTOR usable = _mm_cmpgt_ps(lengthSq, _mm_set1_ps(1.192092896e-7f));
    return _mm_and_ps(_mm_div_ps(XMQuaternionConjugate(Q), lengthSq), usable);
}

// Of a unit quaternion (v sin a, cos a): (v a, 0).
inline XMVECTOR XM_CALLCONV XMQuaternionLn(FXMVECTOR Q)
{
    const float w = XMVectorGetW(Q);
    const XMVECTOR v = XMVectorSetW(Q, 0.0f);
    if (std::fabs(w) >= 1.0f - 0.00001f)
        return v;
    const float angle = std::acos(w);
    return XMVectorScale(v, angle / std::sin(angle));
}

// Of a pure quaternion (v a, 0) with unit v: (v sin a, cos a).
inline XMVECTOR XM_CALLCONV XMQuaternionExp(FXMVECTOR Q)
{
    const XMVECTOR v = XMVectorSetW(Q, 0.0f);
    const float angle = XMVectorGetX(XMVector3Length(v));
    const float cosine = std::cos(angle);
    if (angle <= 0.00001f)
        return XMVectorSetW(v, cosine);
    return XMVectorSetW(XMVectorScale(v, std::sin(angle) / angle), cosine);
}

// Spherical interpolation along the shorter arc; nearly equal quaternions interpolate
// linearly, where the sine of the angle between them gives no usable ratio.
inline XMVECTOR XM_CALLCONV XMQuaternionSlerpV(FXMVECTOR Q0, FXMVECTOR Q1, FXMVECTOR T)
{
    const float t = XMVectorGetX(T);
    float cosine = XMVectorGetX(XMVector4Dot(Q0, Q1));
    float sign = 1.0f;
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float weight0 = 1.0f - t;
    float weight1 = t;
    if (cosine < 1.0f - 0.00001f) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        weight0 = std::sin(weight0 * angle) / sine;
        weight1 = std::sin(weight1 * angle) / sine;
    }
    return _mm_add_ps(XMVectorScale(Q0, weight0), XMVectorScale(Q1, sign * weight1));
}

inline XMVECTOR XM_CALLCONV XMQuaternionSlerp(FXMVECTOR Q0, FXMVECTOR Q1, float t)
{
    return XMQuaternionSlerpV(Q0, Q1, _mm_set1_ps(t));
}

// Spherical quadrangle interpolation from Q0 to Q3 with the controls Q1 and Q2 that
// XMQuaternionSquadSetup gives: slerp(slerp(Q0, Q3, t), slerp(Q1, Q2, t), 2t (1 - t)).
inline XMVECTOR XM_CALLCONV XMQuaternionSquadV(FXMVECTOR Q0, FXMVECTOR Q1, FXMVECTOR Q2, GXMVECTOR Q3, HXMVECTOR T)
{
    const float t = XMVectorGetX(T);
    const XMVECTOR outer = XMQuaternionSlerpV(Q0, Q3, T);
    const XMVECTOR inner = XMQuaternionSlerpV(Q1, Q2, T);
    return XMQuaternionSlerp(outer, inner, 2.0f * t * (1.0f - t));
}

inline XMVECTOR XM_CALLCONV XMQuaternionSquad(FXMVECTOR Q0, FXMVECTOR Q1, FXMVECTOR Q2, GXMVECTOR Q3, float t)
{
    return XMQuaternionSquadV(Q0, Q1, Q2, Q3, _mm_set1_ps(t));
}

namespace xmkit {

// Q2 negated when that brings it nearer Q1 (both name the same rotation).
inline XMVECTOR NearerSign(FXMVECTOR Q1, FXMVECTOR Q2)
{
    const float sum = XMVectorGetX(XMVector4LengthSq(_mm_add_ps(Q1, Q2)));
    const float difference = XMVectorGetX(XMVector4LengthSq(_mm_sub_ps(Q1, Q2)));
    return sum < difference ? XMVectorNegate(Q2) : Q2;
}

// Q exp(-(ln(Q^-1 Next) + ln(Q^-1 Previous)) / 4), in XMQuaternionMultiply's order.
inline XMVECTOR SquadControl(FXMVECTOR Q, FXMVECTOR Previous, FXMVECTOR Next)
{
    const XMVECTOR inverse = XMQuaternionInverse(Q);
    const XMVECTOR toNext = XMQuaternionLn(XMQuaternionMultiply(inverse, Next));
    const XMVECTOR toPrevious = XMQuaternionLn(XMQuaternionMultiply(inverse, Previous));
    const XMVECTOR tangent = XMVectorScale(_mm_add_ps(toNext, toPrevious), -0.25f);
    return XMQuaternionMultiply(Q, XMQuaternionExp(tangent));
}

} // namespace xmkit

// The controls for XMQuaternionSquad between Q1 and Q2, with Q0 before and Q3 after: Q0, Q2
// and Q3 first take the sign that puts each nearest its neighbour.
inline void XM_CALLCONV XMQuaternionSquadSetup(XMVECTOR* pA, XMVECTOR* pB, XMVECTOR* pC, FXMVECTOR Q0, FXMVECTOR Q1,
                                               FXMVECTOR Q2, GXMVECTOR Q3)
{
    XMASSERT(pA != nullptr && pB != nullptr && pC != nullptr);
    const XMVECTOR q0 = xmkit::NearerSign(Q1, Q0);
    const XMVECTOR q2 = xmkit::NearerSign(Q1, Q2);
    const XMVECTOR q3 = xmkit::NearerSign(q2, Q3);
    *pA = xmkit::SquadControl(Q1, q0, q2);
    *pB = xmkit::SquadControl(q2, Q1, q3);
    *pC = q2;
}

// Q0 moved towards Q1 by f and towards Q2 by g, through slerps.
inline XMVECTOR XM_CALLCONV XMQuaternionBaryCentric(FXMVECTOR Q0, FXMVECTOR Q1, FXMVECTOR Q2, float f, float g)
{
    const float s = f + g;
    if (std::fabs(s) < 0.00001f)
        return Q0;
    return XMQuaternionSlerp(XMQuaternionSlerp(Q0, Q1, s), XMQuaternionSlerp(Q0, Q2, s), g / s);
}

inline XMVECTOR XM_CALLCONV XMQuaternionBaryCentricV(FXMVECTOR Q0, FXMVECTOR Q1, FXMVECTOR Q2, GXMVECTOR F, HXMVECTOR G)
{
    return XMQuaternionBaryCentric(Q0, Q1, Q2, XMVectorGetX(F), XMVectorGetX(G));
}

// The rotation by Angle about the unit axis NormalAxis.
inline XMVECTOR XM_CALLCONV XMQuaternionRotationNormal(FXMVECTOR NormalAxis, float Angle)
{
    const float sine = std::sin(0.5f * Angle);
    const float cosine = std::cos(0.5f * Angle);
    return XMVectorSetW(XMVectorScale(NormalAxis, sine), cosine);
}

inline XMVECTOR XM_CALLCONV XMQuaternionRotationAxis(FXMVECTOR Axis, float Angle)
{
    XMASSERT(!XMVector3Equal(Axis, XMVectorZero()));
    XMASSERT(!XMVector3IsInfinite(Axis));
    return XMQuaternionRotationNormal(XMVector3Normalize(Axis), Angle);
}

// Roll about z first, then pitch about x, then yaw about y.
inline XMVECTOR XM_CALLCONV XMQuaternionRotationRollPitchYaw(float Pitch, float Yaw, float Roll)
{
    const XMVECTOR roll = XMQuaternionRotationNormal(XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f), Roll);
    const XMVECTOR pitch = XMQuaternionRotationNormal(XMVectorSet(1.0f, 0.0f, 0.0f, 0.0f), Pitch);
    const XMVECTOR yaw = XMQuaternionRotationNormal(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f), Yaw);
    return XMQuaternionMultiply(XMQuaternionMultiply(roll, pitch), yaw);
}

// Angles = (pitch, yaw, roll, unused).
inline XMVECTOR XM_CALLCONV XMQuaternionRotationRollPitchYawFromVector(FXMVECTOR Angles)
{
    return XMQuaternionRotationRollPitchYaw(XMVectorGetX(Angles), XMVectorGetY(Angles), XMVectorGetZ(Angles));
}

// The quaternion of the rotation in the upper 3 x 3 of M (row-vector convention), by the
// largest of the trace and the diagonal elements, for accuracy.
inline XMVECTOR XM_CALLCONV XMQuaternionRotationMatrix(FXMMATRIX M)
{
    const float m00 = M.m[0][0], m01 = M.m[0][1], m02 = M.m[0][2];
    const float m10 = M.m[1][0], m11 = M.m[1][1], m12 = M.m[1][2];
    const float m20 = M.m[2][0], m21 = M.m[2][1], m22 = M.m[2][2];
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        return XMVectorSet((m12 - m21) / s, (m20 - m02) / s, (m01 - m10) / s, 0.25f * s);
    }
    if (m00 >= m11 && m00 >= m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        return XMVectorSet(0.25f * s, (m01 + m10) / s, (m20 + m02) / s, (m12 - m21) / s);
    }
    if (m11 >= m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        return XMVectorSet((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m20 - m02) / s);
    }
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    return XMVectorSet((m20 + m02) / s, (m12 + m21) / s, 0.25f * s, (m01 - m10) / s);
}

// The axis (x, y, z of Q, not normalised) and the angle 2 acos(w).
inline void XM_CALLCONV XMQuaternionToAxisAngle(XMVECTOR* pAxis, float* pAngle, FXMVECTOR Q)
{
    XMASSERT(pAxis != nullptr && pAngle != nullptr);
    *pAxis = Q;
    *pAngle = 2.0f * std::acos(XMVectorGetW(Q));
}

// Rotation of V by a unit quaternion, and by its inverse.
inline XMVECTOR XM_CALLCONV XMVector3Rotate(FXMVECTOR V, FXMVECTOR RotationQuaternion)
{
    const XMVECTOR pure = XMVectorSetW(V, 0.0f);
    return XMQuaternionMultiply(XMQuaternionMultiply(XMQuaternionConjugate(RotationQuaternion), pure),
                                RotationQuaternion);
}

inline XMVECTOR XM_CALLCONV XMVector3InverseRotate(FXMVECTOR V, FXMVECTOR RotationQuaternion)
{
    const XMVECTOR pure = XMVectorSetW(V, 0.0f);
    return XMQuaternionMultiply(XMQuaternionMultiply(RotationQuaternion, pure),
                                XMQuaternionConjugate(RotationQuaternion));
}

} // namespace DirectX
