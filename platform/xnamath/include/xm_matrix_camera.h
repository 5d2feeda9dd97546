// View and projection matrices, left- and right-handed. The projections map the near plane to
// depth 0 and the far plane to depth 1 (after the divide by w), as Direct3D's clip space has it.
#pragma once

#include "xm_matrix.h"
#include "xm_scalar.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector3.h"

#include <cmath>

namespace DirectX {

// The view from EyePosition looking along EyeDirection, with UpDirection roughly up: the rows
// of the camera's axes, transposed, and the eye moved to the origin.
inline XMMATRIX XM_CALLCONV XMMatrixLookToLH(FXMVECTOR EyePosition, FXMVECTOR EyeDirection, FXMVECTOR UpDirection)
{
    // A zero or infinite direction has no unit vector, so both directions must be finite and
    // non-zero. They must not be parallel either, because the cross product for the right axis
    // would then be zero.
    XMASSERT(!XMVector3Equal(EyeDirection, XMVectorZero()));
    XMASSERT(!XMVector3IsInfinite(EyeDirection));
    XMASSERT(!XMVector3Equal(UpDirection, XMVectorZero()));
    XMASSERT(!XMVector3IsInfinite(UpDirection));

    const XMVECTOR forward = XMVector3Normalize(EyeDirection);
    // Up cross forward, in this order, gives the left-handed right axis: (0,1,0) x (0,0,1) =
    // (1,0,0). Swapping the operands would mirror the view.
    const XMVECTOR right = XMVector3Normalize(XMVector3Cross(UpDirection, forward));
    // Recomputed rather than taken from UpDirection, so the three axes are perpendicular even when
    // UpDirection leans towards the view direction. It needs no normalising, being the cross
    // product of two perpendicular unit vectors.
    const XMVECTOR up = XMVector3Cross(forward, right);
    const XMVECTOR negativeEye = XMVectorNegate(EyePosition);
    // The w lane of an axis row holds that axis dotted with the negated eye, which is the
    // translation along it. With the eye at (0,0,-5) looking along +z, the forward row gets w = 5,
    // so the world origin lands at view depth 5 and the eye itself at 0.
    const XMMATRIX axes(XMVectorSetW(right, XMVectorGetX(XMVector3Dot(right, negativeEye))),
                        XMVectorSetW(up, XMVectorGetX(XMVector3Dot(up, negativeEye))),
                        XMVectorSetW(forward, XMVectorGetX(XMVector3Dot(forward, negativeEye))),
                        XMVectorSet(0.0f, 0.0f, 0.0f, 1.0f));
    // Vectors multiply as rows, so the axes have to stand in columns; the transpose also moves the
    // three w values into the fourth row, where translation belongs.
    return XMMatrixTranspose(axes);
}

inline XMMATRIX XM_CALLCONV XMMatrixLookToRH(FXMVECTOR EyePosition, FXMVECTOR EyeDirection, FXMVECTOR UpDirection)
{
    // A right-handed view looks down its own -z axis, so the reversed direction serves as forward
    // and points ahead of the eye get negative z. Looking along (0,0,-1) from the origin with y up
    // gives the identity.
    return XMMatrixLookToLH(EyePosition, XMVectorNegate(EyeDirection), UpDirection);
}

inline XMMATRIX XM_CALLCONV XMMatrixLookAtLH(FXMVECTOR EyePosition, FXMVECTOR FocusPosition, FXMVECTOR UpDirection)
{
    // The eye and the focus must differ, otherwise the direction is zero and fails the first
    // assertion of XMMatrixLookToLH. The distance between them doesn't matter, since the direction
    // is normalised there.
    return XMMatrixLookToLH(EyePosition, XMVectorSubtract(FocusPosition, EyePosition), UpDirection);
}

inline XMMATRIX XM_CALLCONV XMMatrixLookAtRH(FXMVECTOR EyePosition, FXMVECTOR FocusPosition, FXMVECTOR UpDirection)
{
    // Eye minus focus is already the reversed direction, so this goes to the left-handed builder
    // directly; going through XMMatrixLookToRH would reverse it twice.
    return XMMatrixLookToLH(EyePosition, XMVectorSubtract(EyePosition, FocusPosition), UpDirection);
}

namespace xmkit {

// The preconditions every projection documents: a view of some size and depth.
inline void CheckProjection(float width, float height, float nearZ, float farZ)
{
    // The extents and the depth difference end up as divisors in the projections. Only closeness
    // to zero is tested, so negative extents and a NearZ greater than FarZ pass.
    XMASSERT(!XMScalarNearEqual(width, 0.0f, 0.00001f));
    XMASSERT(!XMScalarNearEqual(height, 0.0f, 0.00001f));
    XMASSERT(!XMScalarNearEqual(farZ, nearZ, 0.00001f));
    (void)width;
    (void)height;
    (void)nearZ;
    (void)farZ;
}

} // namespace xmkit

inline XMMATRIX XM_CALLCONV XMMatrixPerspectiveLH(float ViewWidth, float ViewHeight, float NearZ, float FarZ)
{
    // Both planes must lie in front of the eye, because the projection divides by the view depth.
    XMASSERT(NearZ > 0.0f && FarZ > 0.0f);
    xmkit::CheckProjection(ViewWidth, ViewHeight, NearZ, FarZ);
    // The view size is measured on the near plane: x = ViewWidth / 2 at z = NearZ scales to NearZ,
    // and the divide by w = z makes it 1.
    const float twoNear = NearZ + NearZ;
    const float range = FarZ / (FarZ - NearZ);
    // The 1 in the third row copies z into w. With NearZ 1 and FarZ 5, range is 1.25: z = 1 gives
    // (1.25 - 1.25) / 1 = 0 and z = 5 gives (6.25 - 1.25) / 5 = 1.
    return XMMATRIX(twoNear / ViewWidth, 0.0f, 0.0f, 0.0f, 0.0f, twoNear / ViewHeight, 0.0f, 0.0f, 0.0f, 0.0f, range,
                    1.0f, 0.0f, 0.0f, -range * NearZ, 0.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixPerspectiveRH(float ViewWidth, float ViewHeight, float NearZ, float FarZ)
{
    XMASSERT(NearZ > 0.0f && FarZ > 0.0f);
    xmkit::CheckProjection(ViewWidth, ViewHeight, NearZ, FarZ);
    const float twoNear = NearZ + NearZ;
    // The reversed divisor makes range negative, to suit visible points with negative z. For
    // planes 1 and 5 it is -1.25: z = -5 gives 6.25 - 1.25 = 5, and w = -z = 5 brings the depth to
    // 1.
    const float range = FarZ / (NearZ - FarZ);
    return XMMATRIX(twoNear / ViewWidth, 0.0f, 0.0f, 0.0f, 0.0f, twoNear / ViewHeight, 0.0f, 0.0f, 0.0f, 0.0f, range,
                    -1.0f, 0.0f, 0.0f, range * NearZ, 0.0f);
}

// Left-handed perspective from a vertical field of view (radians) and width / height.
inline XMMATRIX XM_CALLCONV XMMatrixPerspectiveFovLH(float FovAngleY, float AspectRatio, float NearZ, float FarZ)
{
    XMASSERT(NearZ > 0.0f && FarZ > 0.0f);
    // The angle is halved before its sine becomes a divisor, hence the doubled tolerance.
    XMASSERT(!XMScalarNearEqual(FovAngleY, 0.0f, 0.00001f * 2.0f));
    XMASSERT(!XMScalarNearEqual(AspectRatio, 0.0f, 0.00001f));
    XMASSERT(!XMScalarNearEqual(FarZ, NearZ, 0.00001f));

    const float sinHalf = std::sin(0.5f * FovAngleY);
    const float cosHalf = std::cos(0.5f * FovAngleY);
    // The cotangent of the half angle: a field of view of pi / 2 gives a y scale of 1, and an
    // aspect ratio of 2 then gives an x scale of 0.5.
    const float height = cosHalf / sinHalf;
    const float width = height / AspectRatio;
    const float range = FarZ / (FarZ - NearZ);
    return XMMATRIX(width, 0.0f, 0.0f, 0.0f, 0.0f, height, 0.0f, 0.0f, 0.0f, 0.0f, range, 1.0f, 0.0f, 0.0f,
                    -range * NearZ, 0.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixPerspectiveFovRH(float FovAngleY, float AspectRatio, float NearZ, float FarZ)
{
    XMASSERT(NearZ > 0.0f && FarZ > 0.0f);
    XMASSERT(!XMScalarNearEqual(FovAngleY, 0.0f, 0.00001f * 2.0f));
    XMASSERT(!XMScalarNearEqual(AspectRatio, 0.0f, 0.00001f));
    XMASSERT(!XMScalarNearEqual(FarZ, NearZ, 0.00001f));

    const float sinHalf = std::sin(0.5f * FovAngleY);
    const float cosHalf = std::cos(0.5f * FovAngleY);
    const float height = cosHalf / sinHalf;
    const float width = height / AspectRatio;
    // Only this term and the -1 that sets w = -z differ from the left-handed form; the x and y
    // scales are the same.
    const float range = FarZ / (NearZ - FarZ);
    return XMMATRIX(width, 0.0f, 0.0f, 0.0f, 0.0f, height, 0.0f, 0.0f, 0.0f, 0.0f, range, -1.0f, 0.0f, 0.0f,
                    range * NearZ, 0.0f);
}

// A perspective whose view volume need not be centred on the view axis.
inline XMMATRIX XM_CALLCONV XMMatrixPerspectiveOffCenterLH(float ViewLeft, float ViewRight, float ViewBottom,
                                                           float ViewTop, float NearZ, float FarZ)
{
    XMASSERT(NearZ > 0.0f && FarZ > 0.0f);
    xmkit::CheckProjection(ViewRight - ViewLeft, ViewTop - ViewBottom, NearZ, FarZ);
    const float twoNear = NearZ + NearZ;
    const float width = 1.0f / (ViewRight - ViewLeft);
    const float height = 1.0f / (ViewTop - ViewBottom);
    const float range = FarZ / (FarZ - NearZ);
    // The centre shift sits in the third row, so it is multiplied by z and the divide by w = z
    // cancels that, leaving a constant shift. With left 0, right 2 and NearZ 1, the scale is 1 and
    // the shift -1, so the edges map to -1 and 1.
    return XMMATRIX(twoNear * width, 0.0f, 0.0f, 0.0f, 0.0f, twoNear * height, 0.0f, 0.0f,
                    -(ViewLeft + ViewRight) * width, -(ViewTop + ViewBottom) * height, range, 1.0f, 0.0f, 0.0f,
                    -range * NearZ, 0.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixPerspectiveOffCenterRH(float ViewLeft, float ViewRight, float ViewBottom,
                                                           float ViewTop, float NearZ, float FarZ)
{
    XMASSERT(NearZ > 0.0f && FarZ > 0.0f);
    xmkit::CheckProjection(ViewRight - ViewLeft, ViewTop - ViewBottom, NearZ, FarZ);
    const float twoNear = NearZ + NearZ;
    const float width = 1.0f / (ViewRight - ViewLeft);
    const float height = 1.0f / (ViewTop - ViewBottom);
    const float range = FarZ / (NearZ - FarZ);
    // The shift is positive here because w is -z: multiplying by z and dividing by -z turns it
    // into the same negative offset as in the left-handed form.
    return XMMATRIX(twoNear * width, 0.0f, 0.0f, 0.0f, 0.0f, twoNear * height, 0.0f, 0.0f,
                    (ViewLeft + ViewRight) * width, (ViewTop + ViewBottom) * height, range, -1.0f, 0.0f, 0.0f,
                    range * NearZ, 0.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixOrthographicLH(float ViewWidth, float ViewHeight, float NearZ, float FarZ)
{
    // No positive-depth assertion is needed: w stays 1 and nothing is divided by z, so NearZ may
    // be zero or negative.
    xmkit::CheckProjection(ViewWidth, ViewHeight, NearZ, FarZ);
    const float range = 1.0f / (FarZ - NearZ);
    return XMMATRIX(2.0f / ViewWidth, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / ViewHeight, 0.0f, 0.0f, 0.0f, 0.0f, range, 0.0f,
                    0.0f, 0.0f, -range * NearZ, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixOrthographicRH(float ViewWidth, float ViewHeight, float NearZ, float FarZ)
{
    xmkit::CheckProjection(ViewWidth, ViewHeight, NearZ, FarZ);
    // Negative, so that z = -NearZ maps to 0 and z = -FarZ to 1: for planes 1 and 5, range is
    // -0.25 and z = -5 gives 1.25 - 0.25 = 1.
    const float range = 1.0f / (NearZ - FarZ);
    return XMMATRIX(2.0f / ViewWidth, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / ViewHeight, 0.0f, 0.0f, 0.0f, 0.0f, range, 0.0f,
                    0.0f, 0.0f, range * NearZ, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixOrthographicOffCenterLH(float ViewLeft, float ViewRight, float ViewBottom,
                                                            float ViewTop, float NearZ, float FarZ)
{
    xmkit::CheckProjection(ViewRight - ViewLeft, ViewTop - ViewBottom, NearZ, FarZ);
    const float width = 1.0f / (ViewRight - ViewLeft);
    const float height = 1.0f / (ViewTop - ViewBottom);
    const float range = 1.0f / (FarZ - NearZ);
    // Without a divide by depth the shift belongs in the fourth row, as a plain translation. With
    // left 0 and right 4, the scale is 0.5 and the shift -1, so x = 0 maps to -1 and x = 4 to 1.
    return XMMATRIX(width + width, 0.0f, 0.0f, 0.0f, 0.0f, height + height, 0.0f, 0.0f, 0.0f, 0.0f, range, 0.0f,
                    -(ViewLeft + ViewRight) * width, -(ViewTop + ViewBottom) * height, -range * NearZ, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMMatrixOrthographicOffCenterRH(float ViewLeft, float ViewRight, float ViewBottom,
                                                            float ViewTop, float NearZ, float FarZ)
{
    xmkit::CheckProjection(ViewRight - ViewLeft, ViewTop - ViewBottom, NearZ, FarZ);
    const float width = 1.0f / (ViewRight - ViewLeft);
    const float height = 1.0f / (ViewTop - ViewBottom);
    const float range = 1.0f / (NearZ - FarZ);
    // Unlike the perspective pair, the shift keeps its left-handed sign, since it doesn't depend
    // on z.
    return XMMATRIX(width + width, 0.0f, 0.0f, 0.0f, 0.0f, height + height, 0.0f, 0.0f, 0.0f, 0.0f, range, 0.0f,
                    -(ViewLeft + ViewRight) * width, -(ViewTop + ViewBottom) * height, range * NearZ, 1.0f);
}

} // namespace DirectX
