/*
 * Compiles HLSL files through Effect::Create and checks which stages come out, what Apply binds,
 * which byte code is kept and how failures are reported. Tests of success compare the shaders
 * bound on the context with the effect's members. Tests of failure capture the debug output and
 * expect a null effect and exactly one trace. The live-object check at the fixture's tear-down
 * covers shaders and byte code too, so the tests free their effects and release fetched shaders
 * before they end.
 */
#include <windows.h>
#include <d3d11.h>
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device_test_support.h"
#include "effect.h"

using namespace velmora_test;

namespace {

// The shader paths are relative, so the tests must run from the folder that contains the tests
// folder.
const char kFlatShader[] = "tests/framework_gl/shaders/flat.hlsl";
const char kTessellatedShader[] = "tests/framework_gl/shaders/tessellated.hlsl";

// What the compiler makes of one entry point, as bytes.
std::vector<BYTE> Compile(const char* pFilename, const char* pEntryPoint, const char* pProfile)
{
    ID3D10Blob* code = NULL;
    ID3D10Blob* error = NULL;
    std::vector<BYTE> bytes;
    // The two zeros are the compile flags. They match the call quoted in the effect's own trace,
    // and the byte-for-byte comparison below relies on both sides compiling alike.
    HRESULT hr = D3DX11CompileFromFileA(pFilename, NULL, NULL, pEntryPoint, pProfile, 0, 0, NULL, &code, &error, NULL);
    if (SUCCEEDED(hr)) {
        const BYTE* pBytes = static_cast<const BYTE*>(code->GetBufferPointer());
        // The bytes are copied because the blob is released before returning. A failed compile
        // gives an empty vector, which the caller has to check for.
        bytes.assign(pBytes, pBytes + code->GetBufferSize());
    }
    SafeRelease(code);
    SafeRelease(error);
    return bytes;
}

class EffectTest : public DeviceTest {
protected:
    // Takes the entry points in the order of Effect::Create, with the domain stage before the hull
    // stage. The output is captured even when the caller does not ask for it, which keeps the
    // expected failures out of the test log.
    Effect* CreateQuietly(const char* pFilename, const char* pVS, const char* pPS, const char* pGS, const char* pDS,
                          const char* pHS, bool shaderModel5, std::string* pOutput = NULL)
    {
        DebugOutputCapture capture;
        Effect* pEffect = Effect::Create(mpDeviceManager, pFilename, pVS, pPS, pGS, pDS, pHS, shaderModel5);
        std::string output = capture.Stop();
        if (pOutput)
            *pOutput = output;
        return pEffect;
    }
};

TEST_F(EffectTest, NoEntryPointsGiveAnEffectWithoutShadersWhoseApplyUnbindsEveryStage)
{
    Effect* pTessellated = Effect::Create(mpDeviceManager, kTessellatedShader, "VSMain", "PSMain", NULL, "DSMain",
                                          "HSMain", true);
    ASSERT_NE(pTessellated, nullptr);
    // Fills the vertex, pixel, hull and domain stages, so that the empty effect has something to
    // unbind. Against a fresh context the null checks would pass even if Apply did nothing.
    pTessellated->Apply();
    Effect* pEmpty = Effect::Create(mpDeviceManager, kFlatShader, NULL, NULL, NULL, NULL, NULL, false);
    ASSERT_NE(pEmpty, nullptr);

    pEmpty->Apply();

    EXPECT_EQ(pEmpty->GetByteCodeBufferPointer(), nullptr);
    EXPECT_EQ(pEmpty->GetByteCodeBufferSize(), 0u);
    ID3D11DeviceContext* pContext = mpDeviceManager->mpContext;
    ID3D11VertexShader* pVS = NULL;
    ID3D11PixelShader* pPS = NULL;
    ID3D11GeometryShader* pGS = NULL;
    ID3D11HullShader* pHS = NULL;
    ID3D11DomainShader* pDS = NULL;
    pContext->VSGetShader(&pVS, NULL, NULL);
    pContext->PSGetShader(&pPS, NULL, NULL);
    pContext->GSGetShader(&pGS, NULL, NULL);
    pContext->HSGetShader(&pHS, NULL, NULL);
    pContext->DSGetShader(&pDS, NULL, NULL);
    // When these hold, the getters handed out no references, so there is nothing to release.
    EXPECT_EQ(pVS, nullptr);
    EXPECT_EQ(pPS, nullptr);
    EXPECT_EQ(pGS, nullptr);
    EXPECT_EQ(pHS, nullptr);
    EXPECT_EQ(pDS, nullptr);
    Free(pEmpty);
    Free(pTessellated);
}

TEST_F(EffectTest, DomainAndHullEntryPointsAreTheSixthAndSeventhArguments)
{
    // Counting the device manager as the first argument and the file as the second, the entry
    // points run vertex, pixel, geometry, domain, hull. That puts DSMain sixth and HSMain seventh.
    Effect* pEffect = Effect::Create(mpDeviceManager, kTessellatedShader, "VSMain", "PSMain", NULL, "DSMain", "HSMain",
                                     true);
    ASSERT_NE(pEffect, nullptr);
    EXPECT_NE(pEffect->mpDomainShader, nullptr);
    EXPECT_NE(pEffect->mpHullShader, nullptr);
    EXPECT_EQ(pEffect->mpGeometryShader, nullptr);

    pEffect->Apply();

    // The getters add a reference to each shader, hence the two releases after the comparison.
    ID3D11HullShader* pHS = NULL;
    ID3D11DomainShader* pDS = NULL;
    mpDeviceManager->mpContext->HSGetShader(&pHS, NULL, NULL);
    mpDeviceManager->mpContext->DSGetShader(&pDS, NULL, NULL);
    EXPECT_EQ(pHS, pEffect->mpHullShader);
    EXPECT_EQ(pDS, pEffect->mpDomainShader);
    SafeRelease(pHS);
    SafeRelease(pDS);
    Free(pEffect);

    // Swapped, each entry point is compiled for the other stage and fails.
    std::string output;
    EXPECT_EQ(CreateQuietly(kTessellatedShader, "VSMain", "PSMain", NULL, "HSMain", "DSMain", true, &output), nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
}

TEST_F(EffectTest, GeometryEntryPointIsTheFifthArgument)
{
    Effect* pEffect = Effect::Create(mpDeviceManager, kFlatShader, "VSMain", "PSMain", "GSMain", NULL, NULL, false);
    ASSERT_NE(pEffect, nullptr);
    // Only the geometry member may be filled; if the argument were taken for another stage, one of
    // the two null checks below would fail.
    EXPECT_NE(pEffect->mpGeometryShader, nullptr);
    EXPECT_EQ(pEffect->mpHullShader, nullptr);
    EXPECT_EQ(pEffect->mpDomainShader, nullptr);

    pEffect->Apply();

    ID3D11GeometryShader* pGS = NULL;
    mpDeviceManager->mpContext->GSGetShader(&pGS, NULL, NULL);
    EXPECT_EQ(pGS, pEffect->mpGeometryShader);
    SafeRelease(pGS);
    Free(pEffect);
}

// Pairs the shader model flag with the vertex profile it must select and the one it must not.
struct ProfileCase {
    bool shaderModel5;
    const char* pVertexProfile;
    const char* pOtherProfile;
};

class EffectProfileTest : public EffectTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(EffectProfileTest, ByteCodeCopyIsTheVertexShaderCompiledForTheFlagsProfile)
{
    const ProfileCase& profileCase = GetParam();
    Effect* pEffect = Effect::Create(mpDeviceManager, kFlatShader, "VSMain", "PSMain", NULL, NULL, NULL,
                                     profileCase.shaderModel5);
    ASSERT_NE(pEffect, nullptr);

    // The test compiles the same entry point on its own, under each profile, to have something
    // independent to compare the effect's copy with.
    std::vector<BYTE> expected = Compile(kFlatShader, "VSMain", profileCase.pVertexProfile);
    std::vector<BYTE> other = Compile(kFlatShader, "VSMain", profileCase.pOtherProfile);
    ASSERT_FALSE(expected.empty());
    // If both profiles gave the same bytes, the comparison below would pass whichever one the
    // effect had used.
    ASSERT_NE(expected, other) << "the two profiles should give different byte code";
    // This has to stop the test on a mismatch, because memcmp reads the expected number of bytes
    // from the effect's buffer.
    ASSERT_EQ(pEffect->GetByteCodeBufferSize(), expected.size());
    EXPECT_EQ(std::memcmp(pEffect->GetByteCodeBufferPointer(), expected.data(), expected.size()), 0);
    Free(pEffect);
}

// The two cases swap the profiles, so an effect that ignored the flag would fail one of them.
INSTANTIATE_TEST_SUITE_P(BothShaderModels, EffectProfileTest,
                         ::testing::Values(ProfileCase {false, "vs_4_0", "vs_5_0"},
                                           ProfileCase {true, "vs_5_0", "vs_4_0"}));

TEST_F(EffectTest, HullAndDomainStagesFailWithoutShaderModel5)
{
    std::string output;
    // Hull and domain shaders exist only from shader model 5 on, so with the flag off a file and
    // entry points that work elsewhere must be refused.
    EXPECT_EQ(CreateQuietly(kTessellatedShader, "VSMain", "PSMain", NULL, "DSMain", "HSMain", false, &output), nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
}

TEST_F(EffectTest, MissingEntryPointTracesOnceAndNoLaterStageIsCompiled)
{
    // Every stage after the vertex stage names a missing entry point too: had any of them been
    // compiled, there would be more than one trace.
    std::string output;
    EXPECT_EQ(CreateQuietly(kFlatShader, "Missing", "AlsoMissing", "Missing", "Missing", "Missing", true, &output),
              nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
    // The trace is the source text of the compile call, down to the missing space before the last
    // NULL. Reformatting that call in the effect breaks this check.
    EXPECT_NE(output.find("D3DX11CompileFromFileA( pFilename, NULL, NULL, pEntryPoint, model, 0, 0, NULL, &code, "
                          "&error,NULL)"),
              std::string::npos)
        << output;
}

TEST_F(EffectTest, FailedPixelStageReleasesTheVertexStageAlreadyBuilt)
{
    // The device's live-object check in TearDown proves the vertex shader and the byte code went.
    std::string output;
    EXPECT_EQ(CreateQuietly(kFlatShader, "VSMain", "Missing", NULL, NULL, NULL, false, &output), nullptr);
    EXPECT_EQ(CountTraces(output), 1) << output;
}

TEST_F(EffectTest, MissingFileTracesOnce)
{
    std::string output;
    EXPECT_EQ(
        CreateQuietly("tests/framework_gl/shaders/absent.hlsl", "VSMain", "PSMain", NULL, NULL, NULL, false, &output),
        nullptr);
    // Both stages name the absent file, so creation that carried on after the vertex stage would
    // leave two traces.
    EXPECT_EQ(CountTraces(output), 1) << output;
}

TEST_F(EffectTest, BackslashSeparatesFoldersInTheShaderPath)
{
    // The same file as kFlatShader, spelled with backslashes.
    Effect* pEffect = Effect::Create(mpDeviceManager, "tests\\framework_gl\\shaders\\flat.hlsl", "VSMain", "PSMain",
                                     NULL, NULL, NULL, false);
    ASSERT_NE(pEffect, nullptr);
    Free(pEffect);
}

TEST_F(EffectTest, ReleaseClearsEveryMember)
{
    Effect* pEffect = Effect::Create(mpDeviceManager, kTessellatedShader, "VSMain", "PSMain", NULL, "DSMain", "HSMain",
                                     true);
    ASSERT_NE(pEffect, nullptr);

    // Release and delete are separate here, unlike in the other tests, because the members have to
    // be inspected between the two.
    pEffect->Release();

    EXPECT_EQ(pEffect->mpByteCode, nullptr);
    EXPECT_EQ(pEffect->mByteCodeSize, 0u);
    EXPECT_EQ(pEffect->mpVertexShader, nullptr);
    EXPECT_EQ(pEffect->mpPixelShader, nullptr);
    EXPECT_EQ(pEffect->mpHullShader, nullptr);
    EXPECT_EQ(pEffect->mpDomainShader, nullptr);
    delete pEffect;
}

} // namespace
