// Block-compressed textures stay compressed on the GPU and sample as Direct3D decodes them: one
// solid 4 x 4 block of BC4, BC5 and BC7, unsigned and signed, read at a texel centre.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "draw_fixture.h"

namespace d3d11_test {
namespace {

// Sets count bits of value at bit position at, least significant first, as BC7 packs its fields.
void PutBits(std::vector<uint8_t>& block, unsigned at, unsigned count, unsigned value)
{
    for (unsigned i = 0; i < count; ++i) {
        if (value & (1u << i))
            block[(at + i) / 8] |= uint8_t(1u << ((at + i) % 8));
    }
}

// Mode 6 (one subset, 7-bit endpoints and a p-bit each), every index 0: each channel is
// endpoint 0 shifted left once, its p-bit below.
std::vector<uint8_t> Bc7Mode6Block(unsigned r, unsigned g, unsigned b, unsigned a, unsigned pBit)
{
    std::vector<uint8_t> block(16, 0);
    PutBits(block, 0, 7, 1u << 6);
    PutBits(block, 7, 7, r);
    PutBits(block, 21, 7, g);
    PutBits(block, 35, 7, b);
    PutBits(block, 49, 7, a);
    PutBits(block, 63, 1, pBit);
    return block;
}

struct BlockCase {
    const char* name;
    DXGI_FORMAT format;
    std::vector<uint8_t> block;
    std::array<float, 4> expected;
};

class CompressedFormats : public DrawTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(CompressedFormats, ASolidBlockSamplesToItsColour)
{
    const BlockCase& c = GetParam();
    const D3D11_TEXTURE2D_DESC desc {4, 4, 1, 1, c.format, {1, 0}, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE,
                                     0, 0};
    const D3D11_SUBRESOURCE_DATA initial {c.block.data(), UINT(c.block.size()), 0};
    Ref<ID3D11Texture2D> texture;
    ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, &texture));
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.get(), nullptr, &view));
    ID3D11ShaderResourceView* views[] = {view.get()};
    mContext->PSSetShaderResources(0, 1, views);
    const std::array<float, 4> color = DrawFullScreenAsFloats(
        "Texture2D tex : register(t0);\n"
        "float4 PSMain() : SV_Target { return tex.Load(int3(1, 2, 0)); }");
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c.expected[i], color[i], 0.5f / 255) << "channel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, CompressedFormats,
    ::testing::Values(
        BlockCase {"Bc4Unorm", DXGI_FORMAT_BC4_UNORM, {200, 100, 0, 0, 0, 0, 0, 0}, {200 / 255.0f, 0, 0, 1}},
        BlockCase {"Bc4Snorm", DXGI_FORMAT_BC4_SNORM, {100, 20, 0, 0, 0, 0, 0, 0}, {100 / 127.0f, 0, 0, 1}},
        BlockCase {"Bc5Unorm",
                   DXGI_FORMAT_BC5_UNORM,
                   {200, 100, 0, 0, 0, 0, 0, 0, 50, 10, 0, 0, 0, 0, 0, 0},
                   {200 / 255.0f, 50 / 255.0f, 0, 1}},
        BlockCase {"Bc7Unorm",
                   DXGI_FORMAT_BC7_UNORM,
                   Bc7Mode6Block(100, 25, 64, 127, 1),
                   {201 / 255.0f, 51 / 255.0f, 129 / 255.0f, 1}}),
    [](const ::testing::TestParamInfo<BlockCase>& block) { return std::string(block.param.name); });

} // namespace
} // namespace d3d11_test
