// Typeless depth textures bound as depth-stencils take their texels as Direct3D lays them out:
// initial data and copies from a staging texture land in the depth storage, read back through
// a staging copy unchanged, and a shader samples them through the colour view of the family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

constexpr UINT kSide = 2;

struct Case {
    const char* name;
    DXGI_FORMAT format;
    DXGI_FORMAT viewFormat;
    std::vector<uint32_t> texels; // as Direct3D lays them out
    std::vector<float> depths; // what the view reads from each texel
};

uint32_t Depth24(float depth, uint32_t stencil)
{
    return uint32_t(std::lround(depth * 16777215.0)) | stencil << 24;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

const Case kCases[] = {
    {"R32_TYPELESS",
     DXGI_FORMAT_R32_TYPELESS,
     DXGI_FORMAT_R32_FLOAT,
     {Bits(0.125f), Bits(0.5f), Bits(0.75f), Bits(1.0f)},
     {0.125f, 0.5f, 0.75f, 1.0f}},
    {"R24G8_TYPELESS",
     DXGI_FORMAT_R24G8_TYPELESS,
     DXGI_FORMAT_R24_UNORM_X8_TYPELESS,
     {Depth24(0.25f, 7), Depth24(0.5f, 1), Depth24(0.625f, 255), Depth24(1.0f, 0)},
     {0.25f, 0.5f, 0.625f, 1.0f}},
};

class TypelessDepthData : public DrawTest {
protected:
    ID3D11Texture2D* MakeTexture(const Case& c, D3D11_USAGE usage, UINT bindFlags, UINT cpuAccess,
                                 const std::vector<uint32_t>* texels)
    {
        const D3D11_TEXTURE2D_DESC desc {kSide, kSide, 1, 1, c.format, {1, 0}, usage, bindFlags, cpuAccess, 0};
        const D3D11_SUBRESOURCE_DATA initial {texels ? texels->data() : nullptr, kSide * 4, 0};
        ID3D11Texture2D* texture = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, texels ? &initial : nullptr, &texture));
        return texture;
    }

    std::vector<uint32_t> Read(ID3D11Texture2D* texture)
    {
        const std::vector<uint8_t> bytes = ReadBytes(texture, 0, 4);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    // What a pixel shader loads from each texel through the family's colour view.
    std::vector<float> Sample(const Case& c, ID3D11Texture2D* texture)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
        viewDesc.Format = c.viewFormat;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        viewDesc.Texture2D = {0, 1};
        Ref<ID3D11ShaderResourceView> view;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(texture, &viewDesc, &view));
        std::vector<float> depths;
        for (UINT texel = 0; texel < kSide * kSide; ++texel) {
            ID3D11ShaderResourceView* views[] = {view.get()};
            mContext->PSSetShaderResources(0, 1, views);
            const std::string source = "Texture2D<float> depth : register(t0);\n"
                                       "float4 PSMain() : SV_Target { return depth.Load(int3(" +
                                       std::to_string(texel % kSide) + ", " + std::to_string(texel / kSide) +
                                       ", 0)).xxxx; }";
            depths.push_back(DrawFullScreenAsFloats(source)[0]);
            ID3D11ShaderResourceView* none[] = {nullptr};
            mContext->PSSetShaderResources(0, 1, none);
        }
        return depths;
    }
};

TEST_F(TypelessDepthData, TexelsLandInTheDepthStorage)
{
    constexpr UINT kBind = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Ref<ID3D11Texture2D> created(MakeTexture(c, D3D11_USAGE_DEFAULT, kBind, 0, &c.texels));
        EXPECT_EQ(c.texels, Read(created.get()));
        const std::vector<float> sampled = Sample(c, created.get());
        for (size_t i = 0; i < c.depths.size(); ++i)
            EXPECT_NEAR(c.depths[i], sampled[i], 1e-6) << "texel " << i;

        // Copied in from a staging texture the CPU wrote.
        Ref<ID3D11Texture2D> staging(
            MakeTexture(c, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE, nullptr));
        D3D11_MAPPED_SUBRESOURCE mapped {};
        ASSERT_EQ(S_OK, mContext->Map(staging.get(), 0, D3D11_MAP_WRITE, 0, &mapped));
        const std::vector<uint32_t> reversed(c.texels.rbegin(), c.texels.rend());
        for (UINT y = 0; y < kSide; ++y)
            std::memcpy(static_cast<uint8_t*>(mapped.pData) + y * mapped.RowPitch, &reversed[y * kSide], kSide * 4);
        mContext->Unmap(staging.get(), 0);
        Ref<ID3D11Texture2D> copied(MakeTexture(c, D3D11_USAGE_DEFAULT, kBind, 0, nullptr));
        mContext->CopyResource(copied.get(), staging.get());
        EXPECT_EQ(reversed, Read(copied.get()));
        EXPECT_NEAR(c.depths.back(), Sample(c, copied.get())[0], 1e-6);
    }
}

} // namespace
} // namespace d3d11_test
