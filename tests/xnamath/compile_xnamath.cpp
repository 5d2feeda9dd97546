// A program written against <xnamath.h> as the June 2010 SDK's samples use it, global names
// only: it builds, and the calls those samples make give the documented values.
#include <xnamath.h>

#include <gtest/gtest.h>

namespace {

XMFINLINE XMVECTOR Doubled(FXMVECTOR V)
{
    return XMVectorAdd(V, V);
}

// The three matrices are stored transposed, because the library treats points as rows while a
// shader's constant buffer by default reads matrices column by column.
struct ConstantBuffer {
    XMMATRIX mWorld;
    XMMATRIX mView;
    XMMATRIX mProjection;
    XMFLOAT4 vLightDir[2];
    XMFLOAT4 vOutputColor;
};

TEST(XnaMathNames, TheTutorialCallsCompileAndCompute)
{
    ConstantBuffer cb;
    const XMVECTOR eye = XMVectorSet(0.0f, 4.0f, -10.0f, 0.0f);
    const XMVECTOR at = XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f);
    const XMVECTOR up = XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f);
    cb.mView = XMMatrixTranspose(XMMatrixLookAtLH(eye, at, up));
    cb.mProjection = XMMatrixTranspose(XMMatrixPerspectiveFovLH(XM_PIDIV4, 640.0f / 480.0f, 0.01f, 100.0f));
    const XMMATRIX spin = XMMatrixRotationZ(-0.5f);
    const XMMATRIX orbit = XMMatrixRotationY(-1.0f);
    const XMMATRIX translate = XMMatrixTranslation(-4.0f, 0.0f, 0.0f);
    const XMMATRIX scale = XMMatrixScaling(0.3f, 0.3f, 0.3f);
    // The leftmost factor acts first: a point is shrunk to 0.3, spun about z, moved 4 along -x,
    // then swung about y. Another order would change the orbit.
    cb.mWorld = XMMatrixTranspose(scale * spin * translate * orbit);
    XMFLOAT4 lightDir(-0.577f, 0.577f, -0.577f, 1.0f);
    const XMMATRIX rotate = XMMatrixRotationY(-2.0f * 0.5f);
    XMVECTOR light = XMLoadFloat4(&lightDir);
    light = XMVector3Transform(light, rotate);
    XMStoreFloat4(&cb.vLightDir[1], light);
    cb.vOutputColor = XMFLOAT4(0, 0, 0, 0);
    EXPECT_NEAR(cb.vLightDir[1].y, 0.577f, 1e-6f) << "a rotation about y keeps y";
    // Undoes the transpose above, since the library's own transforms need the row-vector form.
    const XMMATRIX world = XMMatrixTranspose(cb.mWorld);
    // Scale and spin leave the origin where it is, the translation takes it to (-4, 0, 0), and the
    // rotation about y keeps that distance of 4.
    const XMVECTOR origin = XMVector3TransformCoord(XMVectorZero(), world);
    EXPECT_NEAR(XMVectorGetX(XMVector3Length(origin)), 4.0f, 1e-5f) << "the orbit radius";
    XMVECTOR determinant;
    const XMMATRIX inverse = XMMatrixInverse(&determinant, world);
    // Only the scale changes volume, so the determinant is 0.3 * 0.3 * 0.3 = 0.027.
    EXPECT_NEAR(XMVectorGetX(determinant), 0.027f, 1e-6f);
    EXPECT_TRUE(XMMatrixIsIdentity(XMMatrixIdentity()));
    // origin already holds the point in world space, so the inverse must bring its x back to 0.
    EXPECT_NEAR(XMVectorGetX(XMVector3TransformCoord(origin, inverse)), 0.0f, 1e-5f);
    uint32_t record = 0;
    XMVectorGreaterR(&record, XMVectorSplatOne(), XMVectorZero());
    EXPECT_TRUE(XMComparisonAllTrue(record));
    const XMVECTORF32 constant = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(XMVectorGetZ(constant), 3.0f);
    // Indices 0 to 3 select from the first vector, so 3, 2, 1, 0 reverses constant and puts its w,
    // 4, in x.
    const XMVECTOR control = XMVectorPermuteControl(3, 2, 1, 0);
    EXPECT_EQ(XMVectorGetX(XMVectorPermute(constant, XMVectorZero(), control)), 4.0f);
    XMCOLOR color(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(color), 0xFFFF0000u);
    XMDHEN3 packed(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(XMVectorGetZ(XMLoadDHen3(&packed)), 3.0f);
    float sine;
    float cosine;
    XMScalarSinCos(&sine, &cosine, XM_PIDIV2);
    EXPECT_NEAR(sine, 1.0f, 1e-7f);
    EXPECT_EQ(XMVectorGetY(Doubled(constant)), 4.0f);
}

} // namespace
