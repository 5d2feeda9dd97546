// Textures as pixel shaders see them: the right way up, filtered, wrapped and limited to the
// levels a sampler allows; an unbound view reads (0, 0, 0, 0).
#include <gtest/gtest.h>

#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

// Scale is not declared here: Draw puts its definition in front, so the string does not compile by
// itself. With a scale of 1 the coordinates stay within 0 to 1; with 2 they run on to 2, where the
// address mode decides what is read.
const char* kSampleShader = R"(
Texture2D tex : register(t0);
SamplerState smp : register(s0);
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
float4 PSMain(VSOut i) : SV_Target { return tex.Sample(smp, i.uv * Scale); }
)";

// The helpers bind to slot 0 of the pixel stage, where kSampleShader reads its texture and
// sampler. Bindings stay until replaced, so a test can change the sampler alone and draw again.
class Sampling : public DrawTest {
protected:
    // These references are dropped before the base class does its own cleanup, because the objects
    // were made by the device it provides.
    void TearDown() override
    {
        mTexture.Reset();
        mView.Reset();
        DrawTest::TearDown();
    }

    // A texture of whole levels, each given top row first.
    void UseTexture(UINT width, UINT height, const std::vector<std::vector<Rgba>>& levels)
    {
        // The length of levels becomes MipLevels. The list must not be empty, since D3D11 takes 0
        // as a request for the full chain.
        const D3D11_TEXTURE2D_DESC desc {width,
                                         height,
                                         UINT(levels.size()),
                                         1,
                                         DXGI_FORMAT_R8G8B8A8_UNORM,
                                         {1, 0},
                                         D3D11_USAGE_DEFAULT,
                                         D3D11_BIND_SHADER_RESOURCE,
                                         0,
                                         0};
        // With one array slice the subresource index is the mip level, so entries go in level
        // order. The row pitch is the level's width times 4 bytes: a width of 4 gives 16, 8 and 4,
        // and max keeps the width at 1 where the shift would reach 0. Creation reads through bare
        // pointers, so each level must hold width times height texels.
        std::vector<D3D11_SUBRESOURCE_DATA> initial;
        for (UINT level = 0; level < levels.size(); ++level)
            initial.push_back({levels[level].data(), std::max(1u, width >> level) * 4, 0});
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, initial.data(), &mTexture));
        // A null description makes a view of all levels in the texture's own format. That needs a
        // typed format; tests with typeless textures fill in a description instead.
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.get(), nullptr, &mView));
        ID3D11ShaderResourceView* views[] = {mView.get()};
        mContext->PSSetShaderResources(0, 1, views);
    }

    // One address mode serves all three axes. The default LOD range of 0 to 0 pins sampling to the
    // view's most detailed level, so only tests about mip levels need to pass a range.
    void UseSampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address, float minLod = 0, float maxLod = 0)
    {
        const D3D11_SAMPLER_DESC desc {filter,       address, address, address, 0, 1, D3D11_COMPARISON_NEVER,
                                       {0, 0, 0, 0}, minLod,  maxLod};
        // The sampler is local to this call. By the D3D11 rules the context holds its own
        // reference to a bound state, which keeps it alive for later draws.
        Ref<ID3D11SamplerState> sampler;
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&desc, &sampler));
        ID3D11SamplerState* samplers[] = {sampler.get()};
        mContext->PSSetSamplers(0, 1, samplers);
    }

    // std::to_string turns 1 into "1.000000", a valid HLSL literal. The scale is compiled into the
    // shader, so no constant buffer has to be bound.
    void Draw(float scale)
    {
        DrawFullScreen("static const float Scale = " + std::to_string(scale) + ";\n" + kSampleShader);
    }

    Ref<ID3D11Texture2D> mTexture;
    Ref<ID3D11ShaderResourceView> mView;
};

const Rgba kRed {255, 0, 0, 255};
const Rgba kGreen {0, 255, 0, 255};
const Rgba kBlue {0, 0, 255, 255};
const Rgba kWhite {255, 255, 255, 255};

TEST_F(Sampling, TheFirstRowOfTheImageIsAtTheTop)
{
    UseRenderTarget(4, 4);
    UseTexture(2, 2, {{kRed, kGreen, kBlue, kWhite}});
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP);
    // Each texel covers 2x2 pixels. Pixel (3, 0) has its centre at u = 3.5 / 4 = 0.875 and v = 0.5
    // / 4 = 0.125, so it reads column 1 of row 0, green. An image upside down would swap red with
    // blue.
    Draw(1);
    const std::vector<Rgba> pixels = ReadTarget();
    EXPECT_EQ(kRed, PixelAt(pixels, 0, 0));
    EXPECT_EQ(kGreen, PixelAt(pixels, 3, 0));
    EXPECT_EQ(kBlue, PixelAt(pixels, 0, 3));
    EXPECT_EQ(kWhite, PixelAt(pixels, 3, 3));
}

TEST_F(Sampling, WrapRepeatsAndClampStretchesTheEdge)
{
    UseRenderTarget(4, 4);
    UseTexture(2, 2, {{kRed, kGreen, kBlue, kWhite}});
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP);
    // Doubled, the pixel centres fall at 0.25, 0.75, 1.25 and 1.75 on both axes. Wrapping keeps
    // the fraction, so pixel 2 reads at 0.25 again, the first texel, and pixel 3 at 0.75, the
    // second.
    Draw(2);
    std::vector<Rgba> pixels = ReadTarget();
    EXPECT_EQ(kRed, PixelAt(pixels, 2, 0));
    EXPECT_EQ(kWhite, PixelAt(pixels, 3, 3));

    // The texture is still bound. Now 1.25 and 1.75 are held at the edge and read the last column
    // or row: pixel (3, 0) has v = 0.25 and gets the right texel of the top row.
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP);
    Draw(2);
    pixels = ReadTarget();
    EXPECT_EQ(kGreen, PixelAt(pixels, 3, 0));
    EXPECT_EQ(kWhite, PixelAt(pixels, 3, 3));
}

TEST_F(Sampling, LinearFilteringBlendsNeighbours)
{
    // A 2x1 black and white texture seen through 4 pixels: the inner two are grey.
    UseRenderTarget(4, 1);
    UseTexture(2, 1, {{Rgba {0, 0, 0, 255}, kWhite}});
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_CLAMP);
    // The centres are at u = 0.125, 0.375, 0.625 and 0.875. In texels, u * 2 - 0.5 gives -0.25,
    // 0.25, 0.75 and 1.25: the outer two clamp to pure black and white, the inner two blend to
    // 0.25 * 255 = 64 and 0.75 * 255 = 191. The tolerance allows for the limited precision of
    // filter weights.
    Draw(1);
    const std::vector<Rgba> pixels = ReadTarget();
    EXPECT_EQ(0, pixels[0].r);
    EXPECT_NEAR(64, pixels[1].r, 2);
    EXPECT_NEAR(191, pixels[2].r, 2);
    EXPECT_EQ(255, pixels[3].r);

    // With point filtering pixel 1 lies at 0.375 * 2 = 0.75, inside texel 0, so it is plain black
    // instead of 64.
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP);
    Draw(1);
    EXPECT_EQ(0, ReadTarget()[1].r);
}

TEST_F(Sampling, MaxLodZeroSamplesOnlyTheMostDetailedLevel)
{
    // A 4x4 texture drawn into 1x1 would read its last level; MaxLOD 0 keeps level 0.
    UseRenderTarget(1, 1);
    // Each level has a single colour of its own, so the one pixel drawn tells which level was
    // read, whatever the filter does within it.
    UseTexture(4, 4, {std::vector<Rgba>(16, kRed), std::vector<Rgba>(4, kGreen), std::vector<Rgba>(1, kBlue)});
    // One pixel spans 4 texels, so the computed LOD is log2(4) = 2, the 1x1 blue level.
    // D3D11_FLOAT32_MAX leaves the upper end open.
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP, 0, D3D11_FLOAT32_MAX);
    Draw(1);
    EXPECT_EQ(kBlue, ReadTarget()[0]);

    UseSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP, 0, 0);
    Draw(1);
    EXPECT_EQ(kRed, ReadTarget()[0]);

    // Equal limits force level 1 although the computed LOD is 2.
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP, 1, 1);
    Draw(1);
    EXPECT_EQ(kGreen, ReadTarget()[0]);
}

TEST_F(Sampling, ANullViewSamplesTransparentBlack)
{
    UseRenderTarget(2, 2);
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP);
    const float white[4] = {1, 1, 1, 1};
    // The target starts white so that the zeros expected below can only come from the draw and not
    // from the clear.
    mContext->ClearRenderTargetView(mTargetView.get(), white);
    // Unbinding takes an array that holds a null pointer, with a count of 1; the array itself is
    // not null.
    ID3D11ShaderResourceView* none[] = {nullptr};
    mContext->PSSetShaderResources(0, 1, none);
    Draw(1);
    EXPECT_EQ((Rgba {0, 0, 0, 0}), ReadTarget()[0]);
}

// Every dimension a shader declares reads (0, 0, 0, 0) from an empty slot, not GL's (0, 0, 0, 1)
// of a target with no texture.
TEST_F(Sampling, AnEmptySlotOfEveryDimensionSamplesTransparentBlack)
{
    struct Case {
        const char* declaration;
        const char* read;
    };
    // Coordinates have one component per axis, plus the slice or cube index for arrays.
    // Multisampled textures have no Sample method and integer formats cannot be filtered, so those
    // rows use Load. Its last integer coordinate is the mip level, except for multisampled types,
    // which take the sample index as a separate argument.
    const Case cases[] = {
        {"TextureCube", "tex.Sample(smp, float3(i.uv, 1))"},
        {"Texture3D", "tex.Sample(smp, float3(i.uv, 0.5))"},
        {"Texture2DArray", "tex.Sample(smp, float3(i.uv, 0))"},
        {"Texture1D", "tex.Sample(smp, i.uv.x)"},
        {"Texture1DArray", "tex.Sample(smp, float2(i.uv.x, 0))"},
        {"TextureCubeArray", "tex.Sample(smp, float4(i.uv, 1, 0))"},
        {"Texture2D", "tex.Sample(smp, i.uv)"},
        {"Texture2DMS<float4>", "tex.Load(int2(0, 0), 0)"},
        {"Texture2DMSArray<float4>", "tex.Load(int3(0, 0, 0), 0)"},
        {"Texture2D<int4>", "float4(tex.Load(int3(0, 0, 0)))"},
        {"Texture3D<uint4>", "float4(tex.Load(int4(0, 0, 0, 0)))"},
    };
    UseRenderTarget(2, 2);
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP);
    ID3D11ShaderResourceView* none[] = {nullptr};
    mContext->PSSetShaderResources(0, 1, none);
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        // Clearing belongs inside the loop: the zeros left by one case would otherwise let the
        // next pass without drawing.
        mContext->ClearRenderTargetView(mTargetView.get(), white);
        DrawFullScreen(std::string(c.declaration) + " tex : register(t0);\n" +
                       "SamplerState smp : register(s0);\n"
                       "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
                       "float4 PSMain(VSOut i) : SV_Target { return " +
                       c.read + "; }\n");
        EXPECT_EQ((Rgba {0, 0, 0, 0}), ReadTarget()[0]);
    }
}

// An empty slot reads 0 in every component, and a comparison sampler compares its reference
// against that 0: 0.5 > 0 passes (1), 0.5 < 0 fails (0), whatever dimension the shader declares.
TEST_F(Sampling, AComparisonOnAnEmptySlotComparesAgainstZero)
{
    struct Case {
        const char* declaration;
        const char* read;
    };
    // A comparison returns one float, which the return statement spreads over all four components.
    // SampleCmpLevelZero reads level 0 without derivatives. The extra 1 in the Texture1D row is a
    // texel offset, and the two TextureCube rows point at different faces, +Z and +X.
    const Case cases[] = {
        {"Texture2D", "tex.SampleCmp(smp, i.uv, 0.5)"},
        {"Texture2D", "tex.SampleCmpLevelZero(smp, i.uv, 0.5)"},
        {"Texture2DArray", "tex.SampleCmp(smp, float3(i.uv, 0), 0.5)"},
        {"Texture2DArray", "tex.SampleCmpLevelZero(smp, float3(i.uv, 1), 0.5)"},
        {"TextureCube", "tex.SampleCmp(smp, float3(i.uv, 1), 0.5)"},
        {"TextureCube", "tex.SampleCmpLevelZero(smp, float3(1, i.uv), 0.5)"},
        {"Texture1D", "tex.SampleCmp(smp, i.uv.x, 0.5)"},
        {"Texture1D", "tex.SampleCmpLevelZero(smp, i.uv.x, 0.5, 1)"},
        {"Texture1DArray", "tex.SampleCmp(smp, float2(i.uv.x, 0), 0.5)"},
        {"TextureCubeArray", "tex.SampleCmp(smp, float4(i.uv, 1, 0), 0.5)"},
        {"TextureCubeArray", "tex.SampleCmpLevelZero(smp, float4(i.uv, 1, 0), 0.5)"},
    };
    UseRenderTarget(2, 2);
    ID3D11ShaderResourceView* none[] = {nullptr};
    mContext->PSSetShaderResources(0, 1, none);
    // Grey differs from both expected results, 255 and 0, so a draw that writes nothing fails
    // under either comparison.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (const D3D11_COMPARISON_FUNC comparison : {D3D11_COMPARISON_GREATER, D3D11_COMPARISON_LESS}) {
        // The comparison function is part of the immutable sampler state, so each one needs its
        // own sampler. UseSampler does not fit here because it fixes the function to NEVER.
        const D3D11_SAMPLER_DESC desc {D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       D3D11_TEXTURE_ADDRESS_CLAMP,
                                       0,
                                       1,
                                       comparison,
                                       {0, 0, 0, 0},
                                       0,
                                       D3D11_FLOAT32_MAX};
        Ref<ID3D11SamplerState> sampler;
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&desc, &sampler));
        ID3D11SamplerState* samplers[] = {sampler.get()};
        mContext->PSSetSamplers(0, 1, samplers);
        const uint8_t expected = comparison == D3D11_COMPARISON_GREATER ? 255 : 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.read) + (expected ? ", GREATER" : ", LESS"));
            mContext->ClearRenderTargetView(mTargetView.get(), grey);
            DrawFullScreen(std::string(c.declaration) + " tex : register(t0);\n" +
                           "SamplerComparisonState smp : register(s0);\n"
                           "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
                           "float4 PSMain(VSOut i) : SV_Target { return " +
                           c.read + "; }\n");
            EXPECT_EQ((Rgba {expected, expected, expected, expected}), ReadTarget()[0]);
        }
    }
}

// Comparisons of the dimensions whose GLSL calls the translation rewrites compare the shader's
// reference with the bound depth (0.5, cleared through a depth-stencil view): the reference is
// the pixel's u, 0.25 < 0.5 passes on the left pixel and 0.75 < 0.5 fails on the right one.
TEST_F(Sampling, ComparisonsOfOneDimensionalAndCubeArrayTexturesReadTheBoundDepth)
{
    // The textures are written as depth and read by the shader. R32_TYPELESS allows both: the
    // depth view reads the bits as D32_FLOAT and the shader view as R32_FLOAT.
    const UINT depthBindings = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_DEPTH_STENCIL;
    const D3D11_TEXTURE1D_DESC lineDesc {2, 1, 1, DXGI_FORMAT_R32_TYPELESS, D3D11_USAGE_DEFAULT, depthBindings, 0, 0};
    Ref<ID3D11Texture1D> line;
    ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&lineDesc, nullptr, &line));
    D3D11_DEPTH_STENCIL_VIEW_DESC lineDepth {};
    lineDepth.Format = DXGI_FORMAT_D32_FLOAT;
    lineDepth.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE1D;
    D3D11_SHADER_RESOURCE_VIEW_DESC lineView {};
    lineView.Format = DXGI_FORMAT_R32_FLOAT;
    lineView.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE1D;
    lineView.Texture1D = {0, 1};
    const D3D11_TEXTURE2D_DESC cubeDesc {1,
                                         1,
                                         1,
                                         6,
                                         DXGI_FORMAT_R32_TYPELESS,
                                         {1, 0},
                                         D3D11_USAGE_DEFAULT,
                                         depthBindings,
                                         0,
                                         D3D11_RESOURCE_MISC_TEXTURECUBE};
    Ref<ID3D11Texture2D> cube;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&cubeDesc, nullptr, &cube));
    D3D11_DEPTH_STENCIL_VIEW_DESC cubeDepth {};
    cubeDepth.Format = DXGI_FORMAT_D32_FLOAT;
    // A depth view has no cube dimension, so it sees the cube as an array of 2D slices. Starting
    // at slice 0 with 6 slices, it lets a single clear reach all the faces.
    cubeDepth.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
    cubeDepth.Texture2DArray = {0, 0, 6};
    D3D11_SHADER_RESOURCE_VIEW_DESC cubeView {};
    cubeView.Format = DXGI_FORMAT_R32_FLOAT;
    cubeView.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
    // The last two values are the first face and the number of cubes, not faces: 1 here stands for
    // all six slices.
    cubeView.TextureCubeArray = {0, 1, 0, 1};
    Ref<ID3D11DepthStencilView> depthViews[2];
    Ref<ID3D11ShaderResourceView> lineSrv;
    Ref<ID3D11ShaderResourceView> cubeSrv;
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(line.get(), &lineDepth, &depthViews[0]));
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(cube.get(), &cubeDepth, &depthViews[1]));
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(line.get(), &lineView, &lineSrv));
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(cube.get(), &cubeView, &cubeSrv));
    // Clearing works on the view directly, without binding it as an output, so the textures are
    // never bound for depth output while the shader reads them.
    for (Ref<ID3D11DepthStencilView>& view : depthViews)
        mContext->ClearDepthStencilView(view.get(), D3D11_CLEAR_DEPTH, 0.5f, 0);
    const D3D11_SAMPLER_DESC samplerDesc {D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          D3D11_TEXTURE_ADDRESS_CLAMP,
                                          0,
                                          1,
                                          D3D11_COMPARISON_LESS,
                                          {0, 0, 0, 0},
                                          0,
                                          D3D11_FLOAT32_MAX};
    Ref<ID3D11SamplerState> sampler;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&samplerDesc, &sampler));
    ID3D11SamplerState* samplers[] = {sampler.get()};
    mContext->PSSetSamplers(0, 1, samplers);
    struct Case {
        const char* declaration;
        const char* read;
        ID3D11ShaderResourceView* view;
    };
    // The last argument is the reference, so u varies the comparison from pixel to pixel while the
    // stored depth stays the same. In the cube row, (1, 0, 0) is the direction and the fourth
    // component selects cube 0.
    const Case cases[] = {
        {"Texture1D", "tex.SampleCmp(smp, i.uv.x, i.uv.x)", lineSrv.get()},
        {"Texture1D", "tex.SampleCmpLevelZero(smp, i.uv.x, i.uv.x)", lineSrv.get()},
        {"TextureCubeArray", "tex.SampleCmpLevelZero(smp, float4(1, 0, 0, 0), i.uv.x)", cubeSrv.get()},
    };
    UseRenderTarget(2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        ID3D11ShaderResourceView* views[] = {c.view};
        mContext->PSSetShaderResources(0, 1, views);
        DrawFullScreen(std::string(c.declaration) + " tex : register(t0);\n" +
                       "SamplerComparisonState smp : register(s0);\n"
                       "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
                       "float4 PSMain(VSOut i) : SV_Target { return " +
                       c.read + "; }\n");
        const std::vector<Rgba> pixels = ReadTarget();
        EXPECT_EQ((Rgba {255, 255, 255, 255}), pixels[0]);
        EXPECT_EQ((Rgba {0, 0, 0, 0}), pixels[1]);
    }
    // The views are locals of this test, so the slot is emptied before they go.
    ID3D11ShaderResourceView* none[] = {nullptr};
    mContext->PSSetShaderResources(0, 1, none);
}

TEST_F(Sampling, AViewOfOneMipLevelSamplesThatLevel)
{
    UseRenderTarget(1, 1);
    UseTexture(4, 4, {std::vector<Rgba>(16, kRed), std::vector<Rgba>(4, kGreen), std::vector<Rgba>(1, kBlue)});
    D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // The view starts at level 1 and holds 1 level, the green 2x2 one.
    desc.Texture2D = {1, 1};
    Ref<ID3D11ShaderResourceView> level1;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.get(), &desc, &level1));
    ID3D11ShaderResourceView* views[] = {level1.get()};
    mContext->PSSetShaderResources(0, 1, views);
    // LOD limits count from the view's first level, not the texture's. The range 0 to 0 therefore
    // means texture level 1 here, and red would show that the view's offset was lost.
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP, 0, 0);
    Draw(1);
    EXPECT_EQ(kGreen, ReadTarget()[0]);
}

TEST_F(Sampling, AnSrgbViewDecodesToLinear)
{
    UseRenderTarget(1, 1);
    // Typeless storage leaves the meaning of the bytes to the view, which picks the sRGB format
    // below. UseTexture cannot serve here, as it fixes the format to plain UNORM.
    const D3D11_TEXTURE2D_DESC desc {
        1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const Rgba middle {188, 188, 188, 255}; // sRGB 188 is about linear 0.5
    const D3D11_SUBRESOURCE_DATA initial {&middle, 4, 0};
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &mTexture));
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D = {0, 1};
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.get(), &viewDesc, &mView));
    ID3D11ShaderResourceView* views[] = {mView.get()};
    mContext->PSSetShaderResources(0, 1, views);
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP);
    Draw(1);
    // The sampler hands the shader linear values; without the decoding the byte would come back as
    // 188.
    EXPECT_NEAR(128, ReadTarget()[0].r, 2);
}

// A depth texture read both with a plain and with a comparison sampler is one texture in its
// register (the compiler makes two variables of it): the plain read gives the depth it was
// cleared to, 0.25, and 0.125 is not GREATER than it.
TEST_F(Sampling, ATextureReadWithAndWithoutAComparisonSamplerIsOneTexture)
{
    UseRenderTarget(1, 1);
    const D3D11_TEXTURE2D_DESC desc {1,
                                     1,
                                     1,
                                     1,
                                     DXGI_FORMAT_R32_TYPELESS,
                                     {1, 0},
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_DEPTH_STENCIL,
                                     0,
                                     0};
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &mTexture));
    D3D11_DEPTH_STENCIL_VIEW_DESC depthDesc {};
    depthDesc.Format = DXGI_FORMAT_D32_FLOAT;
    depthDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    Ref<ID3D11DepthStencilView> depthView;
    ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(mTexture.get(), &depthDesc, &depthView));
    mContext->ClearDepthStencilView(depthView.get(), D3D11_CLEAR_DEPTH, 0.25f, 0);
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
    viewDesc.Format = DXGI_FORMAT_R32_FLOAT;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D = {0, 1};
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mTexture.get(), &viewDesc, &mView));
    ID3D11ShaderResourceView* views[] = {mView.get()};
    // The slot must match register(t20) in the shader. The plain sampler goes to s0 through
    // UseSampler and the comparison sampler to s1.
    mContext->PSSetShaderResources(20, 1, views);
    UseSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP);
    const D3D11_SAMPLER_DESC comparisonDesc {D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT,
                                             D3D11_TEXTURE_ADDRESS_CLAMP,
                                             D3D11_TEXTURE_ADDRESS_CLAMP,
                                             D3D11_TEXTURE_ADDRESS_CLAMP,
                                             0,
                                             1,
                                             D3D11_COMPARISON_GREATER,
                                             {0, 0, 0, 0},
                                             0,
                                             D3D11_FLOAT32_MAX};
    Ref<ID3D11SamplerState> comparison;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&comparisonDesc, &comparison));
    ID3D11SamplerState* samplers[] = {comparison.get()};
    mContext->PSSetSamplers(1, 1, samplers);
    DrawFullScreen("Texture2D<float> depths : register(t20);\n"
                   "SamplerState plain : register(s0);\n"
                   "SamplerComparisonState greater : register(s1);\n"
                   "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
                   "float4 PSMain(VSOut i) : SV_Target\n"
                   "{ return float4(depths.Sample(plain, i.uv), depths.SampleCmp(greater, i.uv, 0.125), 0, 1); }\n");
    // Red is the plain read, 0.25 * 255 = 63.75, stored as 64. Green is the comparison: 0.125 >
    // 0.25 fails and gives 0, whereas an empty slot would read 0 and let 0.125 pass as 255. So the
    // two channels together show that both reads reach the bound texture.
    EXPECT_EQ((Rgba {64, 0, 0, 255}), ReadTarget()[0]);
}

} // namespace
} // namespace d3d11_test
