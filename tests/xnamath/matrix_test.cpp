/*
 * Checks the matrix type's layout, the product, the left-handed perspective and the axis rotations
 * against values worked out by hand. Most layout and product tests share one constant matrix whose
 * sixteen elements all differ. The projection and rotation tests then rely on the row-vector
 * convention that the product tests pin down: the left factor acts first, and translation sits in
 * the fourth row. The death tests at the end cover arguments that the builders refuse through
 * assertions, so they check something only in builds that keep those.
 */
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xnamath_expect.h"

namespace {

// Row r, column c, counted from 0, holds 4r + c + 1, so an element that lands in the wrong place
// is noticed.
const XMMATRIX kCounting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

TEST(XnaMathMatrix, ElementsAreStoredRowByRow)
{
    EXPECT_EQ(kCounting.m[0][1], 2.0f);
    EXPECT_EQ(kCounting.m[2][0], 9.0f);
    EXPECT_EQ(kCounting.m[3][2], 15.0f);
    // The named members count from 1: _14 is the end of the first row and _41 the start of the
    // last. Column-major storage would swap the two.
    EXPECT_EQ(kCounting._14, 4.0f);
    EXPECT_EQ(kCounting._41, 13.0f);
    EXPECT_VECTOR_EQ(kCounting.r[1], 5.0f, 6.0f, 7.0f, 8.0f);
    const XMMATRIX fromRows(XMVectorSet(1, 2, 3, 4), XMVectorSet(5, 6, 7, 8), XMVectorSet(9, 10, 11, 12),
                            XMVectorSet(13, 14, 15, 16));
    EXPECT_MATRIX_EQ(fromRows, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

TEST(XnaMathMatrix, IdentityAndTranspose)
{
    EXPECT_MATRIX_EQ(XMMatrixIdentity(), 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_MATRIX_EQ(XMMatrixTranspose(kCounting), 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16);
}

TEST(XnaMathMatrix, MultiplyIsTheOrdinaryRowByColumnProduct)
{
    const XMMATRIX b(2, 0, 1, 0, 0, -1, 0, 3, 1, 1, 1, 1, 0, 2, 0, -2);
    // The first element is row 1 times column 1: 1 * 2 + 2 * 0 + 3 * 1 + 4 * 0 = 5.
    EXPECT_MATRIX_EQ(XMMatrixMultiply(kCounting, b), 5, 9, 4, 1, 17, 17, 12, 9, 29, 25, 20, 17, 41, 33, 28, 25);
    EXPECT_MATRIX_EQ(XMMatrixMultiply(XMMatrixIdentity(), kCounting), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                     16);
}

TEST(XnaMathMatrix, ProductAppliesTheLeftMatrixFirst)
{
    // Translate by (5, 6, 7), then scale by 2: the translation is scaled too.
    const XMMATRIX translate(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    const XMMATRIX scale(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    EXPECT_MATRIX_EQ(XMMatrixMultiply(translate, scale), 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 12, 14, 1);
    // Scaling first leaves the later translation at (5, 6, 7).
    EXPECT_MATRIX_EQ(XMMatrixMultiply(scale, translate), 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1);
}

TEST(XnaMathMatrix, Float4x4StoresAndLoadsBackUnchanged)
{
    XMFLOAT4X4 stored;
    XMStoreFloat4x4(&stored, kCounting);
    EXPECT_EQ(stored._23, 7.0f);
    EXPECT_EQ(stored.m[3][3], 16.0f);
    EXPECT_MATRIX_EQ(XMLoadFloat4x4(&stored), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const XMFLOAT4X4 written(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    EXPECT_EQ(written._42, 6.0f);
}

TEST(XnaMathMatrix, PerspectiveFovLHBuildsTheLeftHandedProjection)
{
    // A 90-degree field of view gives h = 1; aspect 2 halves it for w; r = 101 / 100.
    const XMMATRIX projection = XMMatrixPerspectiveFovLH(XM_PIDIV2, 2.0f, 1.0f, 101.0f);
    ExpectMatrixNear(projection, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0});
}

TEST(XnaMathMatrix, PerspectiveMapsTheNearPlaneToZeroAndTheFarPlaneToOne)
{
    const XMMATRIX projection = XMMatrixPerspectiveFovLH(1.0466667f, 1.0f, 1.0f, 5000.0f);
    // Four points, one per row, so that a single product transforms them all: one on the near
    // plane, one on the far plane, one at depth 2 and the eye itself.
    const XMMATRIX points(0, 0, 1, 1, 0, 0, 5000, 1, 0, 0, 2, 1, 0, 0, 0, 1);
    const XMMATRIX clip = XMMatrixMultiply(points, projection);
    // Depth is z divided by w. The eye's row is not divided, since its w is 0.
    EXPECT_FLOAT_EQ(clip.m[0][2] / clip.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(clip.m[1][2] / clip.m[1][3], 1.0f);
    EXPECT_GT(clip.m[2][2] / clip.m[2][3], 0.0f);
    EXPECT_EQ(clip.m[2][3], 2.0f) << "w carries the view depth";
}

TEST(XnaMathMatrix, PerspectiveAcceptsValuesJustOutsideTheTolerances)
{
    // The angle, the aspect ratio and the gap between the planes must each differ from zero by
    // more than a small tolerance. An angle of 0.00003 passes, while the 0.00002 in the death test
    // below is refused.
    const XMMATRIX projection = XMMatrixPerspectiveFovLH(0.00003f, 0.00002f, 1.0f, 1.00002f);
    EXPECT_GT(projection.m[1][1], 0.0f);
}

TEST(XnaMathMatrix, RotationAxisNormalisesTheAxis)
{
    // Axis (1, 2, 2) / 3, a quarter turn: s = 1, c = 0, t = 1.
    const XMMATRIX rotation = XMMatrixRotationAxis(XMVectorSet(1.0f, 2.0f, 2.0f, 7.0f), XM_PIDIV2);
    ExpectMatrixNear(rotation, {1 / 9.0f, 8 / 9.0f, -4 / 9.0f, 0, -4 / 9.0f, 4 / 9.0f, 7 / 9.0f, 0, 8 / 9.0f, 1 / 9.0f,
                                4 / 9.0f, 0, 0, 0, 0, 1});
}

TEST(XnaMathMatrix, RotationAboutXTiltsForwardDownForAPositiveAngle)
{
    const float angle = 0.3f;
    const XMMATRIX rotation = XMMatrixRotationAxis(XMVectorSet(2.0f, 0.0f, 0.0f, 0.0f), angle);
    // Forward, (0, 0, 1), picks out the third row of the matrix, so a positive angle gives it a
    // negative y.
    EXPECT_VECTOR_EQ(XMVector3TransformNormal(XMVectorSet(0, 0, 1, 0), rotation), 0.0f, -std::sin(angle),
                     std::cos(angle), 0.0f);
}

TEST(XnaMathMatrix, RotationYTurnsForwardRightForAPositiveAngle)
{
    const float angle = 0.3f;
    const XMMATRIX rotation = XMMatrixRotationY(angle);
    // For y the minus sign sits in the first row, opposite to the x and z rotations, which is what
    // turns forward towards +x.
    EXPECT_MATRIX_EQ(rotation, std::cos(angle), 0, -std::sin(angle), 0, 0, 1, 0, 0, std::sin(angle), 0, std::cos(angle),
                     0, 0, 0, 0, 1);
    EXPECT_VECTOR_EQ(XMVector3TransformNormal(XMVectorSet(0, 0, 1, 0), rotation), std::sin(angle), 0.0f,
                     std::cos(angle), 0.0f);
}

using XnaMathMatrixDeathTest = testing::Test;

TEST_F(XnaMathMatrixDeathTest, PerspectiveAssertsItsPreconditionsInDebugBuilds)
{
    EXPECT_DEBUG_DEATH(XMMatrixPerspectiveFovLH(0.00002f, 1.0f, 1.0f, 100.0f), "FovAngleY");
    EXPECT_DEBUG_DEATH(XMMatrixPerspectiveFovLH(1.0f, 0.0f, 1.0f, 100.0f), "AspectRatio");
    // The tolerance applies on both sides of zero, so a tiny negative ratio is refused too.
    EXPECT_DEBUG_DEATH(XMMatrixPerspectiveFovLH(1.0f, -0.00001f, 1.0f, 100.0f), "AspectRatio");
    // The planes differ by about 0.00001, too little to divide by, though they are not equal.
    EXPECT_DEBUG_DEATH(XMMatrixPerspectiveFovLH(1.0f, 1.0f, 10.0f, 10.00001f), "FarZ, NearZ");
}

TEST_F(XnaMathMatrixDeathTest, RotationAxisAssertsAUsableAxisInDebugBuilds)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Only x, y and z form the axis, so a 1 in w does not save it from being zero.
    EXPECT_DEBUG_DEATH(XMMatrixRotationAxis(XMVectorSet(0, 0, 0, 1), 1.0f), "XMVectorZero");
    EXPECT_DEBUG_DEATH(XMMatrixRotationAxis(XMVectorSet(1, infinity, 0, 0), 1.0f), "IsInfinite");
}

} // namespace
