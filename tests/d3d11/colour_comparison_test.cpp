// Comparison sampling (SampleCmp, SampleCmpLevelZero) of R32_FLOAT and R16_UNORM
// views of colour textures, made without D3D11_BIND_DEPTH_STENCIL, compares as Direct3D
// compares depth: with each comparison function, the comparison filter, every dimension
// SampleCmp takes, and the texels as every kind of write leaves them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

std::string ComparingShader(const char* declaration, const std::string& read)
{
    return std::string(declaration) + " tex : register(t0);\n" +
           "SamplerComparisonState smp : register(s0);\n"
           "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
           "float4 PSMain(VSOut i) : SV_Target { return " +
           read + "; }\n";
}

// Direct3D passes when the reference (the source) compares so with the texel.
bool Passes(D3D11_COMPARISON_FUNC func, float reference, float texel)
{
    switch (func) {
    case D3D11_COMPARISON_NEVER: return false;
    case D3D11_COMPARISON_LESS: return reference < texel;
    case D3D11_COMPARISON_EQUAL: return reference == texel;
    case D3D11_COMPARISON_LESS_EQUAL: return reference <= texel;
    case D3D11_COMPARISON_GREATER: return reference > texel;
    case D3D11_COMPARISON_NOT_EQUAL: return reference != texel;
    case D3D11_COMPARISON_GREATER_EQUAL: return reference >= texel;
    default: return true;
    }
}

class ColourComparison : public DrawTest {
protected:
    void TearDown() override
    {
        mContext->ClearState();
        DrawTest::TearDown();
    }

    void UseComparisonSampler(D3D11_COMPARISON_FUNC func,
                              D3D11_FILTER filter = D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT)
    {
        D3D11_SAMPLER_DESC desc = PointClampSamplerDesc();
        desc.Filter = filter;
        desc.ComparisonFunc = func;
        Ref<ID3D11SamplerState> sampler;
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&desc, &sampler));
        ID3D11SamplerState* samplers[] = {sampler.get()};
        mContext->PSSetSamplers(0, 1, samplers);
    }

    // What each pixel of a width x 1 target reads (the red channel, 0 or 255 when compared with
    // a point filter).
    std::vector<uint8_t> Compare(ID3D11ShaderResourceView* view, UINT width, const std::string& shader)
    {
        UseRenderTarget(width, 1);
        ID3D11ShaderResourceView* views[] = {view};
        mContext->PSSetShaderResources(0, 1, views);
        DrawFullScreen(shader);
        std::vector<uint8_t> reds;
        for (const Rgba& pixel : ReadTarget())
            reds.push_back(pixel.r);
        return reds;
    }

    ID3D11Texture2D* MakeTexture2D(const D3D11_TEXTURE2D_DESC& desc, const std::vector<D3D11_SUBRESOURCE_DATA>& data)
    {
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, data.data(), &texture));
        return texture;
    }
};

// Three texels compared against one reference with every function: an R32_FLOAT view of an
// R32_TYPELESS texture (0.25, 0.5, 0.75 against 0.5) and an R16_UNORM texture (0.125, 0.5, 0.875
// against 0.4).
TEST_F(ColourComparison, EachFunctionComparesTheReferenceWithTheTexel)
{
    const float floats[] = {0.25f, 0.5f, 0.75f};
    const uint16_t unorms[] = {0x2000, 0x8000, 0xE000};
    struct Format {
        const char* name;
        DXGI_FORMAT texture;
        DXGI_FORMAT view;
        const void* texels;
        UINT pitch;
        float reference;
        std::array<float, 3> values;
    };
    const Format formats[] = {
        {"R32_FLOAT", DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_R32_FLOAT, floats, 12, 0.5f, {0.25f, 0.5f, 0.75f}},
        {"R16_UNORM",
         DXGI_FORMAT_R16_UNORM,
         DXGI_FORMAT_R16_UNORM,
         unorms,
         6,
         0.4f,
         {0x2000 / 65535.0f, 0x8000 / 65535.0f, 0xE000 / 65535.0f}},
    };
    for (const Format& format : formats) {
        const D3D11_TEXTURE2D_DESC desc {
            3, 1, 1, 1, format.texture, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
        Ref<ID3D11Texture2D> texture(MakeTexture2D(desc, {{format.texels, format.pitch, 0}}));
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
        viewDesc.Format = format.view;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        viewDesc.Texture2D = {0, 1};
        Ref<ID3D11ShaderResourceView> view;
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), &viewDesc, &view));
        const std::string shader = ComparingShader("Texture2D", "tex.SampleCmp(smp, i.uv, " +
                                                                    std::to_string(format.reference) + ")");
        for (int func = D3D11_COMPARISON_NEVER; func <= D3D11_COMPARISON_ALWAYS; ++func) {
            SCOPED_TRACE(std::string(format.name) + ", comparison " + std::to_string(func));
            UseComparisonSampler(D3D11_COMPARISON_FUNC(func));
            const std::vector<uint8_t> reds = Compare(view.get(), 3, shader);
            for (size_t x = 0; x < 3; ++x)
                EXPECT_EQ(Passes(D3D11_COMPARISON_FUNC(func), format.reference, format.values[x]) ? 255 : 0, reds[x])
                    << "texel " << x;
        }
        UINT support = 0;
        ASSERT_EQ(S_OK, mDevice->CheckFormatSupport(format.view, &support));
        EXPECT_NE(0u, support & D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON);
    }
}

// A linear comparison filter compares each texel, then blends the results: halfway between a
// texel that passes and one that fails reads one half.
TEST_F(ColourComparison, TheLinearComparisonFilterBlendsTheComparedTexels)
{
    const float texels[] = {0.25f, 0.75f};
    const D3D11_TEXTURE2D_DESC desc {
        2, 1, 1, 1, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Ref<ID3D11Texture2D> texture(MakeTexture2D(desc, {{texels, 8, 0}}));
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view));
    UseComparisonSampler(D3D11_COMPARISON_LESS, D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR);
    const std::vector<uint8_t> reds = Compare(
        view.get(), 1, ComparingShader("Texture2D", "tex.SampleCmp(smp, float2(0.5, 0.5), 0.5)"));
    EXPECT_NEAR(128, reds[0], 1);
}

// Each dimension reads its own slice, face and level: the texel there is 0.5 and every other
// one 0, and the reference is the pixel's u (0.25 passes LESS on the left, 0.75 fails on the
// right; reading a wrong texel fails both).
TEST_F(ColourComparison, EveryDimensionComparesTheTexelsOfItsView)
{
    const float half = 0.5f;
    const std::vector<float> zeros(16, 0.0f);
    const std::vector<float> halves(16, 0.5f);
    const UINT bind = D3D11_BIND_SHADER_RESOURCE;
    // A line of 2 texels, slices 0 and 1.
    const D3D11_TEXTURE1D_DESC lineDesc {2, 1, 2, DXGI_FORMAT_R32_FLOAT, D3D11_USAGE_DEFAULT, bind, 0, 0};
    const D3D11_SUBRESOURCE_DATA lineData[] = {{zeros.data(), 0, 0}, {halves.data(), 0, 0}};
    Ref<ID3D11Texture1D> line;
    ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&lineDesc, lineData, &line));
    const D3D11_TEXTURE1D_DESC singleDesc {2, 1, 1, DXGI_FORMAT_R32_FLOAT, D3D11_USAGE_DEFAULT, bind, 0, 0};
    Ref<ID3D11Texture1D> single;
    ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&singleDesc, lineData + 1, &single));
    // Two 2x2 slices with two levels each: the first slice's second level and both levels of
    // the second slice hold 0.5.
    const D3D11_TEXTURE2D_DESC planeDesc {2, 2, 2, 2, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
    Ref<ID3D11Texture2D> plane(
        MakeTexture2D(planeDesc, {{zeros.data(), 8, 0}, {&half, 4, 0}, {halves.data(), 8, 0}, {&half, 4, 0}}));
    // Two cubes of 1x1 faces; +X of the second cube holds 0.5.
    const D3D11_TEXTURE2D_DESC cubeDesc {
        1, 1, 1, 12, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, D3D11_RESOURCE_MISC_TEXTURECUBE};
    std::vector<D3D11_SUBRESOURCE_DATA> faces(12, {zeros.data(), 4, 0});
    faces[6] = {&half, 4, 0};
    Ref<ID3D11Texture2D> cubes(MakeTexture2D(cubeDesc, faces));

    auto viewOf = [&](ID3D11Resource* resource, D3D11_SHADER_RESOURCE_VIEW_DESC desc) {
        desc.Format = DXGI_FORMAT_R32_FLOAT;
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(resource, &desc, &view));
        return Ref<ID3D11ShaderResourceView>(view);
    };
    D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE1D;
    desc.Texture1D = {0, 1};
    Ref<ID3D11ShaderResourceView> singleLine = viewOf(single.get(), desc);
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE1DARRAY;
    desc.Texture1DArray = {0, 1, 0, 2};
    Ref<ID3D11ShaderResourceView> lineArray = viewOf(line.get(), desc);
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray = {1, 1, 0, 1};
    Ref<ID3D11ShaderResourceView> secondLevel = viewOf(plane.get(), desc);
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray = {0, 2, 0, 2};
    Ref<ID3D11ShaderResourceView> planeArray = viewOf(plane.get(), desc);
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
    desc.TextureCube = {0, 1};
    Ref<ID3D11ShaderResourceView> firstCube = viewOf(cubes.get(), desc);
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
    desc.TextureCubeArray = {0, 1, 0, 2};
    Ref<ID3D11ShaderResourceView> cubeArray = viewOf(cubes.get(), desc);
    desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray = {0, 1, 6, 6};
    Ref<ID3D11ShaderResourceView> secondCubeAsArray = viewOf(cubes.get(), desc);

    struct Case {
        const char* declaration;
        const char* read;
        ID3D11ShaderResourceView* view;
        bool passesOnTheLeft;
    };
    const Case cases[] = {
        {"Texture1D", "tex.SampleCmp(smp, i.uv.x, i.uv.x)", singleLine.get(), true},
        {"Texture1DArray", "tex.SampleCmpLevelZero(smp, float2(i.uv.x, 1), i.uv.x)", lineArray.get(), true},
        {"Texture1DArray", "tex.SampleCmp(smp, float2(i.uv.x, 0), i.uv.x)", lineArray.get(), false},
        {"Texture2DArray", "tex.SampleCmpLevelZero(smp, float3(i.uv, 0), i.uv.x)", secondLevel.get(), true},
        {"Texture2DArray", "tex.SampleCmp(smp, float3(i.uv, 1), i.uv.x)", planeArray.get(), true},
        {"Texture2DArray", "tex.SampleCmpLevelZero(smp, float3(i.uv, 0), i.uv.x)", planeArray.get(), false},
        {"TextureCube", "tex.SampleCmp(smp, float3(1, 0, 0), i.uv.x)", firstCube.get(), false},
        {"TextureCubeArray", "tex.SampleCmpLevelZero(smp, float4(1, 0, 0, 1), i.uv.x)", cubeArray.get(), true},
        {"TextureCubeArray", "tex.SampleCmp(smp, float4(1, 0, 0, 0), i.uv.x)", cubeArray.get(), false},
        {"Texture2DArray", "tex.SampleCmp(smp, float3(0.5, 0.5, 0), i.uv.x)", secondCubeAsArray.get(), true},
    };
    UseComparisonSampler(D3D11_COMPARISON_LESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        const std::vector<uint8_t> reds = Compare(c.view, 2, ComparingShader(c.declaration, c.read));
        EXPECT_EQ(c.passesOnTheLeft ? 255 : 0, reds[0]);
        EXPECT_EQ(0, reds[1]);
    }
}

// A colour shadow map is compared as each write left it: cleared, drawn into, updated, copied
// into whole and in part, and written by a compute shader. Each write alternates the texel
// between 0.75 (passes LESS 0.5) and 0.25 (fails).
TEST_F(ColourComparison, TheComparedTexelsFollowEveryWrite)
{
    const UINT bind = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET | D3D11_BIND_UNORDERED_ACCESS;
    const D3D11_TEXTURE2D_DESC desc {1, 1, 1, 1, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
    Ref<ID3D11Texture2D> map(MakeTexture2D(desc, {}));
    Ref<ID3D11ShaderResourceView> view;
    Ref<ID3D11RenderTargetView> target;
    Ref<ID3D11UnorderedAccessView> storage;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(map.get(), nullptr, &view));
    ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(map.get(), nullptr, &target));
    ASSERT_EQ(S_OK, mDevice->CreateUnorderedAccessView(map.get(), nullptr, &storage));
    const float low = 0.25f;
    const float high = 0.75f;
    const D3D11_TEXTURE2D_DESC sourceDesc {
        1, 1, 1, 1, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Ref<ID3D11Texture2D> lowSource(MakeTexture2D(sourceDesc, {{&low, 4, 0}}));
    Ref<ID3D11Texture2D> highSource(MakeTexture2D(sourceDesc, {{&high, 4, 0}}));
    const std::vector<uint8_t> code = Compile("RWTexture2D<float> map : register(u0);\n"
                                              "[numthreads(1, 1, 1)] void CSMain() { map[uint2(0, 0)] = 0.25; }\n",
                                              "CSMain", "cs_5_0");
    Ref<ID3D11ComputeShader> writer;
    ASSERT_EQ(S_OK, mDevice->CreateComputeShader(code.data(), code.size(), nullptr, &writer));
    UseComparisonSampler(D3D11_COMPARISON_LESS);
    const std::string compare = ComparingShader("Texture2D", "tex.SampleCmp(smp, i.uv, 0.5)");
    auto drawInto = [&](float value) {
        ID3D11ShaderResourceView* none[] = {nullptr};
        mContext->PSSetShaderResources(0, 1, none);
        ID3D11RenderTargetView* targets[] = {target.get()};
        mContext->OMSetRenderTargets(1, targets, nullptr);
        DrawFullScreen("float4 PSMain() : SV_Target { return " + std::to_string(value) + "; }\n");
    };
    struct Step {
        const char* write;
        std::function<void()> run;
        bool passes;
    };
    const float clearHigh[4] = {high, 0, 0, 0};
    const D3D11_BOX whole {0, 0, 0, 1, 1, 1};
    const Step steps[] = {
        {"ClearRenderTargetView", [&] { mContext->ClearRenderTargetView(target.get(), clearHigh); }, true},
        {"a draw", [&] { drawInto(low); }, false},
        {"UpdateSubresource", [&] { mContext->UpdateSubresource(map.get(), 0, nullptr, &high, 4, 0); }, true},
        {"CopyResource", [&] { mContext->CopyResource(map.get(), lowSource.get()); }, false},
        {"CopySubresourceRegion",
         [&] { mContext->CopySubresourceRegion(map.get(), 0, 0, 0, 0, highSource.get(), 0, &whole); }, true},
        {"a compute shader",
         [&] {
             ID3D11UnorderedAccessView* views[] = {storage.get()};
             mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
             mContext->CSSetShader(writer.get(), nullptr, 0);
             mContext->Dispatch(1, 1, 1);
             ID3D11UnorderedAccessView* none[] = {nullptr};
             mContext->CSSetUnorderedAccessViews(0, 1, none, nullptr);
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.write);
        step.run();
        EXPECT_EQ(step.passes ? 255 : 0, Compare(view.get(), 1, compare)[0]);
        // Comparing again without a write reads the same.
        EXPECT_EQ(step.passes ? 255 : 0, Compare(view.get(), 1, compare)[0]);
    }
}

// The usual shadow maps, typeless textures made for depth, compare the depth a depth-stencil
// view wrote: cleared to 0.5, the reference u (0.25 on the left, 0.75 on the right) passes LESS
// on the left only, in both 32- and 16-bit depth.
TEST_F(ColourComparison, TypelessDepthMapsCompareTheirDepth)
{
    struct Case {
        DXGI_FORMAT texture;
        DXGI_FORMAT depth;
        DXGI_FORMAT read;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32_FLOAT},
        {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM},
    };
    UseComparisonSampler(D3D11_COMPARISON_LESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        const D3D11_TEXTURE2D_DESC desc {
            2, 1, 1, 1, c.texture, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_DEPTH_STENCIL,
            0, 0};
        Ref<ID3D11Texture2D> map(MakeTexture2D(desc, {}));
        D3D11_DEPTH_STENCIL_VIEW_DESC depthDesc {};
        depthDesc.Format = c.depth;
        depthDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
        D3D11_SHADER_RESOURCE_VIEW_DESC readDesc {};
        readDesc.Format = c.read;
        readDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        readDesc.Texture2D = {0, 1};
        Ref<ID3D11DepthStencilView> depth;
        Ref<ID3D11ShaderResourceView> read;
        ASSERT_EQ(S_OK, mDevice->CreateDepthStencilView(map.get(), &depthDesc, &depth));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(map.get(), &readDesc, &read));
        mContext->ClearDepthStencilView(depth.get(), D3D11_CLEAR_DEPTH, 0.5f, 0);
        const std::vector<uint8_t> reds = Compare(read.get(), 2,
                                                  ComparingShader("Texture2D", "tex.SampleCmp(smp, i.uv, i.uv.x)"));
        EXPECT_EQ(255, reds[0]);
        EXPECT_EQ(0, reds[1]);
    }
}

} // namespace
} // namespace d3d11_test
