// The load information honoured (size, levels, usage, bindings, format, filter, source
// information), the image information of files, and textures saved and read back in each
// written format.
#include <d3dx11.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "d3d11_test_support.h"

namespace {

using d3d11_test::Ref;
using d3d11_test::Rgba;
using ::testing::HasSubstr;

const char* const kPng = "/usr/share/assimp/models/LWO/LWO2/boxuv.png"; // 512 x 512

class LoadInfoTest : public d3d11_test::DeviceTest {
protected:
    D3D11_TEXTURE2D_DESC Load(const D3DX11_IMAGE_LOAD_INFO& info, Ref<ID3D11Texture2D>& texture,
                              const char* path = kPng)
    {
        Ref<ID3D11Resource> resource;
        D3DX11_IMAGE_LOAD_INFO copy = info;
        EXPECT_EQ(D3DX11CreateTextureFromFileA(mDevice, path, &copy, NULL, &resource, NULL), S_OK);
        D3D11_TEXTURE2D_DESC desc = {};
        if (resource) {
            EXPECT_EQ(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)), S_OK);
            texture->GetDesc(&desc);
        }
        return desc;
    }
};

TEST_F(LoadInfoTest, SizeLevelsUsageBindingsAndFormatAreTheInformationsOwn)
{
    D3DX11_IMAGE_LOAD_INFO info;
    info.Width = 64;
    info.Height = 32;
    info.MipLevels = 3;
    info.Usage = D3D11_USAGE_STAGING;
    info.BindFlags = 0;
    info.CpuAccessFlags = D3D11_CPU_ACCESS_READ;
    info.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    D3DX11_IMAGE_INFO source = {};
    info.pSrcInfo = &source;
    Ref<ID3D11Texture2D> texture;
    const D3D11_TEXTURE2D_DESC desc = Load(info, texture);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.MipLevels, 3u);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_STAGING);
    EXPECT_EQ(desc.BindFlags, 0u);
    EXPECT_EQ(desc.CPUAccessFlags, static_cast<UINT>(D3D11_CPU_ACCESS_READ));
    EXPECT_EQ(desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(source.Width, 512u);
    EXPECT_EQ(source.MipLevels, 1u);
    EXPECT_EQ(source.ImageFileFormat, D3DX11_IFF_PNG);
}

TEST_F(LoadInfoTest, PointFilterKeepsTexelsAndFirstMipLevelSkipsLevels)
{
    // Point sampling a 512-wide image down to 256 keeps every other texel exactly.
    D3DX11_IMAGE_LOAD_INFO full;
    full.MipLevels = 1;
    full.Usage = D3D11_USAGE_STAGING;
    full.BindFlags = 0;
    full.CpuAccessFlags = D3D11_CPU_ACCESS_READ;
    Ref<ID3D11Texture2D> original;
    Load(full, original);
    D3DX11_IMAGE_LOAD_INFO half = full;
    half.Width = 256;
    half.Height = 256;
    half.Filter = D3DX11_FILTER_POINT;
    Ref<ID3D11Texture2D> halved;
    Load(half, halved);
    const std::vector<Rgba> big = ReadPixels(original.get());
    const std::vector<Rgba> small = ReadPixels(halved.get());
    for (UINT y = 0; y < 256; y += 37)
        for (UINT x = 0; x < 256; x += 41)
            EXPECT_EQ(small[y * 256 + x], big[(2 * y) * 512 + 2 * x]) << x << ", " << y;

    D3DX11_IMAGE_LOAD_INFO skip;
    skip.FirstMipLevel = 2;
    Ref<ID3D11Texture2D> skipped;
    const D3D11_TEXTURE2D_DESC desc = Load(skip, skipped);
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.MipLevels, 8u);
}

TEST_F(LoadInfoTest, WhatTheLoaderCannotDoIsRefusedNamingTheField)
{
    const struct {
        D3DX11_IMAGE_LOAD_INFO info;
        const char* field;
    } cases[] = {
        {[] {
             D3DX11_IMAGE_LOAD_INFO i;
             i.Format = DXGI_FORMAT_R8G8B8A8_UINT;
             return i;
         }(),
         "pLoadInfo->Format 30"},
        {[] {
             D3DX11_IMAGE_LOAD_INFO i;
             i.FirstMipLevel = 12;
             return i;
         }(),
         "pLoadInfo->FirstMipLevel 12"},
        {[] {
             D3DX11_IMAGE_LOAD_INFO i;
             i.Width = 20000;
             return i;
         }(),
         "pLoadInfo->Width and Height 20000 x 512"},
    };
    for (const auto& entry : cases) {
        Ref<ID3D11ShaderResourceView> view;
        D3DX11_IMAGE_LOAD_INFO info = entry.info;
        d3d11_test::DebugOutput output;
        EXPECT_EQ(D3DX11CreateShaderResourceViewFromFileA(mDevice, kPng, &info, NULL, &view, NULL), E_INVALIDARG);
        EXPECT_THAT(output.Stop(), HasSubstr(entry.field));
    }
}

TEST(ImageInfo, DescribesTheFileAsStored)
{
    D3DX11_IMAGE_INFO info = {};
    ASSERT_EQ(D3DX11GetImageInfoFromFileA("tests/d3dx11/data/bc3_64x32.dds", NULL, &info, NULL), S_OK);
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(info.Height, 32u);
    EXPECT_EQ(info.Format, DXGI_FORMAT_BC3_UNORM);
    EXPECT_EQ(info.ImageFileFormat, D3DX11_IFF_DDS);
    EXPECT_EQ(info.ResourceDimension, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
    ASSERT_EQ(D3DX11GetImageInfoFromFileW(L"/usr/share/assimp/models/OBJ/SpiderTex.jpg", NULL, &info, NULL), S_OK);
    EXPECT_EQ(info.Width, 249u);
    EXPECT_EQ(info.ImageFileFormat, D3DX11_IFF_JPG);
    EXPECT_EQ(D3DX11GetImageInfoFromFileA("/nonexistent.png", NULL, &info, NULL), D3D11_ERROR_FILE_NOT_FOUND);
}

class SaveTexture : public d3d11_test::DeviceTest {};

TEST_F(SaveTexture, EachWrittenFormatReadsBackAsTheTexture)
{
    Ref<ID3D11Resource> source;
    ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, kPng, NULL, NULL, &source, NULL), S_OK);
    Ref<ID3D11Texture2D> sourceTexture;
    source->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&sourceTexture));
    const std::vector<Rgba> expected = ReadPixels(sourceTexture.get());
    const std::string folder = std::filesystem::temp_directory_path() / ("velmora_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        D3DX11_IMAGE_FILE_FORMAT format;
        const char* name;
        int tolerance;
    } formats[] = {{D3DX11_IFF_PNG, "saved.png", 0},
                   {D3DX11_IFF_BMP, "saved.bmp", 0},
                   {D3DX11_IFF_DDS, "saved.dds", 0},
                   {D3DX11_IFF_JPG, "saved.jpg", 24}};
    for (const auto& entry : formats) {
        const std::string path = folder + "/" + entry.name;
        ASSERT_EQ(D3DX11SaveTextureToFileA(mContext, source.get(), entry.format, path.c_str()), S_OK) << entry.name;
        Ref<ID3D11Resource> loaded;
        ASSERT_EQ(D3DX11CreateTextureFromFileA(mDevice, path.c_str(), NULL, NULL, &loaded, NULL), S_OK) << entry.name;
        Ref<ID3D11Texture2D> texture;
        loaded->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture));
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 512u) << entry.name;
        EXPECT_EQ(desc.MipLevels, 10u) << entry.name;
        const std::vector<Rgba> actual = ReadPixels(texture.get());
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            worst = std::max({worst, std::abs(actual[i].r - expected[i].r), std::abs(actual[i].g - expected[i].g),
                              std::abs(actual[i].b - expected[i].b)});
        }
        EXPECT_LE(worst, entry.tolerance) << entry.name;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SaveTexture, UnwritableFormatsAndPathsAreRefused)
{
    // A BC7 block in a partitioned mode (1) is kept as stored, not decoded, so only DDS holds it.
    D3D11_TEXTURE2D_DESC desc = {
        16, 16, 1, 1, DXGI_FORMAT_BC7_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    std::vector<uint8_t> blocks(16 * 16, 0);
    blocks[16 * 5] = 0x02;
    const D3D11_SUBRESOURCE_DATA initial = {blocks.data(), 64, 0};
    Ref<ID3D11Texture2D> source;
    ASSERT_EQ(mDevice->CreateTexture2D(&desc, &initial, &source), S_OK);
    d3d11_test::DebugOutput output;
    EXPECT_EQ(D3DX11SaveTextureToFileA(mContext, source.get(), D3DX11_IFF_PNG, "/tmp/velmora_never.png"), E_FAIL);
    EXPECT_EQ(D3DX11SaveTextureToFileA(mContext, source.get(), D3DX11_IFF_DDS, "/nonexistent/folder/x.dds"), E_FAIL);
    const std::string text = output.Stop();
    EXPECT_THAT(text,
                HasSubstr("the block at (4, 4, 0) of the 16 x 16 level uses BC7 mode 1, whose partitioned subsets are "
                          "not decoded here (only the one-subset modes are); save it as DDS"));
    EXPECT_THAT(text, HasSubstr("cannot write '/nonexistent/folder/x.dds'"));
}

} // namespace
