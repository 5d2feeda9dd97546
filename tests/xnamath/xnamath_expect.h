// Comparisons of kit values against numbers written out in a test.
#pragma once

#include <xnamath.h>

#include <gtest/gtest.h>

#include <array>

inline std::array<float, 4> Components(FXMVECTOR v)
{
    XMFLOAT4 stored;
    XMStoreFloat4(&stored, v);
    return {stored.x, stored.y, stored.z, stored.w};
}

inline std::array<float, 16> Elements(CXMMATRIX m)
{
    XMFLOAT4X4 stored;
    XMStoreFloat4x4(&stored, m);
    std::array<float, 16> elements;
    for (int i = 0; i < 16; ++i)
        elements[i] = stored.m[i / 4][i % 4];
    return elements;
}

// Bit-exact equality: the kit must do the same float arithmetic as the hand computation.
#define EXPECT_VECTOR_EQ(v, x, y, z, w) EXPECT_EQ(Components(v), (std::array<float, 4> {x, y, z, w}))

#define EXPECT_MATRIX_EQ(m, ...) EXPECT_EQ(Elements(m), (std::array<float, 16> {__VA_ARGS__}))

// For results built from sines and cosines, where a hand computation can round differently.
inline void ExpectMatrixNear(CXMMATRIX actual, const std::array<float, 16>& expected, float tolerance = 1e-6f)
{
    const std::array<float, 16> elements = Elements(actual);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(elements[i], expected[i], tolerance) << "element m[" << i / 4 << "][" << i % 4 << "]";
}
