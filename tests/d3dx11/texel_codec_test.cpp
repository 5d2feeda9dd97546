// The texel codec: every format it knows carries colours there and back within its precision,
// known bit patterns decode to their values (half and small floats, packed formats, BC blocks),
// and the filters give the weights D3DX11 documents, with wrapped and mirrored edges.
#include <gtest/gtest.h>

#include <d3dx11tex.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bc_blocks.h"
#include "resample.h"
#include "texel_codec.h"

namespace {

using d3dx11::Color;

struct FormatCase {
    DXGI_FORMAT format;
    float tolerance; // per channel, on values in 0 to 1
    bool hasAlpha;
    int colourChannels; // r, g, b kept
    float alphaTolerance = 0; // when not the colour's
};

const FormatCase kFormats[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 0, true, 3},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, 1e-3f, true, 3},
    {DXGI_FORMAT_R16G16B16A16_UNORM, 1e-4f, true, 3},
    {DXGI_FORMAT_R16G16B16A16_SNORM, 1e-4f, true, 3},
    {DXGI_FORMAT_R32G32_FLOAT, 0, false, 2},
    {DXGI_FORMAT_R10G10B10A2_UNORM, 1.0f / 1000, true, 3, 1.0f / 6},
    {DXGI_FORMAT_R11G11B10_FLOAT, 1.0f / 32, false, 3},
    {DXGI_FORMAT_R8G8B8A8_UNORM, 1.0f / 508, true, 3},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 1.0f / 508, true, 3},
    {DXGI_FORMAT_R8G8B8A8_SNORM, 1.0f / 252, true, 3},
    {DXGI_FORMAT_R16G16_FLOAT, 1e-3f, false, 2},
    {DXGI_FORMAT_R16G16_UNORM, 1e-4f, false, 2},
    {DXGI_FORMAT_R16G16_SNORM, 1e-4f, false, 2},
    {DXGI_FORMAT_R32_FLOAT, 0, false, 1},
    {DXGI_FORMAT_R8G8_UNORM, 1.0f / 508, false, 2},
    {DXGI_FORMAT_R8G8_SNORM, 1.0f / 252, false, 2},
    {DXGI_FORMAT_R16_FLOAT, 1e-3f, false, 1},
    {DXGI_FORMAT_R16_UNORM, 1e-4f, false, 1},
    {DXGI_FORMAT_R16_SNORM, 1e-4f, false, 1},
    {DXGI_FORMAT_R8_UNORM, 1.0f / 508, false, 1},
    {DXGI_FORMAT_R8_SNORM, 1.0f / 252, false, 1},
    {DXGI_FORMAT_B5G6R5_UNORM, 1.0f / 62, false, 3},
    {DXGI_FORMAT_B8G8R8A8_UNORM, 1.0f / 508, true, 3},
    {DXGI_FORMAT_B8G8R8X8_UNORM, 1.0f / 508, false, 3},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 1.0f / 508, true, 3},
};

TEST(TexelCodec, EveryFormatCarriesColoursWithinItsPrecision)
{
    const std::vector<Color> colours = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {0.25f, 0.5f, 0.75f, 0.125f}, {0.9f, 0.1f, 0.33f, 0.6f}};
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.format)));
        ASSERT_TRUE(d3dx11::CanDecode(c.format));
        const d3dx11::MipLevel level = d3dx11::EncodeLevel(c.format, colours, 2, 2, 1);
        EXPECT_EQ(level.rowPitch, 2 * d3dx11::TexelBytes(c.format));
        const std::vector<Color> back = d3dx11::DecodeLevel(c.format, level);
        ASSERT_EQ(back.size(), colours.size());
        for (size_t t = 0; t < colours.size(); ++t) {
            for (int ch = 0; ch < c.colourChannels; ++ch)
                EXPECT_NEAR(back[t][ch], colours[t][ch], c.tolerance) << "texel " << t << " channel " << ch;
            for (int ch = c.colourChannels; ch < 3; ++ch)
                EXPECT_EQ(back[t][ch], 0.0f);
            EXPECT_NEAR(back[t][3], c.hasAlpha ? colours[t][3] : 1.0f, std::max(c.tolerance, c.alphaTolerance))
                << "texel " << t;
        }
    }
}

TEST(TexelCodec, KnownBitPatternsDecodeToTheirValues)
{
    const auto decodeOne = [](DXGI_FORMAT format, std::vector<uint8_t> bytes) {
        d3dx11::MipLevel level;
        level.width = level.height = 1;
        level.rowPitch = static_cast<uint32_t>(bytes.size());
        level.bytes = std::move(bytes);
        return d3dx11::DecodeLevel(format, level)[0];
    };
    // Half floats: 1.0, -2.0, 65504 and the smallest denormal.
    EXPECT_EQ(decodeOne(DXGI_FORMAT_R16_FLOAT, {0x00, 0x3C})[0], 1.0f);
    EXPECT_EQ(decodeOne(DXGI_FORMAT_R16_FLOAT, {0x00, 0xC0})[0], -2.0f);
    EXPECT_EQ(decodeOne(DXGI_FORMAT_R16_FLOAT, {0xFF, 0x7B})[0], 65504.0f);
    EXPECT_EQ(decodeOne(DXGI_FORMAT_R16_FLOAT, {0x01, 0x00})[0], std::ldexp(1.0f, -24));
    // R11G11B10: 1.0 in each (exponent 15, no mantissa).
    const uint32_t ones = (15u << 6) | (15u << 6) << 11 | (15u << 5) << 22;
    const Color one = decodeOne(DXGI_FORMAT_R11G11B10_FLOAT,
                                {uint8_t(ones), uint8_t(ones >> 8), uint8_t(ones >> 16), uint8_t(ones >> 24)});
    EXPECT_EQ(one, (Color {1, 1, 1, 1}));
    // R10G10B10A2: red full, alpha one third.
    const Color packed = decodeOne(DXGI_FORMAT_R10G10B10A2_UNORM, {0xFF, 0x03, 0x00, 0x40});
    EXPECT_EQ(packed, (Color {1, 0, 0, 1.0f / 3}));
    // SNORM's -128 reads as -1, as -127 does; A8 is alpha only.
    EXPECT_EQ(decodeOne(DXGI_FORMAT_R8_SNORM, {0x80})[0], -1.0f);
    EXPECT_EQ(decodeOne(DXGI_FORMAT_A8_UNORM, {0xFF}), (Color {0, 0, 0, 1}));
    // Encoding clamps to the largest half rather than making infinity.
    const d3dx11::MipLevel big = d3dx11::EncodeLevel(DXGI_FORMAT_R16_FLOAT, {{1e9f, 0, 0, 1}}, 1, 1, 1);
    EXPECT_EQ(big.bytes, (std::vector<uint8_t> {0xFF, 0x7B}));
}

TEST(BcBlocks, DecodeTheDocumentedPalettes)
{
    // BC1, c0 = white > c1 = black: four colours; indices 0, 1, 2, 3 along the first row.
    const uint8_t bc1[8] = {0xFF, 0xFF, 0x00, 0x00, 0b11100100, 0, 0, 0};
    Color texels[16];
    d3dx11::DecodeBlock(DXGI_FORMAT_BC1_UNORM, bc1, texels);
    EXPECT_EQ(texels[0], (Color {1, 1, 1, 1}));
    EXPECT_EQ(texels[1], (Color {0, 0, 0, 1}));
    EXPECT_NEAR(texels[2][0], 2.0f / 3, 1e-6);
    EXPECT_NEAR(texels[3][0], 1.0f / 3, 1e-6);
    // c0 <= c1: three colours and transparent black at index 3.
    const uint8_t bc1Alpha[8] = {0x00, 0x00, 0xFF, 0xFF, 0b11100100, 0, 0, 0};
    d3dx11::DecodeBlock(DXGI_FORMAT_BC1_UNORM, bc1Alpha, texels);
    EXPECT_NEAR(texels[2][1], 0.5f, 1e-6);
    EXPECT_EQ(texels[3], (Color {0, 0, 0, 0}));
    // BC4: e0 = 255 > e1 = 0, eight values; index 2 is 6/7, and with e0 <= e1 index 7 is 1.
    const uint8_t bc4[8] = {255, 0, 0b00000010, 0, 0, 0, 0, 0};
    d3dx11::DecodeBlock(DXGI_FORMAT_BC4_UNORM, bc4, texels);
    EXPECT_NEAR(texels[0][0], 6.0f / 7, 1e-6);
    EXPECT_EQ(texels[1][0], 1.0f);
    const uint8_t bc4Six[8] = {0, 255, 0b00000111, 0, 0, 0, 0, 0};
    d3dx11::DecodeBlock(DXGI_FORMAT_BC4_UNORM, bc4Six, texels);
    EXPECT_EQ(texels[0][0], 1.0f);
    EXPECT_EQ(texels[1][0], 0.0f);
}

TEST(BcBlocks, EncodedBlocksDecodeCloseToTheirTexels)
{
    Color texels[16];
    for (int i = 0; i < 16; ++i)
        texels[i] = {static_cast<float>(i) / 15, 0.5f, 1 - static_cast<float>(i) / 15, static_cast<float>(i % 4) / 3};
    const struct {
        DXGI_FORMAT format;
        int channels;
        float tolerance;
    } cases[] = {{DXGI_FORMAT_BC1_UNORM, 3, 0.2f},  {DXGI_FORMAT_BC2_UNORM, 4, 0.2f},
                 {DXGI_FORMAT_BC3_UNORM, 4, 0.2f},  {DXGI_FORMAT_BC4_UNORM, 1, 0.08f},
                 {DXGI_FORMAT_BC5_UNORM, 2, 0.08f}, {DXGI_FORMAT_BC5_SNORM, 2, 0.08f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.format)));
        uint8_t block[16] = {};
        d3dx11::EncodeBlock(c.format, texels, block);
        Color back[16];
        d3dx11::DecodeBlock(c.format, block, back);
        for (int i = 0; i < 16; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_NEAR(back[i][ch], texels[i][ch], c.tolerance) << i << ", " << ch;
    }
}

// Four texels 0, 40, 120 and 200 (of 255) halved along x by each filter.
TEST(Resample, FiltersWeighTheirTapsAsDocumented)
{
    const struct {
        const char* name;
        UINT filter;
        float expected[2];
    } cases[] = {
        {"none keeps the overlap", D3DX11_FILTER_NONE, {0, 40}},
        {"point", D3DX11_FILTER_POINT, {0, 120}},
        {"linear", D3DX11_FILTER_LINEAR, {20, 160}},
        {"box", D3DX11_FILTER_BOX, {20, 160}},
        {"triangle wraps", D3DX11_FILTER_TRIANGLE, {55, 125}},
        {"triangle mirrors", D3DX11_FILTER_TRIANGLE | D3DX11_FILTER_MIRROR_U, {30, 150}},
        {"mirroring another axis wraps this one", D3DX11_FILTER_TRIANGLE | D3DX11_FILTER_MIRROR_V, {55, 125}},
    };
    d3dx11::FloatImage source;
    source.width = 4;
    for (float value : {0.0f, 40.0f, 120.0f, 200.0f})
        source.texels.push_back({value, value, value, 1});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const d3dx11::FloatImage halved = d3dx11::Resize(source, 2, 1, 1, c.filter, D3DX11_FILTER_TRIANGLE);
        ASSERT_EQ(halved.texels.size(), 2u);
        EXPECT_NEAR(halved.texels[0][0], c.expected[0], 1e-3);
        EXPECT_NEAR(halved.texels[1][0], c.expected[1], 1e-3);
    }
    // None leaves what the source does not cover transparent black.
    const d3dx11::FloatImage wider = d3dx11::Resize(source, 6, 1, 1, D3DX11_FILTER_NONE, D3DX11_FILTER_TRIANGLE);
    EXPECT_EQ(wider.texels[5], (Color {0, 0, 0, 0}));
}

} // namespace
