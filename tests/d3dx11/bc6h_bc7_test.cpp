// BC6H and BC7 in the texel codec and the loader: blocks of every one-subset mode, and the
// encoders' own, decode as the device samples them; the encoders fit real images within a
// bound and carry flat blocks exactly; BC7 and BC6H files are resized, converted and completed,
// sRGB BC7 filtered as light; partitioned blocks are refused by name.
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bc_blocks.h"
#include "compressed_texels.h"
#include "d3d11_test_support.h"
#include "dds_writer.h"
#include "subresources.h"
#include "texel_codec.h"

namespace {

using d3d11_test::Ref;
using d3dx11::Color;
using d3dx11_test::ReadSubresources;
using d3dx11_test::Subresources;

const char* const kPng = "/usr/share/assimp/models/LWO/LWO2/boxuv.png"; // 512 x 512

d3dx11::MipLevel Level(uint32_t width, uint32_t height, std::vector<uint8_t> bytes)
{
    d3dx11::MipLevel level;
    level.width = width;
    level.height = height;
    level.rowPitch = (width + 3) / 4 * 16;
    level.bytes = std::move(bytes);
    return level;
}

// An HDR gradient: red from 0 to 24, green falling, blue a small wave, negative in SF16.
std::vector<Color> Hdr(uint32_t width, uint32_t height, bool isSigned)
{
    std::vector<Color> texels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float t = static_cast<float>(x + y * width) / static_cast<float>(width * height);
            texels.push_back({24 * t, 2 - 1.5f * t, (isSigned ? -0.75f : 0.25f) + 0.2f * std::sin(9 * t), 1});
        }
    return texels;
}

std::vector<Color> Gradient(uint32_t width, uint32_t height)
{
    std::vector<Color> texels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            texels.push_back({static_cast<float>(x) / static_cast<float>(width), static_cast<float>(y) / height,
                              0.5f + 0.3f * std::sin(0.7f * static_cast<float>(x) + 0.3f * static_cast<float>(y)),
                              1 - static_cast<float>(x) / width});
    return texels;
}

// Every channel a function of one diagonal, as one line through colour space per block fits.
std::vector<Color> Ramp(uint32_t width, uint32_t height)
{
    std::vector<Color> texels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float t = static_cast<float>(x + 2 * y) / static_cast<float>(width + 2 * height);
            texels.push_back({t, 1 - t, 0.25f + t / 2, 0.5f + t / 4});
        }
    return texels;
}

class Bc6hBc7 : public d3d11_test::DeviceTest {
protected:
    // The texels the device's compute shader loads from the level's blocks (the first layer of
    // two, so that the view is an array's).
    std::vector<Color> DeviceTexels(DXGI_FORMAT format, const d3dx11::MipLevel& level)
    {
        d3d11_test::BlockLevel blocks {
            level.width, level.height, 2, level.rowPitch, static_cast<UINT>(level.bytes.size()), level.bytes};
        blocks.bytes.insert(blocks.bytes.end(), level.bytes.begin(), level.bytes.end());
        const Ref<ID3D11ShaderResourceView> view(d3d11_test::BlocksAsArray(mDevice, format, {blocks}));
        if (!view)
            return {};
        const std::vector<d3d11_test::Float4> loaded = d3d11_test::LoadTexels(mDevice, mContext, view.get(), false, 0,
                                                                              level.width, level.height, 1);
        return std::vector<Color>(loaded.begin(), loaded.end());
    }

    Subresources Load(const std::vector<uint8_t>& file, const D3DX11_IMAGE_LOAD_INFO& info)
    {
        D3DX11_IMAGE_LOAD_INFO copy = info;
        Ref<ID3D11Resource> texture;
        EXPECT_EQ(D3DX11CreateTextureFromMemory(mDevice, file.data(), file.size(), &copy, NULL, &texture, NULL), S_OK);
        return texture ? ReadSubresources(mDevice, mContext, texture.get()) : Subresources {};
    }
};

// A DX10 DDS file of one level holding the given blocks.
std::vector<uint8_t> BlockFile(DXGI_FORMAT format, const d3dx11::MipLevel& level)
{
    dds_test::DdsShape shape {level.width, level.height, 1, 1, 1, false, false, true};
    shape.dxgiFormat = format;
    std::vector<uint8_t> file = dds_test::WriteDds(
        shape, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return dds_test::Texel {}; });
    file.resize(4 + 124 + 20); // the headers; the blocks follow
    file.insert(file.end(), level.bytes.begin(), level.bytes.end());
    return file;
}

struct ModeCase {
    const char* name;
    DXGI_FORMAT format;
    uint8_t modeMask; // the first byte's mode bits
    uint8_t modeBits;
};

const ModeCase kModes[] = {
    {"BC7 mode 4", DXGI_FORMAT_BC7_UNORM, 0x1F, 0x10},       {"BC7 mode 5", DXGI_FORMAT_BC7_UNORM, 0x3F, 0x20},
    {"BC7 mode 6", DXGI_FORMAT_BC7_UNORM, 0x7F, 0x40},       {"BC7 reserved mode", DXGI_FORMAT_BC7_UNORM, 0xFF, 0x00},
    {"BC6H UF16 mode 11", DXGI_FORMAT_BC6H_UF16, 0x1F, 3},   {"BC6H UF16 mode 12", DXGI_FORMAT_BC6H_UF16, 0x1F, 7},
    {"BC6H UF16 mode 13", DXGI_FORMAT_BC6H_UF16, 0x1F, 11},  {"BC6H UF16 mode 14", DXGI_FORMAT_BC6H_UF16, 0x1F, 15},
    {"BC6H SF16 mode 11", DXGI_FORMAT_BC6H_SF16, 0x1F, 3},   {"BC6H SF16 mode 12", DXGI_FORMAT_BC6H_SF16, 0x1F, 7},
    {"BC6H SF16 mode 13", DXGI_FORMAT_BC6H_SF16, 0x1F, 11},  {"BC6H SF16 mode 14", DXGI_FORMAT_BC6H_SF16, 0x1F, 15},
    {"BC6H reserved mode", DXGI_FORMAT_BC6H_UF16, 0x1F, 19},
};

// BC7 texels as the device's 8-bit values; BC6H's bit for bit.
void ExpectSameTexels(DXGI_FORMAT format, const std::vector<Color>& expected, const std::vector<Color>& actual,
                      uint32_t width)
{
    ASSERT_EQ(expected.size(), actual.size());
    const bool eightBit = format == DXGI_FORMAT_BC7_UNORM || format == DXGI_FORMAT_BC7_UNORM_SRGB;
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(eightBit ? std::lround(expected[i][c] * 255) == std::lround(actual[i][c] * 255)
                                 : std::memcmp(&expected[i][c], &actual[i][c], sizeof(float)) == 0)
                << "texel " << i % width << ", " << i / width << " channel " << c << ": " << actual[i][c]
                << " where the device gives " << expected[i][c];
}

TEST_F(Bc6hBc7, BlocksOfEveryOneSubsetModeDecodeAsTheDeviceSamplesThem)
{
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(mode.name);
        // Sixteen blocks of a small generator's bytes, each with the mode's bits.
        std::vector<uint8_t> bytes(16 * 16);
        uint32_t state = 12345u + mode.modeBits;
        for (uint8_t& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
        for (size_t block = 0; block < 16; ++block)
            bytes[block * 16] = static_cast<uint8_t>((bytes[block * 16] & ~mode.modeMask) | mode.modeBits);
        const d3dx11::MipLevel level = Level(16, 16, bytes);
        EXPECT_EQ(d3dx11::UndecodedBlock(mode.format, level), "");
        ExpectSameTexels(mode.format, DeviceTexels(mode.format, level), d3dx11::DecodeLevel(mode.format, level), 16);
    }
}

TEST_F(Bc6hBc7, EncodedBlocksDecodeAsTheDeviceSamplesThem)
{
    const struct {
        DXGI_FORMAT format;
        std::vector<Color> texels;
    } cases[] = {
        {DXGI_FORMAT_BC7_UNORM, Gradient(12, 8)},
        {DXGI_FORMAT_BC6H_UF16, Hdr(12, 8, false)},
        {DXGI_FORMAT_BC6H_SF16, Hdr(12, 8, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format));
        const d3dx11::MipLevel level = d3dx11::EncodeLevel(c.format, c.texels, 12, 8, 1);
        ExpectSameTexels(c.format, DeviceTexels(c.format, level), d3dx11::DecodeLevel(c.format, level), 12);
    }
}

TEST(Bc6hBc7Encoder, FlatBlocksRoundTripExactly)
{
    const struct {
        DXGI_FORMAT format;
        Color colour;
    } cases[] = {
        {DXGI_FORMAT_BC7_UNORM, {0, 0, 0, 0}},
        {DXGI_FORMAT_BC7_UNORM, {1, 1, 1, 1}},
        {DXGI_FORMAT_BC7_UNORM, {3.0f / 255, 128.0f / 255, 201.0f / 255, 77.0f / 255}},
        {DXGI_FORMAT_BC7_UNORM_SRGB, {254.0f / 255, 1.0f / 255, 100.0f / 255, 1}},
        {DXGI_FORMAT_BC6H_UF16, {1, 0, 65504, 1}},
        {DXGI_FORMAT_BC6H_SF16, {0, -65504, 65504, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + ": " + std::to_string(c.colour[0]));
        Color texels[16];
        std::fill_n(texels, 16, c.colour);
        uint8_t block[16];
        d3dx11::EncodeBlock(c.format, texels, block);
        Color decoded[16];
        d3dx11::DecodeBlock(c.format, block, decoded);
        for (const Color& texel : decoded)
            for (int c2 = 0; c2 < 4; ++c2)
                ASSERT_EQ(texel[c2], c.colour[c2]) << "channel " << c2 << " of " << c.colour[c2];
    }
}

TEST(Bc6hBc7Encoder, FlatHdrBlocksKeepTheirValueWithinTheEndPointsStep)
{
    for (const DXGI_FORMAT format : {DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_SF16})
        for (const float value : {0.001f, 0.3f, 0.5f, 3.7f, 1000.0f}) {
            const float signedValue = format == DXGI_FORMAT_BC6H_SF16 ? -value : value;
            Color texels[16];
            std::fill_n(texels, 16, Color {value, signedValue, value * 2, 1});
            uint8_t block[16];
            d3dx11::EncodeBlock(format, texels, block);
            Color decoded[16];
            d3dx11::DecodeBlock(format, block, decoded);
            // Ten-bit end points step by 31 (UF16) or 62 (SF16) of the half's 1024 per octave.
            const float step = format == DXGI_FORMAT_BC6H_UF16 ? 16.0f / 1024 : 32.0f / 1024;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(decoded[5][c], texels[5][c], std::fabs(texels[5][c]) * step) << format << " " << value;
        }
}

// Mode 6 on a real 512 x 512 picture: the mean error of a quick fit, and no texel far off.
TEST_F(Bc6hBc7, ImagesLoadIntoBc7WithinTheFitsBound)
{
    D3DX11_IMAGE_LOAD_INFO plain;
    plain.MipLevels = 1;
    plain.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    Ref<ID3D11Resource> reference;
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, kPng, &plain, NULL, &reference, NULL), S_OK);
    const std::vector<Color> expected = d3dx11::DecodeLevel(
        DXGI_FORMAT_R8G8B8A8_UNORM, ReadSubresources(mDevice, mContext, reference.get()).levels[0]);
    D3DX11_IMAGE_LOAD_INFO info = plain;
    info.Format = DXGI_FORMAT_BC7_UNORM;
    Ref<ID3D11Resource> texture;
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, kPng, &info, NULL, &texture, NULL), S_OK);
    const Subresources read = ReadSubresources(mDevice, mContext, texture.get());
    ASSERT_EQ(read.format, DXGI_FORMAT_BC7_UNORM);
    const std::vector<Color> texels = DeviceTexels(DXGI_FORMAT_BC7_UNORM, read.levels[0]);
    ASSERT_EQ(texels.size(), expected.size());
    double total = 0, worst = 0;
    for (size_t t = 0; t < texels.size(); ++t)
        for (int c = 0; c < 4; ++c) {
            const double error = std::fabs(texels[t][c] - expected[t][c]);
            total += error;
            worst = std::max(worst, error);
        }
    EXPECT_LT(total / (texels.size() * 4), 2.0 / 255);
    EXPECT_LT(worst, 0.25);
}

TEST_F(Bc6hBc7, Bc7FilesAreResizedAndTheirChainsCompleted)
{
    const d3dx11::MipLevel stored = d3dx11::EncodeLevel(DXGI_FORMAT_BC7_UNORM, Ramp(16, 16), 16, 16, 1);
    const std::vector<Color> source = d3dx11::DecodeLevel(DXGI_FORMAT_BC7_UNORM, stored);
    const std::vector<uint8_t> file = BlockFile(DXGI_FORMAT_BC7_UNORM, stored);

    D3DX11_IMAGE_LOAD_INFO halved;
    halved.Width = 8;
    halved.Height = 8;
    halved.MipLevels = 1;
    halved.Filter = D3DX11_FILTER_BOX;
    halved.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    const Subresources exact = Load(file, halved);
    halved.Format = DXGI_FORMAT_BC7_UNORM;
    const Subresources kept = Load(file, halved);
    ASSERT_EQ(exact.levels.size(), 1u);
    ASSERT_EQ(kept.levels.size(), 1u);
    ASSERT_EQ(kept.format, DXGI_FORMAT_BC7_UNORM);
    const std::vector<Color> floats = d3dx11::DecodeLevel(exact.format, exact.levels[0]);
    const std::vector<Color> blocks = DeviceTexels(kept.format, kept.levels[0]);
    double error = 0; // of the BC7 blocks
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c) {
                const float mean = (source[2 * y * 16 + 2 * x][c] + source[2 * y * 16 + 2 * x + 1][c] +
                                    source[(2 * y + 1) * 16 + 2 * x][c] + source[(2 * y + 1) * 16 + 2 * x + 1][c]) /
                                   4;
                ASSERT_NEAR(floats[y * 8 + x][c], mean, 1e-5) << x << ", " << y << ", " << c;
                error += std::fabs(blocks[y * 8 + x][c] - mean);
            }
    EXPECT_LT(error / (8 * 8 * 4), 2.0 / 255);

    // The chain down to 1 x 1 is made, as BC7 again; its last level is the image's mean.
    D3DX11_IMAGE_LOAD_INFO chain;
    chain.MipLevels = 5;
    const Subresources levels = Load(file, chain);
    ASSERT_EQ(levels.format, DXGI_FORMAT_BC7_UNORM);
    ASSERT_EQ(levels.mipLevels, 5u);
    const Color last = d3dx11::DecodeLevel(levels.format, levels.levels[4])[0];
    for (int c = 0; c < 4; ++c) {
        double mean = 0;
        for (const Color& texel : source)
            mean += texel[c] / source.size();
        EXPECT_NEAR(last[c], mean, 2.0 / 255) << c;
    }
}

// Columns of black and white as sRGB BC7 halved: the average of their light, encoded again.
TEST_F(Bc6hBc7, SrgbBc7IsFilteredAsLight)
{
    std::vector<Color> stripes;
    for (uint32_t i = 0; i < 64; ++i)
        stripes.push_back(i % 2 ? Color {1, 1, 1, 1} : Color {0, 0, 0, 1});
    const d3dx11::MipLevel stored = d3dx11::EncodeLevel(DXGI_FORMAT_BC7_UNORM_SRGB, stripes, 8, 8, 1);
    ASSERT_EQ(d3dx11::DecodeLevel(DXGI_FORMAT_BC7_UNORM_SRGB, stored)[1][0], 1.0f);
    D3DX11_IMAGE_LOAD_INFO info;
    info.Width = 4;
    info.Height = 8;
    info.MipLevels = 1;
    info.Filter = D3DX11_FILTER_BOX;
    const Subresources read = Load(BlockFile(DXGI_FORMAT_BC7_UNORM_SRGB, stored), info);
    ASSERT_EQ(read.format, DXGI_FORMAT_BC7_UNORM_SRGB);
    ASSERT_EQ(read.levels.size(), 1u);
    const float expected = std::round(d3dx11::LinearToSrgb(0.5f) * 255) / 255; // 188, not 128
    for (const Color& texel : d3dx11::DecodeLevel(read.format, read.levels[0]))
        ASSERT_NEAR(texel[0], expected, 1e-6);
}

// BC6H to half floats, the same values, and those halves loaded into BC6H again.
TEST_F(Bc6hBc7, Bc6hConvertsToHalfFloatsAndBack)
{
    for (const DXGI_FORMAT format : {DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_SF16}) {
        SCOPED_TRACE(std::to_string(format));
        const std::vector<Color> hdr = Hdr(8, 8, format == DXGI_FORMAT_BC6H_SF16);
        const d3dx11::MipLevel stored = d3dx11::EncodeLevel(format, hdr, 8, 8, 1);
        const std::vector<Color> source = d3dx11::DecodeLevel(format, stored);
        D3DX11_IMAGE_LOAD_INFO info;
        info.MipLevels = 1;
        info.Format = DXGI_FORMAT_R16G16B16A16_FLOAT;
        Ref<ID3D11Resource> halves;
        const std::vector<uint8_t> file = BlockFile(format, stored);
        ASSERT_EQ(D3DX11CreateTextureFromMemory(mDevice, file.data(), file.size(), &info, NULL, &halves, NULL), S_OK);
        const Subresources read = ReadSubresources(mDevice, mContext, halves.get());
        ExpectSameTexels(format, source, d3dx11::DecodeLevel(read.format, read.levels[0]), 8);

        const D3D11_TEXTURE2D_DESC desc = {8, 8, 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE,
                                           0, 0};
        Ref<ID3D11Texture2D> back;
        ASSERT_EQ(mDevice->CreateTexture2D(&desc, NULL, &back), S_OK);
        d3d11_test::DebugOutput output;
        ASSERT_EQ(D3DX11LoadTextureFromTexture(mContext, halves.get(), NULL, back.get()), S_OK) << output.Stop();
        const std::vector<Color> again = DeviceTexels(format,
                                                      ReadSubresources(mDevice, mContext, back.get()).levels[0]);
        ASSERT_EQ(again.size(), hdr.size());
        for (size_t t = 0; t < hdr.size(); ++t)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(again[t][c], source[t][c], 0.05f * std::fabs(source[t][c]) + 0.06f) << t << ", " << c;
    }
}

TEST_F(Bc6hBc7, PartitionedBlocksAreRefusedByName)
{
    std::vector<uint8_t> bytes(4 * 16, 0);
    bytes[3 * 16] = 0x08; // mode 3: two subsets
    const d3dx11::MipLevel level = Level(8, 8, bytes);
    EXPECT_EQ(d3dx11::UndecodedBlock(DXGI_FORMAT_BC7_UNORM, level),
              "the block at (4, 4, 0) of the 8 x 8 level uses BC7 mode 3, whose partitioned subsets are not decoded "
              "here (only the one-subset modes are)");
    D3DX11_IMAGE_LOAD_INFO info;
    info.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    const std::vector<uint8_t> file = BlockFile(DXGI_FORMAT_BC7_UNORM, level);
    Ref<ID3D11Resource> texture;
    d3d11_test::DebugOutput output;
    EXPECT_EQ(D3DX11CreateTextureFromMemory(mDevice, file.data(), file.size(), &info, NULL, &texture, NULL),
              E_INVALIDARG);
    EXPECT_NE(output.Stop().find("uses BC7 mode 3"), std::string::npos);
    // Kept as stored, it loads, and is refused as the source of a conversion.
    info.Format = static_cast<DXGI_FORMAT>(D3DX11_DEFAULT);
    ASSERT_EQ(D3DX11CreateTextureFromMemory(mDevice, file.data(), file.size(), &info, NULL, &texture, NULL), S_OK);
    const D3D11_TEXTURE2D_DESC desc = {
        8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(mDevice->CreateTexture2D(&desc, NULL, &target), S_OK);
    d3d11_test::DebugOutput again;
    EXPECT_EQ(D3DX11LoadTextureFromTexture(mContext, texture.get(), NULL, target.get()), E_FAIL);
    EXPECT_NE(again.Stop().find("pSrcTexture: the block at (4, 4, 0)"), std::string::npos);
}

} // namespace
