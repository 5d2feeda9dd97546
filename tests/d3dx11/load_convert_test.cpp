// The load information's Format, Width, Height, Filter and MipFilter on every slice of cube maps
// and arrays and on images of every kind of format: resized with each filter and converted,
// read back through staging copies and decoded; sRGB colours filtered as light; BC files as the
// source of a resize, and BC formats as the target of a load.
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// Every row of every 4 x 4 slice is 0, 40, 120, 200 in red and green; blue names the slice.
constexpr uint8_t kRow[4] = {0, 40, 120, 200};
dds_test::Texel Row(uint32_t slice, uint32_t, uint32_t x, uint32_t, uint32_t)
{
    return {kRow[x], kRow[x], uint8_t(255 - 30 * slice), 255};
}

class LoadConvertTest : public d3d11_test::DeviceTest {
protected:
    Subresources Load(const std::vector<uint8_t>& file, D3DX11_IMAGE_LOAD_INFO info)
    {
        Ref<ID3D11Resource> texture;
        EXPECT_EQ(D3DX11CreateTextureFromMemory(mDevice, file.data(), file.size(), &info, NULL, &texture, NULL), S_OK);
        return texture ? ReadSubresources(mDevice, mContext, texture.get()) : Subresources {};
    }
};

struct Target {
    DXGI_FORMAT format;
    int channels; // r, g, b, a held
    float tolerance; // on 0 to 1
};

const Target kTargets[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 4, 1e-5f},  {DXGI_FORMAT_R16G16B16A16_FLOAT, 4, 1e-3f},
    {DXGI_FORMAT_R16G16B16A16_UNORM, 4, 1e-4f},  {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 0.6f / 255},
    {DXGI_FORMAT_B8G8R8A8_UNORM, 4, 0.6f / 255}, {DXGI_FORMAT_R10G10B10A2_UNORM, 3, 0.6f / 1023},
    {DXGI_FORMAT_R11G11B10_FLOAT, 3, 1.0f / 64}, {DXGI_FORMAT_R16G16_FLOAT, 2, 1e-3f},
    {DXGI_FORMAT_R8_UNORM, 1, 0.6f / 255},
};

struct FilterCase {
    const char* name;
    UINT filter;
    float halved[2]; // the row halved, of 255
};

const FilterCase kFilters[] = {
    {"point", D3DX11_FILTER_POINT, {0, 120}},
    {"linear", D3DX11_FILTER_LINEAR, {20, 160}},
    {"box", D3DX11_FILTER_BOX, {20, 160}},
    {"triangle", D3DX11_FILTER_TRIANGLE, {55, 125}},
    {"triangle, mirrored", D3DX11_FILTER_TRIANGLE | D3DX11_FILTER_MIRROR, {30, 150}},
};

struct Layered {
    const char* name;
    dds_test::DdsShape shape;
    UINT slices;
};

const Layered kLayered[] = {
    {"cube map", {4, 4, 1, 1, 1, true, false, false}, 6},
    {"array", {4, 4, 1, 1, 3, false, false, true}, 3},
};

TEST_F(LoadConvertTest, EverySliceIsResizedByTheFilterAndConvertedToTheFormat)
{
    for (const Layered& layered : kLayered) {
        const std::vector<uint8_t> file = dds_test::WriteDds(layered.shape, Row);
        for (const Target& target : kTargets) {
            for (const FilterCase& filter : kFilters) {
                SCOPED_TRACE(std::string(layered.name) + ", format " + std::to_string(target.format) + ", " +
                             filter.name);
                D3DX11_IMAGE_LOAD_INFO info;
                info.Width = info.Height = 2;
                info.MipLevels = 1;
                info.Format = target.format;
                info.Filter = filter.filter;
                const Subresources read = Load(file, info);
                ASSERT_EQ(read.levels.size(), layered.slices);
                EXPECT_EQ(read.format, target.format);
                EXPECT_EQ(read.miscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE,
                          layered.shape.cube ? static_cast<UINT>(D3D11_RESOURCE_MISC_TEXTURECUBE) : 0u);
                for (UINT slice = 0; slice < layered.slices; ++slice) {
                    const std::vector<Color> texels = d3dx11::DecodeLevel(target.format, read.At(slice, 0));
                    ASSERT_EQ(texels.size(), 4u);
                    for (UINT t = 0; t < 4; ++t) {
                        const Color expected = {filter.halved[t % 2] / 255, filter.halved[t % 2] / 255,
                                                (255.0f - 30.0f * slice) / 255, 1};
                        for (int c = 0; c < target.channels; ++c)
                            EXPECT_NEAR(texels[t][c], expected[c], target.tolerance + expected[c] / 128)
                                << "slice " << slice << " texel " << t << " channel " << c;
                    }
                }
            }
        }
    }
}

TEST_F(LoadConvertTest, MipLevelsOfConvertedSlicesAreMadeByTheMipFilter)
{
    const std::vector<uint8_t> file = dds_test::WriteDds(kLayered[0].shape, Row);
    D3DX11_IMAGE_LOAD_INFO info;
    info.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    info.MipFilter = D3DX11_FILTER_POINT;
    const Subresources read = Load(file, info);
    ASSERT_EQ(read.mipLevels, 3u);
    for (UINT face = 0; face < 6; ++face) {
        const std::vector<Color> half = d3dx11::DecodeLevel(read.format, read.At(face, 1));
        EXPECT_NEAR(half[1][0], 120.0f / 255, 1e-5) << face;
        const std::vector<Color> last = d3dx11::DecodeLevel(read.format, read.At(face, 2));
        EXPECT_NEAR(last[0][2], (255.0f - 30.0f * face) / 255, 1e-5) << face;
    }
}

// Two columns, 0 and 128, averaged into one texel by the box filter.
TEST_F(LoadConvertTest, SrgbColoursAreFilteredAsLight)
{
    const float stored = 128.0f / 255;
    const float light = d3dx11::SrgbToLinear(stored);
    const struct {
        const char* name;
        uint32_t fileFormat;
        UINT flags;
        DXGI_FORMAT target;
        float expected; // red as the target stores it
    } cases[] = {
        {"plain values average as they are", DXGI_FORMAT_R8G8B8A8_UNORM, 0, DXGI_FORMAT_R32G32B32A32_FLOAT, stored / 2},
        {"an sRGB file averages its light", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 0, DXGI_FORMAT_R32G32B32A32_FLOAT,
         light / 2},
        {"SRGB_IN reads plain values as sRGB", DXGI_FORMAT_R8G8B8A8_UNORM, D3DX11_FILTER_SRGB_IN,
         DXGI_FORMAT_R32G32B32A32_FLOAT, light / 2},
        {"SRGB_OUT writes sRGB", DXGI_FORMAT_R8G8B8A8_UNORM, D3DX11_FILTER_SRGB, DXGI_FORMAT_R32G32B32A32_FLOAT,
         d3dx11::LinearToSrgb(light / 2)},
        {"an sRGB target encodes the average", DXGI_FORMAT_R8G8B8A8_UNORM, 0, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
         std::round(d3dx11::LinearToSrgb(stored / 2) * 255) / 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dds_test::DdsShape shape {2, 1, 1, 1, 1, false, false, true};
        shape.dxgiFormat = c.fileFormat;
        const std::vector<uint8_t> file = dds_test::WriteDds(shape,
                                                             [](uint32_t, uint32_t, uint32_t x, uint32_t, uint32_t) {
                                                                 return dds_test::Texel {uint8_t(x * 128), 0, 0, 255};
                                                             });
        D3DX11_IMAGE_LOAD_INFO info;
        info.Width = 1;
        info.MipLevels = 1;
        info.Format = c.target;
        info.Filter = D3DX11_FILTER_BOX | c.flags;
        const Subresources read = Load(file, info);
        ASSERT_EQ(read.levels.size(), 1u);
        EXPECT_NEAR(d3dx11::DecodeLevel(read.format, read.levels[0])[0][0], c.expected, 1e-4);
    }
}

TEST_F(LoadConvertTest, BlockCompressedFilesAreDecodedToBeResized)
{
    std::vector<uint8_t> file;
    {
        std::FILE* in = std::fopen("tests/d3dx11/data/bc1_64x32.dds", "rb");
        ASSERT_NE(in, nullptr);
        int byte;
        while ((byte = std::fgetc(in)) != EOF)
            file.push_back(static_cast<uint8_t>(byte));
        std::fclose(in);
    }
    D3DX11_IMAGE_LOAD_INFO asRgba;
    asRgba.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    asRgba.MipLevels = 1;
    const Subresources full = Load(file, asRgba);
    D3DX11_IMAGE_LOAD_INFO halved = asRgba;
    halved.Width = 32;
    halved.Height = 16;
    halved.Filter = D3DX11_FILTER_BOX;
    const Subresources half = Load(file, halved);
    ASSERT_EQ(full.levels.size(), 1u);
    ASSERT_EQ(half.levels.size(), 1u);
    const std::vector<Color> big = d3dx11::DecodeLevel(full.format, full.levels[0]);
    const std::vector<Color> small = d3dx11::DecodeLevel(half.format, half.levels[0]);
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 32; ++x)
            for (int c = 0; c < 4; ++c) {
                const float mean = (big[(2 * y) * 64 + 2 * x][c] + big[(2 * y) * 64 + 2 * x + 1][c] +
                                    big[(2 * y + 1) * 64 + 2 * x][c] + big[(2 * y + 1) * 64 + 2 * x + 1][c]) /
                                   4;
                ASSERT_NEAR(small[y * 32 + x][c], mean, 1e-5) << x << ", " << y << ", " << c;
            }

    // More levels than the file holds are made, and encoded as BC1 again.
    D3DX11_IMAGE_LOAD_INFO levels;
    levels.MipLevels = 7;
    const Subresources chain = Load(file, levels);
    EXPECT_EQ(chain.format, DXGI_FORMAT_BC1_UNORM);
    EXPECT_EQ(chain.mipLevels, 7u);
}

// A BC1 volume two blocks deep, white over black, averaged into one depth slice.
TEST_F(LoadConvertTest, BlockCompressedVolumesAreDecodedToBeResized)
{
    dds_test::DdsShape shape {4, 4, 2, 1, 1, false, true, true};
    shape.dxgiFormat = DXGI_FORMAT_BC1_UNORM;
    std::vector<uint8_t> file = dds_test::WriteDds(shape, Row);
    file.resize(4 + 124 + 20); // the headers; the blocks follow
    const uint8_t white[8] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const uint8_t black[8] = {0xFF, 0xFF, 0x00, 0x00, 0x55, 0x55, 0x55, 0x55};
    file.insert(file.end(), white, white + 8);
    file.insert(file.end(), black, black + 8);
    D3DX11_IMAGE_LOAD_INFO info;
    info.Depth = 1;
    info.MipLevels = 1;
    info.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    info.Filter = D3DX11_FILTER_BOX;
    const Subresources read = Load(file, info);
    ASSERT_EQ(read.levels.size(), 1u);
    ASSERT_EQ(read.levels[0].bytes.size(), 4u * 4 * 4);
    for (size_t i = 0; i < read.levels[0].bytes.size(); ++i)
        EXPECT_EQ(read.levels[0].bytes[i], i % 4 == 3 ? 255 : 128) << i;
}

TEST_F(LoadConvertTest, ImagesLoadIntoBlockCompressedFormats)
{
    D3DX11_IMAGE_LOAD_INFO plain;
    plain.MipLevels = 1;
    plain.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    Ref<ID3D11Resource> reference;
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, kPng, &plain, NULL, &reference, NULL), S_OK);
    const std::vector<Color> expected = d3dx11::DecodeLevel(
        DXGI_FORMAT_R8G8B8A8_UNORM, ReadSubresources(mDevice, mContext, reference.get()).levels[0]);
    for (DXGI_FORMAT format : {DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_BC7_UNORM}) {
        SCOPED_TRACE(std::to_string(format));
        D3DX11_IMAGE_LOAD_INFO info = plain;
        info.Format = format;
        Ref<ID3D11Resource> texture;
        d3d11_test::DebugOutput output;
        const HRESULT hr = D3DX11CreateTextureFromFileA(mDevice, kPng, &info, NULL, &texture, NULL);
        const std::string text = output.Stop();
        ASSERT_EQ(hr, S_OK) << text;
        const Subresources read = ReadSubresources(mDevice, mContext, texture.get());
        ASSERT_EQ(read.format, format);
        const std::vector<Color> texels = d3dx11::DecodeLevel(format, read.levels[0]);
        ASSERT_EQ(texels.size(), expected.size());
        double error = 0;
        for (size_t t = 0; t < texels.size(); ++t)
            for (int c = 0; c < 3; ++c)
                error += std::fabs(texels[t][c] - expected[t][c]);
        EXPECT_LT(error / (texels.size() * 3), 4.0 / 255); // the mean error of a quick block fit
    }
}

} // namespace

namespace {

class LoadFromTexture : public LoadConvertTest {
protected:
    void MakeCube(Ref<ID3D11Resource>& cube)
    {
        const std::vector<uint8_t> file = dds_test::WriteDds(kLayered[0].shape, Row);
        D3DX11_IMAGE_LOAD_INFO info;
        ASSERT_EQ(D3DX11CreateTextureFromMemory(mDevice, file.data(), file.size(), &info, NULL, &cube, NULL), S_OK);
    }
};

TEST_F(LoadFromTexture, EveryFaceAndLevelIsResizedAndConverted)
{
    Ref<ID3D11Resource> cube;
    MakeCube(cube);
    D3D11_TEXTURE2D_DESC desc = {2,
                                 2,
                                 2,
                                 6,
                                 DXGI_FORMAT_R16G16B16A16_FLOAT,
                                 {1, 0},
                                 D3D11_USAGE_DEFAULT,
                                 D3D11_BIND_SHADER_RESOURCE,
                                 0,
                                 D3D11_RESOURCE_MISC_TEXTURECUBE};
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(mDevice->CreateTexture2D(&desc, NULL, &target), S_OK);
    D3DX11_TEXTURE_LOAD_INFO info;
    info.Filter = D3DX11_FILTER_BOX;
    ASSERT_EQ(D3DX11LoadTextureFromTexture(mContext, cube.get(), &info, target.get()), S_OK);
    const Subresources read = ReadSubresources(mDevice, mContext, target.get());
    ASSERT_EQ(read.levels.size(), 12u);
    for (UINT face = 0; face < 6; ++face) {
        const std::vector<Color> top = d3dx11::DecodeLevel(read.format, read.At(face, 0));
        EXPECT_NEAR(top[0][0], 20.0f / 255, 1e-3) << face;
        EXPECT_NEAR(top[3][0], 160.0f / 255, 1e-3) << face;
        EXPECT_NEAR(top[3][2], (255.0f - 30 * face) / 255, 1e-3) << face;
        // The source's own second level (2 x 2 of 20 and 160) boxed to 1 x 1.
        EXPECT_NEAR(d3dx11::DecodeLevel(read.format, read.At(face, 1))[0][0], 90.0f / 255, 1e-3) << face;
    }
}

TEST_F(LoadFromTexture, BoxesChooseTheRegionsOfTheFirstLevel)
{
    Ref<ID3D11Resource> cube;
    MakeCube(cube);
    D3D11_TEXTURE2D_DESC desc = {4,
                                 4,
                                 1,
                                 1,
                                 DXGI_FORMAT_R8G8B8A8_UNORM,
                                 {1, 0},
                                 D3D11_USAGE_STAGING,
                                 0,
                                 D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE,
                                 0};
    const std::vector<uint8_t> zeros(4 * 4 * 4, 0);
    const D3D11_SUBRESOURCE_DATA initial = {zeros.data(), 16, 0};
    Ref<ID3D11Texture2D> target;
    ASSERT_EQ(mDevice->CreateTexture2D(&desc, &initial, &target), S_OK);
    D3D11_BOX from = {2, 0, 0, 4, 1, 1}; // 120 and 200 of face 0's first row
    D3D11_BOX to = {1, 2, 0, 3, 3, 1};
    D3DX11_TEXTURE_LOAD_INFO info;
    info.pSrcBox = &from;
    info.pDstBox = &to;
    info.Filter = D3DX11_FILTER_POINT;
    ASSERT_EQ(D3DX11LoadTextureFromTexture(mContext, cube.get(), &info, target.get()), S_OK);
    const std::vector<uint8_t> bytes = ReadSubresources(mDevice, mContext, target.get()).levels[0].bytes;
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) {
            const uint8_t expected = y == 2 && x == 1 ? 120 : y == 2 && x == 2 ? 200 : 0;
            EXPECT_EQ(bytes[(y * 4 + x) * 4], expected) << x << ", " << y;
        }
}

TEST_F(LoadFromTexture, RefusesWhatItCannotWrite)
{
    Ref<ID3D11Resource> cube;
    MakeCube(cube);
    const std::vector<uint8_t> texels(16 * 16 * 4, 0);
    const D3D11_SUBRESOURCE_DATA initial = {texels.data(), 64, 0};
    const struct {
        const char* name;
        DXGI_FORMAT format;
        D3D11_USAGE usage;
        HRESULT expected;
        const char* named;
    } cases[] = {
        {"integers are not read back", DXGI_FORMAT_R8G8B8A8_UINT, D3D11_USAGE_DEFAULT, E_FAIL, "is not saved"},
        {"an immutable texture", DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_IMMUTABLE, E_INVALIDARG,
         "default or staging usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11_TEXTURE2D_DESC desc = {16, 16, 1, 1, c.format, {1, 0}, c.usage, D3D11_BIND_SHADER_RESOURCE, 0, 0};
        Ref<ID3D11Texture2D> target;
        ASSERT_EQ(mDevice->CreateTexture2D(&desc, &initial, &target), S_OK);
        d3d11_test::DebugOutput output;
        EXPECT_EQ(D3DX11LoadTextureFromTexture(mContext, cube.get(), NULL, target.get()), c.expected);
        const std::string text = output.Stop();
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
    }
}

} // namespace
