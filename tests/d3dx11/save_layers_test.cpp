// D3DX11SaveTextureToFile with textures of several slices: DDS files keep every array slice, cube
// face, depth slice and mip level (read back byte for byte, and described as the texture was),
// while PNG, JPEG and BMP files take the top level of the first slice, converted to 8-bit colour;
// D3DX11SaveTextureToMemory gives the file's bytes.
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "d3d11_test_support.h"
#include "dds_writer.h"
#include "subresources.h"
#include "texel_codec.h"

namespace {

using d3d11_test::Ref;
using d3dx11_test::ReadSubresources;
using d3dx11_test::Subresources;

dds_test::Texel Mark(uint32_t slice, uint32_t level, uint32_t x, uint32_t y, uint32_t z)
{
    return {uint8_t(10 * slice + 1), uint8_t(40 * level), uint8_t(x + 16 * y), uint8_t(z * 50 + 5)};
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class SaveLayersTest : public d3d11_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        mFolder = std::filesystem::temp_directory_path() / ("velmora_layers_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(mFolder);
        DeviceTest::TearDown();
    }

    void LoadBytes(const std::vector<uint8_t>& file, D3DX11_IMAGE_LOAD_INFO info, Ref<ID3D11Resource>& texture)
    {
        EXPECT_EQ(D3DX11CreateTextureFromMemory(mDevice, file.data(), file.size(), &info, NULL, &texture, NULL), S_OK);
    }

    std::string mFolder;
};

struct LayeredCase {
    const char* name;
    dds_test::DdsShape shape;
    DXGI_FORMAT format; // loaded as
    UINT arraySize;
    UINT miscFlags;
    D3D11_RESOURCE_DIMENSION dimension;
};

const LayeredCase kCases[] = {
    {"CubeMap",
     {4, 4, 1, 3, 1, true, false, false},
     DXGI_FORMAT_R8G8B8A8_UNORM,
     6,
     D3D11_RESOURCE_MISC_TEXTURECUBE,
     D3D11_RESOURCE_DIMENSION_TEXTURE2D},
    {"CubeArrayOfHalfFloats",
     {2, 2, 1, 2, 2, true, false, true},
     DXGI_FORMAT_R16G16B16A16_FLOAT,
     12,
     D3D11_RESOURCE_MISC_TEXTURECUBE,
     D3D11_RESOURCE_DIMENSION_TEXTURE2D},
    {"Array",
     {4, 2, 1, 3, 3, false, false, true},
     DXGI_FORMAT_R8G8B8A8_UNORM,
     3,
     0,
     D3D11_RESOURCE_DIMENSION_TEXTURE2D},
    {"ArrayOfBc3",
     {8, 8, 1, 2, 2, false, false, true},
     DXGI_FORMAT_BC3_UNORM,
     2,
     0,
     D3D11_RESOURCE_DIMENSION_TEXTURE2D},
    {"Volume",
     {4, 4, 4, 3, 1, false, true, false},
     DXGI_FORMAT_R8G8B8A8_UNORM,
     1,
     0,
     D3D11_RESOURCE_DIMENSION_TEXTURE3D},
    {"Texture1DArray",
     {8, 1, 1, 4, 3, false, false, true, true},
     DXGI_FORMAT_R10G10B10A2_UNORM,
     3,
     0,
     D3D11_RESOURCE_DIMENSION_TEXTURE1D},
};

class SaveLayers : public SaveLayersTest, public ::testing::WithParamInterface<LayeredCase> {};

TEST_P(SaveLayers, DdsKeepsEverySubresourceByteForByte)
{
    const LayeredCase& c = GetParam();
    D3DX11_IMAGE_LOAD_INFO info;
    info.Format = c.format;
    info.MipLevels = D3DX11_FROM_FILE;
    Ref<ID3D11Resource> source;
    LoadBytes(dds_test::WriteDds(c.shape, Mark), info, source);
    ASSERT_TRUE(source);
    const std::string path = mFolder + "/layers.dds";
    ASSERT_EQ(D3DX11SaveTextureToFileA(mContext, source.get(), D3DX11_IFF_DDS, path.c_str()), S_OK);

    Ref<ID3D10Blob> inMemory;
    ASSERT_EQ(D3DX11SaveTextureToMemory(mContext, source.get(), D3DX11_IFF_DDS, &inMemory, 0), S_OK);
    const std::vector<uint8_t> written = FileBytes(path);
    ASSERT_EQ(inMemory->GetBufferSize(), written.size());
    EXPECT_EQ(std::memcmp(inMemory->GetBufferPointer(), written.data(), written.size()), 0);

    D3DX11_IMAGE_INFO saved = {};
    ASSERT_EQ(D3DX11GetImageInfoFromFileA(path.c_str(), NULL, &saved, NULL), S_OK);
    EXPECT_EQ(saved.ArraySize, c.arraySize);
    EXPECT_EQ(saved.MiscFlags, c.miscFlags);
    EXPECT_EQ(saved.ResourceDimension, c.dimension);
    EXPECT_EQ(saved.MipLevels, c.shape.mipCount);
    EXPECT_EQ(saved.Depth, c.shape.volume ? c.shape.depth : 1u);
    EXPECT_EQ(saved.Format, c.format);

    Ref<ID3D11Resource> reloaded;
    D3DX11_IMAGE_LOAD_INFO asSaved;
    asSaved.MipLevels = D3DX11_FROM_FILE;
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, path.c_str(), &asSaved, NULL, &reloaded, NULL), S_OK);
    const Subresources expected = ReadSubresources(mDevice, mContext, source.get());
    const Subresources actual = ReadSubresources(mDevice, mContext, reloaded.get());
    ASSERT_EQ(actual.levels.size(), expected.levels.size());
    EXPECT_EQ(actual.miscFlags, expected.miscFlags);
    for (size_t i = 0; i < expected.levels.size(); ++i)
        EXPECT_EQ(actual.levels[i].bytes, expected.levels[i].bytes) << "subresource " << i;
}

INSTANTIATE_TEST_SUITE_P(Textures, SaveLayers, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SaveLayersTest, OtherFormatsTakeTheFirstSlicesTopLevelAsEightBitColour)
{
    D3DX11_IMAGE_LOAD_INFO info;
    info.Format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    Ref<ID3D11Resource> cube;
    LoadBytes(dds_test::WriteDds({4, 4, 1, 3, 1, true, false, false}, Mark), info, cube);
    ASSERT_TRUE(cube);
    for (const auto& [format, name] :
         {std::pair {D3DX11_IFF_PNG, "face.png"}, std::pair {D3DX11_IFF_BMP, "face.bmp"}}) {
        SCOPED_TRACE(name);
        const std::string path = mFolder + "/" + name;
        ASSERT_EQ(D3DX11SaveTextureToFileA(mContext, cube.get(), format, path.c_str()), S_OK);
        D3DX11_IMAGE_INFO saved = {};
        ASSERT_EQ(D3DX11GetImageInfoFromFileA(path.c_str(), NULL, &saved, NULL), S_OK);
        EXPECT_EQ(saved.ArraySize, 1u);
        EXPECT_EQ(saved.MiscFlags, 0u);
        EXPECT_EQ(saved.Width, 4u);
        D3DX11_IMAGE_LOAD_INFO plain;
        plain.MipLevels = 1;
        Ref<ID3D11Resource> reloaded;
        ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, path.c_str(), &plain, NULL, &reloaded, NULL), S_OK);
        const Subresources read = ReadSubresources(mDevice, mContext, reloaded.get());
        ASSERT_EQ(read.levels.size(), 1u);
        const std::vector<uint8_t>& texels = read.levels[0].bytes;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const dds_test::Texel expected = Mark(0, 0, x, y, 0);
                const size_t at = (y * 4 + x) * 4;
                EXPECT_EQ(texels[at], expected[0]) << x << ", " << y;
                EXPECT_EQ(texels[at + 2], expected[2]) << x << ", " << y;
            }
    }
}

} // namespace
