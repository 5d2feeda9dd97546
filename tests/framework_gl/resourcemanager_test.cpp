/*
 * Loads textures and models from disk through the one ResourceManager instance and checks what
 * comes back. Tests compare the pointers they get, or wrap the load in a debug output capture and
 * count traces and message boxes. Each load gives objects of its own, so a test releases every
 * view and frees every mesh it received before the fixture frees the effect they were loaded with.
 */
#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include "device_test_support.h"
#include "effect.h"
#include "mesh.h"
#include "resourcemanager.h"

using namespace velmora_test;

namespace {

const char kSpider[] = "/usr/share/assimp/models/OBJ/spider.obj";

class ResourceManagerTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        mpEffect = Effect::Create(mpDeviceManager, "tests/framework_gl/shaders/textured.hlsl", "VSMain", "PSMain", NULL,
                                  NULL, NULL, false);
        ASSERT_NE(mpEffect, nullptr);
    }

    void TearDown() override
    {
        // The effect was made from the base class's device manager, so it goes first.
        Free(mpEffect);
        DeviceTest::TearDown();
    }

    Effect* mpEffect = NULL;
};

TEST_F(ResourceManagerTest, InstanceExistsBeforeAnyUseAndHasItsLoader)
{
    ASSERT_NE(ResourceManager::GetInstance(), nullptr);
    EXPECT_EQ(ResourceManager::GetInstance(), ResourceManager::GetInstance());
    EXPECT_NE(ResourceManager::GetInstance()->mpLoader, nullptr);
    // The instance must hold the running test's device manager, as the textures and meshes loaded
    // here are created through it.
    EXPECT_EQ(ResourceManager::GetInstance()->mpDeviceManager, mpDeviceManager);
}

TEST_F(ResourceManagerTest, LoadingOneImageTwiceGivesTwoViews)
{
    ResourceManager* pResources = ResourceManager::GetInstance();
    ID3D11ShaderResourceView* pFirst = pResources->LoadTexture("/usr/share/assimp/models/OBJ/SpiderTex.jpg");
    ID3D11ShaderResourceView* pSecond = pResources->LoadTexture("/usr/share/assimp/models/OBJ/SpiderTex.jpg");

    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pFirst, pSecond);
    // The views are separate objects, so each needs its own Release.
    pFirst->Release();
    pSecond->Release();
}

TEST_F(ResourceManagerTest, BackslashSeparatesFoldersInTexturePaths)
{
    // The dot folder puts a second backslash into the path, so converting the first one alone
    // would not be enough.
    ID3D11ShaderResourceView* pView = ResourceManager::GetInstance()->LoadTexture(
        "/usr/share/assimp/models/OBJ\\.\\SpiderTex.jpg");
    ASSERT_NE(pView, nullptr);
    pView->Release();
}

TEST_F(ResourceManagerTest, MissingImageTracesOnceAndGivesNull)
{
    DebugOutputCapture capture;
    ID3D11ShaderResourceView* pView = ResourceManager::GetInstance()->LoadTexture("tests/framework_gl/absent.png");
    std::string output = capture.Stop();

    EXPECT_EQ(pView, nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
    // The capture keeps its message box count after Stop. A missing image gives both a trace and a
    // box.
    EXPECT_EQ(capture.MessageBoxCount(), 1);
}

// Unlike a missing image, a missing model is reported by the null result alone, with no message
// box.
TEST_F(ResourceManagerTest, MissingModelGivesNullWithoutMessage)
{
    DebugOutputCapture capture;
    Mesh* pMesh = ResourceManager::GetInstance()->LoadMesh("tests/framework_gl/absent.obj", mpEffect);
    capture.Stop();

    EXPECT_EQ(pMesh, nullptr);
    EXPECT_EQ(capture.MessageBoxCount(), 0);
}

TEST_F(ResourceManagerTest, SpiderLoadsWithItsTextures)
{
    DebugOutputCapture capture;
    Mesh* pMesh = ResourceManager::GetInstance()->LoadMesh(kSpider, mpEffect);
    std::string output = capture.Stop();

    ASSERT_NE(pMesh, nullptr) << output;
    EXPECT_EQ(CountTraces(output), 0) << output;
    // Without this check a mesh with no subsets would pass, because the loop below would not run
    // at all.
    ASSERT_GT(pMesh->GetSubsetCount(), 0);
    for (int i = 0; i < pMesh->GetSubsetCount(); ++i)
        EXPECT_NE(pMesh->GetSubset(i)->mpDiffuseMap, nullptr) << "subset " << i;
    Free(pMesh);
}

// The sanitizer build's leak check shows the loader's MeshData freed on this path too.
TEST_F(ResourceManagerTest, ModelWhoseMeshCannotBeBuiltTracesOnceAndGivesNull)
{
    // This entry point wants an input that the mesh's vertex layout lacks. The model file itself
    // is readable, so the failure comes after loading, when the mesh is built.
    Effect* pMismatched = Effect::Create(mpDeviceManager, "tests/framework_gl/shaders/flat.hlsl", "VSNeedsColour",
                                         "PSMain", NULL, NULL, NULL, false);
    ASSERT_NE(pMismatched, nullptr);

    DebugOutputCapture capture;
    Mesh* pMesh = ResourceManager::GetInstance()->LoadMesh(kSpider, pMismatched);
    std::string output = capture.Stop();

    EXPECT_EQ(pMesh, nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
    Free(pMismatched);
}

TEST_F(ResourceManagerTest, BackslashSeparatesFoldersInModelPaths)
{
    // The leading backslash has to become the root of the path. The check on the diffuse map shows
    // that the model's own image is found as well.
    Mesh* pMesh = ResourceManager::GetInstance()->LoadMesh("\\usr\\share\\assimp\\models\\OBJ\\spider.obj", mpEffect);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_NE(pMesh->GetSubset(0)->mpDiffuseMap, nullptr);
    Free(pMesh);
}

TEST_F(ResourceManagerTest, EveryLoadReadsTheFileAgainAndGivesAnIndependentMesh)
{
    Mesh* pFirst = ResourceManager::GetInstance()->LoadMesh(kSpider, mpEffect);
    Mesh* pSecond = ResourceManager::GetInstance()->LoadMesh(kSpider, mpEffect);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);

    EXPECT_NE(pFirst->mpVertexBuffer, pSecond->mpVertexBuffer);
    EXPECT_NE(pFirst->GetSubset(0)->mpDiffuseMap, pSecond->GetSubset(0)->mpDiffuseMap);
    Free(pFirst);
    // Freeing the first mesh must leave the second whole, which would fail if the two shared their
    // objects.
    EXPECT_NE(pSecond->mpVertexBuffer, nullptr);
    Free(pSecond);
}

TEST_F(ResourceManagerTest, ModelWithoutTexturesLoadsNoImage)
{
    DebugOutputCapture capture;
    Mesh* pMesh = ResourceManager::GetInstance()->LoadMesh("/usr/share/assimp/models/OBJ/box.obj", mpEffect);
    std::string output = capture.Stop();

    ASSERT_NE(pMesh, nullptr) << output;
    // Empty output rules out an image load that was tried and failed, which null maps alone would
    // not show.
    EXPECT_EQ(output, "");
    for (int i = 0; i < pMesh->GetSubsetCount(); ++i)
        EXPECT_EQ(pMesh->GetSubset(i)->mpDiffuseMap, nullptr);
    Free(pMesh);
}

} // namespace
