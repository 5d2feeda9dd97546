// The spider of Debian's test models built by both factories, drawn textured and unlit, and
// the two pictures compared. The importer converts the model to left-handed coordinates by
// negating z (and reverses the winding to match); the OBJ reader keeps the file's coordinates.
// So from one camera the two meshes show mirror images of each other, and the importer's
// picture equals the OBJ picture taken from the camera mirrored in z, flipped left to right.
#include <windows.h>
#include <d3d11.h>
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "camera.h"
#include "constantbuffer.h"
#include "device_test_support.h"
#include "effect.h"
#include "mesh.h"
#include "resourcemanager.h"

using namespace velmora_test;

namespace {

const char kSpider[] = "/usr/share/assimp/models/OBJ/spider.obj";
const int kSize = 256;

struct Agreement {
    double coverageOverlap; // pixels covered in both / pixels covered in either
    double meanColourDifference; // per channel, 0-255, over pixels covered in both
    double differingFraction; // of pixels covered in both, those off by more than 24 in a channel
};

bool Covered(const Rgba& pixel)
{
    return pixel.a != 0;
}

Agreement Compare(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
{
    int both = 0, either = 0, differing = 0;
    double difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Covered(a[i]) || Covered(b[i]))
            ++either;
        if (!Covered(a[i]) || !Covered(b[i]))
            continue;
        ++both;
        int dr = std::abs(a[i].r - b[i].r), dg = std::abs(a[i].g - b[i].g), db = std::abs(a[i].b - b[i].b);
        difference += (dr + dg + db) / 3.0;
        if (dr > 24 || dg > 24 || db > 24)
            ++differing;
    }
    return Agreement {either ? double(both) / either : 0, both ? difference / both : 0,
                      both ? double(differing) / both : 0};
}

std::vector<Rgba> FlippedLeftToRight(const std::vector<Rgba>& pixels)
{
    std::vector<Rgba> flipped(pixels.size());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            flipped[y * kSize + x] = pixels[y * kSize + (kSize - 1 - x)];
    return flipped;
}

class MeshComparisonTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(mpDeviceManager->Resize(kSize, kSize));
        mpEffect = Effect::Create(mpDeviceManager, "tests/framework_gl/shaders/textured.hlsl", "VSMain", "PSMain", NULL,
                                  NULL, NULL, false);
        ASSERT_NE(mpEffect, nullptr);
        mpLit = Effect::Create(mpDeviceManager, "framework/Shaders/DirectionalLight.hlsl", "VSMain", "PSMain", NULL,
                               NULL, NULL, false);
        ASSERT_NE(mpLit, nullptr);
        mpConstants = ConstantBuffer::Create(mpDeviceManager, sizeof(LitConstants));
        ASSERT_NE(mpConstants, nullptr);
        mpLightColour = ConstantBuffer::Create(mpDeviceManager, sizeof(XMFLOAT4));
        ASSERT_NE(mpLightColour, nullptr);
        const XMFLOAT4 white(1.0f, 1.0f, 1.0f, 1.0f);
        mpLightColour->Update(&white, sizeof(white));
    }

    void TearDown() override
    {
        Free(mpEffect);
        Free(mpLit);
        Free(mpConstants);
        Free(mpLightColour);
        DeviceTest::TearDown();
    }

    // The demo shader's per-frame record: world x view x projection, world, light direction.
    struct LitConstants {
        XMFLOAT4X4 worldViewProj;
        XMFLOAT4X4 worldMatrix;
        XMFLOAT4 lightDirection;
    };

    // The spider seen from (-17, 90, eyeZ), looking at the middle of its bounding box; unlit
    // (the texture alone) or lit by the demo's shader with the light straight above, which the
    // mirroring leaves unchanged.
    std::vector<Rgba> Draw(Mesh* pMesh, float eyeZ, bool lit)
    {
        Camera camera;
        camera.SetPosition(XMVectorSet(-17.0f, 90.0f, eyeZ, 0.0f));
        camera.SetUpVector(XMVectorSet(0.0f, 1.0f, 0.0f, 0.0f));
        camera.SetTarget(XMVectorSet(-17.0f, -2.0f, eyeZ < 0 ? -10.0f : 10.0f, 0.0f));
        camera.SetProjection(1.0466667f, 1.0f, 1.0f, 5000.0f);
        camera.RebuildView();
        LitConstants constants;
        XMStoreFloat4x4(&constants.worldViewProj, XMMatrixMultiply(camera.GetView(), camera.GetProjection()));
        XMStoreFloat4x4(&constants.worldMatrix, XMMatrixIdentity());
        constants.lightDirection = XMFLOAT4(0.0f, 1.0f, 0.0f, 0.0f);
        mpConstants->Update(&constants, sizeof(constants));

        mpDeviceManager->Clear(0, 0, 0, 0);
        (lit ? mpLit : mpEffect)->Apply();
        ID3D11Buffer* buffers[2] = {mpConstants->GetBuffer(), mpLightColour->GetBuffer()};
        mpDeviceManager->mpContext->VSSetConstantBuffers(0, 1, buffers);
        mpDeviceManager->mpContext->PSSetConstantBuffers(0, 2, buffers);
        for (int i = 0; i < pMesh->GetSubsetCount(); ++i) {
            ID3D11ShaderResourceView* views[1] = {pMesh->GetSubset(i)->mpDiffuseMap};
            mpDeviceManager->mpContext->PSSetShaderResources(0, 1, views);
            pMesh->DrawSubset(i);
        }
        return ReadBackBuffer(*mpDeviceManager);
    }

    static void Report(const char* what, const Agreement& agreement)
    {
        std::printf("%s: coverage overlap %.4f, mean colour difference %.2f, pixels off by more than 24: %.2f%%\n",
                    what, agreement.coverageOverlap, agreement.meanColourDifference,
                    100.0 * agreement.differingFraction);
    }

    Effect* mpEffect = NULL;
    Effect* mpLit = NULL;
    ConstantBuffer* mpConstants = NULL;
    ConstantBuffer* mpLightColour = NULL; // the key light's colour, slot 1 of the pixel stage
};

TEST_F(MeshComparisonTest, BothFactoriesDrawTheSameSpiderUpToTheImportersMirroring)
{
    Mesh* pImported = ResourceManager::GetInstance()->LoadMesh(kSpider, mpEffect);
    Mesh* pRead = Mesh::CreateFromOBJ(mpDeviceManager, kSpider, mpEffect);
    ASSERT_NE(pImported, nullptr);
    ASSERT_NE(pRead, nullptr);

    const float eyeZ = -170.0f;
    std::vector<Rgba> imported = Draw(pImported, eyeZ, false);
    Agreement sameCamera = Compare(imported, Draw(pRead, eyeZ, false));
    Agreement mirrored = Compare(imported, FlippedLeftToRight(Draw(pRead, -eyeZ, false)));
    Report("unlit, same camera", sameCamera);
    Report("unlit, mirrored camera, picture flipped", mirrored);

    int covered = 0;
    for (const Rgba& pixel : imported)
        covered += Covered(pixel);
    EXPECT_GT(covered, kSize * kSize / 10) << "the spider should fill a good part of the picture";
    EXPECT_LT(sameCamera.coverageOverlap, 0.9);
    EXPECT_GT(mirrored.coverageOverlap, 0.995);
    EXPECT_LT(mirrored.meanColourDifference, 1.0);
    EXPECT_LT(mirrored.differingFraction, 0.005);

    Free(pImported);
    Free(pRead);
}

// Lit, the two meshes differ where their normals do: the importer keeps the file's normals,
// the OBJ factory always computes them from the triangles (area-weighted, per vertex).
TEST_F(MeshComparisonTest, LitPicturesDifferOnlyAsFarAsTheNormalsDo)
{
    Mesh* pImported = ResourceManager::GetInstance()->LoadMesh(kSpider, mpLit);
    Mesh* pRead = Mesh::CreateFromOBJ(mpDeviceManager, kSpider, mpLit);
    ASSERT_NE(pImported, nullptr);
    ASSERT_NE(pRead, nullptr);

    const float eyeZ = -170.0f;
    Agreement mirrored = Compare(Draw(pImported, eyeZ, true), FlippedLeftToRight(Draw(pRead, -eyeZ, true)));
    Report("lit, mirrored camera, picture flipped", mirrored);

    EXPECT_GT(mirrored.coverageOverlap, 0.995);
    EXPECT_GT(mirrored.meanColourDifference, 0.0) << "the normals differ, so should the shading";
    EXPECT_LT(mirrored.meanColourDifference, 4.0);
    EXPECT_LT(mirrored.differingFraction, 0.02);

    Free(pImported);
    Free(pRead);
}

} // namespace
