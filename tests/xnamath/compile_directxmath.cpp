// A program written against the DirectXMath headers, in namespace DirectX, as programs since
// 2012 use them: it builds, and its values match the XNA Math names' (one implementation).
#include <DirectXColors.h>
#include <DirectXMath.h>
#include <DirectXPackedVector.h>

#include <gtest/gtest.h>

namespace {

using namespace DirectX;
using namespace DirectX::PackedVector;

// The parameter types follow DirectXMath's calling convention rule: FXMVECTOR for the first three
// vectors, GXMVECTOR for the fourth, HXMVECTOR for the fifth and sixth. A CXMVECTOR is also
// accepted by reference in the last place.
XMVECTOR XM_CALLCONV Blend(FXMVECTOR a, FXMVECTOR b, FXMVECTOR c, GXMVECTOR d, HXMVECTOR e, CXMVECTOR f)
{
    return XMVectorAdd(XMVectorAdd(XMVectorAdd(a, b), XMVectorAdd(c, d)), XMVectorAdd(e, f));
}

TEST(DirectXMathNames, TheNamespaceFormCompilesAndComputes)
{
    static const XMVECTORF32 kOffset = {{{1.0f, 2.0f, 3.0f, 0.0f}}};
    const XMMATRIX view = XMMatrixLookAtLH(XMVectorSet(0, 1, -5, 1), XMVectorZero(), XMVectorSet(0, 1, 0, 0));
    const XMMATRIX projection = XMMatrixPerspectiveFovLH(XM_PIDIV4, 1.5f, 0.1f, 100.0f);
    XMFLOAT4X4A stored;
    XMStoreFloat4x4A(&stored, XMMatrixMultiply(view, projection));
    EXPECT_NE(stored._11, 0.0f);
    // The digit picks the source vector and the letter its component, so Y comes from the colour's
    // green, 149 / 255, and X stays 1.
    const XMVECTOR moved = XMVectorPermute<XM_PERMUTE_0X, XM_PERMUTE_1Y, XM_PERMUTE_0Z, XM_PERMUTE_1W>(
        kOffset, Colors::CornflowerBlue);
    EXPECT_NEAR(XMVectorGetY(moved), 149.0f / 255.0f, 1e-6f);
    // Six vectors with X = 1 add up to 6.
    EXPECT_EQ(XMVectorGetX(Blend(kOffset, kOffset, kOffset, kOffset, kOffset, kOffset)), 6.0f);
    XMUBYTEN4 packed;
    XMStoreUByteN4(&packed, Colors::White);
    EXPECT_EQ(packed.v, 0xFFFFFFFFu);
    XMCOLOR color(Colors::Red);
    // XMCOLOR packs alpha, red, green and blue from the top byte down.
    EXPECT_EQ(color.c, 0xFFFF0000u);
    EXPECT_EQ(XMVectorGetW(Colors::Transparent), 0.0f);
    EXPECT_TRUE(XMVerifyCPUSupport());
    // Rotating 1, 2, 3, 0 left by one gives 2, 3, 0, 1.
    const XMVECTOR rotated = XMVectorRotateLeft<1>(kOffset);
    EXPECT_EQ(XMVectorGetX(rotated), 2.0f);
}

} // namespace
