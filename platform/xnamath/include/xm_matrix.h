// Matrix operations in the row-vector convention: a point p becomes p * M, translation sits in
// the fourth row, and A * B applies A first. Also XMMATRIX's operators.
#pragma once

#include "xm_detail.h"
#include "xm_quaternion.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector3.h"

#include <cmath>

namespace DirectX {

// Matrices are handled mostly as four row registers, with single elements read through m where the
// arithmetic is scalar. XMMatrixMultiply is the centre of the products, used by
// XMMatrixMultiplyTranspose and the matrix forms of the * operators. xmkit::Minors does the shared
// work for XMMatrixDeterminant and XMMatrixInverse. XMMatrixDecompose splits an affine matrix into
// scale, rotation quaternion and translation. The compound operators change the matrix in place,
// and the scalar and additive binary operators are built on them by working on a copy.
inline XMMATRIX XM_CALLCONV XMMatrixSet(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                                        float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                                        float m32, float m33)
{
    return XMMATRIX(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

inline XMMATRIX XM_CALLCONV XMMatrixIdentity()
{
    return XMMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

// The comparison is exact, with no tolerance, so a product that is the identity up to rounding
// fails. A -0 element counts as 0, and a NaN element makes the result false.
inline bool XM_CALLCONV XMMatrixIsIdentity(FXMMATRIX M)
{
    const XMMATRIX identity = XMMatrixIdentity();
    XMVECTOR all = _mm_cmpeq_ps(M.r[0], identity.r[0]);
    for (int row = 1; row < 4; ++row)
        all = _mm_and_ps(all, _mm_cmpeq_ps(M.r[row], identity.r[row]));
    return xmkit::All(all, 4);
}

inline bool XM_CALLCONV XMMatrixIsNaN(FXMMATRIX M)
{
    XMVECTOR any = XMVectorIsNaN(M.r[0]);
    // The row masks are merged first, so one test at the end covers all sixteen elements.
    for (int row = 1; row < 4; ++row)
        any = _mm_or_ps(any, XMVectorIsNaN(M.r[row]));
    return xmkit::Any(any, 4);
}

inline bool XM_CALLCONV XMMatrixIsInfinite(FXMMATRIX M)
{
    XMVECTOR any = XMVectorIsInfinite(M.r[0]);
    for (int row = 1; row < 4; ++row)
        any = _mm_or_ps(any, XMVectorIsInfinite(M.r[row]));
    return xmkit::Any(any, 4);
}

inline XMMATRIX XM_CALLCONV XMMatrixTranspose(FXMMATRIX M)
{
    // The macro transposes its arguments in place, so it works on a copy.
    XMMATRIX result = M;
    _MM_TRANSPOSE4_PS(result.r[0], result.r[1], result.r[2], result.r[3]);
    return result;
}

// Row i of the product is m1.m[i][0]*m2.r[0] + m1.m[i][1]*m2.r[1] + m1.m[i][2]*m2.r[2] + m1.m[i][3]*m2.r[3].
inline XMMATRIX XM_CALLCONV XMMatrixMultiply(FXMMATRIX M1, CXMMATRIX M2)
{
    // Building the product in a separate matrix lets a caller assign it over either operand, as
    // operator*= does.
    XMMATRIX result;
    for (int row = 0; row < 4; ++row) {
        const XMVECTOR r = M1.r[row];
        // Each element of the left row weights a whole row of M2. For a translation by (1, 0, 0)
        // times a uniform scale of 2, the last row is 1 * r[0] + 1 * r[3] = (2, 0, 0, 1): the
        // offset is scaled because M1 applies first.
        XMVECTOR sum = _mm_mul_ps(xmkit::Splat<0>(r), M2.r[0]);
        sum = _mm_add_ps(sum, _mm_mul_ps(xmkit::Splat<1>(r), M2.r[1]));
        sum = _mm_add_ps(sum, _mm_mul_ps(xmkit::Splat<2>(r), M2.r[2]));
        sum = _mm_add_ps(sum, _mm_mul_ps(xmkit::Splat<3>(r), M2.r[3]));
        result.r[row] = sum;
    }
    return result;
}

// The product transposed, as a column-major shader constant takes it.
inline XMMATRIX XM_CALLCONV XMMatrixMultiplyTranspose(FXMMATRIX M1, CXMMATRIX M2)
{
    return XMMatrixTranspose(XMMatrixMultiply(M1, M2));
}

namespace xmkit {

// The 2 x 2 minors of rows 0-1 (top) and rows 2-3 (bottom), from which the determinant and
// the cofactors follow by Laplace expansion.
struct Minors {
    // Entries are ordered by column pair: 01, 02, 03, 12, 13, 23. In this order entry i of top and
    // entry 5 - i of bottom use complementary columns, which the determinant relies on.
    float top[6];
    float bottom[6];
    float determinant;

    explicit Minors(FXMMATRIX M)
    {
        const float* a = M.m[0];
        const float* b = M.m[1];
        const float* c = M.m[2];
        const float* d = M.m[3];
        top[0] = a[0] * b[1] - a[1] * b[0];
        top[1] = a[0] * b[2] - a[2] * b[0];
        top[2] = a[0] * b[3] - a[3] * b[0];
        top[3] = a[1] * b[2] - a[2] * b[1];
        top[4] = a[1] * b[3] - a[3] * b[1];
        top[5] = a[2] * b[3] - a[3] * b[2];
        bottom[0] = c[0] * d[1] - c[1] * d[0];
        bottom[1] = c[0] * d[2] - c[2] * d[0];
        bottom[2] = c[0] * d[3] - c[3] * d[0];
        bottom[3] = c[1] * d[2] - c[2] * d[1];
        bottom[4] = c[1] * d[3] - c[3] * d[1];
        bottom[5] = c[2] * d[3] - c[3] * d[2];
        // Each top minor meets the bottom minor of the other two columns, with signs + - + + - +.
        // For the diagonal matrix (2, 4, 5, 1) only top[0] = 8 and bottom[5] = 5 are non-zero,
        // giving 40.
        determinant = top[0] * bottom[5] - top[1] * bottom[4] + top[2] * bottom[3] + top[3] * bottom[2] -
                      top[4] * bottom[1] + top[5] * bottom[0];
    }
};

} // namespace xmkit

// The determinant in every component.
inline XMVECTOR XM_CALLCONV XMMatrixDeterminant(FXMMATRIX M)
{
    // Repeating the value lets callers read it from whichever lane they like.
    return _mm_set1_ps(xmkit::Minors(M).determinant);
}

// The adjugate over the determinant, which is written to *pDeterminant when that is given. A
// singular matrix (determinant 0) gives infinite and NaN elements.
inline XMMATRIX XM_CALLCONV XMMatrixInverse(XMVECTOR* pDeterminant, FXMMATRIX M)
{
    const xmkit::Minors minors(M);
    const float* s = minors.top;
    const float* c = minors.bottom;
    const float* a = M.m[0];
    const float* b = M.m[1];
    const float* r2 = M.m[2];
    const float* d = M.m[3];
    // Written before the division, so a caller can look at the determinant to recognise a singular
    // matrix.
    if (pDeterminant != nullptr)
        *pDeterminant = _mm_set1_ps(minors.determinant);
    // The first two columns combine rows 1 and 0 with the bottom minors, and the last two combine
    // rows 3 and 2 with the top minors. The order is already transposed, so no transpose follows.
    // For the diagonal matrix (2, 4, 5, 1), the first element is 4 * 5 = 20, and 20 / 40 = 0.5,
    // the inverse of 2.
    const XMMATRIX adjugate(b[1] * c[5] - b[2] * c[4] + b[3] * c[3], -a[1] * c[5] + a[2] * c[4] - a[3] * c[3],
                            d[1] * s[5] - d[2] * s[4] + d[3] * s[3], -r2[1] * s[5] + r2[2] * s[4] - r2[3] * s[3],
                            -b[0] * c[5] + b[2] * c[2] - b[3] * c[1], a[0] * c[5] - a[2] * c[2] + a[3] * c[1],
                            -d[0] * s[5] + d[2] * s[2] - d[3] * s[1], r2[0] * s[5] - r2[2] * s[2] + r2[3] * s[1],
                            b[0] * c[4] - b[1] * c[2] + b[3] * c[0], -a[0] * c[4] + a[1] * c[2] - a[3] * c[0],
                            d[0] * s[4] - d[1] * s[2] + d[3] * s[0], -r2[0] * s[4] + r2[1] * s[2] - r2[3] * s[0],
                            -b[0] * c[3] + b[1] * c[1] - b[2] * c[0], a[0] * c[3] - a[1] * c[1] + a[2] * c[0],
                            -d[0] * s[3] + d[1] * s[1] - d[2] * s[0], r2[0] * s[3] - r2[1] * s[1] + r2[2] * s[0]);
    const XMVECTOR reciprocal = _mm_set1_ps(1.0f / minors.determinant);
    XMMATRIX result;
    for (int row = 0; row < 4; ++row)
        result.r[row] = _mm_mul_ps(adjugate.r[row], reciprocal);
    return result;
}

// M = scale * rotation * translation, for an affine M without shear. Fails (false) when a
// row of the upper 3 x 3 has (nearly) zero length; a mirroring M gets a negative x scale.
inline bool XM_CALLCONV XMMatrixDecompose(XMVECTOR* outScale, XMVECTOR* outRotQuat, XMVECTOR* outTrans, FXMMATRIX M)
{
    // All three outputs are required, unlike the optional determinant of XMMatrixInverse.
    XMASSERT(outScale != nullptr && outRotQuat != nullptr && outTrans != nullptr);
    *outTrans = M.r[3];
    // With row vectors, scaling applied first stretches whole rows, so the length of each row is
    // the scale of that axis.
    float scale[3];
    for (int row = 0; row < 3; ++row)
        scale[row] = XMVectorGetX(XMVector3Length(M.r[row]));
    // The triple product has the sign of the upper 3 x 3 determinant, negative for a mirroring.
    // Lengths alone lose that sign, and a quaternion cannot hold a reflection. The x scale takes
    // it whichever axis was mirrored: diagonal (2, -3, 4) gives scale (-2, 3, 4) and a half turn
    // about z.
    const bool mirrored = XMVectorGetX(XMVector3Dot(XMVector3Cross(M.r[0], M.r[1]), M.r[2])) < 0.0f;
    if (mirrored)
        scale[0] = -scale[0];
    *outScale = XMVectorSet(scale[0], scale[1], scale[2], 0.0f);
    const float epsilon = 0.0001f;
    // Checked before the reciprocals below, which would blow up for a flattened axis. On failure
    // the scale and translation are already written and the rotation is the identity.
    if (std::fabs(scale[0]) < epsilon || std::fabs(scale[1]) < epsilon || std::fabs(scale[2]) < epsilon) {
        *outRotQuat = XMQuaternionIdentity();
        return false;
    }
    XMMATRIX rotation = XMMatrixIdentity();
    // Dividing by the signed scale also flips the x row of a mirrored matrix, leaving a proper
    // rotation for the quaternion conversion. Clearing w removes anything held in the fourth
    // column.
    for (int row = 0; row < 3; ++row)
        rotation.r[row] = XMVectorSetW(XMVectorScale(M.r[row], 1.0f / scale[row]), 0.0f);
    *outRotQuat = XMQuaternionRotationMatrix(rotation);
    return true;
}

// The outer product: element (i, j) is V1[i] * V2[j].
inline XMMATRIX XM_CALLCONV XMMatrixVectorTensorProduct(FXMVECTOR V1, FXMVECTOR V2)
{
    // Row i is V2 scaled by V1[i]: with (1, 2, 3, 4) and (5, 6, 7, 8) the second row is (10, 12,
    // 14, 16).
    return XMMATRIX(_mm_mul_ps(xmkit::Splat<0>(V1), V2), _mm_mul_ps(xmkit::Splat<1>(V1), V2),
                    _mm_mul_ps(xmkit::Splat<2>(V1), V2), _mm_mul_ps(xmkit::Splat<3>(V1), V2));
}

// Negates all sixteen elements, the fourth column included; this is not the inverse transform.
inline XMMATRIX XMMATRIX::operator-() const
{
    return XMMATRIX(XMVectorNegate(r[0]), XMVectorNegate(r[1]), XMVectorNegate(r[2]), XMVectorNegate(r[3]));
}

inline XMMATRIX& XMMATRIX::operator+=(FXMMATRIX other)
{
    for (int row = 0; row < 4; ++row)
        r[row] = _mm_add_ps(r[row], other.r[row]);
    return *this;
}

inline XMMATRIX& XMMATRIX::operator-=(FXMMATRIX other)
{
    for (int row = 0; row < 4; ++row)
        r[row] = _mm_sub_ps(r[row], other.r[row]);
    return *this;
}

// The other matrix goes on the right, so its transform is applied after the one already held.
inline XMMATRIX& XMMATRIX::operator*=(FXMMATRIX other)
{
    *this = XMMatrixMultiply(*this, other);
    return *this;
}

// The scale reaches the bottom-right element too, so this is element-wise scaling and not the
// composition with a scaling transform.
inline XMMATRIX& XMMATRIX::operator*=(float scale)
{
    for (int row = 0; row < 4; ++row)
        r[row] = XMVectorScale(r[row], scale);
    return *this;
}

inline XMMATRIX& XMMATRIX::operator/=(float divisor)
{
    const XMVECTOR d = _mm_set1_ps(divisor);
    // Dividing each element directly rounds once, where multiplying by a reciprocal would round
    // twice. A zero divisor gives infinite or NaN elements.
    for (int row = 0; row < 4; ++row)
        r[row] = _mm_div_ps(r[row], d);
    return *this;
}

inline XMMATRIX XMMATRIX::operator+(FXMMATRIX other) const
{
    // The copy leaves the left operand untouched, and the in-place operator does the arithmetic.
    XMMATRIX result = *this;
    return result += other;
}

inline XMMATRIX XMMATRIX::operator-(FXMMATRIX other) const
{
    XMMATRIX result = *this;
    return result -= other;
}

inline XMMATRIX XMMATRIX::operator*(FXMMATRIX other) const
{
    return XMMatrixMultiply(*this, other);
}

inline XMMATRIX XMMATRIX::operator*(float scale) const
{
    XMMATRIX result = *this;
    return result *= scale;
}

inline XMMATRIX XMMATRIX::operator/(float divisor) const
{
    XMMATRIX result = *this;
    return result /= divisor;
}

// A free function, because a member operator cannot have a float on its left.
inline XMMATRIX operator*(float scale, FXMMATRIX matrix)
{
    return matrix * scale;
}

} // namespace DirectX
