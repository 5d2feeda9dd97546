// Scalar helpers and the per-component powers, logarithms and trigonometric functions, against
// double-precision values: within 2 ULP, the estimate forms included.
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "xnamath_expect.h"
#include "xnamath_ulp.h"

namespace {

// One row of the table: a vector function, a double-precision reference for it and the four inputs
// that fill one vector. A single call therefore exercises four different values, and mixing up
// components would show.
struct UnaryCase {
    const char* name;
    XMVECTOR (*function)(FXMVECTOR);
    // A plain function pointer is enough, since the lambdas in the table capture nothing and
    // convert to it.
    double (*reference)(double);
    // Each value must lie in the function's domain, for example within -1..1 for ASin and above 0
    // for the logarithms.
    float inputs[4];
};

// A named wrapper with a single signature, because std::exp2 is overloaded. The rows for Exp2 and
// Exp share it.
double Exp2(double x)
{
    return std::exp2(x);
}

// Standard C++ has no exp10, so the reference goes through pow in double precision.
double Exp10(double x)
{
    return std::pow(10.0, x);
}

// XMVectorExp and XMVectorLog work in base two here, not base e; the natural forms are ExpE and
// LogE. A new row needs nothing else, as the loop below picks it up.
const UnaryCase kUnaryCases[] = {
    {"Sin", XMVectorSin, [](double x) { return std::sin(x); }, {0.0f, 0.5f, -2.0f, 3.0f}},
    {"SinEst", XMVectorSinEst, [](double x) { return std::sin(x); }, {0.1f, 1.5f, -1.0f, 2.5f}},
    {"Cos", XMVectorCos, [](double x) { return std::cos(x); }, {0.0f, 0.5f, -2.0f, 3.0f}},
    {"CosEst", XMVectorCosEst, [](double x) { return std::cos(x); }, {0.1f, 1.0f, -1.0f, 2.5f}},
    {"Tan", XMVectorTan, [](double x) { return std::tan(x); }, {0.0f, 0.5f, -1.0f, 1.2f}},
    {"ASin", XMVectorASin, [](double x) { return std::asin(x); }, {0.0f, 0.5f, -1.0f, 0.99f}},
    {"ACos", XMVectorACos, [](double x) { return std::acos(x); }, {0.0f, 0.5f, -1.0f, 0.99f}},
    {"ATan", XMVectorATan, [](double x) { return std::atan(x); }, {0.0f, 0.5f, -10.0f, 1e6f}},
    {"SinH", XMVectorSinH, [](double x) { return std::sinh(x); }, {0.0f, 0.5f, -2.0f, 5.0f}},
    {"CosH", XMVectorCosH, [](double x) { return std::cosh(x); }, {0.0f, 0.5f, -2.0f, 5.0f}},
    {"TanH", XMVectorTanH, [](double x) { return std::tanh(x); }, {0.0f, 0.5f, -2.0f, 5.0f}},
    {"Exp2", XMVectorExp2, Exp2, {0.0f, 0.5f, -3.0f, 10.25f}},
    {"Exp (two to the power)", XMVectorExp, Exp2, {1.0f, 2.5f, -1.0f, 20.0f}},
    {"ExpE", XMVectorExpE, [](double x) { return std::exp(x); }, {0.0f, 1.0f, -3.0f, 10.0f}},
    {"Exp10", XMVectorExp10, Exp10, {0.0f, 1.0f, -3.0f, 2.5f}},
    {"Log2", XMVectorLog2, [](double x) { return std::log2(x); }, {1.0f, 8.0f, 0.3f, 1e6f}},
    {"Log (base two)", XMVectorLog, [](double x) { return std::log2(x); }, {2.0f, 0.5f, 3.0f, 1e-3f}},
    {"LogE", XMVectorLogE, [](double x) { return std::log(x); }, {1.0f, 2.718f, 0.3f, 1e6f}},
    {"Log10", XMVectorLog10, [](double x) { return std::log10(x); }, {1.0f, 100.0f, 0.3f, 1e6f}},
};

TEST(XnaMathTranscendental, EveryFunctionIsWithinTwoUlpOfTheExactValue)
{
    for (const UnaryCase& c : kUnaryCases) {
        const auto result = Components(c.function(XMVectorSet(c.inputs[0], c.inputs[1], c.inputs[2], c.inputs[3])));
        // The float input widens to double exactly, so the reference sees the same argument. Its
        // result is rounded to float only once, just before the comparison.
        for (int i = 0; i < 4; ++i)
            EXPECT_WITHIN_ULP(result[i], static_cast<float>(c.reference(c.inputs[i])), 2)
                << c.name << "(" << c.inputs[i] << ")";
    }
}

TEST(XnaMathTranscendental, ATan2FollowsTheDocumentedTableOfSpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The first vector holds y and the second x. Taking atan(y / x) alone would fail here: 0 / -1
    // would give -0 instead of pi, and infinity / infinity would give NaN instead of pi/4.
    const auto result = Components(
        XMVectorATan2(XMVectorSet(0.0f, 1.0f, inf, -inf), XMVectorSet(-1.0f, 0.0f, inf, 1.0f)));
    EXPECT_FLOAT_EQ(result[0], XM_PI) << "y = 0, x < 0";
    EXPECT_FLOAT_EQ(result[1], XM_PIDIV2) << "y > 0, x = 0";
    EXPECT_FLOAT_EQ(result[2], XM_PIDIV4) << "both +infinity";
    EXPECT_FLOAT_EQ(result[3], -XM_PIDIV2) << "y = -infinity, x finite";
}

TEST(XnaMathTranscendental, NaNPropagates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(XMVector4IsNaN(XMVectorSin(XMVectorReplicate(nan))));
    // Here the NaN is not passed along but created, by the square root of a negative number.
    EXPECT_TRUE(XMVector4IsNaN(XMVectorSqrt(XMVectorReplicate(-1.0f))));
    EXPECT_TRUE(XMVector4IsNaN(XMVectorAdd(XMVectorReplicate(nan), XMVectorReplicate(1.0f))));
}

TEST(XnaMathTranscendental, PowSinCosAndTheScalarForms)
{
    // Component by component: 2 cubed is 8, 9 to the 0.5 is 3, 4 to the -1 is 0.25 and 1 to any
    // power is 1.
    EXPECT_VECTOR_EQ(XMVectorPow(XMVectorSet(2.0f, 9.0f, 4.0f, 1.0f), XMVectorSet(3.0f, 0.5f, -1.0f, 100.0f)), 8.0f,
                     3.0f, 0.25f, 1.0f);
    XMVECTOR s;
    XMVECTOR c;
    XMVectorSinCos(&s, &c, XMVectorReplicate(0.75f));
    // These comparisons are exact, so the vector and scalar forms must give the very float that
    // std::sin and std::cos return for a float argument.
    EXPECT_EQ(XMVectorGetX(s), std::sin(0.75f));
    EXPECT_EQ(XMVectorGetX(c), std::cos(0.75f));
    float fs;
    float fc;
    XMScalarSinCos(&fs, &fc, 0.75f);
    EXPECT_EQ(fs, std::sin(0.75f));
    EXPECT_EQ(fc, std::cos(0.75f));
    XMScalarSinCosEst(&fs, &fc, 0.75f);
    // The estimate gets 2 ULP against the double-precision value. 0.75 and 0.5 are exact in
    // binary, so the float and double calls share the same argument.
    EXPECT_WITHIN_ULP(fs, static_cast<float>(std::sin(0.75)), 2);
    EXPECT_WITHIN_ULP(XMScalarACos(0.5f), static_cast<float>(std::acos(0.5)), 2);
    EXPECT_WITHIN_ULP(XMScalarASinEst(0.5f), static_cast<float>(std::asin(0.5)), 2);
}

// Both angles are in radians; expected is the same direction brought into -pi..pi.
struct ModAngleCase {
    float angle;
    float expected;
};

TEST(XnaMathScalar, ModAngleBringsAnglesIntoMinusPiToPi)
{
    // 3 pi + 0.5 loses two full turns, 4 pi, and lands at -pi + 0.5; removing only one turn would
    // leave it above pi.
    const ModAngleCase cases[] = {{0.0f, 0.0f},
                                  {XM_2PI + 1.0f, 1.0f},
                                  {-XM_2PI - 1.0f, -1.0f},
                                  {3.0f * XM_PI + 0.5f, -XM_PI + 0.5f},
                                  {10.0f * XM_2PI, 0.0f}};
    for (const ModAngleCase& c : cases) {
        // Near 10 turns, about 62.8, neighbouring floats are some 3.8e-6 apart, so the rounded
        // input alone uses up part of the 1e-5. The vector form has to meet the same bound.
        EXPECT_NEAR(XMScalarModAngle(c.angle), c.expected, 1e-5f) << c.angle;
        EXPECT_NEAR(XMVectorGetX(XMVectorModAngles(XMVectorReplicate(c.angle))), c.expected, 1e-5f) << c.angle;
    }
}

TEST(XnaMathScalar, NearEqualConversionsAndMinMax)
{
    // The differences are about 1e-5 and 1e-3, one on each side of the 1e-4 epsilon.
    EXPECT_TRUE(XMScalarNearEqual(1.0f, 1.00001f, 0.0001f));
    EXPECT_FALSE(XMScalarNearEqual(1.0f, 1.001f, 0.0001f));
    EXPECT_FLOAT_EQ(XMConvertToRadians(180.0f), XM_PI);
    EXPECT_FLOAT_EQ(XMConvertToDegrees(XM_PIDIV2), 90.0f);
    // The int and float calls show that XMMin and XMMax are not tied to one type.
    EXPECT_EQ(XMMin(3, -2), -2);
    EXPECT_EQ(XMMax(3.0f, 4.0f), 4.0f);
    // The products of rounded constants may miss 1 by a bit, so the check allows a few ULP.
    EXPECT_FLOAT_EQ(XM_PI * XM_1DIVPI, 1.0f);
    EXPECT_FLOAT_EQ(XM_2PI * XM_1DIV2PI, 1.0f);
    EXPECT_FLOAT_EQ(XM_PIDIV4 * 4.0f, XM_PI);
}

} // namespace
