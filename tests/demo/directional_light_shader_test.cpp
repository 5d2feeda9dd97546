// The demo's lighting shader, compiled by the project's HLSL compiler as the scene's effect
// compiles it (shader model 4) and run on GL: its interface to the scene, and what it draws.

#include "gl_target.h"

#include <hlsl/bytecode.h>
#include <hlsl/compiler.h>
#include <hlsl/glsl_translation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

const char* const kShaderPath = "framework/Shaders/DirectionalLight.hlsl";

// The scene's light: normalise(0, 1, 1).
constexpr float kToLight[3] = {0.0f, 0.70710677f, 0.70710677f};
// The demo's key-light colour, which the overlay can change: slot 1 of the pixel stage.
constexpr float kLightColour[4] = {1.0f, 0.96f, 0.9f, 1.0f};

hlsl::Bytecode CompileOrFail(const char* entryPoint, const char* profile)
{
    hlsl::CompileResult result = hlsl::CompileFile(kShaderPath, entryPoint, profile, {});
    EXPECT_TRUE(result.succeeded) << result.messages;
    return result.bytecode;
}

bool HasResource(const hlsl::Bytecode& code, hlsl::ResourceKind kind, uint32_t slot)
{
    return std::any_of(code.resources.begin(), code.resources.end(), [&](const hlsl::ResourceBinding& binding) {
        return binding.kind == kind && binding.slot == slot;
    });
}

TEST(DirectionalLightShader, VertexInputIsPositionNormalTexcoordInLayoutOrder)
{
    hlsl::Bytecode vs = CompileOrFail("VSMain", "vs_4_0");
    ASSERT_EQ(vs.inputs.size(), 3u);
    const char* expected[] = {"POSITION", "NORMAL", "TEXCOORD"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(vs.inputs[i].semanticName, expected[i]);
        EXPECT_EQ(vs.inputs[i].semanticIndex, 0u);
        EXPECT_EQ(vs.inputs[i].componentType, hlsl::ComponentType::Float32);
    }
}

TEST(DirectionalLightShader, BothStagesReadThe144ByteFrameConstantsFromSlotZero)
{
    for (hlsl::Bytecode code : {CompileOrFail("VSMain", "vs_4_0"), CompileOrFail("PSMain", "ps_4_0")}) {
        auto constants = std::find_if(code.resources.begin(), code.resources.end(), [](const hlsl::ResourceBinding& b) {
            return b.kind == hlsl::ResourceKind::ConstantBuffer && b.slot == 0;
        });
        ASSERT_NE(constants, code.resources.end()) << code.entryPoint;
        EXPECT_EQ(constants->byteSize, 144u) << code.entryPoint;
    }
}

TEST(DirectionalLightShader, PixelStageReadsThe16ByteLightColourFromSlotOne)
{
    hlsl::Bytecode ps = CompileOrFail("PSMain", "ps_4_0");
    auto light = std::find_if(ps.resources.begin(), ps.resources.end(), [](const hlsl::ResourceBinding& b) {
        return b.kind == hlsl::ResourceKind::ConstantBuffer && b.slot == 1;
    });
    ASSERT_NE(light, ps.resources.end());
    EXPECT_EQ(light->byteSize, 16u);
}

TEST(DirectionalLightShader, PixelStageSamplesTextureZeroWithSamplerZero)
{
    hlsl::Bytecode ps = CompileOrFail("PSMain", "ps_4_0");
    EXPECT_TRUE(HasResource(ps, hlsl::ResourceKind::Texture, 0));
    EXPECT_TRUE(HasResource(ps, hlsl::ResourceKind::Sampler, 0));
}

// The record as the scene fills it: rows of each matrix in order, untransposed.
struct FrameConstants {
    float worldViewProj[16];
    float worldMatrix[16];
    float lightDirection[4];
};
static_assert(sizeof(FrameConstants) == 144);

FrameConstants IdentityFrame()
{
    FrameConstants frame {};
    for (int i = 0; i < 4; ++i) {
        frame.worldViewProj[i * 5] = 1.0f;
        frame.worldMatrix[i * 5] = 1.0f;
    }
    std::copy(kToLight, kToLight + 3, frame.lightDirection);
    return frame;
}

// Two clockwise triangles covering [x0, x1] x [y0, y1] at depth 0.5, all with one normal.
void AddQuad(std::vector<SceneVertex>& vertices, float x0, float y0, float x1, float y1, std::array<float, 3> n)
{
    auto corner = [&](float x, float y) { return SceneVertex {{x, y, 0.5f}, {n[0], n[1], n[2]}, {0.5f, 0.5f}}; };
    for (SceneVertex v :
         {corner(x0, y1), corner(x1, y1), corner(x1, y0), corner(x0, y1), corner(x1, y0), corner(x0, y0)})
        vertices.push_back(v);
}

class DirectionalLightPixels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTarget.Ready()) << SDL_GetError();
        mVertexCode = CompileOrFail("VSMain", "vs_4_0");
        hlsl::Bytecode pixelCode = CompileOrFail("PSMain", "ps_4_0");
        std::string error;
        hlsl::GlslShader vertex;
        ASSERT_TRUE(hlsl::TranslateToGlsl(mVertexCode, vertex, error)) << error;
        ASSERT_TRUE(hlsl::TranslateToGlsl(pixelCode, mPixel, error)) << error;
        for (const hlsl::GlslShader* stage : {&vertex, &mPixel})
            for (const hlsl::GlslUniformBlock& block : stage->uniformBlocks)
                ASSERT_FALSE(block.flattened) << "FrameConstants should stay a real uniform block";
        mProgram = mTarget.Link(vertex, mPixel, error);
        ASSERT_NE(mProgram, 0u) << error;
    }
    void TearDown() override
    {
        if (mProgram != 0)
            glDeleteProgram(mProgram);
    }

    void Draw(const std::vector<SceneVertex>& vertices, const FrameConstants& frame, GLuint texture)
    {
        mTarget.Draw(mProgram, mVertexCode, mPixel, vertices, &frame.worldViewProj[0], kLightColour, texture);
    }

    static bool IsClearColour(std::array<float, 4> pixel)
    {
        return pixel[0] == 0.0f && pixel[1] == 0.0f && pixel[2] == 1.0f;
    }

    GlTarget mTarget;
    hlsl::Bytecode mVertexCode;
    hlsl::GlslShader mPixel;
    GLuint mProgram = 0;
};

// Left half faces the light, right half faces away from it.
std::vector<SceneVertex> LitAndUnlitHalves()
{
    std::vector<SceneVertex> vertices;
    AddQuad(vertices, -1.0f, -1.0f, 0.0f, 1.0f, {kToLight[0], kToLight[1], kToLight[2]});
    AddQuad(vertices, 0.0f, -1.0f, 1.0f, 1.0f, {-kToLight[0], -kToLight[1], -kToLight[2]});
    return vertices;
}

TEST_F(DirectionalLightPixels, PlacesVerticesAsRowVectorTimesTheUploadedRows)
{
    // Scale by a quarter, then move right and up by half the view: translation in the fourth row.
    FrameConstants frame = IdentityFrame();
    frame.worldViewProj[0] = 0.25f;
    frame.worldViewProj[5] = 0.25f;
    frame.worldViewProj[12] = 0.5f;
    frame.worldViewProj[13] = 0.5f;
    std::vector<SceneVertex> quad;
    AddQuad(quad, -1.0f, -1.0f, 1.0f, 1.0f, {0.0f, 0.0f, -1.0f});
    Draw(quad, frame, mTarget.SolidTexture({255, 255, 255, 255}));

    // The quad covers x and y from 0.25 to 0.75: columns 40 to 56, rows 8 to 24 from the top.
    EXPECT_FALSE(IsClearColour(mTarget.Pixel(48, 16)));
    EXPECT_TRUE(IsClearColour(mTarget.Pixel(16, 16)));
    EXPECT_TRUE(IsClearColour(mTarget.Pixel(48, 48)));
    EXPECT_TRUE(IsClearColour(mTarget.Pixel(16, 48)));
}

TEST_F(DirectionalLightPixels, FacesTowardsTheLightAreBrighterThanFacesAway)
{
    Draw(LitAndUnlitHalves(), IdentityFrame(), mTarget.SolidTexture({128, 128, 128, 255}));
    std::array<float, 4> lit = mTarget.Pixel(16, 32);
    std::array<float, 4> unlit = mTarget.Pixel(48, 32);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(lit[channel], unlit[channel] + 0.3f) << "channel " << channel;
}

TEST_F(DirectionalLightPixels, FacesAwayFromTheLightKeepSomeAmbientLight)
{
    Draw(LitAndUnlitHalves(), IdentityFrame(), mTarget.SolidTexture({128, 128, 128, 255}));
    std::array<float, 4> unlit = mTarget.Pixel(48, 32);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(unlit[channel], 0.03f) << "channel " << channel;
}

TEST_F(DirectionalLightPixels, TransparentTexelsGlowInTheirOwnColourWhateverTheLight)
{
    Draw(LitAndUnlitHalves(), IdentityFrame(), mTarget.SolidTexture({51, 153, 204, 0}));
    for (int x : {16, 48}) {
        std::array<float, 4> pixel = mTarget.Pixel(x, 32);
        EXPECT_NEAR(pixel[0], 0.2f, 1e-3f) << "column " << x;
        EXPECT_NEAR(pixel[1], 0.6f, 1e-3f) << "column " << x;
        EXPECT_NEAR(pixel[2], 0.8f, 1e-3f) << "column " << x;
    }
}

TEST_F(DirectionalLightPixels, TurnsNormalsByTheWorldMatrix)
{
    // A half turn about x maps the normal facing away from the light onto the light.
    FrameConstants turned = IdentityFrame();
    turned.worldMatrix[5] = -1.0f;
    turned.worldMatrix[10] = -1.0f;
    GLuint grey = mTarget.SolidTexture({128, 128, 128, 255});
    Draw(LitAndUnlitHalves(), IdentityFrame(), grey);
    std::array<float, 4> facingLight = mTarget.Pixel(16, 32);
    Draw(LitAndUnlitHalves(), turned, grey);
    std::array<float, 4> turnedTowardsLight = mTarget.Pixel(48, 32);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(turnedTowardsLight[channel], facingLight[channel], 1e-4f) << "channel " << channel;
}

} // namespace
