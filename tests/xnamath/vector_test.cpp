/*
 * Checks the vector half of the maths kit against results worked out by hand, from memory layout
 * through arithmetic, products and normalising to stores and scalar comparison. Each test builds
 * its inputs afresh and shares no state, so order does not matter. EXPECT_VECTOR_EQ stores the
 * vector to four floats and compares them with ==, so there is no tolerance, but -0 and +0 count
 * as equal. Many inputs carry a conspicuous w, which shows whether an operation reads, ignores or
 * overwrites the fourth lane.
 */
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xnamath_expect.h"

namespace {

TEST(XnaMathVector, ValuesAreSixteenByteAlignedFourFloatRegisters)
{
    static_assert(sizeof(XMVECTOR) == 16 && alignof(XMVECTOR) == 16);
    static_assert(sizeof(XMMATRIX) == 64 && alignof(XMMATRIX) == 16);
    static_assert(sizeof(XMFLOAT2) == 8 && sizeof(XMFLOAT3) == 12 && sizeof(XMFLOAT4) == 16);
    static_assert(sizeof(XMFLOAT4X4) == 64);
    // The char takes offset 0, so 16-byte alignment must push v past 15 bytes of padding to offset
    // 16.
    struct Holder {
        char before;
        XMVECTOR v;
    };
    static_assert(offsetof(Holder, v) == 16);
}

TEST(XnaMathVector, SetKeepsComponentOrderAndGettersReadEachLane)
{
    const XMVECTOR v = XMVectorSet(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_VECTOR_EQ(v, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(XMVectorGetX(v), 1.0f);
    EXPECT_EQ(XMVectorGetY(v), 2.0f);
    EXPECT_EQ(XMVectorGetZ(v), 3.0f);
    EXPECT_VECTOR_EQ(XMVectorZero(), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(XnaMathVector, ArithmeticWorksOnAllFourComponents)
{
    const XMVECTOR a = XMVectorSet(1.0f, 2.0f, 3.0f, 4.0f);
    // These values and their results are exact in binary, so rounding cannot blur the comparison.
    const XMVECTOR b = XMVectorSet(0.5f, -1.0f, 2.0f, 8.0f);
    EXPECT_VECTOR_EQ(XMVectorAdd(a, b), 1.5f, 1.0f, 5.0f, 12.0f);
    EXPECT_VECTOR_EQ(XMVectorSubtract(a, b), 0.5f, 3.0f, 1.0f, -4.0f);
    EXPECT_VECTOR_EQ(XMVectorScale(a, -3.0f), -3.0f, -6.0f, -9.0f, -12.0f);
}

TEST(XnaMathVector, DotReadsXyzOnlyAndFillsEveryLane)
{
    // 1*4 + 2*5 + 3*6 = 32; if w took part, 100*7 would raise it to 732.
    const XMVECTOR dot = XMVector3Dot(XMVectorSet(1.0f, 2.0f, 3.0f, 100.0f), XMVectorSet(4.0f, 5.0f, 6.0f, 7.0f));
    EXPECT_VECTOR_EQ(dot, 32.0f, 32.0f, 32.0f, 32.0f);
}

TEST(XnaMathVector, DotSumsInXyzOrder)
{
    // (1e8 + -1e8) + 1 = 1, whereas 1e8 + (-1e8 + 1) would round to 0.
    const XMVECTOR dot = XMVector3Dot(XMVectorSet(1e8f, -1e8f, 1.0f, 0.0f), XMVectorSet(1.0f, 1.0f, 1.0f, 0.0f));
    // Floats near 1e8 are 8 apart, so a 1 added to -1e8 first would be lost.
    EXPECT_EQ(XMVectorGetX(dot), 1.0f);
}

struct CrossCase {
    float a[4];
    float b[4];
    float expected[4];
};

TEST(XnaMathVector, CrossFollowsTheComponentFormulaWithWZero)
{
    // Swapping the axes in the second row flips the sign, the third gives (-3, 6, -3) with w
    // cleared despite inputs of 5 and 9, and the parallel vectors in the last give zero.
    const CrossCase cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, -1, 0}},
        {{2, 3, 4, 5}, {5, 6, 7, 9}, {3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5, 0}},
        {{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 0, 0}},
    };
    for (const CrossCase& c : cases) {
        const XMVECTOR cross = XMVector3Cross(XMVectorSet(c.a[0], c.a[1], c.a[2], c.a[3]),
                                              XMVectorSet(c.b[0], c.b[1], c.b[2], c.b[3]));
        EXPECT_VECTOR_EQ(cross, c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
    }
}

TEST(XnaMathVector, NormalizeDividesAllFourComponentsByTheXyzLength)
{
    // The length is sqrt(9 + 16) = 5, leaving w out, yet w is still divided: 10 / 5 = 2.
    EXPECT_VECTOR_EQ(XMVector3Normalize(XMVectorSet(3.0f, 0.0f, -4.0f, 10.0f)), 0.6f, 0.0f, -0.8f, 2.0f);
    const float length = std::sqrt(1.0f + 4.0f + 4.0f);
    EXPECT_VECTOR_EQ(XMVector3Normalize(XMVectorSet(1.0f, 2.0f, 2.0f, 1.0f)), 1.0f / length, 2.0f / length,
                     2.0f / length, 1.0f / length);
    EXPECT_VECTOR_EQ(XMVector3Length(XMVectorSet(3.0f, 0.0f, -4.0f, 10.0f)), 5.0f, 5.0f, 5.0f, 5.0f);
}

TEST(XnaMathVector, NormalizeTurnsAZeroLengthVectorIntoZero)
{
    // Here w is 1 but the xyz length is 0, so w must be cleared too rather than kept or divided by
    // zero.
    EXPECT_VECTOR_EQ(XMVector3Normalize(XMVectorSet(0.0f, 0.0f, 0.0f, 1.0f)), 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_VECTOR_EQ(XMVector3Normalize(XMVectorSet(-0.0f, 0.0f, -0.0f, 0.0f)), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(XnaMathVector, EqualAndIsInfiniteLookAtXyzOnly)
{
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(XMVector3Equal(XMVectorSet(1, 2, 3, 4), XMVectorSet(1, 2, 3, -4)));
    EXPECT_FALSE(XMVector3Equal(XMVectorSet(1, 2, 3, 4), XMVectorSet(1, 2, 3.5f, 4)));
    // Equality is numeric, not bitwise: -0 matches +0.
    EXPECT_TRUE(XMVector3Equal(XMVectorSet(-0.0f, 0, 0, 0), XMVectorZero()));
    EXPECT_TRUE(XMVector3IsInfinite(XMVectorSet(0, -infinity, 0, 0)));
    EXPECT_TRUE(XMVector3IsInfinite(XMVectorSet(0, 0, infinity, 0)));
    EXPECT_FALSE(XMVector3IsInfinite(XMVectorSet(0, 0, 0, infinity)));
    // NaN is not infinite, and 1e38 is still below the largest float, about 3.4e38.
    EXPECT_FALSE(XMVector3IsInfinite(XMVectorSet(std::numeric_limits<float>::quiet_NaN(), 1e38f, 0, 0)));
}

TEST(XnaMathVector, TransformNormalUsesTheFirstThreeRowsAndIgnoresW)
{
    // The result is row 0 - row 1 + 2 * row 2 = (14, 16, 18, 20). The large fourth row would swamp
    // it if the input's w of 55 were used.
    const XMMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1000, 2000, 3000, 4000);
    const XMVECTOR v = XMVectorSet(1.0f, -1.0f, 2.0f, 55.0f);
    EXPECT_VECTOR_EQ(XMVector3TransformNormal(v, m), 1 - 5 + 18.0f, 2 - 6 + 20.0f, 3 - 7 + 22.0f, 4 - 8 + 24.0f);
}

TEST(XnaMathVector, StoreFloat4WritesAllFourComponentsInOrder)
{
    // Starts at zero, which none of the stored values equals, so a component left unwritten fails
    // its check.
    XMFLOAT4 four(0.0f, 0.0f, 0.0f, 0.0f);
    XMStoreFloat4(&four, XMVectorSet(1.5f, -2.0f, 3.0f, 4.0f));
    EXPECT_EQ(four.x, 1.5f);
    EXPECT_EQ(four.y, -2.0f);
    EXPECT_EQ(four.z, 3.0f);
    EXPECT_EQ(four.w, 4.0f);
}

TEST(XnaMathVector, ScalarNearEqualIncludesTheTolerance)
{
    // The difference is exactly 0.5, so this passes only if the bound itself is accepted.
    EXPECT_TRUE(XMScalarNearEqual(1.0f, 1.5f, 0.5f));
    EXPECT_TRUE(XMScalarNearEqual(-1.0f, -1.25f, 0.5f));
    EXPECT_FALSE(XMScalarNearEqual(1.0f, 1.75f, 0.5f));
}

} // namespace
