// Quaternions, planes and colours against the documented formulas.
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xnamath_expect.h"

namespace {

// Expands both vectors with Components and checks the four components separately, so one call can
// report several mismatches. The tolerance is absolute and w counts too: a caller that has no
// expectation for w must overwrite it first. A NaN component fails, because its difference is not
// within any tolerance.
void ExpectVectorNear(FXMVECTOR actual, FXMVECTOR expected, float tolerance = 1e-6f)
{
    const auto a = Components(actual);
    const auto e = Components(expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], e[i], tolerance) << "component " << i;
}

// The axes have unit length and w 0, so kAxisY can also serve directly as a plane normal.
const XMVECTOR kAxisX = XMVectorSet(1, 0, 0, 0);
const XMVECTOR kAxisY = XMVectorSet(0, 1, 0, 0);
const XMVECTOR kAxisZ = XMVectorSet(0, 0, 1, 0);

TEST(XnaMathQuaternion, RotationAxisIsHalfAngleSineAndCosine)
{
    // The axis has length 2, yet the expected z is plain sin(0.5), about 0.479, not twice that.
    // The function therefore has to normalise the axis itself.
    const XMVECTOR q = XMQuaternionRotationAxis(XMVectorSet(0, 0, 2, 0), 1.0f);
    ExpectVectorNear(q, XMVectorSet(0, 0, std::sin(0.5f), std::cos(0.5f)));
    XMVECTOR axis;
    float angle;
    XMQuaternionToAxisAngle(&axis, &angle, q);
    // The quaternion holds the half angle 0.5, and the conversion has to double it again to give
    // 1.0.
    EXPECT_NEAR(angle, 1.0f, 1e-6f);
    EXPECT_TRUE(XMQuaternionIsIdentity(XMQuaternionIdentity()));
    EXPECT_VECTOR_EQ(XMQuaternionConjugate(XMVectorSet(1, 2, 3, 4)), -1, -2, -3, 4);
}

// Both orders are pinned against the matrix product, where row vectors meet the left factor first.
// Turning about X and then Y takes (0, 1, 0) to (0, 0, 1) and on to (1, 0, 0); the opposite order
// would stop at (0, 0, 1).
TEST(XnaMathQuaternion, MultiplyAppliesTheFirstRotationFirst)
{
    const XMVECTOR first = XMQuaternionRotationAxis(kAxisX, XM_PIDIV2);
    const XMVECTOR second = XMQuaternionRotationAxis(kAxisY, XM_PIDIV2);
    const XMMATRIX expected = XMMatrixMultiply(XMMatrixRotationX(XM_PIDIV2), XMMatrixRotationY(XM_PIDIV2));
    ExpectMatrixNear(XMMatrixRotationQuaternion(XMQuaternionMultiply(first, second)), Elements(expected), 1e-6f);
    // Rotating a vector by the quaternion equals transforming it by the matrix.
    const XMVECTOR v = XMVectorSet(1, 2, 3, 0);
    const XMVECTOR q = XMQuaternionMultiply(first, second);
    // By hand, (1, 2, 3) becomes (1, -3, 2) after the X turn and (2, -3, -1) after the Y turn. The
    // input w is 0 because ExpectVectorNear compares w as well.
    ExpectVectorNear(XMVector3Rotate(v, q), XMVector3TransformNormal(v, expected), 1e-5f);
    ExpectVectorNear(XMVector3InverseRotate(XMVector3Rotate(v, q), q), v, 1e-5f);
}

TEST(XnaMathQuaternion, InverseLengthNormalizeLnAndExp)
{
    const XMVECTOR q = XMVectorSet(0, 0, 3, 4);
    // The inverse is the conjugate divided by the squared length, 9 + 16 = 25, so it also holds
    // for quaternions that are not of unit length.
    ExpectVectorNear(XMQuaternionInverse(q), XMVectorSet(0, 0, -3.0f / 25, 4.0f / 25));
    // A zero quaternion has no inverse; the result is zero rather than the NaN that dividing by
    // its squared length would give.
    EXPECT_VECTOR_EQ(XMQuaternionInverse(XMVectorZero()), 0, 0, 0, 0);
    EXPECT_VECTOR_EQ(XMQuaternionLength(q), 5, 5, 5, 5);
    ExpectVectorNear(XMQuaternionNormalize(q), XMVectorSet(0, 0, 0.6f, 0.8f));
    const XMVECTOR unit = XMQuaternionRotationAxis(kAxisY, 1.2f);
    // The logarithm of a unit quaternion is its axis times the half angle, here 1.2 / 2 = 0.6 on
    // y, with w 0. Exp turns that back into sine and cosine, so the pair only round-trips for unit
    // input.
    ExpectVectorNear(XMQuaternionLn(unit), XMVectorSet(0, 0.6f, 0, 0), 1e-6f);
    ExpectVectorNear(XMQuaternionExp(XMQuaternionLn(unit)), unit, 1e-6f);
    // At the identity the sine of the half angle is 0, so a plain division by it would give NaN
    // here.
    ExpectVectorNear(XMQuaternionLn(XMQuaternionIdentity()), XMVectorZero());
}

TEST(XnaMathQuaternion, RotationMatrixRoundTripsForEveryBranch)
{
    // The matrix trace is 1 + 2 cos(angle): about 2.84 for 0.4, but about -0.98 for 3.0, which
    // forces the choice by largest diagonal element. The last entry has a trace of about -0.60 and
    // three nonzero axis components, so the off-diagonal terms and their signs matter too.
    const XMVECTOR rotations[] = {
        XMQuaternionRotationAxis(kAxisX, 0.4f), // trace positive
        XMQuaternionRotationAxis(kAxisX, 3.0f), // x largest
        XMQuaternionRotationAxis(kAxisY, 3.0f), // y largest
        XMQuaternionRotationAxis(kAxisZ, 3.0f), // z largest
        XMQuaternionRotationAxis(XMVectorSet(1, -2, 3, 0), -2.5f),
    };
    for (FXMVECTOR q : rotations) {
        const XMVECTOR back = XMQuaternionRotationMatrix(XMMatrixRotationQuaternion(q));
        // A matrix cannot tell q from -q, so either sign may come back. For unit quaternions an
        // absolute dot product of 1 means equal up to sign.
        EXPECT_NEAR(std::fabs(XMVectorGetX(XMQuaternionDot(back, q))), 1.0f, 1e-5f);
    }
}

TEST(XnaMathQuaternion, SlerpFollowsTheArcAndTakesTheShorterWay)
{
    const XMVECTOR q0 = XMQuaternionIdentity();
    const XMVECTOR q1 = XMQuaternionRotationAxis(kAxisZ, 2.0f);
    // Slerp turns at an even rate, so a quarter of the way to 2.0 radians is 0.5 radians.
    ExpectVectorNear(XMQuaternionSlerp(q0, q1, 0.25f), XMQuaternionRotationAxis(kAxisZ, 0.5f), 1e-6f);
    ExpectVectorNear(XMQuaternionSlerpV(q0, q1, XMVectorReplicate(1.0f)), q1, 1e-6f);
    // -q1 is the same rotation; slerp still turns by 0.5 the short way.
    const XMVECTOR viaNegated = XMQuaternionSlerp(q0, XMVectorNegate(q1), 0.25f);
    // The dot product of q0 and -q1 is -cos(1), about -0.54, and that negative sign calls for
    // flipping one end. Without the flip the quarter point would be a turn of about -1.07 radians,
    // and this dot product would be near 0.71. The absolute value accepts either sign of the
    // result.
    EXPECT_NEAR(std::fabs(XMVectorGetX(XMQuaternionDot(viaNegated, XMQuaternionRotationAxis(kAxisZ, 0.5f)))), 1.0f,
                1e-6f);
}

// The half angles differ by about 5e-7, so the cosine between the two quaternions rounds to 1 and
// the usual weights, sin((1 - t)w) / sin(w), risk becoming 0 / 0. Over so short an arc a straight
// lerp agrees with slerp well inside the tolerance.
TEST(XnaMathQuaternion, SlerpOfNearlyEqualQuaternionsInterpolatesWithoutNaN)
{
    const XMVECTOR q0 = XMQuaternionRotationAxis(kAxisY, 0.3f);
    const XMVECTOR q1 = XMQuaternionRotationAxis(kAxisY, 0.3f + 1e-6f);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        const XMVECTOR q = XMQuaternionSlerp(q0, q1, t);
        EXPECT_FALSE(XMQuaternionIsNaN(q)) << t;
        ExpectVectorNear(q, XMVectorLerp(q0, q1, t), 1e-6f);
    }
    // Identical ends are the limiting case, where the angle between them is exactly zero.
    EXPECT_FALSE(XMQuaternionIsNaN(XMQuaternionSlerp(q0, q0, 0.5f)));
}

TEST(XnaMathQuaternion, SquadAndItsSetupMeetTheKeysAndFollowOneAxis)
{
    const XMVECTOR keys[4] = {XMQuaternionRotationAxis(kAxisZ, 0.0f), XMQuaternionRotationAxis(kAxisZ, 0.5f),
                              XMQuaternionRotationAxis(kAxisZ, 1.0f), XMQuaternionRotationAxis(kAxisZ, 1.5f)};
    XMVECTOR a;
    XMVECTOR b;
    XMVECTOR c;
    // Each control point is its key times the exponential of minus a quarter of the summed
    // logarithms towards both neighbours. Here these are +0.25 and -0.25 on z, which cancel, so
    // the factor is the identity.
    XMQuaternionSquadSetup(&a, &b, &c, keys[0], keys[1], keys[2], keys[3]);
    ExpectVectorNear(c, keys[2]);
    // Evenly spaced keys about one axis: the controls are the keys themselves, and the curve
    // turns evenly.
    ExpectVectorNear(a, keys[1], 1e-5f);
    ExpectVectorNear(b, keys[2], 1e-5f);
    ExpectVectorNear(XMQuaternionSquad(keys[1], a, b, c, 0.0f), keys[1], 1e-6f);
    ExpectVectorNear(XMQuaternionSquad(keys[1], a, b, c, 1.0f), keys[2], 1e-6f);
    // Both inner slerps reach 0.75, halfway between the keys at 0.5 and 1.0, so the outer blend
    // between them changes nothing.
    ExpectVectorNear(XMQuaternionSquadV(keys[1], a, b, c, XMVectorReplicate(0.5f)),
                     XMQuaternionRotationAxis(kAxisZ, 0.75f), 1e-5f);
    // A key given with the opposite sign is taken as the nearer one.
    XMVECTOR c2;
    // The dot product of keys[1] with the negated key is -cos(0.25), about -0.97, so the setup has
    // to negate it back. Comparing components, not an absolute dot product, makes the sign itself
    // part of the check.
    XMQuaternionSquadSetup(&a, &b, &c2, keys[0], keys[1], XMVectorNegate(keys[2]), keys[3]);
    ExpectVectorNear(c2, keys[2]);
}

// With weights f and g, the result is q0 at (0, 0), q1 at (1, 0) and q2 at (0, 1). The first
// corner needs care, since the blend between the two inner slerps uses g / (f + g), which is 0 / 0
// there.
TEST(XnaMathQuaternion, BaryCentricReachesEachCorner)
{
    const XMVECTOR q0 = XMQuaternionRotationAxis(kAxisX, 0.2f);
    const XMVECTOR q1 = XMQuaternionRotationAxis(kAxisY, 0.7f);
    const XMVECTOR q2 = XMQuaternionRotationAxis(kAxisZ, -0.4f);
    ExpectVectorNear(XMQuaternionBaryCentric(q0, q1, q2, 0, 0), q0);
    ExpectVectorNear(XMQuaternionBaryCentric(q0, q1, q2, 1, 0), q1, 1e-6f);
    ExpectVectorNear(XMQuaternionBaryCentricV(q0, q1, q2, XMVectorZero(), XMVectorReplicate(1)), q2, 1e-6f);
}

TEST(XnaMathPlane, ConstructionDistancesAndIntersections)
{
    // A plane is stored as (n, d) with n·p + d = 0, so the point (0, 2, 0) and normal y give d =
    // -2.
    const XMVECTOR plane = XMPlaneFromPointNormal(XMVectorSet(0, 2, 0, 0), kAxisY);
    EXPECT_VECTOR_EQ(plane, 0, 1, 0, -2);
    // The order of the points decides which way the normal faces. The edges from the first point
    // are (0, 0, 1) and (1, 0, 0), whose cross product is +y; swapping the last two points would
    // give -y and d = 2.
    ExpectVectorNear(XMPlaneFromPoints(XMVectorSet(0, 2, 0, 0), XMVectorSet(0, 2, 1, 0), XMVectorSet(1, 2, 0, 0)),
                     plane);
    // The three dot products differ in how they treat w. DotCoord takes it as 1 whatever is
    // passed, 7 - 2 = 5; DotNormal leaves d out even though w is 1 here; Dot uses the given w of
    // 0.
    EXPECT_EQ(XMVectorGetX(XMPlaneDotCoord(plane, XMVectorSet(5, 7, 1, 0))), 5.0f);
    EXPECT_EQ(XMVectorGetX(XMPlaneDotNormal(plane, XMVectorSet(5, 7, 1, 1))), 7.0f);
    EXPECT_EQ(XMVectorGetX(XMPlaneDot(plane, XMVectorSet(5, 7, 1, 0))), 7.0f);
    // The division by the normal's length, 2, has to include d, or the plane would move.
    EXPECT_VECTOR_EQ(XMPlaneNormalize(XMVectorSet(0, 2, 0, -4)), 0, 1, 0, -2);
    // The two planes are equal only after normalising, so the comparison must scale them itself.
    EXPECT_TRUE(XMPlaneNearEqual(XMVectorSet(0, 2, 0, -4), plane, XMVectorReplicate(1e-6f)));
    ExpectVectorNear(XMPlaneIntersectLine(plane, XMVectorSet(1, 0, 1, 0), XMVectorSet(1, 4, 1, 0)),
                     XMVectorSet(1, 2, 1, 0));
    // This line runs parallel to the plane and never meets it, which is reported as NaN.
    EXPECT_TRUE(XMVector3IsNaN(XMPlaneIntersectLine(plane, XMVectorSet(0, 0, 0, 0), XMVectorSet(1, 0, 0, 0))));
    XMVECTOR p1;
    XMVECTOR p2;
    XMPlaneIntersectPlane(&p1, &p2, plane, XMVectorSet(1, 0, 0, -3));
    // The planes y = 2 and x = 3 meet in the line x = 3, y = 2 along z.
    ExpectVectorNear(XMVectorSetW(p1, 0), XMVectorSet(3, 2, 0, 0), 1e-6f);
    // Where p2 lies along the line is left open, so only its x and y are checked.
    EXPECT_NEAR(XMVectorGetX(p2), 3.0f, 1e-6f);
    EXPECT_NEAR(XMVectorGetY(p2), 2.0f, 1e-6f);
    // The planes y = 2 and y = -5 are parallel; their normals have a zero cross product and both
    // points come back as NaN.
    XMPlaneIntersectPlane(&p1, &p2, plane, XMVectorSet(0, 1, 0, 5));
    EXPECT_TRUE(XMVector3IsNaN(p1) && XMVector3IsNaN(p2));
}

TEST(XnaMathPlane, TransformByTheInverseTransposeMovesThePlane)
{
    const XMMATRIX moveUp = XMMatrixTranslation(0, 3, 0);
    // Planes transform by the inverse transpose, not by the matrix that moves points. For the
    // plane y = 2 raised by 3 this gives d = -2 - 3 = -5, the plane y = 5; using moveUp directly
    // would give (0, -5, 0, -2).
    const XMMATRIX planeMatrix = XMMatrixTranspose(XMMatrixInverse(nullptr, moveUp));
    EXPECT_VECTOR_EQ(XMPlaneTransform(XMVectorSet(0, 1, 0, -2), planeMatrix), 0, 1, 0, -5);
}

TEST(XnaMathColor, AdjustmentsAndComparisons)
{
    const XMVECTOR c = XMVectorSet(0.2f, 0.4f, 0.6f, 0.5f);
    // Negative leaves alpha alone, while Modulate below multiplies it like the other components.
    ExpectVectorNear(XMColorNegative(c), XMVectorSet(0.8f, 0.6f, 0.4f, 0.5f));
    ExpectVectorNear(XMColorModulate(c, XMVectorReplicate(0.5f)), XMVectorSet(0.1f, 0.2f, 0.3f, 0.25f));
    // Contrast scales the distance from 0.5, so 0.2 becomes (0.2 - 0.5) * 2 + 0.5 = -0.1. The
    // result is not clamped to 0..1.
    ExpectVectorNear(XMColorAdjustContrast(c, 2.0f), XMVectorSet(-0.1f, 0.3f, 0.7f, 0.5f));
    // Saturation blends between this weighted grey, about 0.372, at 0 and the unchanged colour at
    // 1.
    const float luminance = 0.2f * 0.2125f + 0.4f * 0.7154f + 0.6f * 0.0721f;
    ExpectVectorNear(XMColorAdjustSaturation(c, 0.0f), XMVectorSet(luminance, luminance, luminance, 0.5f));
    ExpectVectorNear(XMColorAdjustSaturation(c, 1.0f), c);
    EXPECT_TRUE(XMColorLess(c, XMVectorReplicate(1.0f)));
    // The comparison needs all four components to pass, and 0.2 is not above 0.3.
    EXPECT_FALSE(XMColorGreater(c, XMVectorReplicate(0.3f)));
    EXPECT_TRUE(XMColorIsNaN(XMVectorSet(0, 0, 0, std::numeric_limits<float>::quiet_NaN())));
}

// One row drives both directions: to(rgb) must give expected, and from applied to that result must
// give rgb back.
struct ColorSpaceCase {
    const char* name;
    XMVECTOR (*to)(FXMVECTOR);
    XMVECTOR (*from)(FXMVECTOR);
    XMVECTOR rgb;
    XMVECTOR expected;
};

TEST(XnaMathColor, ColourSpacesConvertAndConvertBack)
{
    // Hue is scaled so that a full turn is 1. For (1, 0, 0.5) the raw hue is -0.5 / 6 = -1/12,
    // which wraps to 11/12. For (1, 0.8, 0.6) the lightness is 0.8 and the saturation 0.4 / (2 -
    // 1.6) = 1, the divisor used above 0.5. Alpha must pass through unchanged, as the 0.3 in the
    // blue row shows.
    const ColorSpaceCase cases[] = {
        {"HSL of red", XMColorRGBToHSL, XMColorHSLToRGB, XMVectorSet(1, 0, 0, 1), XMVectorSet(0, 1, 0.5f, 1)},
        {"HSL of a teal", XMColorRGBToHSL, XMColorHSLToRGB, XMVectorSet(0.2f, 0.6f, 0.6f, 1),
         XMVectorSet(0.5f, 0.5f, 0.4f, 1)},
        {"HSV of blue", XMColorRGBToHSV, XMColorHSVToRGB, XMVectorSet(0, 0, 0.5f, 0.3f),
         XMVectorSet(2.0f / 3.0f, 1, 0.5f, 0.3f)},
        {"HSV of grey", XMColorRGBToHSV, XMColorHSVToRGB, XMVectorSet(0.5f, 0.5f, 0.5f, 1), XMVectorSet(0, 0, 0.5f, 1)},
        {"HSV of a red-magenta, whose hue wraps past 0", XMColorRGBToHSV, XMColorHSVToRGB, XMVectorSet(1, 0, 0.5f, 1),
         XMVectorSet(11.0f / 12.0f, 1, 1, 1)},
        {"HSL of a light colour (l above 0.5)", XMColorRGBToHSL, XMColorHSLToRGB, XMVectorSet(1, 0.8f, 0.6f, 1),
         XMVectorSet(1.0f / 12.0f, 1, 0.8f, 1)},
        {"YUV of white", XMColorRGBToYUV, XMColorYUVToRGB, XMVectorSet(1, 1, 1, 1), XMVectorSet(1, 0, 0, 1)},
        {"HD YUV of white", XMColorRGBToYUV_HD, XMColorYUVToRGB_HD, XMVectorSet(1, 1, 1, 1), XMVectorSet(1, 0, 0, 1)},
        {"UHD YUV of white", XMColorRGBToYUV_UHD, XMColorYUVToRGB_UHD, XMVectorSet(1, 1, 1, 1),
         XMVectorSet(1, 0, 0, 1)},
        // Pure blue: Y = Wb, U = Umax, V = -Vmax Wb / (1 - Wr).
        {"YUV of blue", XMColorRGBToYUV, XMColorYUVToRGB, XMVectorSet(0, 0, 1, 1),
         XMVectorSet(0.114f, 0.436f, -0.615f * 0.114f / 0.701f, 1)},
        {"HD YUV of red", XMColorRGBToYUV_HD, XMColorYUVToRGB_HD, XMVectorSet(1, 0, 0, 1),
         XMVectorSet(0.2126f, -0.436f * 0.2126f / 0.9278f, 0.615f, 1)},
        {"UHD YUV of green", XMColorRGBToYUV_UHD, XMColorYUVToRGB_UHD, XMVectorSet(0, 1, 0, 1),
         XMVectorSet(0.678f, -0.4351f * 0.678f / 0.9407f, -0.615f * 0.678f / 0.7373f, 1)},
        {"XYZ of white (D65)", XMColorRGBToXYZ, XMColorXYZToRGB, XMVectorSet(1, 1, 1, 1),
         XMVectorSet(0.95047f, 1.0f, 1.08883f, 1)},
        {"sRGB of mid grey", XMColorRGBToSRGB, XMColorSRGBToRGB, XMVectorSet(0.214041f, 0.214041f, 0.214041f, 1),
         XMVectorSet(0.5f, 0.5f, 0.5f, 1)},
    };
    for (const ColorSpaceCase& c : cases) {
        // Failures are raised inside ExpectVectorNear, so without this trace they would not say
        // which row they belong to.
        SCOPED_TRACE(c.name);
        ExpectVectorNear(c.to(c.rgb), c.expected, 1e-4f);
        // The bound is looser than for the forward check, as errors from both conversions end up
        // here.
        ExpectVectorNear(c.from(c.to(c.rgb)), c.rgb, 2e-3f);
    }
    ExpectVectorNear(XMColorSRGBToXYZ(XMColorXYZToSRGB(XMVectorSet(0.3f, 0.2f, 0.1f, 1))),
                     XMVectorSet(0.3f, 0.2f, 0.1f, 1), 1e-4f);
}

TEST(XnaMathColor, FresnelTermAtNormalIncidenceAndTotalReflection)
{
    // Normal incidence: ((n - 1) / (n + 1))^2 = 0.04 for n = 1.5.
    EXPECT_NEAR(XMVectorGetX(XMFresnelTerm(XMVectorReplicate(1.0f), XMVectorReplicate(1.5f))), 0.04f, 1e-6f);
    // With n = 0.5 and cosine 0.1, n² - 1 + c² = -0.74. There is no refracted ray, so all light is
    // reflected and the term is exactly 1.
    EXPECT_EQ(XMVectorGetX(XMFresnelTerm(XMVectorReplicate(0.1f), XMVectorReplicate(0.5f))), 1.0f);
}

} // namespace
