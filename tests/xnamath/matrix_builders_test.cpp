// The matrix constructors against the matrices their documented formulas give, and the
// inverse, determinant and decomposition, including a singular matrix.
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xnamath_expect.h"

namespace {

// expected lists the sixteen elements row by row. name tells the cases apart in a failure message,
// since they share one loop.
struct BuilderCase {
    const char* name;
    XMMATRIX actual;
    std::array<float, 16> expected;
};

// Projections for a view 4 wide and 2 high, depth 1 to 3: w = 2n/width = 0.5, h = 2n/height = 1,
// f/(f-n) = 1.5; orthographic 2/width = 0.5, 2/height = 1, 1/(f-n) = 0.5.
TEST(XnaMathMatrixBuilders, ProjectionsFollowTheDocumentedFormulas)
{
    // Each right-handed form negates the third row of its left-handed partner and leaves the rest
    // alone. The off-centre perspective view runs from -1 to 3 in x, so that row also carries (3 -
    // 1) / 4 = 0.5, negated for the left-handed form. The orthographic forms shift in the fourth
    // row instead: -(0 + 4) / 4 = -1 in x and -(0 + 2) / 2 = -1 in y.
    const BuilderCase cases[] = {
        {"PerspectiveLH",
         XMMatrixPerspectiveLH(4, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0}},
        {"PerspectiveRH",
         XMMatrixPerspectiveRH(4, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.5f, -1, 0, 0, -1.5f, 0}},
        {"PerspectiveFovRH",
         XMMatrixPerspectiveFovRH(XM_PIDIV2, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.5f, -1, 0, 0, -1.5f, 0}},
        {"PerspectiveOffCenterLH",
         XMMatrixPerspectiveOffCenterLH(-1, 3, -1, 1, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1.5f, 1, 0, 0, -1.5f, 0}},
        {"PerspectiveOffCenterRH",
         XMMatrixPerspectiveOffCenterRH(-1, 3, -1, 1, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, -1.5f, -1, 0, 0, -1.5f, 0}},
        {"OrthographicLH",
         XMMatrixOrthographicLH(4, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.5f, 1}},
        {"OrthographicRH",
         XMMatrixOrthographicRH(4, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, 0, 0, -0.5f, 1}},
        {"OrthographicOffCenterLH",
         XMMatrixOrthographicOffCenterLH(0, 4, 0, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, -1, -1, -0.5f, 1}},
        {"OrthographicOffCenterRH",
         XMMatrixOrthographicOffCenterRH(0, 4, 0, 2, 1, 3),
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, -1, -1, -0.5f, 1}},
    };
    for (const BuilderCase& c : cases) {
        // Adds the case's name to failures raised inside the helper, which is given only the
        // matrices.
        SCOPED_TRACE(c.name);
        ExpectMatrixNear(c.actual, c.expected);
    }
}

TEST(XnaMathMatrixBuilders, LookAtAndLookToPlaceTheEyeAtTheOriginLookingDownZ)
{
    const XMVECTOR eye = XMVectorSet(0, 3, -6, 1);
    const XMVECTOR at = XMVectorSet(0, 1, 0, 1);
    const XMVECTOR up = XMVectorSet(0, 1, 0, 0);
    const XMMATRIX lh = XMMatrixLookAtLH(eye, at, up);
    // LookTo takes a direction where LookAt takes a point, so passing at - eye must give the same
    // view matrix.
    ExpectMatrixNear(XMMatrixLookToLH(eye, XMVectorSubtract(at, eye), up), Elements(lh));
    // The eye maps to the origin, the focus to +z in the left-handed view, -z in the right-handed.
    const XMVECTOR eyeInView = XMVector3TransformCoord(eye, lh);
    EXPECT_NEAR(XMVectorGetX(XMVector3Length(eyeInView)), 0.0f, 1e-6f);
    // at - eye is (0, -2, 6), whose length is sqrt(4 + 36).
    const float distance = std::sqrt(40.0f);
    const XMVECTOR focusLH = XMVector3TransformCoord(at, lh);
    EXPECT_NEAR(XMVectorGetX(focusLH), 0.0f, 1e-6f);
    EXPECT_NEAR(XMVectorGetY(focusLH), 0.0f, 1e-6f);
    EXPECT_NEAR(XMVectorGetZ(focusLH), distance, 1e-5f);
    const XMVECTOR focusRH = XMVector3TransformCoord(at, XMMatrixLookAtRH(eye, at, up));
    EXPECT_NEAR(XMVectorGetZ(focusRH), -distance, 1e-5f);
    // The world's x axis stays the view's x axis in the left-handed view, flips in the right-handed.
    EXPECT_NEAR(lh.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(XMMatrixLookToRH(eye, XMVectorSubtract(at, eye), up).m[0][0], -1.0f, 1e-6f);
}

// Points are row vectors, so each of the first three rows shows where one axis goes: about x, the
// y axis (0, 1, 0) becomes (0, c, s). Swapping the signs of the two s terms would turn the other
// way.
TEST(XnaMathMatrixBuilders, RotationsTurnClockwiseLookingTowardsTheOrigin)
{
    const float a = 0.3f;
    const float s = std::sin(a);
    const float c = std::cos(a);
    ExpectMatrixNear(XMMatrixRotationX(a), {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
    ExpectMatrixNear(XMMatrixRotationZ(a), {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // This form takes the axis as already of unit length, unlike XMMatrixRotationAxis, which
    // normalises it.
    ExpectMatrixNear(XMMatrixRotationNormal(XMVectorSet(0, 0, 1, 0), a), Elements(XMMatrixRotationZ(a)));
    ExpectMatrixNear(XMMatrixRotationQuaternion(XMQuaternionRotationAxis(XMVectorSet(1, 0, 0, 0), a)),
                     Elements(XMMatrixRotationX(a)));
}

// The arguments run pitch, yaw, roll, but the rotations apply as roll, pitch, yaw, which is the
// left-to-right order of the product built here. Three different nonzero angles make a swapped
// argument or a changed order show up.
TEST(XnaMathMatrixBuilders, RollPitchYawRollsFirstThenPitchesThenYaws)
{
    const float pitch = 0.4f;
    const float yaw = -0.7f;
    const float roll = 1.1f;
    const XMMATRIX expected = XMMatrixMultiply(XMMatrixMultiply(XMMatrixRotationZ(roll), XMMatrixRotationX(pitch)),
                                               XMMatrixRotationY(yaw));
    ExpectMatrixNear(XMMatrixRotationRollPitchYaw(pitch, yaw, roll), Elements(expected));
    // The vector form reads pitch from x, yaw from y and roll from z.
    ExpectMatrixNear(XMMatrixRotationRollPitchYawFromVector(XMVectorSet(pitch, yaw, roll, 0)), Elements(expected));
    // The quaternion route must describe the same rotation in the same order, within a tolerance
    // for its extra arithmetic.
    ExpectMatrixNear(XMMatrixRotationQuaternion(XMQuaternionRotationRollPitchYaw(pitch, yaw, roll)), Elements(expected),
                     2e-6f);
}

TEST(XnaMathMatrixBuilders, ScalingTranslationAndTheAffineForms)
{
    EXPECT_MATRIX_EQ(XMMatrixTranslation(1, 2, 3), 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    // Only x, y and z of the vector are used: the 5 in w must not reach the last diagonal element,
    // which stays 1.
    EXPECT_MATRIX_EQ(XMMatrixScalingFromVector(XMVectorSet(2, 3, 4, 5)), 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0,
                     1);
    // Scale by 2, turn a quarter about (1, 0), then move by (10, 0): (1, 0) -> (2, 0) -> (1, 1) -> (11, 1).
    const XMMATRIX affine2D = XMMatrixAffineTransformation2D(XMVectorSet(2, 2, 0, 0), XMVectorSet(1, 0, 0, 0),
                                                             XM_PIDIV2, XMVectorSet(10, 0, 0, 0));
    const XMVECTOR moved = XMVector2TransformCoord(XMVectorSet(1, 0, 0, 0), affine2D);
    EXPECT_NEAR(XMVectorGetX(moved), 11.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetY(moved), 1.0f, 1e-5f);
    const XMVECTOR quarterZ = XMQuaternionRotationAxis(XMVectorSet(0, 0, 1, 0), XM_PIDIV2);
    const XMMATRIX affine = XMMatrixAffineTransformation(XMVectorSet(2, 2, 2, 0), XMVectorSet(1, 0, 0, 0), quarterZ,
                                                         XMVectorSet(10, 0, 5, 0));
    // (1, 0, 1) is scaled to (2, 0, 2), turned about the line through (1, 0, 0) to (1, 1, 2), then
    // moved by (10, 0, 5) to (11, 1, 7). The rotation origin affects only the turn, not the
    // scaling.
    const XMVECTOR moved3 = XMVector3TransformCoord(XMVectorSet(1, 0, 1, 0), affine);
    EXPECT_NEAR(XMVectorGetX(moved3), 11.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetY(moved3), 1.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetZ(moved3), 7.0f, 1e-5f);
    // With no scaling orientation or origins, the full forms equal the affine ones.
    ExpectMatrixNear(XMMatrixTransformation(XMVectorZero(), XMQuaternionIdentity(), XMVectorSet(2, 2, 2, 0),
                                            XMVectorSet(1, 0, 0, 0), quarterZ, XMVectorSet(10, 0, 5, 0)),
                     Elements(affine), 1e-5f);
    ExpectMatrixNear(XMMatrixTransformation2D(XMVectorZero(), 0.0f, XMVectorSet(2, 2, 0, 0), XMVectorSet(1, 0, 0, 0),
                                              XM_PIDIV2, XMVectorSet(10, 0, 0, 0)),
                     Elements(affine2D), 1e-5f);
    // Scaling along axes turned by 45 degrees stretches (1, 1) but not (1, -1).
    const XMMATRIX oriented = XMMatrixTransformation2D(XMVectorZero(), XM_PIDIV4, XMVectorSet(2, 1, 0, 0),
                                                       XMVectorZero(), 0.0f, XMVectorZero());
    const XMVECTOR stretched = XMVector2TransformCoord(XMVectorSet(1, 1, 0, 0), oriented);
    const XMVECTOR kept = XMVector2TransformCoord(XMVectorSet(1, -1, 0, 0), oriented);
    EXPECT_NEAR(XMVectorGetX(stretched), 2.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetY(stretched), 2.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetX(kept), 1.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetY(kept), -1.0f, 1e-5f);
}

TEST(XnaMathMatrixBuilders, ReflectMirrorsInThePlaneAndShadowFlattensOntoIt)
{
    // The plane y = 1, given unnormalised as (0, 2, 0, -2).
    const XMVECTOR plane = XMVectorSet(0, 2, 0, -2);
    // The plane is normalised first, to (0, 1, 0, -1). Reflection in y = 1 then maps y to 2 - y,
    // which is the -1 on the diagonal and the 2 in the translation row.
    ExpectMatrixNear(XMMatrixReflect(plane), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1});
    // w = 1 makes the light a point at this position. Its shadow matrix yields a w that varies
    // with the point, so the result has to go through XMVector3TransformCoord, which divides by w.
    const XMVECTOR light = XMVectorSet(0, 5, 0, 1);
    const XMVECTOR shadow = XMVector3TransformCoord(XMVectorSet(1, 3, 0, 1), XMMatrixShadow(plane, light));
    // From the light at (0, 5, 0) through (1, 3, 0) down to y = 1: (2, 1, 0).
    EXPECT_NEAR(XMVectorGetX(shadow), 2.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetY(shadow), 1.0f, 1e-5f);
    // w = 0 makes the light a direction instead. With the sun straight overhead, x and z stay as
    // they are and y drops to the plane.
    const XMVECTOR sun = XMVectorSet(0, 1, 0, 0);
    const XMVECTOR flat = XMVector3TransformCoord(XMVectorSet(4, 9, -2, 1), XMMatrixShadow(plane, sun));
    EXPECT_NEAR(XMVectorGetX(flat), 4.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetY(flat), 1.0f, 1e-5f);
    EXPECT_NEAR(XMVectorGetZ(flat), -2.0f, 1e-5f);
}

TEST(XnaMathMatrixOperations, InverseTimesTheMatrixIsTheIdentity)
{
    // The last column is 0, 0, 0, 1, so the determinant is that of the upper 3x3 block: 2 * (3 * 4
    // - 0) + 1 * (1 * 1 - 0) = 25.
    const XMMATRIX m(2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 1, 1);
    XMVECTOR determinant;
    const XMMATRIX inverse = XMMatrixInverse(&determinant, m);
    EXPECT_FLOAT_EQ(XMVectorGetX(determinant), 25.0f);
    // The determinant is repeated in all four components, so reading w here is as good as reading
    // x above.
    EXPECT_FLOAT_EQ(XMVectorGetW(XMMatrixDeterminant(m)), 25.0f);
    // Both orders are checked, as a true inverse must work from the left and from the right.
    ExpectMatrixNear(XMMatrixMultiply(m, inverse), Elements(XMMatrixIdentity()), 1e-6f);
    ExpectMatrixNear(XMMatrixMultiply(inverse, m), Elements(XMMatrixIdentity()), 1e-6f);
    // The determinant pointer may be null when the caller has no use for it. The tolerance of 0
    // demands the same elements as before.
    ExpectMatrixNear(XMMatrixInverse(nullptr, m), Elements(inverse), 0.0f);
}

TEST(XnaMathMatrixOperations, SingularMatrixReportsDeterminantZeroAndAnInfiniteInverse)
{
    // The second row is twice the first, so the rows are dependent and the determinant is exactly
    // 0.
    const XMMATRIX singular(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Starts from 99 so that the zeros checked below can only come from the call writing its
    // output.
    XMVECTOR determinant = XMVectorReplicate(99.0f);
    const XMMATRIX inverse = XMMatrixInverse(&determinant, singular);
    EXPECT_VECTOR_EQ(determinant, 0, 0, 0, 0);
    // Dividing by a zero determinant gives infinities, or NaNs where a cofactor is 0 as well, so
    // either answer passes. Callers must test the determinant before they use the inverse.
    EXPECT_TRUE(XMMatrixIsInfinite(inverse) || XMMatrixIsNaN(inverse));
    EXPECT_FALSE(XMMatrixIsInfinite(singular));
}

TEST(XnaMathMatrixOperations, DecomposeRecoversScaleRotationAndTranslation)
{
    const XMVECTOR rotation = XMQuaternionRotationRollPitchYaw(0.3f, 0.5f, -0.2f);
    // Scale, then rotation, then translation is the order that the decomposition assumes; a matrix
    // built in another order need not return these parts.
    const XMMATRIX m = XMMatrixMultiply(
        XMMatrixMultiply(XMMatrixScaling(2, 3, 4), XMMatrixRotationQuaternion(rotation)), XMMatrixTranslation(7, 8, 9));
    XMVECTOR scale;
    XMVECTOR quaternion;
    XMVECTOR translation;
    ASSERT_TRUE(XMMatrixDecompose(&scale, &quaternion, &translation, m));
    EXPECT_TRUE(XMVector3NearEqual(scale, XMVectorSet(2, 3, 4, 0), XMVectorReplicate(1e-5f)));
    EXPECT_TRUE(XMVector3NearEqual(translation, XMVectorSet(7, 8, 9, 0), XMVectorReplicate(1e-5f)));
    // A quaternion and its negative describe the same rotation, so the test accepts a dot product
    // of either 1 or -1.
    EXPECT_NEAR(std::fabs(XMVectorGetX(XMQuaternionDot(quaternion, rotation))), 1.0f, 1e-5f);
    EXPECT_FALSE(XMMatrixDecompose(&scale, &quaternion, &translation, XMMatrixScaling(1, 0, 1)));
}

TEST(XnaMathMatrixOperations, DecomposeOfAMirrorGivesANegativeScale)
{
    const XMVECTOR rotation = XMQuaternionRotationAxis(XMVectorSet(0, 1, 0, 0), 0.8f);
    // One negative scale makes the determinant negative. A quaternion cannot express a mirror, so
    // the sign has to end up in the scale.
    const XMMATRIX mirrored = XMMatrixMultiply(XMMatrixScaling(-2, 1, 1), XMMatrixRotationQuaternion(rotation));
    XMVECTOR scale;
    XMVECTOR quaternion;
    XMVECTOR translation;
    ASSERT_TRUE(XMMatrixDecompose(&scale, &quaternion, &translation, mirrored));
    EXPECT_TRUE(XMVector3NearEqual(scale, XMVectorSet(-2, 1, 1, 0), XMVectorReplicate(1e-5f)));
    // Different pairs of scale and rotation can give the same mirrored matrix, so the parts are
    // also multiplied together again and compared with the input.
    const XMMATRIX rebuilt = XMMatrixMultiply(XMMatrixScalingFromVector(scale), XMMatrixRotationQuaternion(quaternion));
    ExpectMatrixNear(rebuilt, Elements(mirrored), 1e-5f);
}

TEST(XnaMathMatrixOperations, PredicatesOperatorsAndTensorProduct)
{
    EXPECT_TRUE(XMMatrixIsIdentity(XMMatrixIdentity()));
    EXPECT_FALSE(XMMatrixIsIdentity(XMMatrixScaling(1, 1, 2)));
    XMMATRIX nan = XMMatrixIdentity();
    // A NaN in a single element is enough for the whole matrix to count as NaN.
    nan.m[2][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(XMMatrixIsNaN(nan));
    const XMMATRIX a = XMMatrixScaling(2, 2, 2);
    const XMMATRIX b = XMMatrixTranslation(1, 2, 3);
    EXPECT_EQ(Elements(a * b), Elements(XMMatrixMultiply(a, b)));
    // XMMatrixMultiplyTranspose does both steps in one call, handy for shader constants, and must
    // match the separate calls exactly.
    EXPECT_EQ(Elements(XMMatrixMultiplyTranspose(a, b)), Elements(XMMatrixTranspose(XMMatrixMultiply(a, b))));
    EXPECT_MATRIX_EQ(a + b - b, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    // The scalar operators act on all sixteen elements, so the last one becomes 0.5 as well and
    // the result is no longer an affine transform.
    EXPECT_MATRIX_EQ(2.0f * XMMatrixIdentity() / 4.0f, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f);
    XMMATRIX c = a;
    c *= b;
    // c is now scale, then translation, so the y offset stays 2. Had the operands been swapped,
    // the offset would have been scaled to 4.
    EXPECT_EQ(c(3, 1), 2.0f);
    // Element (row, column) is the first vector's row component times the second's column
    // component: the second row is 2 * (3, 4, 5, 6) = (6, 8, 10, 12).
    EXPECT_MATRIX_EQ(XMMatrixVectorTensorProduct(XMVectorSet(1, 2, 0, 0), XMVectorSet(3, 4, 5, 6)), 3, 4, 5, 6, 6, 8,
                     10, 12, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Projection applies world, view and projection, divides by w and maps to the viewport;
// unprojection goes back through the inverse. Both calls need the same viewport and matrices, or
// the point does not return.
TEST(XnaMathMatrixOperations, ProjectAndUnprojectAreInverses)
{
    const XMMATRIX projection = XMMatrixPerspectiveFovLH(XM_PIDIV4, 800.0f / 600.0f, 0.1f, 100.0f);
    const XMMATRIX view = XMMatrixLookAtLH(XMVectorSet(0, 2, -5, 1), XMVectorZero(), XMVectorSet(0, 1, 0, 0));
    const XMMATRIX world = XMMatrixIdentity();
    // The focus lands in the middle of the viewport.
    const XMVECTOR centre = XMVector3Project(XMVectorZero(), 0, 0, 800, 600, 0, 1, projection, view, world);
    EXPECT_NEAR(XMVectorGetX(centre), 400.0f, 1e-3f);
    EXPECT_NEAR(XMVectorGetY(centre), 300.0f, 1e-3f);
    const XMVECTOR point = XMVectorSet(1, 0.5f, 2, 0);
    // A viewport that starts at (10, 20) checks that the offset is added on the way out and taken
    // off on the way back. The z of onScreen keeps the depth, without which the point could not be
    // recovered.
    const XMVECTOR onScreen = XMVector3Project(point, 10, 20, 800, 600, 0, 1, projection, view, world);
    const XMVECTOR back = XMVector3Unproject(onScreen, 10, 20, 800, 600, 0, 1, projection, view, world);
    EXPECT_TRUE(XMVector3NearEqual(back, point, XMVectorReplicate(1e-3f)));
}

using XnaMathMatrixBuildersDeathTest = testing::Test;

// The DeathTest ending makes googletest run this suite before the ordinary ones. Where assertions
// are compiled in, a statement must die with text that matches the pattern; with NDEBUG it is
// simply executed, so no result is checked.
TEST_F(XnaMathMatrixBuildersDeathTest, LookAtAssertsAUsableUpAndViewDirectionInDebugBuilds)
{
    const XMVECTOR eye = XMVectorSet(0, 1, -5, 1);
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_DEBUG_DEATH(XMMatrixLookAtLH(eye, XMVectorZero(), XMVectorZero()), "UpDirection, XMVectorZero");
    // Eye and focus coincide, which leaves a view direction of zero length.
    EXPECT_DEBUG_DEATH(XMMatrixLookAtRH(eye, eye, XMVectorSet(0, 1, 0, 0)), "EyeDirection, XMVectorZero");
    // The parenthesis is escaped because the pattern is a regular expression.
    EXPECT_DEBUG_DEATH(XMMatrixLookToLH(eye, XMVectorSet(0, 0, 1, 0), XMVectorSet(0, infinity, 0, 0)),
                       "IsInfinite\\(UpDirection");
}

TEST_F(XnaMathMatrixBuildersDeathTest, ProjectionsAssertAViewOfSomeSizeAndDepthInDebugBuilds)
{
    EXPECT_DEBUG_DEATH(XMMatrixOrthographicLH(0.0f, 2.0f, 1.0f, 3.0f), "width");
    // Equal near and far planes would make the depth range f - n, a divisor, equal to 0.
    EXPECT_DEBUG_DEATH(XMMatrixPerspectiveRH(4.0f, 2.0f, 2.0f, 2.0f), "farZ, nearZ");
    // A perspective needs a near plane strictly in front of the eye, so 0 is refused as well as
    // negative values.
    EXPECT_DEBUG_DEATH(XMMatrixPerspectiveFovRH(1.0f, 1.0f, 0.0f, 10.0f), "NearZ > 0");
}

} // namespace
