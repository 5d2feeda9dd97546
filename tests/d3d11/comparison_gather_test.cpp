// GatherCmp and GatherCmpRed compare the red component of the four texels a bilinear lookup
// would read against the reference, with the sampler's comparison function, and return the four
// results (x, y, z, w as Gather orders the texels), with and without offsets, on every dimension
// that gathers: read from a depth texture's R32_FLOAT view and from a colour R32_FLOAT texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

constexpr UINT kSide = 4;
constexpr float kReference = 0.5f;

// Texel (x, y) of slice or face s: a value on either side of the reference, in a pattern that
// differs between every neighbour and between slices.
float TexelValue(UINT s, UINT x, UINT y)
{
    return ((x * 3 + y * 5 + s * 7) % 4) * 0.25f + 0.125f;
}

bool Passes(D3D11_COMPARISON_FUNC func, float reference, float texel)
{
    switch (func) {
    case D3D11_COMPARISON_LESS: return reference < texel;
    case D3D11_COMPARISON_GREATER_EQUAL: return reference >= texel;
    default: return false;
    }
}

struct Offset {
    int x;
    int y;
};

// What Direct3D's gather reads at (u, v) of a kSide x kSide slice with clamped addressing, each
// texel moved by its offset: x is (x0, y0 + 1), y (x0 + 1, y0 + 1), z (x0 + 1, y0), w (x0, y0).
std::array<float, 4> Expected(D3D11_COMPARISON_FUNC func, UINT slice, float u, float v,
                              const std::array<Offset, 4>& offsets)
{
    const int x0 = int(std::floor(u * kSide - 0.5f));
    const int y0 = int(std::floor(v * kSide - 0.5f));
    const Offset corners[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    std::array<float, 4> result {};
    for (int i = 0; i < 4; ++i) {
        const int x = std::clamp(x0 + corners[i].x + offsets[i].x, 0, int(kSide) - 1);
        const int y = std::clamp(y0 + corners[i].y + offsets[i].y, 0, int(kSide) - 1);
        result[i] = Passes(func, kReference, TexelValue(slice, UINT(x), UINT(y))) ? 1.0f : 0.0f;
    }
    return result;
}

class ComparisonGather : public DrawTest {
protected:
    void TearDown() override
    {
        mContext->ClearState();
        DrawTest::TearDown();
    }

    void UseComparisonSampler(D3D11_COMPARISON_FUNC func)
    {
        D3D11_SAMPLER_DESC desc = PointClampSamplerDesc();
        desc.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT;
        desc.ComparisonFunc = func;
        Ref<ID3D11SamplerState> sampler;
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&desc, &sampler));
        ID3D11SamplerState* samplers[] = {sampler.get()};
        mContext->PSSetSamplers(0, 1, samplers);
    }

    // Twelve kSide x kSide slices of TexelValue, as a cube-map array, in a depth texture
    // (R32_TYPELESS) or a colour one (R32_FLOAT).
    ID3D11Texture2D* MakeSlices(bool depth)
    {
        std::vector<float> texels;
        std::vector<D3D11_SUBRESOURCE_DATA> data;
        for (UINT s = 0; s < 12; ++s)
            for (UINT y = 0; y < kSide; ++y)
                for (UINT x = 0; x < kSide; ++x)
                    texels.push_back(TexelValue(s, x, y));
        for (UINT s = 0; s < 12; ++s)
            data.push_back({texels.data() + s * kSide * kSide, kSide * 4, 0});
        const D3D11_TEXTURE2D_DESC desc {kSide,
                                         kSide,
                                         1,
                                         12,
                                         depth ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_R32_FLOAT,
                                         {1, 0},
                                         D3D11_USAGE_DEFAULT,
                                         UINT(D3D11_BIND_SHADER_RESOURCE) |
                                             (depth ? UINT(D3D11_BIND_DEPTH_STENCIL) : 0u),
                                         0,
                                         D3D11_RESOURCE_MISC_TEXTURECUBE};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, data.data(), &texture));
        return texture;
    }

    ID3D11ShaderResourceView* ViewOf(ID3D11Texture2D* texture, D3D11_SRV_DIMENSION dimension)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = DXGI_FORMAT_R32_FLOAT;
        desc.ViewDimension = dimension;
        switch (dimension) {
        case D3D11_SRV_DIMENSION_TEXTURE2D: desc.Texture2D = {0, 1}; break;
        case D3D11_SRV_DIMENSION_TEXTURE2DARRAY: desc.Texture2DArray = {0, 1, 0, 12}; break;
        case D3D11_SRV_DIMENSION_TEXTURECUBE: desc.TextureCube = {0, 1}; break;
        default: desc.TextureCubeArray = {0, 1, 0, 2}; break;
        }
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(texture, &desc, &view));
        return view;
    }
};

// Each form on each dimension; a cube's lookup toward +X (face 0, or face 6 of the second cube)
// reads that face's centre, (0.5, 0.5) of its slice.
TEST_F(ComparisonGather, EachFormComparesTheFourTexelsItGathers)
{
    struct Case {
        const char* declaration;
        D3D11_SRV_DIMENSION dimension;
        const char* read;
        UINT slice;
        float u;
        float v;
        std::array<Offset, 4> offsets;
    };
    const std::array<Offset, 4> none {};
    const Case cases[] = {
        {"Texture2D", D3D11_SRV_DIMENSION_TEXTURE2D, "GatherCmp(smp, float2(0.5, 0.5), 0.5)", 0, 0.5f, 0.5f, none},
        {"Texture2D", D3D11_SRV_DIMENSION_TEXTURE2D, "GatherCmpRed(smp, float2(0.3, 0.6), 0.5)", 0, 0.3f, 0.6f, none},
        {"Texture2D", D3D11_SRV_DIMENSION_TEXTURE2D, "GatherCmp(smp, float2(0.5, 0.5), 0.5, int2(1, -1))", 0, 0.75f,
         0.25f, none},
        {"Texture2D", D3D11_SRV_DIMENSION_TEXTURE2D, "GatherCmpRed(smp, float2(0.3, 0.3), 0.5, int2(1, 0))", 0, 0.55f,
         0.3f, none},
        {"Texture2D",
         D3D11_SRV_DIMENSION_TEXTURE2D,
         "GatherCmpRed(smp, float2(0.3, 0.3), 0.5, int2(0, 0), int2(1, 0), int2(0, 1), int2(-1, 1))",
         0,
         0.3f,
         0.3f,
         {Offset {0, 0}, Offset {1, 0}, Offset {0, 1}, Offset {-1, 1}}},
        {"Texture2DArray", D3D11_SRV_DIMENSION_TEXTURE2DARRAY, "GatherCmp(smp, float3(0.5, 0.5, 3), 0.5)", 3, 0.5f,
         0.5f, none},
        {"Texture2DArray", D3D11_SRV_DIMENSION_TEXTURE2DARRAY,
         "GatherCmpRed(smp, float3(0.3, 0.6, 5), 0.5, int2(-1, 1))", 5, 0.05f, 0.85f, none},
        {"TextureCube", D3D11_SRV_DIMENSION_TEXTURECUBE, "GatherCmp(smp, float3(1, 0, 0), 0.5)", 0, 0.5f, 0.5f, none},
        {"TextureCube", D3D11_SRV_DIMENSION_TEXTURECUBE, "GatherCmpRed(smp, float3(1, 0, 0), 0.5)", 0, 0.5f, 0.5f,
         none},
        {"TextureCubeArray", D3D11_SRV_DIMENSION_TEXTURECUBEARRAY, "GatherCmp(smp, float4(1, 0, 0, 1), 0.5)", 6, 0.5f,
         0.5f, none},
    };
    for (const bool depth : {true, false}) {
        Ref<ID3D11Texture2D> texture(MakeSlices(depth));
        for (const Case& c : cases) {
            Ref<ID3D11ShaderResourceView> view(ViewOf(texture.get(), c.dimension));
            ID3D11ShaderResourceView* views[] = {view.get()};
            for (const D3D11_COMPARISON_FUNC func : {D3D11_COMPARISON_LESS, D3D11_COMPARISON_GREATER_EQUAL}) {
                SCOPED_TRACE(std::string(depth ? "depth, " : "colour, ") + c.declaration + "." + c.read +
                             ", comparison " + std::to_string(func));
                UseComparisonSampler(func);
                mContext->PSSetShaderResources(0, 1, views);
                const std::array<float, 4> read = DrawFullScreenAsFloats(std::string(c.declaration) +
                                                                         " tex : register(t0);\n" +
                                                                         "SamplerComparisonState smp : register(s0);\n"
                                                                         "float4 PSMain() : SV_Target { return tex." +
                                                                         c.read + "; }\n");
                const std::array<float, 4> expected = Expected(func, c.slice, c.u, c.v, c.offsets);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(expected[i], read[i]) << "component " << i;
            }
        }
    }
}

} // namespace
} // namespace d3d11_test
