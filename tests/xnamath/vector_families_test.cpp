// The general vector operations: comparisons and their records, rearranging, arithmetic, the
// 2-, 3- and 4-component families, and the estimates within their stated bound.
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xnamath_expect.h"
#include "xnamath_ulp.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
// NaN is unequal even to itself, so results that should be NaN are tested with the IsNaN functions
// or by comparing bits, never with a float equality.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Two operands and the record their comparison must produce. An expected value of 0 stands for a
// mixed result, where neither the all-true nor the all-false bit is set.
struct RecordCase {
    const char* name;
    XMVECTOR a;
    XMVECTOR b;
    uint32_t expected;
};

TEST(XnaMathVectorCompare, EqualRRecordsAllSomeOrNone)
{
    const RecordCase cases[] = {
        {"all", XMVectorSet(1, 2, 3, 4), XMVectorSet(1, 2, 3, 4), XM_CRMASK_CR6TRUE},
        {"none", XMVectorSet(1, 2, 3, 4), XMVectorSet(0, 0, 0, 0), XM_CRMASK_CR6FALSE},
        {"some", XMVectorSet(1, 2, 3, 4), XMVectorSet(1, 0, 3, 0), 0},
        {"NaN equals nothing", XMVectorReplicate(kNaN), XMVectorReplicate(kNaN), XM_CRMASK_CR6FALSE},
    };
    for (const RecordCase& c : cases) {
        // The record starts with a junk value, so a function that failed to write it, or only
        // added bits to it, would not match.
        uint32_t record = 0xDEAD;
        XMVectorEqualR(&record, c.a, c.b);
        EXPECT_EQ(record, c.expected) << c.name;
        // The three predicates are derived from the same record, and for each row exactly one of
        // them has to be true.
        EXPECT_EQ(XMComparisonAllTrue(record), c.expected == XM_CRMASK_CR6TRUE) << c.name;
        EXPECT_EQ(XMComparisonAllFalse(record), c.expected == XM_CRMASK_CR6FALSE) << c.name;
        EXPECT_EQ(XMComparisonMixed(record), c.expected == 0) << c.name;
    }
}

TEST(XnaMathVectorCompare, RecordFormsOfTheComponentFamiliesReadOnlyTheirComponents)
{
    // w differs: the 3-component record still says all equal, the 4-component one mixed.
    const XMVECTOR a = XMVectorSet(1, 2, 3, 4);
    const XMVECTOR b = XMVectorSet(1, 2, 3, 5);
    EXPECT_EQ(XMVector3EqualR(a, b), XM_CRMASK_CR6TRUE);
    EXPECT_EQ(XMVector4EqualR(a, b), 0u);
    // z and w would fail, since 0 is not greater than 9, but the 2-component form must not look at
    // them.
    EXPECT_EQ(XMVector2GreaterR(XMVectorSet(2, 3, 0, 0), XMVectorSet(1, 2, 9, 9)), XM_CRMASK_CR6TRUE);
    EXPECT_EQ(XMVector4GreaterOrEqualR(a, b), 0u);
    // Only w matches, 4 against 4, and it is outside the three components, so the record says that
    // none are equal.
    EXPECT_EQ(XMVector3EqualIntR(XMVectorSetInt(1, 2, 3, 4), XMVectorSetInt(5, 6, 7, 4)), XM_CRMASK_CR6FALSE);
    // Bounds are inclusive, so -1 and 1 are inside a bound of 1. The 99 in w only matters to the
    // 4-component form on the next line.
    EXPECT_TRUE(XMComparisonAllInBounds(XMVector3InBoundsR(XMVectorSet(-1, 0.5f, 1, 99), XMVectorReplicate(1.0f))));
    EXPECT_TRUE(XMComparisonAnyOutOfBounds(XMVector4InBoundsR(XMVectorSet(-1, 0.5f, 1, 99), XMVectorReplicate(1.0f))));
    uint32_t record = 0;
    XMVectorInBoundsR(&record, XMVectorSet(0, 0, 0, 0), XMVectorReplicate(1.0f));
    // Being in bounds sets its own bit and no other, which the exact comparison checks.
    EXPECT_EQ(record, XM_CRMASK_CR6BOUNDS);
}

TEST(XnaMathVectorCompare, BooleanFamilies)
{
    const XMVECTOR a = XMVectorSet(1, 2, 3, 4);
    EXPECT_TRUE(XMVector2Less(a, XMVectorSet(2, 3, 0, 0)));
    // The answer is true only if each component passes; x and y do, but 3 is not less than 0.
    EXPECT_FALSE(XMVector3Less(a, XMVectorSet(2, 3, 0, 0)));
    EXPECT_TRUE(XMVector4LessOrEqual(a, a));
    EXPECT_TRUE(XMVector3NotEqual(a, XMVectorSet(1, 2, 4, 4)));
    // The operands differ only in z, so the 2-component form sees no difference while the
    // 3-component form above does.
    EXPECT_FALSE(XMVector2NotEqual(a, XMVectorSet(1, 2, 4, 4)));
    EXPECT_TRUE(XMVector4NearEqual(a, XMVectorSet(1.001f, 2, 3, 4), XMVectorReplicate(0.01f)));
    EXPECT_TRUE(XMVector3IsNaN(XMVectorSet(0, 0, kNaN, 0)));
    EXPECT_FALSE(XMVector2IsNaN(XMVectorSet(0, 0, kNaN, 0)));
    EXPECT_TRUE(XMVector4IsInfinite(XMVectorSet(0, 0, 0, -kInf)));
    EXPECT_FALSE(XMVector3IsInfinite(XMVectorSet(0, 0, 0, -kInf)));
    EXPECT_TRUE(XMVector4NotEqualInt(XMVectorSetInt(1, 2, 3, 4), XMVectorSetInt(1, 2, 3, 5)));
    // A comparison yields all-one or all-zero bits per component. ANDing that with the bits of 1.0
    // leaves 1.0 or 0, which makes the mask easy to compare.
    EXPECT_VECTOR_EQ(XMVectorAndInt(XMVectorIsNaN(XMVectorSet(kNaN, 1, kNaN, 1)), XMVectorSplatOne()), 1, 0, 1, 0);
}

TEST(XnaMathVectorAccess, SetGetSplatAndIntegerBits)
{
    XMVECTOR v = XMVectorSet(1, 2, 3, 4);
    EXPECT_EQ(XMVectorGetW(v), 4.0f);
    EXPECT_EQ(XMVectorGetByIndex(v, 2), 3.0f);
    // The setters return a changed copy, so the calls nest and v changes only through the
    // assignment.
    v = XMVectorSetY(XMVectorSetW(v, 8.0f), -2.0f);
    EXPECT_VECTOR_EQ(v, 1, -2, 3, 8);
    EXPECT_VECTOR_EQ(XMVectorSplatZ(v), 3, 3, 3, 3);
    EXPECT_EQ(XMVectorGetIntX(XMVectorSplatOne()), 0x3F800000u);
    EXPECT_EQ(XMVectorGetIntW(XMVectorTrueInt()), 0xFFFFFFFFu);
    EXPECT_EQ(XMVectorGetIntY(XMVectorSetIntY(XMVectorZero(), 7)), 7u);
    EXPECT_EQ(XMVectorGetIntX(XMVectorSplatInfinity()), 0x7F800000u);
    EXPECT_EQ(XMVectorGetX(XMVectorSplatEpsilon()), std::numeric_limits<float>::epsilon());
    // The arguments only choose between 0.0 and 1.0: passing 5 gives 1, not 5.
    EXPECT_VECTOR_EQ(XMVectorSetBinaryConstant(1, 0, 5, 0), 1, 0, 1, 0);
    // The second argument is a power-of-two divisor: 3 / 2² = 0.75.
    EXPECT_VECTOR_EQ(XMVectorSplatConstant(3, 2), 0.75f, 0.75f, 0.75f, 0.75f);
    float f = 0;
    XMVectorGetZPtr(&f, v);
    EXPECT_EQ(f, 3.0f);
}

TEST(XnaMathVectorAccess, SwizzlePermuteSelectMergeShiftRotateInsert)
{
    const XMVECTOR a = XMVectorSet(1, 2, 3, 4);
    const XMVECTOR b = XMVectorSet(5, 6, 7, 8);
    EXPECT_VECTOR_EQ(XMVectorSwizzle(a, 3, 2, 1, 0), 4, 3, 2, 1);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the
    // template's commas.
    EXPECT_VECTOR_EQ((XMVectorSwizzle<XM_SWIZZLE_Y, XM_SWIZZLE_Y, XM_SWIZZLE_W, XM_SWIZZLE_X>(a)), 2, 2, 4, 1);
    // Indices 0 to 3 pick from a and 4 to 7 from b, so 2, 4, 3, 5 give a.z, b.x, a.w, b.y = 3, 5,
    // 4, 6. The typed constant below spells out the same choice.
    EXPECT_VECTOR_EQ(XMVectorPermute(a, b, XMVectorPermuteControl(2, 4, 3, 5)), 3, 5, 4, 6);
    const XMVECTORU32 control = {{{XM_PERMUTE_0Z, XM_PERMUTE_1X, XM_PERMUTE_0W, XM_PERMUTE_1Y}}};
    EXPECT_VECTOR_EQ(XMVectorPermute(a, b, control), 3, 5, 4, 6);
    // A 0 takes the component from a and a 1 takes it from b.
    EXPECT_VECTOR_EQ(XMVectorSelect(a, b, XMVectorSelectControl(0, 1, 1, 0)), 1, 6, 7, 4);
    EXPECT_VECTOR_EQ(XMVectorMergeXY(a, b), 1, 5, 2, 6);
    EXPECT_VECTOR_EQ(XMVectorMergeZW(a, b), 3, 7, 4, 8);
    // The shift reads a and b as one run of eight values and takes four from position 1, so b.x
    // moves in at the end. The rotate on the next line wraps a.x round instead.
    EXPECT_VECTOR_EQ(XMVectorShiftLeft(a, b, 1), 2, 3, 4, 5);
    EXPECT_VECTOR_EQ(XMVectorRotateLeft(a, 1), 2, 3, 4, 1);
    EXPECT_VECTOR_EQ(XMVectorRotateRight(a, 1), 4, 1, 2, 3);
    // With no rotation of b, the flags 1, 0, 0, 1 replace only x and w.
    EXPECT_VECTOR_EQ(XMVectorInsert(a, b, 0, 1, 0, 0, 1), 5, 2, 3, 8);
}

TEST(XnaMathVectorArithmetic, RoundingClampingAndAngles)
{
    // Halves go to the even neighbour: 0.5 to 0, 1.5 to 2 and -2.5 to -2.
    EXPECT_VECTOR_EQ(XMVectorRound(XMVectorSet(0.5f, 1.5f, -2.5f, 2.4f)), 0, 2, -2, 2);
    // 3e9 does not fit in a signed 32-bit integer. Floats that large have no fraction, so it must
    // come back unchanged rather than pass through an integer conversion.
    EXPECT_VECTOR_EQ(XMVectorTruncate(XMVectorSet(1.7f, -1.7f, 0, 3e9f)), 1, -1, 0, 3e9f);
    EXPECT_VECTOR_EQ(XMVectorFloor(XMVectorSet(1.7f, -1.2f, 0, 2)), 1, -2, 0, 2);
    EXPECT_VECTOR_EQ(XMVectorCeiling(XMVectorSet(1.2f, -1.7f, 0, 2)), 2, -1, 0, 2);
    EXPECT_VECTOR_EQ(XMVectorSaturate(XMVectorSet(-1, 0.5f, 2, 1)), 0, 0.5f, 1, 1);
    EXPECT_VECTOR_EQ(XMVectorClamp(XMVectorSet(-5, 5, 0, 1), XMVectorReplicate(-1), XMVectorReplicate(2)), -1, 2, 0, 1);
    // The quotient is truncated, so the remainder keeps the sign of the dividend: -7 - 3 * (-2) =
    // -1.
    EXPECT_VECTOR_EQ(XMVectorMod(XMVectorSet(7, -7, 7.5f, 1), XMVectorSet(3, 3, 2, 4)), 1, -1, 1.5f, 1);
    EXPECT_VECTOR_EQ(XMVectorMultiplyAdd(XMVectorSet(1, 2, 3, 4), XMVectorReplicate(2), XMVectorReplicate(1)), 3, 5, 7,
                     9);
    EXPECT_VECTOR_EQ(
        XMVectorNegativeMultiplySubtract(XMVectorSet(1, 2, 3, 4), XMVectorReplicate(2), XMVectorReplicate(1)), -1, -3,
        -5, -7);
    EXPECT_VECTOR_EQ(XMVectorSum(XMVectorSet(1, 2, 3, 4)), 10, 10, 10, 10);
    // 3 + 1 = 4 is past pi, so one turn is taken off, giving about -2.28. The subtraction below
    // mirrors this: -4 gains a turn and becomes about 2.28.
    const float wrapped = XMVectorGetX(XMVectorAddAngles(XMVectorReplicate(3.0f), XMVectorReplicate(1.0f)));
    EXPECT_NEAR(wrapped, 4.0f - XM_2PI, 1e-6f);
    EXPECT_NEAR(XMVectorGetX(XMVectorSubtractAngles(XMVectorReplicate(-3.0f), XMVectorReplicate(1.0f))), XM_2PI - 4.0f,
                1e-6f);
}

TEST(XnaMathVectorArithmetic, EstimatesAreWithinTheProcessorsBound)
{
    const float inputs[] = {0.001f, 0.7f, 1.0f, 3.0f, 1234.5f};
    for (float x : inputs) {
        // The exact values are computed in double from the same float. The tolerance is then
        // multiplied by them, which makes the bound relative, so 0.001 and 1234.5 are judged
        // alike.
        const double exactReciprocal = 1.0 / x;
        const double exactReciprocalSqrt = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(XMVectorGetX(XMVectorReciprocalEst(XMVectorReplicate(x))), exactReciprocal,
                    exactReciprocal * kEstimateRelativeError);
        EXPECT_NEAR(XMVectorGetX(XMVectorReciprocalSqrtEst(XMVectorReplicate(x))), exactReciprocalSqrt,
                    exactReciprocalSqrt * kEstimateRelativeError);
        // A vector with only x set has length x, so the exact reciprocal serves for this check
        // too.
        EXPECT_NEAR(XMVectorGetX(XMVector3ReciprocalLengthEst(XMVectorSet(x, 0, 0, 0))), exactReciprocal,
                    exactReciprocal * kEstimateRelativeError);
        // The full-precision forms are held to 1 ULP, not to the looser bound of the estimates.
        EXPECT_WITHIN_ULP(XMVectorGetX(XMVectorReciprocal(XMVectorReplicate(x))), static_cast<float>(exactReciprocal),
                          1);
        EXPECT_WITHIN_ULP(XMVectorGetX(XMVectorReciprocalSqrt(XMVectorReplicate(x))),
                          static_cast<float>(exactReciprocalSqrt), 1);
    }
    const XMVECTOR estimate = XMVector3NormalizeEst(XMVectorSet(3, 4, 0, 0));
    EXPECT_NEAR(XMVectorGetX(estimate), 0.6, 0.6 * kEstimateRelativeError);
    EXPECT_NEAR(XMVectorGetY(estimate), 0.8, 0.8 * kEstimateRelativeError);
}

TEST(XnaMathVectorArithmetic, InterpolationFollowsTheDocumentedCurves)
{
    const XMVECTOR p0 = XMVectorSet(0, 0, 0, 0);
    const XMVECTOR p1 = XMVectorSet(1, 2, 3, 4);
    EXPECT_VECTOR_EQ(XMVectorLerp(p0, p1, 0.5f), 0.5f, 1, 1.5f, 2);
    // The V form takes a separate t for each component, here 0, 1, 0.5 and 0.25.
    EXPECT_VECTOR_EQ(XMVectorLerpV(p0, p1, XMVectorSet(0, 1, 0.5f, 0.25f)), 0, 2, 1.5f, 1);
    // Hermite at t = 0.5: 0.5 P0 + 0.125 T0 + 0.5 P1 - 0.125 T1.
    EXPECT_VECTOR_EQ(XMVectorHermite(p0, XMVectorReplicate(8), p1, XMVectorReplicate(8), 0.5f), 0.5f, 1, 1.5f, 2);
    // Catmull-Rom passes through P1 at 0 and P2 at 1.
    const XMVECTOR c0 = XMVectorSet(-1, 5, 0, 0);
    // The outer points only shape the curve between the inner ones. At t = 0 and t = 1 their
    // weights are 0, so these odd values must leave no trace in the result.
    const XMVECTOR c3 = XMVectorSet(9, 9, 9, 9);
    EXPECT_VECTOR_EQ(XMVectorCatmullRom(c0, p0, p1, c3, 0.0f), 0, 0, 0, 0);
    EXPECT_VECTOR_EQ(XMVectorCatmullRom(c0, p0, p1, c3, 1.0f), 1, 2, 3, 4);
    // The result is p0 + f(p1 - p0) + g(p2 - p0): 0.25 * 4 = 1 in x and 0.5 * 4 = 2 in y.
    EXPECT_VECTOR_EQ(XMVectorBaryCentric(p0, XMVectorSet(4, 0, 0, 0), XMVectorSet(0, 4, 0, 0), 0.25f, 0.5f), 1, 2, 0,
                     0);
}

TEST(XnaMathVectorFamilies, NormalizeOfZeroIsZeroAndOfInfinityQNaN)
{
    // A zero vector has no direction, and dividing by its length would give 0 / 0. The full forms
    // have to catch that case and return zero.
    EXPECT_VECTOR_EQ(XMVector2Normalize(XMVectorZero()), 0, 0, 0, 0);
    EXPECT_VECTOR_EQ(XMVector3Normalize(XMVectorZero()), 0, 0, 0, 0);
    EXPECT_VECTOR_EQ(XMVector4Normalize(XMVectorZero()), 0, 0, 0, 0);
    EXPECT_TRUE(XMVector4IsNaN(XMVector3Normalize(XMVectorSet(kInf, 1, 0, 0))));
    // The estimate gives QNaN in every component for both.
    const XMVECTOR qnan = XMVectorSplatQNaN();
    // The integer comparison looks at bits. A float comparison could not succeed here, because NaN
    // never equals NaN.
    EXPECT_TRUE(XMVector4EqualInt(XMVector3NormalizeEst(XMVectorZero()), qnan));
    EXPECT_TRUE(XMVector4EqualInt(XMVector2NormalizeEst(XMVectorSet(1, kInf, 0, 0)), qnan));
    EXPECT_VECTOR_EQ(XMVector4Normalize(XMVectorSet(0, 0, 3, 4)), 0, 0, 0.6f, 0.8f);
    // The 100s in z and w must not enter the 2-component length, and the result is copied to all
    // four components.
    EXPECT_VECTOR_EQ(XMVector2Length(XMVectorSet(3, 4, 100, 100)), 5, 5, 5, 5);
    EXPECT_VECTOR_EQ(XMVector4LengthSq(XMVectorSet(1, 2, 3, 4)), 30, 30, 30, 30);
}

TEST(XnaMathVectorFamilies, GeometryOfTheComponentFamilies)
{
    // The 2D cross product is a single number, 1 * 4 - 2 * 3 = -2, repeated in each component.
    EXPECT_VECTOR_EQ(XMVector2Cross(XMVectorSet(1, 2, 0, 0), XMVectorSet(3, 4, 0, 0)), -2, -2, -2, -2);
    EXPECT_VECTOR_EQ(XMVector2Dot(XMVectorSet(1, 2, 9, 9), XMVectorSet(3, 4, 9, 9)), 11, 11, 11, 11);
    EXPECT_VECTOR_EQ(XMVector2Orthogonal(XMVectorSet(1, 2, 0, 0)), -2, 1, 0, 0);
    // The reflection is v - 2(v·n)n. Here v·n is -1, so y goes from -1 to 1 while x stays.
    EXPECT_VECTOR_EQ(XMVector3Reflect(XMVectorSet(1, -1, 0, 0), XMVectorSet(0, 1, 0, 0)), 1, 1, 0, 0);
    // The three cases cover a length above, below and inside the range: 10 shrinks to 5, 0.5 grows
    // to 1 and 3 is left alone.
    EXPECT_VECTOR_EQ(XMVector3ClampLength(XMVectorSet(6, 8, 0, 0), 1.0f, 5.0f), 3, 4, 0, 0);
    EXPECT_VECTOR_EQ(XMVector3ClampLength(XMVectorSet(0.3f, 0.4f, 0, 0), 1.0f, 5.0f), 0.6f, 0.8f, 0, 0);
    EXPECT_VECTOR_EQ(XMVector3ClampLength(XMVectorSet(1, 2, 2, 0), 1.0f, 5.0f), 1, 2, 2, 0);
    // Straight through at index 1, and total internal reflection (zero) at a grazing exit.
    EXPECT_VECTOR_EQ(XMVector3Refract(XMVectorSet(0, -1, 0, 0), XMVectorSet(0, 1, 0, 0), 1.0f), 0, -1, 0, 0);
    const XMVECTOR grazing = XMVector3Normalize(XMVectorSet(1, -0.1f, 0, 0));
    // The cosine is about -0.1, so 1 - 1.5² * (1 - 0.01) is about -1.23. A negative value has no
    // square root to build a refracted ray from.
    EXPECT_VECTOR_EQ(XMVector3Refract(grazing, XMVectorSet(0, 1, 0, 0), 1.5f), 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(XMVectorGetX(XMVector3AngleBetweenNormals(XMVectorSet(1, 0, 0, 0), XMVectorSet(0, 1, 0, 0))),
                    XM_PIDIV2);
    // The lengths 2 and 3 have to be divided out first; what remains are opposite directions, pi
    // apart.
    EXPECT_FLOAT_EQ(XMVectorGetX(XMVector2AngleBetweenVectors(XMVectorSet(2, 0, 0, 0), XMVectorSet(-3, 0, 0, 0))),
                    XM_PI);
    // The line is the x axis, so only y and z count: the distance of (5, 3, 4) is sqrt(9 + 16) =
    // 5.
    EXPECT_FLOAT_EQ(
        XMVectorGetX(XMVector3LinePointDistance(XMVectorZero(), XMVectorSet(1, 0, 0, 0), XMVectorSet(5, 3, 4, 0))),
        5.0f);
    const XMVECTOR v = XMVectorSet(1, 2, 3, 0);
    // Many vectors are orthogonal to v, so the test asks for a zero dot product rather than one
    // particular answer.
    EXPECT_EQ(XMVectorGetX(XMVector3Dot(XMVector3Orthogonal(v), v)), 0.0f);
    const XMVECTOR o4 = XMVector4Orthogonal(XMVectorSet(1, 2, 3, 4));
    EXPECT_VECTOR_EQ(o4, 3, 4, -1, -2);
    const XMVECTOR a = XMVectorSet(1, 2, 0, 1);
    const XMVECTOR b = XMVectorSet(0, 1, 3, 2);
    const XMVECTOR c = XMVectorSet(2, 0, 1, 5);
    // The 4D cross product takes three vectors and must be orthogonal to each. With small integer
    // inputs the arithmetic is exact, so the dot products can be compared with 0 directly.
    const XMVECTOR cross4 = XMVector4Cross(a, b, c);
    EXPECT_EQ(XMVectorGetX(XMVector4Dot(cross4, a)), 0.0f);
    EXPECT_EQ(XMVectorGetX(XMVector4Dot(cross4, b)), 0.0f);
    EXPECT_EQ(XMVectorGetX(XMVector4Dot(cross4, c)), 0.0f);
    XMVECTOR parallel;
    XMVECTOR perpendicular;
    // The parallel part is n(v·n) = (0, 3, 0) and the perpendicular part is the remainder, so the
    // two add up to the input. The normal has to be of unit length for this.
    XMVector3ComponentsFromNormal(&parallel, &perpendicular, XMVectorSet(2, 3, 4, 0), XMVectorSet(0, 1, 0, 0));
    EXPECT_VECTOR_EQ(parallel, 0, 3, 0, 0);
    EXPECT_VECTOR_EQ(perpendicular, 2, 0, 4, 0);
}

TEST(XnaMathVectorFamilies, TwoDimensionalLinesMeetOrAreParallelOrTheSame)
{
    // Each line is given by two points. These two are y = x and x + y = 2, which cross at (1, 1).
    const XMVECTOR meet = XMVector2IntersectLine(XMVectorSet(0, 0, 0, 0), XMVectorSet(2, 2, 0, 0),
                                                 XMVectorSet(0, 2, 0, 0), XMVectorSet(2, 0, 0, 0));
    EXPECT_FLOAT_EQ(XMVectorGetX(meet), 1.0f);
    EXPECT_FLOAT_EQ(XMVectorGetY(meet), 1.0f);
    // The two failures are told apart: parallel lines that never meet give NaN, and the same line
    // given twice gives infinity.
    EXPECT_TRUE(XMVector2IsNaN(XMVector2IntersectLine(XMVectorSet(0, 0, 0, 0), XMVectorSet(1, 0, 0, 0),
                                                      XMVectorSet(0, 1, 0, 0), XMVectorSet(1, 1, 0, 0))));
    EXPECT_TRUE(XMVector2IsInfinite(XMVector2IntersectLine(XMVectorSet(0, 0, 0, 0), XMVectorSet(1, 0, 0, 0),
                                                           XMVectorSet(2, 0, 0, 0), XMVectorSet(3, 0, 0, 0))));
}

TEST(XnaMathVectorFamilies, TransformsOfPointsAndDirections)
{
    // Vectors are rows, so the last row holds the translation (10, 20, 30). Its w of 2 makes the
    // divide in the Coord forms visible.
    const XMMATRIX m(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 2);
    // The point is read as (1, 1, 0, 1) whatever z and w hold, giving x = 2 + 10 and y = 3 + 20.
    // TransformCoord then divides by w = 2, and TransformNormal leaves the translation out.
    EXPECT_VECTOR_EQ(XMVector2Transform(XMVectorSet(1, 1, 9, 9), m), 12, 23, 30, 2);
    EXPECT_VECTOR_EQ(XMVector2TransformCoord(XMVectorSet(1, 1, 9, 9), m), 6, 11.5f, 15, 1);
    EXPECT_VECTOR_EQ(XMVector2TransformNormal(XMVectorSet(1, 1, 9, 9), m), 2, 3, 0, 0);
    EXPECT_VECTOR_EQ(XMVector3Transform(XMVectorSet(1, 1, 1, 9), m), 12, 23, 34, 2);
    EXPECT_VECTOR_EQ(XMVector3TransformCoord(XMVectorSet(1, 1, 1, 9), m), 6, 11.5f, 17, 1);
    EXPECT_VECTOR_EQ(XMVector4Transform(XMVectorSet(1, 1, 1, 0), m), 2, 3, 4, 0);
    const XMFLOAT3 points[3] = {{1, 1, 1}, {0, 0, 0}, {-1, 0, 2}};
    XMFLOAT4 out[3];
    // Strides are in bytes, so input and output may have different element sizes. The third point,
    // (-1, 0, 2), gives x = -2 + 10 = 8 and z = 8 + 30 = 38.
    XMVector3TransformStream(out, sizeof(XMFLOAT4), points, sizeof(XMFLOAT3), 3, m);
    EXPECT_EQ(out[2].x, 8.0f);
    EXPECT_EQ(out[2].z, 38.0f);
    XMFLOAT3 coords[3];
    XMVector3TransformCoordStream(coords, sizeof(XMFLOAT3), points, sizeof(XMFLOAT3), 3, m);
    EXPECT_EQ(coords[1].y, 10.0f);
}

TEST(XnaMathVectorFamilies, IntegerConversionsSaturateAndScale)
{
    // The second argument is a binary exponent to divide by: with 2, the integer 4 becomes 4 / 2²
    // = 1. The cast is needed because the setter takes unsigned values; the bits still read back
    // as -8.
    EXPECT_VECTOR_EQ(XMConvertVectorIntToFloat(XMVectorSetInt(4, static_cast<uint32_t>(-8), 1, 0), 2), 1, -2, 0.25f, 0);
    // In this direction the exponent multiplies: 1.75 * 2 = 3.5, cut towards zero to 3, and -3.5
    // to -3. 1e20 saturates at the largest integer and NaN becomes 0.
    const XMVECTOR ints = XMConvertVectorFloatToInt(XMVectorSet(1.75f, -1.75f, 1e20f, kNaN), 1);
    EXPECT_EQ(static_cast<int32_t>(XMVectorGetIntX(ints)), 3);
    EXPECT_EQ(static_cast<int32_t>(XMVectorGetIntY(ints)), -3);
    EXPECT_EQ(static_cast<int32_t>(XMVectorGetIntZ(ints)), INT32_MAX);
    EXPECT_EQ(XMVectorGetIntW(ints), 0u);
    // The unsigned form clamps at both ends, -1 to 0 and 5e9 to the maximum, since neither fits.
    const XMVECTOR uints = XMConvertVectorFloatToUInt(XMVectorSet(-1, 5e9f, 2.5f, 0), 0);
    EXPECT_EQ(XMVectorGetIntX(uints), 0u);
    EXPECT_EQ(XMVectorGetIntY(uints), UINT32_MAX);
    EXPECT_EQ(XMVectorGetIntZ(uints), 2u);
    // 0xFFFFFFFF has more bits than a float can hold and rounds to 2^32; halving that gives
    // 2147483648.
    EXPECT_VECTOR_EQ(XMConvertVectorUIntToFloat(XMVectorSetInt(0xFFFFFFFFu, 2, 0, 0), 1), 2147483648.0f, 1, 0, 0);
}

// The robust normalisation that XMVector3Normalize's remarks give, written as they write it.
XMVECTOR XMVector3NormalizeRobust(FXMVECTOR V)
{
    XMVECTOR vAbs = XMVectorAbs(V);
    // The largest magnitude among x, y and z, repeated in all components; w plays no part.
    XMVECTOR max0 = XMVectorMax(XMVectorMax(XMVectorSplatX(vAbs), XMVectorSplatY(vAbs)), XMVectorSplatZ(vAbs));
    // After this no component of x, y, z exceeds 1 in size, so the squared length lies between 1
    // and 3 and cannot overflow. For (3e30, 4e30, 0) it leaves (0.75, 1, 0), whose length is 1.25,
    // giving 0.6 and 0.8. A zero vector becomes NaN here.
    XMVECTOR normalized = XMVectorDivide(V, max0);
    // The mask is all ones unless the largest magnitude is 0, where it is all zeros.
    XMVECTOR mask = XMVectorNotEqual(g_XMZero, max0);
    normalized = XMVectorAndInt(normalized, mask);
    normalized = XMVectorDivide(normalized, XMVectorSqrt(XMVector3LengthSq(normalized)));
    // The mask is needed a second time: for a zero vector the division just above is 0 / 0 again,
    // and only this step turns the NaN back into zero.
    return XMVectorAndInt(normalized, mask);
}

TEST(XnaMathVectorFamilies, TheDocumentedRobustNormalizationBuildsAndHandlesHugeAndZeroVectors)
{
    // The plain form's squared length overflows here; the robust one stays finite.
    EXPECT_TRUE(XMVector3IsNaN(XMVector3Normalize(XMVectorSet(3e30f, 4e30f, 0, 0))));
    const XMVECTOR robust = XMVector3NormalizeRobust(XMVectorSet(3e30f, 4e30f, 0, 0));
    EXPECT_FLOAT_EQ(XMVectorGetX(robust), 0.6f);
    EXPECT_FLOAT_EQ(XMVectorGetY(robust), 0.8f);
    EXPECT_VECTOR_EQ(XMVector3NormalizeRobust(XMVectorZero()), 0, 0, 0, 0);
    // The global constants convert to XMVECTOR implicitly, so they can be passed like any other
    // vector.
    EXPECT_EQ(XMVectorGetIntX(g_XMInfinity), 0x7F800000u);
    EXPECT_VECTOR_EQ(g_XMIdentityR2, 0, 0, 1, 0);
}

TEST(XnaMathVectorFamilies, TypedConstantsTakePartInArithmetic)
{
    const XMVECTORF32 half = {{{0.5f, 0.5f, 0.5f, 0.5f}}};
    const XMVECTOR v = XMVectorSet(1, 2, 3, 4);
    // The typed constant works on either side of an operator, here on the right and below on the
    // left.
    EXPECT_VECTOR_EQ(v * half, 0.5f, 1, 1.5f, 2);
    EXPECT_VECTOR_EQ(half + v, 1.5f, 2.5f, 3.5f, 4.5f);
    EXPECT_VECTOR_EQ(v * 2.0f - v, 1, 2, 3, 4);
    XMVECTOR w = v;
    w += half;
    EXPECT_VECTOR_EQ(w, 1.5f, 2.5f, 3.5f, 4.5f);
    // The same object also converts to a pointer to its four floats, which allows reading one by
    // index.
    EXPECT_EQ(static_cast<const float*>(half)[2], 0.5f);
}

} // namespace
