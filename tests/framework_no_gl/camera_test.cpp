#include "camera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

std::array<float, 4> Components(const XMVECTOR& v)
{
    XMFLOAT4 stored;
    XMStoreFloat4(&stored, v);
    return {stored.x, stored.y, stored.z, stored.w};
}

std::array<float, 16> Elements(const XMMATRIX& m)
{
    XMFLOAT4X4 stored;
    XMStoreFloat4x4(&stored, m);
    std::array<float, 16> elements;
    for (int i = 0; i < 16; ++i)
        elements[i] = stored.m[i / 4][i % 4];
    return elements;
}

void ExpectNear(const std::array<float, 4>& actual, const std::array<float, 4>& expected, float tolerance = 1e-6f)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component "
                                                       << "xyzw"[i];
}

void ExpectNear(const XMMATRIX& actual, const std::array<float, 16>& expected, float tolerance = 1e-5f)
{
    const std::array<float, 16> elements = Elements(actual);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(elements[i], expected[i], tolerance) << "element m[" << i / 4 << "][" << i % 4 << "]";
}

const std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Camera, ConstructionGivesTheDefaultAxesAndIdentityMatrices)
{
    Camera camera;
    EXPECT_EQ(Components(camera.mPosition), (std::array<float, 4> {0, 0, 0, 1}));
    EXPECT_EQ(Components(camera.mRight), (std::array<float, 4> {1, 0, 0, 1}));
    EXPECT_EQ(Components(camera.mUp), (std::array<float, 4> {0, 1, 0, 1}));
    EXPECT_EQ(Components(camera.mForward), (std::array<float, 4> {0, 0, 1, 1}));
    EXPECT_EQ(Elements(camera.GetView()), kIdentity);
    EXPECT_EQ(Elements(camera.GetProjection()), kIdentity);
}

TEST(Camera, RebuildWithoutOtherCallsGivesTheIdentityView)
{
    Camera camera;
    camera.RebuildView();
    EXPECT_EQ(Elements(camera.GetView()), kIdentity);
}

TEST(Camera, IsSixteenByteAlignedOnTheStackAndTheHeap)
{
    static_assert(alignof(Camera) == 16);
    Camera local;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&local) % 16, 0u);
    std::unique_ptr<Camera> heap(new Camera);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(heap.get()) % 16, 0u);
}

TEST(Camera, DemoPlacementLooksAtTheOriginFromAbove)
{
    // Position (0, 20, -50), up (0, 1, 0), aimed at the origin: forward = (0, -20, 50) / sqrt(2900).
    Camera camera;
    camera.SetPosition(XMVectorSet(0.0f, 20.0f, -50.0f, 0.0f));
    camera.SetUpVector(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f));
    camera.SetTarget(XMVectorSet(0.0f, 0.0f, 0.0f, 0.0f));
    camera.RebuildView();

    const float distance = std::sqrt(2900.0f);
    const float fy = -20.0f / distance;
    const float fz = 50.0f / distance;
    ExpectNear(Components(camera.mForward), {0, fy, fz, 0});
    ExpectNear(Components(camera.mRight), {1, 0, 0, 0});
    ExpectNear(Components(camera.mUp), {0, fz, -fy, 0});
    ExpectNear(camera.GetView(), {1, 0, 0, 0, 0, fz, fy, 0, 0, -fy, fz, 0, 0, 0, distance, 1});

    // The origin lies straight ahead at the camera's distance.
    const XMMATRIX origin(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    ExpectNear(Components(XMMatrixMultiply(origin, camera.GetView()).r[0]), {0, 0, distance, 1}, 1e-4f);
}

TEST(Camera, SetTargetMeasuresFromThePositionWithoutNormalising)
{
    Camera camera;
    camera.SetPosition(XMVectorSet(1.0f, 2.0f, 3.0f, 1.0f));
    camera.SetTarget(XMVectorSet(4.0f, 6.0f, 3.0f, 1.0f));
    EXPECT_EQ(Components(camera.mForward), (std::array<float, 4> {3, 4, 0, 0}));
    EXPECT_EQ(Components(camera.mRight), (std::array<float, 4> {1, 0, 0, 1}));
    EXPECT_EQ(Components(camera.mUp), (std::array<float, 4> {0, 1, 0, 1}));
}

TEST(Camera, TargetAtThePositionLeavesZeroAxesAndZeroViewColumns)
{
    Camera camera;
    camera.SetPosition(XMVectorSet(5.0f, 6.0f, 7.0f, 1.0f));
    camera.SetTarget(XMVectorSet(5.0f, 6.0f, 7.0f, 1.0f));
    camera.RebuildView();
    EXPECT_EQ(Components(camera.mForward), (std::array<float, 4> {0, 0, 0, 0}));
    EXPECT_EQ(Components(camera.mRight), (std::array<float, 4> {0, 0, 0, 0}));
    EXPECT_EQ(Components(camera.mUp), (std::array<float, 4> {0, 0, 0, 0}));
    EXPECT_EQ(Elements(camera.GetView()), (std::array<float, 16> {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(Camera, MovesAndTurnsReachTheViewOnlyAtTheNextRebuild)
{
    Camera camera;
    camera.RebuildView();
    camera.MoveForward(3.0f);
    camera.MoveRight(2.0f);
    camera.TurnAboutRight(0.2f);
    camera.TurnAboutWorldY(0.3f);
    camera.SetUpVector(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Elements(camera.GetView()), kIdentity);
    camera.RebuildView();
    EXPECT_NE(Elements(camera.GetView()), kIdentity);
}

TEST(Camera, NegativeDistancesMoveLeftAndBackwards)
{
    // Moves work on all four components: the axes' w of 1 is added to the position's w.
    Camera camera;
    camera.MoveRight(-2.0f);
    EXPECT_EQ(Components(camera.GetPosition()), (std::array<float, 4> {-2, 0, 0, -1}));
    camera.MoveForward(-0.5f);
    EXPECT_EQ(Components(camera.GetPosition()), (std::array<float, 4> {-2, 0, -0.5f, -1.5f}));
    camera.RebuildView();
    ExpectNear(camera.GetView(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0.5f, 1});
}

TEST(Camera, GetPositionHandsOutTheMemberItself)
{
    Camera camera;
    camera.GetPosition() = XMVectorSet(9.0f, 8.0f, 7.0f, 6.0f);
    EXPECT_EQ(Components(camera.mPosition), (std::array<float, 4> {9, 8, 7, 6}));
}

TEST(Camera, TurnAboutRightTiltsForwardDownAndUpTowardsIt)
{
    const float angle = 0.25f;
    Camera camera;
    camera.TurnAboutRight(angle);
    ExpectNear(Components(camera.mForward), {0, -std::sin(angle), std::cos(angle), 0});
    ExpectNear(Components(camera.mUp), {0, std::cos(angle), std::sin(angle), 0});
    EXPECT_EQ(Components(camera.mRight), (std::array<float, 4> {1, 0, 0, 1}));
}

TEST(Camera, TurningPastStraightDownTurnsTheCameraOver)
{
    Camera camera;
    for (int step = 0; step < 4; ++step)
        camera.TurnAboutRight(XM_PIDIV2 / 2.0f);
    camera.RebuildView();
    ExpectNear(Components(camera.mForward), {0, 0, -1, 0});
    ExpectNear(Components(camera.mUp), {0, -1, 0, 0});
    ExpectNear(Components(camera.mRight), {1, 0, 0, 0});
    ExpectNear(camera.GetView(), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
}

TEST(Camera, TurnAboutWorldYTurnsForwardAndRightToTheRight)
{
    const float angle = 0.4f;
    Camera camera;
    camera.TurnAboutWorldY(angle);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    EXPECT_EQ(Components(camera.mForward), (std::array<float, 4> {s, 0, c, 0}));
    EXPECT_EQ(Components(camera.mRight), (std::array<float, 4> {c, 0, -s, 0}));
    EXPECT_EQ(Components(camera.mUp), (std::array<float, 4> {0, 1, 0, 0}));
    camera.RebuildView();
    ExpectNear(camera.GetView(), {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1});
}

TEST(Camera, RebuildingTwiceGivesTheSameView)
{
    Camera camera;
    camera.SetPosition(XMVectorSet(0.0f, 20.0f, -50.0f, 0.0f));
    camera.SetUpVector(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f));
    camera.SetTarget(XMVectorSet(0.0f, 0.0f, 0.0f, 0.0f));
    camera.TurnAboutWorldY(0.7f);
    camera.RebuildView();
    const std::array<float, 16> first = Elements(camera.GetView());
    camera.RebuildView();
    ExpectNear(camera.GetView(), first, 1e-6f);
}

TEST(Camera, SetProjectionBuildsTheLeftHandedPerspective)
{
    // The demo's lens: about 60 degrees, aspect 1, planes 1 and 5000.
    Camera camera;
    camera.SetProjection(1.0466667f, 1.0f, 1.0f, 5000.0f);
    const float h = 1.0f / std::tan(0.52333335f);
    const float r = 5000.0f / 4999.0f;
    ExpectNear(camera.GetProjection(), {h, 0, 0, 0, 0, h, 0, 0, 0, 0, r, 1, 0, 0, -r, 0});
    EXPECT_EQ(Elements(camera.GetView()), kIdentity);
}

TEST(Camera, TheSharedInstanceIsOneDefaultCameraMadeAtFirstUse)
{
    Camera* shared = Camera::GetInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Camera::GetInstance(), shared);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(shared) % 16, 0u);
    EXPECT_EQ(Elements(shared->GetView()), kIdentity);
    EXPECT_EQ(Components(shared->mForward), (std::array<float, 4> {0, 0, 1, 1}));
    Camera own;
    EXPECT_NE(&own, shared);
}

using CameraDeathTest = testing::Test;

TEST_F(CameraDeathTest, ProjectionPreconditionsAreDebugAssertions)
{
    Camera camera;
    EXPECT_DEBUG_DEATH(camera.SetProjection(1.0f, 1.0f, 10.0f, 10.000005f), "FarZ, NearZ");
    EXPECT_DEBUG_DEATH(camera.SetProjection(1.0f, 0.0f, 1.0f, 100.0f), "AspectRatio");
    EXPECT_DEBUG_DEATH(camera.SetProjection(0.0f, 1.0f, 1.0f, 100.0f), "FovAngleY");
}

TEST_F(CameraDeathTest, TurningAboutAZeroRightAxisIsADebugAssertion)
{
    Camera camera;
    camera.SetTarget(camera.GetPosition());
    camera.RebuildView();
    EXPECT_DEBUG_DEATH(camera.TurnAboutRight(0.1f), "XMVectorZero");
}

} // namespace
