// Matrices that move, scale, rotate, reflect and flatten, in the row-vector convention: each
// one multiplies a point on its right, so translation sits in the fourth row.
#pragma once

#include "xm_matrix.h"
#include "xm_quaternion.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector3.h"
#include "xm_vector4.h"

#include <cmath>

namespace DirectX {

inline XMMATRIX XM_CALLCONV XMMatrixTranslation(float OffsetX, float OffsetY, float OffsetZ)
{
    return XMMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, OffsetX, OffsetY, OffsetZ,
                    1.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixTranslationFromVector(FXMVECTOR Offset)
{
    return XMMatrixTranslation(XMVectorGetX(Offset), XMVectorGetY(Offset), XMVectorGetZ(Offset));
}

inline XMMATRIX XM_CALLCONV XMMatrixScaling(float ScaleX, float ScaleY, float ScaleZ)
{
    return XMMATRIX(ScaleX, 0.0f, 0.0f, 0.0f, 0.0f, ScaleY, 0.0f, 0.0f, 0.0f, 0.0f, ScaleZ, 0.0f, 0.0f, 0.0f, 0.0f,
                    1.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixScalingFromVector(FXMVECTOR Scale)
{
    return XMMatrixScaling(XMVectorGetX(Scale), XMVectorGetY(Scale), XMVectorGetZ(Scale));
}

// Rotations by Angle radians, clockwise when looking along the axis towards the origin.

inline XMMATRIX XM_CALLCONV XMMatrixRotationX(float Angle)
{
    const float s = std::sin(Angle);
    const float c = std::cos(Angle);
    return XMMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixRotationY(float Angle)
{
    const float s = std::sin(Angle);
    const float c = std::cos(Angle);
    return XMMATRIX(c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixRotationZ(float Angle)
{
    const float s = std::sin(Angle);
    const float c = std::cos(Angle);
    return XMMATRIX(c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Rotation by Angle radians about the unit axis NormalAxis through the origin.
inline XMMATRIX XM_CALLCONV XMMatrixRotationNormal(FXMVECTOR NormalAxis, float Angle)
{
    const float x = XMVectorGetX(NormalAxis);
    const float y = XMVectorGetY(NormalAxis);
    const float z = XMVectorGetZ(NormalAxis);
    const float s = std::sin(Angle);
    const float c = std::cos(Angle);
    const float t = 1.0f - c;
    return XMMATRIX(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0.0f, t * x * y - s * z, t * y * y + c,
                    t * y * z + s * x, 0.0f, t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0.0f, 0.0f, 0.0f,
                    0.0f, 1.0f);
}

// Rotation about an axis through the origin; the axis need not be unit length.
inline XMMATRIX XM_CALLCONV XMMatrixRotationAxis(FXMVECTOR Axis, float Angle)
{
    XMASSERT(!XMVector3Equal(Axis, XMVectorZero()));
    XMASSERT(!XMVector3IsInfinite(Axis));
    return XMMatrixRotationNormal(XMVector3Normalize(Axis), Angle);
}

// The rotation of the unit quaternion Quaternion.
inline XMMATRIX XM_CALLCONV XMMatrixRotationQuaternion(FXMVECTOR Quaternion)
{
    alignas(16) float q[4];
    _mm_store_ps(q, Quaternion);
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return XMMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                    2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                    2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f, 0.0f, 0.0f,
                    0.0f, 1.0f);
}

// Roll about z first, then pitch about x, then yaw about y.
inline XMMATRIX XM_CALLCONV XMMatrixRotationRollPitchYaw(float Pitch, float Yaw, float Roll)
{
    return XMMatrixMultiply(XMMatrixMultiply(XMMatrixRotationZ(Roll), XMMatrixRotationX(Pitch)),
                            XMMatrixRotationY(Yaw));
}

// Angles = (pitch, yaw, roll, unused).
inline XMMATRIX XM_CALLCONV XMMatrixRotationRollPitchYawFromVector(FXMVECTOR Angles)
{
    return XMMatrixRotationRollPitchYaw(XMVectorGetX(Angles), XMVectorGetY(Angles), XMVectorGetZ(Angles));
}

namespace xmkit {

inline XMMATRIX TranslationXY(FXMVECTOR offset, float sign)
{
    return XMMatrixTranslation(sign * XMVectorGetX(offset), sign * XMVectorGetY(offset), 0.0f);
}

inline XMMATRIX TranslationXYZ(FXMVECTOR offset, float sign)
{
    return XMMatrixTranslation(sign * XMVectorGetX(offset), sign * XMVectorGetY(offset), sign * XMVectorGetZ(offset));
}

} // namespace xmkit

// Scaling, then rotation by Rotation radians about RotationOrigin, then Translation (x and y).
inline XMMATRIX XM_CALLCONV XMMatrixAffineTransformation2D(FXMVECTOR Scaling, FXMVECTOR RotationOrigin, float Rotation,
                                                           FXMVECTOR Translation)
{
    XMMATRIX m = XMMatrixScaling(XMVectorGetX(Scaling), XMVectorGetY(Scaling), 1.0f);
    m = XMMatrixMultiply(m, xmkit::TranslationXY(RotationOrigin, -1.0f));
    m = XMMatrixMultiply(m, XMMatrixRotationZ(Rotation));
    m = XMMatrixMultiply(m, xmkit::TranslationXY(RotationOrigin, 1.0f));
    return XMMatrixMultiply(m, xmkit::TranslationXY(Translation, 1.0f));
}

// Scaling, then the rotation RotationQuaternion about RotationOrigin, then Translation.
inline XMMATRIX XM_CALLCONV XMMatrixAffineTransformation(FXMVECTOR Scaling, FXMVECTOR RotationOrigin,
                                                         FXMVECTOR RotationQuaternion, GXMVECTOR Translation)
{
    XMMATRIX m = XMMatrixScalingFromVector(Scaling);
    m = XMMatrixMultiply(m, xmkit::TranslationXYZ(RotationOrigin, -1.0f));
    m = XMMatrixMultiply(m, XMMatrixRotationQuaternion(RotationQuaternion));
    m = XMMatrixMultiply(m, xmkit::TranslationXYZ(RotationOrigin, 1.0f));
    return XMMatrixMultiply(m, xmkit::TranslationXYZ(Translation, 1.0f));
}

// Scaling along axes turned by ScalingOrientation radians about ScalingOrigin, then rotation
// by Rotation radians about RotationOrigin, then Translation (x and y).
inline XMMATRIX XM_CALLCONV XMMatrixTransformation2D(FXMVECTOR ScalingOrigin, float ScalingOrientation,
                                                     FXMVECTOR Scaling, FXMVECTOR RotationOrigin, float Rotation,
                                                     GXMVECTOR Translation)
{
    const XMMATRIX orientation = XMMatrixRotationZ(ScalingOrientation);
    XMMATRIX m = xmkit::TranslationXY(ScalingOrigin, -1.0f);
    m = XMMatrixMultiply(m, XMMatrixTranspose(orientation));
    m = XMMatrixMultiply(m, XMMatrixScaling(XMVectorGetX(Scaling), XMVectorGetY(Scaling), 1.0f));
    m = XMMatrixMultiply(m, orientation);
    m = XMMatrixMultiply(m, xmkit::TranslationXY(ScalingOrigin, 1.0f));
    m = XMMatrixMultiply(m, xmkit::TranslationXY(RotationOrigin, -1.0f));
    m = XMMatrixMultiply(m, XMMatrixRotationZ(Rotation));
    m = XMMatrixMultiply(m, xmkit::TranslationXY(RotationOrigin, 1.0f));
    return XMMatrixMultiply(m, xmkit::TranslationXY(Translation, 1.0f));
}

// The 3D form: scaling oriented by a quaternion about ScalingOrigin, then the rotation
// RotationQuaternion about RotationOrigin, then Translation.
inline XMMATRIX XM_CALLCONV XMMatrixTransformation(FXMVECTOR ScalingOrigin, FXMVECTOR ScalingOrientationQuaternion,
                                                   FXMVECTOR Scaling, GXMVECTOR RotationOrigin,
                                                   HXMVECTOR RotationQuaternion, HXMVECTOR Translation)
{
    const XMMATRIX orientation = XMMatrixRotationQuaternion(ScalingOrientationQuaternion);
    XMMATRIX m = xmkit::TranslationXYZ(ScalingOrigin, -1.0f);
    m = XMMatrixMultiply(m, XMMatrixTranspose(orientation));
    m = XMMatrixMultiply(m, XMMatrixScalingFromVector(Scaling));
    m = XMMatrixMultiply(m, orientation);
    m = XMMatrixMultiply(m, xmkit::TranslationXYZ(ScalingOrigin, 1.0f));
    m = XMMatrixMultiply(m, xmkit::TranslationXYZ(RotationOrigin, -1.0f));
    m = XMMatrixMultiply(m, XMMatrixRotationQuaternion(RotationQuaternion));
    m = XMMatrixMultiply(m, xmkit::TranslationXYZ(RotationOrigin, 1.0f));
    return XMMatrixMultiply(m, xmkit::TranslationXYZ(Translation, 1.0f));
}

namespace xmkit {

// The plane (a, b, c, d) divided by the length of its normal (a, b, c).
inline XMVECTOR UnitPlane(FXMVECTOR plane)
{
    return _mm_div_ps(plane, XMVector3Length(plane));
}

} // namespace xmkit

// Mirroring in a plane: p - 2 (n.p + d) n with the plane normalised.
inline XMMATRIX XM_CALLCONV XMMatrixReflect(FXMVECTOR ReflectionPlane)
{
    XMASSERT(!XMVector3Equal(ReflectionPlane, XMVectorZero()));
    XMASSERT(!XMVector4IsInfinite(ReflectionPlane));
    const XMVECTOR p = xmkit::UnitPlane(ReflectionPlane);
    const XMVECTOR minusTwoP = XMVectorScale(p, -2.0f);
    const XMMATRIX identity = XMMatrixIdentity();
    const XMVECTOR normalMask = xmkit::Ints(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
    XMMATRIX result;
    for (int row = 0; row < 4; ++row) {
        const XMVECTOR scaled = _mm_mul_ps(_mm_set1_ps(xmkit::Lane(minusTwoP, static_cast<size_t>(row))), p);
        result.r[row] = _mm_add_ps(identity.r[row], _mm_and_ps(scaled, normalMask));
    }
    return result;
}

// Flattening onto a plane along rays from LightPosition (w = 0 for a light at infinity in
// the direction (x, y, z)): row i is (P . L) e_i - P_i L with the plane normalised.
inline XMMATRIX XM_CALLCONV XMMatrixShadow(FXMVECTOR ShadowPlane, FXMVECTOR LightPosition)
{
    XMASSERT(!XMVector3Equal(ShadowPlane, XMVectorZero()));
    XMASSERT(!XMVector4IsInfinite(ShadowPlane));
    const XMVECTOR p = xmkit::UnitPlane(ShadowPlane);
    const XMVECTOR dot = XMVector4Dot(p, LightPosition);
    const XMMATRIX identity = XMMatrixIdentity();
    XMMATRIX result;
    for (int row = 0; row < 4; ++row) {
        const XMVECTOR component = _mm_set1_ps(xmkit::Lane(p, static_cast<size_t>(row)));
        result.r[row] = _mm_sub_ps(_mm_mul_ps(dot, identity.r[row]), _mm_mul_ps(component, LightPosition));
    }
    return result;
}

} // namespace DirectX
