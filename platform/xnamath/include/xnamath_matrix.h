// Matrix operations in the row-vector convention: a point p becomes p * M, translation sits in
// the fourth row, and A * B applies A first.
#pragma once

#include "xnamath_types.h"
#include "xnamath_vector.h"

#include <cmath>

inline XMMATRIX XMMatrixIdentity()
{
    return XMMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

inline XMMATRIX XMMatrixTranspose(CXMMATRIX m)
{
    XMMATRIX result = m;
    _MM_TRANSPOSE4_PS(result.r[0], result.r[1], result.r[2], result.r[3]);
    return result;
}

// Row i of the product is a.m[i][0]*b.r[0] + a.m[i][1]*b.r[1] + a.m[i][2]*b.r[2] + a.m[i][3]*b.r[3].
inline XMMATRIX XMMatrixMultiply(CXMMATRIX a, CXMMATRIX b)
{
    XMMATRIX result;
    for (int row = 0; row < 4; ++row)
    {
        const XMVECTOR r = a.r[row];
        XMVECTOR sum = _mm_mul_ps(xnamath_detail::Splat<0>(r), b.r[0]);
        sum = _mm_add_ps(sum, _mm_mul_ps(xnamath_detail::Splat<1>(r), b.r[1]));
        sum = _mm_add_ps(sum, _mm_mul_ps(xnamath_detail::Splat<2>(r), b.r[2]));
        sum = _mm_add_ps(sum, _mm_mul_ps(xnamath_detail::Splat<3>(r), b.r[3]));
        result.r[row] = sum;
    }
    return result;
}

// Left-handed perspective: depth maps nearZ to 0 and farZ to 1 after the divide by w.
inline XMMATRIX XMMatrixPerspectiveFovLH(float fovAngleY, float aspectRatio, float nearZ, float farZ)
{
    XMASSERT(!XMScalarNearEqual(fovAngleY, 0.0f, 0.00001f * 2.0f));
    XMASSERT(!XMScalarNearEqual(aspectRatio, 0.0f, 0.00001f));
    XMASSERT(!XMScalarNearEqual(farZ, nearZ, 0.00001f));

    const float sinHalf = std::sin(0.5f * fovAngleY);
    const float cosHalf = std::cos(0.5f * fovAngleY);
    const float height = cosHalf / sinHalf;
    const float width = height / aspectRatio;
    const float range = farZ / (farZ - nearZ);
    return XMMATRIX(width, 0.0f, 0.0f, 0.0f, 0.0f, height, 0.0f, 0.0f, 0.0f, 0.0f, range, 1.0f, 0.0f, 0.0f,
                    -range * nearZ, 0.0f);
}

// Rotation by angle radians about an axis through the origin; the axis need not be unit length.
inline XMMATRIX XMMatrixRotationAxis(FXMVECTOR axis, float angle)
{
    XMASSERT(!XMVector3Equal(axis, XMVectorZero()));
    XMASSERT(!XMVector3IsInfinite(axis));

    const XMVECTOR n = XMVector3Normalize(axis);
    const float x = XMVectorGetX(n);
    const float y = XMVectorGetY(n);
    const float z = XMVectorGetZ(n);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    return XMMATRIX(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0.0f,
                    t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0.0f,
                    t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0.0f,
                    0.0f, 0.0f, 0.0f, 1.0f);
}

inline XMMATRIX XMMatrixRotationY(float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return XMMATRIX(c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

inline XMMATRIX XMLoadFloat4x4(const XMFLOAT4X4* pSource)
{
    return XMMATRIX(_mm_loadu_ps(pSource->m[0]), _mm_loadu_ps(pSource->m[1]), _mm_loadu_ps(pSource->m[2]),
                    _mm_loadu_ps(pSource->m[3]));
}

inline void XMStoreFloat4x4(XMFLOAT4X4* pDestination, CXMMATRIX m)
{
    for (int row = 0; row < 4; ++row)
        _mm_storeu_ps(pDestination->m[row], m.r[row]);
}
