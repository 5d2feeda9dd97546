// Distances in units in the last place, for results checked against a bound rather than exactly.
#pragma once

#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

// The number of floats between a and b (0 when equal, including +0 and -0).
inline int64_t UlpDistance(float a, float b)
{
    auto ordered = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, sizeof(i));
        return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
    };
    return std::llabs(ordered(a) - ordered(b));
}

#define EXPECT_WITHIN_ULP(actual, expected, ulps)                                                                      \
    EXPECT_LE(UlpDistance((actual), (expected)), (ulps)) << "actual " << (actual) << ", expected " << (expected)

// The documented bound of the processor's reciprocal and reciprocal-square-root estimates.
constexpr double kEstimateRelativeError = 1.5 / 4096.0;
