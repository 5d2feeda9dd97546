/*
 * Checks how a Mesh turns MeshData into Direct3D buffers, an input layout and textures, and which
 * pixels its draw calls cover. Each test starts from the data of TwoQuads and creates a mesh
 * against an effect. The tests then inspect the mesh's objects, or clear the target, draw in a
 * flat colour and count exact pixels, or capture the debug output and look for the trace of a
 * failed call. The fixture owns the effect and the colour buffer; a mesh belongs to the test that
 * made it and is let go before the fixture's TearDown runs.
 */
#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include <vector>

#include "constantbuffer.h"
#include "device_test_support.h"
#include "effect.h"
#include "mesh.h"
#include "mesh_test_support.h"
#include "meshdata.h"
#include "resourcemanager.h"

using namespace velmora_test;

namespace {

const char kFlatShader[] = "tests/framework_gl/shaders/flat.hlsl";
const char kSpiderTexture[] = "/usr/share/assimp/models/OBJ/SpiderTex.jpg";

// What Clear(0, 0, 1, 0) leaves in an 8-bit pixel. Its alpha of 0 differs from the 255 of both
// drawn colours, so an untouched pixel can't pass for a drawn one.
const Rgba kBackground = {0, 0, 255, 0};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};

// Adds to the device fixture a plain effect and a 16-byte constant buffer, which is exactly one
// colour of four floats.
class MeshTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        mpEffect = Effect::Create(mpDeviceManager, kFlatShader, "VSMain", "PSMain", NULL, NULL, NULL, false);
        ASSERT_NE(mpEffect, nullptr);
        mpColour = ConstantBuffer::Create(mpDeviceManager, 16);
        ASSERT_NE(mpColour, nullptr);
    }

    void TearDown() override
    {
        // Objects made from the device go before the base class's TearDown deals with the device
        // itself.
        Free(mpEffect);
        Free(mpColour);
        DeviceTest::TearDown();
    }

    // Binds an effect and the colour its pixel shader writes.
    void Use(Effect* pEffect, const Rgba& colour)
    {
        // Dividing by 255 maps a full channel to 1.0, which an 8-bit target stores as 255 again.
        // That round trip is what allows the pixel counts to compare colours exactly.
        const float rgba[4] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
        // The buffer is rewritten between two draws of one frame. The context carries out its
        // commands in order, so the earlier draw keeps the colour it was issued with.
        mpColour->Update(rgba, sizeof(rgba));
        pEffect->Apply();
        ID3D11Buffer* buffers[1] = {mpColour->GetBuffer()};
        mpDeviceManager->mpContext->PSSetConstantBuffers(0, 1, buffers);
    }

    // Returns the new mesh, which the caller then owns, or null, and puts the debug text written
    // while building it into pOutput.
    Mesh* CreateQuietly(MeshData* pMeshData, Effect* pEffect, std::string* pOutput)
    {
        DebugOutputCapture capture;
        Mesh* pMesh = Mesh::Create(pMeshData, mpDeviceManager, pEffect);
        *pOutput = capture.Stop();
        return pMesh;
    }

    // Both start as NULL because googletest still runs TearDown when an assertion cuts SetUp
    // short.
    Effect* mpEffect = NULL;
    ConstantBuffer* mpColour = NULL;
};

TEST_F(MeshTest, BuffersHold32BytesPerVertexAnd2PerIndex)
{
    OwnedMeshData data = TwoQuads();
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, mpEffect);
    ASSERT_NE(pMesh, nullptr);

    D3D11_BUFFER_DESC vertexDesc, indexDesc;
    pMesh->mpVertexBuffer->GetDesc(&vertexDesc);
    pMesh->mpIndexBuffer->GetDesc(&indexDesc);
    // A vertex is a position of three floats, a normal of three and a texture coordinate of two: 8
    // floats of 4 bytes make 32 bytes, and eight vertices 256.
    EXPECT_EQ(vertexDesc.ByteWidth, 32u * 8);
    EXPECT_EQ(vertexDesc.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(vertexDesc.BindFlags, UINT(D3D11_BIND_VERTEX_BUFFER));
    // Indices are 16-bit WORDs, so 12 of them take 24 bytes.
    EXPECT_EQ(indexDesc.ByteWidth, 2u * 12);
    EXPECT_EQ(indexDesc.BindFlags, UINT(D3D11_BIND_INDEX_BUFFER));
    EXPECT_EQ(pMesh->GetVertexCount(), 8);
    EXPECT_EQ(pMesh->GetIndexCount(), 12);
    EXPECT_EQ(pMesh->GetSubsetCount(), 2);
    Free(pMesh);
}

// Red goes down first and green second. If subset 1 started at index 0 instead of 6, it would
// paint the left half green and the red count would fail.
TEST_F(MeshTest, EachSubsetDrawsOnlyItsOwnIndexRange)
{
    OwnedMeshData data = TwoQuads();
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, mpEffect);
    ASSERT_NE(pMesh, nullptr);
    mpDeviceManager->Clear(0, 0, 1, 0);

    Use(mpEffect, kRed);
    pMesh->DrawSubset(0);
    Use(mpEffect, kGreen);
    pMesh->DrawSubset(1);

    std::vector<Rgba> pixels = ReadBackBuffer(*mpDeviceManager);
    // The expected number is the whole half, so a gap along a quad's diagonal or at the seam
    // between the quads fails the test.
    EXPECT_EQ(CountPixels(pixels, kWidth, kRed, LeftHalf), kWidth / 2 * kHeight);
    EXPECT_EQ(CountPixels(pixels, kWidth, kGreen, RightHalf), kWidth / 2 * kHeight);
    Free(pMesh);
}

TEST_F(MeshTest, SingleSubsetLeavesTheOtherRangeUndrawn)
{
    OwnedMeshData data = TwoQuads();
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, mpEffect);
    ASSERT_NE(pMesh, nullptr);
    mpDeviceManager->Clear(0, 0, 1, 0);

    Use(mpEffect, kRed);
    // Subset 0 is left out on purpose: the left half must keep the clear colour in every pixel.
    pMesh->DrawSubset(1);

    std::vector<Rgba> pixels = ReadBackBuffer(*mpDeviceManager);
    EXPECT_EQ(CountPixels(pixels, kWidth, kBackground, LeftHalf), kWidth / 2 * kHeight);
    EXPECT_EQ(CountPixels(pixels, kWidth, kRed, RightHalf), kWidth / 2 * kHeight);
    Free(pMesh);
}

TEST_F(MeshTest, DrawCoversEveryIndex)
{
    OwnedMeshData data = TwoQuads();
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, mpEffect);
    ASSERT_NE(pMesh, nullptr);
    mpDeviceManager->Clear(0, 0, 1, 0);

    Use(mpEffect, kGreen);
    pMesh->Draw();

    EXPECT_EQ(CountPixels(ReadBackBuffer(*mpDeviceManager), kWidth, kGreen, Everywhere), kWidth * kHeight);
    Free(pMesh);
}

TEST_F(MeshTest, PatchesDrawThroughHullAndDomainShaders)
{
    Effect* pTessellated = Effect::Create(mpDeviceManager, "tests/framework_gl/shaders/tessellated.hlsl", "VSMain",
                                          "PSMain", NULL, "DSMain", "HSMain", true);
    ASSERT_NE(pTessellated, nullptr);
    OwnedMeshData data = TwoQuads();
    // The mesh is created with the tessellated effect, not the fixture's, because its input layout
    // is made from the byte code of the effect it is given.
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, pTessellated);
    ASSERT_NE(pMesh, nullptr);
    // The device manager's back-face culling stays on: the tessellator keeps the quads'
    // clockwise winding, so the patches show as front faces.

    mpDeviceManager->Clear(0, 0, 1, 0);
    Use(pTessellated, kRed);
    pMesh->DrawSubsetPatches(0);
    std::vector<Rgba> pixels = ReadBackBuffer(*mpDeviceManager);
    EXPECT_EQ(CountPixels(pixels, kWidth, kRed, LeftHalf), kWidth / 2 * kHeight);
    EXPECT_EQ(CountPixels(pixels, kWidth, kBackground, RightHalf), kWidth / 2 * kHeight);

    // Clearing again keeps the second check independent of what the first draw left behind.
    mpDeviceManager->Clear(0, 0, 1, 0);
    Use(pTessellated, kGreen);
    pMesh->DrawPatches();
    EXPECT_EQ(CountPixels(ReadBackBuffer(*mpDeviceManager), kWidth, kGreen, Everywhere), kWidth * kHeight);

    Free(pMesh);
    Free(pTessellated);
}

TEST_F(MeshTest, MeshWithoutSubsetsIsValidAndStillDraws)
{
    OwnedMeshData data = TwoQuads();
    // The 12 indices stay in place, so Draw, which must not depend on subsets, still has to fill
    // the whole target.
    data->subsetCount = 0;
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, mpEffect);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetSubsetCount(), 0);
    mpDeviceManager->Clear(0, 0, 1, 0);

    Use(mpEffect, kRed);
    pMesh->Draw();

    EXPECT_EQ(CountPixels(ReadBackBuffer(*mpDeviceManager), kWidth, kRed, Everywhere), kWidth * kHeight);
    Free(pMesh);
}

// Picks which of the two buffers would get zero bytes: the vertex buffer if noVertices is true,
// otherwise the index buffer. The name becomes the end of the test's name.
struct EmptyCase {
    const char* name;
    bool noVertices;
};

class MeshEmptyTest : public MeshTest, public ::testing::WithParamInterface<EmptyCase> {};

// Setting the count to 0 asks Direct3D for a buffer with a ByteWidth of 0, which it refuses. One
// trace means that building stops there without a second failing call.
TEST_P(MeshEmptyTest, ZeroByteBufferTracesOnceAndGivesNull)
{
    OwnedMeshData data = TwoQuads();
    if (GetParam().noVertices)
        data->vertexCount = 0;
    else
        data->indexCount = 0;

    std::string output;
    EXPECT_EQ(CreateQuietly(data.get(), mpEffect, &output), nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
    // The trace quotes the source text of the failing call. These strings must match the mesh code
    // character for character, spaces included, so reformatting the call there means changing them
    // here.
    const char* pCallText =
        GetParam().noVertices ? "hr = pDeviceManager->mpDevice->CreateBuffer( &bd, &initData, &pMesh->mpVertexBuffer )"
                              : "hr = pDeviceManager->mpDevice->CreateBuffer( &ibd, &initIndexData, "
                                "&pMesh->mpIndexBuffer )";
    EXPECT_NE(output.find(pCallText), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(NoVerticesOrNoIndices, MeshEmptyTest,
                         ::testing::Values(EmptyCase {"NoVertices", true}, EmptyCase {"NoIndices", false}),
                         [](const ::testing::TestParamInfo<EmptyCase>& testInfo) { return testInfo.param.name; });

// The parameter is the name of a vertex shader entry point whose inputs the mesh's vertex layout
// doesn't satisfy.
class MeshLayoutMismatchTest : public MeshTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MeshLayoutMismatchTest, InputLayoutFailureTracesOnceAndGivesNull)
{
    Effect* pEffect = Effect::Create(mpDeviceManager, kFlatShader, GetParam(), "PSMain", NULL, NULL, NULL, false);
    // The effect itself has to compile. The mismatch shows up later, when CreateInputLayout
    // compares the mesh's three elements with the shader's input.
    ASSERT_NE(pEffect, nullptr);
    OwnedMeshData data = TwoQuads();

    std::string output;
    EXPECT_EQ(CreateQuietly(data.get(), pEffect, &output), nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
    EXPECT_NE(output.find("hr = pDeviceManager->mpDevice->CreateInputLayout( layoutDesc, 3, "
                          "pEffect->GetByteCodeBufferPointer(), pEffect->GetByteCodeBufferSize(), &pMesh->mpLayout )"),
              std::string::npos)
        << output;
    Free(pEffect);
}

INSTANTIATE_TEST_SUITE_P(MissingOrMistypedInput, MeshLayoutMismatchTest,
                         ::testing::Values("VSNeedsColour", "VSNeedsIntegerNormal"));

TEST_F(MeshTest, SubsetsWithoutTexturePathsLoadNoTexture)
{
    OwnedMeshData data = TwoQuads();
    std::string output;
    Mesh* pMesh = CreateQuietly(data.get(), mpEffect, &output);
    ASSERT_NE(pMesh, nullptr);

    // A failed load would leave a trace, as the missing texture test shows, so empty output
    // together with null maps means that no load was tried.
    EXPECT_EQ(output, "");
    EXPECT_EQ(pMesh->GetSubset(0)->mpDiffuseMap, nullptr);
    EXPECT_EQ(pMesh->GetSubset(1)->mpNormalMap, nullptr);
    Free(pMesh);
}

TEST_F(MeshTest, SubsetsNamingOneFileOwnSeparateViews)
{
    OwnedMeshData data = TwoQuads();
    data->subsets[0].diffuseMapPath = kSpiderTexture;
    data->subsets[1].diffuseMapPath = kSpiderTexture;
    data->subsets[1].normalMapPath = kSpiderTexture;
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, mpEffect);
    ASSERT_NE(pMesh, nullptr);

    ID3D11ShaderResourceView* pFirst = pMesh->GetSubset(0)->mpDiffuseMap;
    ID3D11ShaderResourceView* pSecond = pMesh->GetSubset(1)->mpDiffuseMap;
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_NE(pMesh->GetSubset(1)->mpNormalMap, nullptr);
    EXPECT_EQ(pMesh->GetSubset(0)->mpNormalMap, nullptr);

    // Releasing one leaves the other usable.
    pFirst->Release();
    // The test has just given up the mesh's reference. Without clearing the pointer, freeing the
    // mesh would release the same view a second time.
    pMesh->GetSubset(0)->mpDiffuseMap = NULL;
    ID3D11Resource* pTexture = NULL;
    // GetResource hands out the texture with an added reference, which the test has to release
    // itself.
    pSecond->GetResource(&pTexture);
    EXPECT_NE(pTexture, nullptr);
    SafeRelease(pTexture);
    Free(pMesh);
}

TEST_F(MeshTest, MissingTextureTracesOnceAndTheMeshStillBuilds)
{
    OwnedMeshData data = TwoQuads();
    data->subsets[0].diffuseMapPath = "tests/framework_gl/absent.png";
    data->subsets[1].diffuseMapPath = kSpiderTexture;

    std::string output;
    Mesh* pMesh = CreateQuietly(data.get(), mpEffect, &output);
    ASSERT_NE(pMesh, nullptr);

    EXPECT_EQ(CountTraces(output), 1) << output;
    // Quoting the texture loader's call pins the single trace to the image and not to a buffer or
    // the layout.
    EXPECT_NE(output.find("D3DX11CreateShaderResourceViewFromFileA(mpDeviceManager->mpDevice, pFilePath, NULL, "
                          "NULL, &res, &hr)"),
              std::string::npos)
        << output;
    EXPECT_EQ(pMesh->GetSubset(0)->mpDiffuseMap, nullptr);
    EXPECT_NE(pMesh->GetSubset(1)->mpDiffuseMap, nullptr);
    Free(pMesh);
}

TEST_F(MeshTest, ReleaseTwiceDoesNothingMore)
{
    OwnedMeshData data = TwoQuads();
    Mesh* pMesh = Mesh::Create(data.get(), mpDeviceManager, mpEffect);
    ASSERT_NE(pMesh, nullptr);

    // Release has to null each pointer it lets go, or the second call would release the same
    // Direct3D objects again.
    pMesh->Release();
    pMesh->Release();

    EXPECT_EQ(pMesh->mpVertexBuffer, nullptr);
    EXPECT_EQ(pMesh->mpIndexBuffer, nullptr);
    EXPECT_EQ(pMesh->mpLayout, nullptr);
    EXPECT_EQ(pMesh->mpSubsets, nullptr);
    // Release empties the mesh but leaves the object itself alive, which is why its members could
    // still be read above and why it needs deleting here.
    delete pMesh;
}

} // namespace
