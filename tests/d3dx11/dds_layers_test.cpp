// DDS cube maps, arrays, volumes and 1D textures through D3DX11: the image information names
// their dimension, slices, depth and cube flag, and the texture made from each holds every slice
// where the file put it, read back through staging copies. Volumes get their mip levels over all
// three axes, and the load information's Width, Height and Depth resize them.
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "d3d11_test_support.h"
#include "dds_writer.h"

namespace {

using d3d11_test::Ref;
using dds_test::DdsShape;
using dds_test::Texel;

Texel Mark(uint32_t slice, uint32_t level, uint32_t x, uint32_t y, uint32_t z)
{
    return {uint8_t(10 * slice + 1), uint8_t(level), uint8_t(x + 16 * y), uint8_t(z + 100)};
}

struct LayeredFile {
    const char* name;
    DdsShape shape;
    D3D11_RESOURCE_DIMENSION dimension;
    UINT arraySize;
    UINT depth;
    UINT miscFlags;
    D3D11_SRV_DIMENSION viewDimension;
};

const LayeredFile kFiles[] = {
    {"CubeMap",
     {4, 4, 1, 3, 1, true, false, false},
     D3D11_RESOURCE_DIMENSION_TEXTURE2D,
     6,
     1,
     D3D11_RESOURCE_MISC_TEXTURECUBE,
     D3D11_SRV_DIMENSION_TEXTURECUBE},
    {"CubeArray",
     {2, 2, 1, 2, 2, true, false, true},
     D3D11_RESOURCE_DIMENSION_TEXTURE2D,
     12,
     1,
     D3D11_RESOURCE_MISC_TEXTURECUBE,
     D3D11_SRV_DIMENSION_TEXTURECUBEARRAY},
    {"Array",
     {4, 2, 1, 3, 3, false, false, true},
     D3D11_RESOURCE_DIMENSION_TEXTURE2D,
     3,
     1,
     0,
     D3D11_SRV_DIMENSION_TEXTURE2DARRAY},
    {"Volume",
     {4, 4, 4, 3, 1, false, true, false},
     D3D11_RESOURCE_DIMENSION_TEXTURE3D,
     1,
     4,
     0,
     D3D11_SRV_DIMENSION_TEXTURE3D},
    {"Texture1D",
     {8, 1, 1, 4, 1, false, false, true, true},
     D3D11_RESOURCE_DIMENSION_TEXTURE1D,
     1,
     1,
     0,
     D3D11_SRV_DIMENSION_TEXTURE1D},
    {"Texture1DArray",
     {8, 1, 1, 4, 3, false, false, true, true},
     D3D11_RESOURCE_DIMENSION_TEXTURE1D,
     3,
     1,
     0,
     D3D11_SRV_DIMENSION_TEXTURE1DARRAY},
};

class DdsLayers : public d3d11_test::DeviceTest, public ::testing::WithParamInterface<LayeredFile> {
protected:
    // Level 0 of every slice (or every depth slice of a volume): the texels of its first row.
    void ExpectSlicesAsWritten(ID3D11Resource* resource, const LayeredFile& file)
    {
        const UINT width = file.shape.width;
        const UINT height = file.shape.height;
        const UINT mipLevels = file.shape.mipCount;
        Ref<ID3D11Resource> staging;
        if (file.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D) {
            const D3D11_TEXTURE3D_DESC desc {width,
                                             height,
                                             file.depth,
                                             mipLevels,
                                             DXGI_FORMAT_R8G8B8A8_UNORM,
                                             D3D11_USAGE_STAGING,
                                             0,
                                             D3D11_CPU_ACCESS_READ,
                                             0};
            ID3D11Texture3D* texture = nullptr;
            ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, &texture));
            staging.Attach(texture);
        } else if (file.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) {
            const D3D11_TEXTURE1D_DESC desc {width,
                                             mipLevels,
                                             file.arraySize,
                                             DXGI_FORMAT_R8G8B8A8_UNORM,
                                             D3D11_USAGE_STAGING,
                                             0,
                                             D3D11_CPU_ACCESS_READ,
                                             0};
            ID3D11Texture1D* texture = nullptr;
            ASSERT_EQ(S_OK, mDevice->CreateTexture1D(&desc, nullptr, &texture));
            staging.Attach(texture);
        } else {
            const D3D11_TEXTURE2D_DESC desc {width,
                                             height,
                                             mipLevels,
                                             file.arraySize,
                                             DXGI_FORMAT_R8G8B8A8_UNORM,
                                             {1, 0},
                                             D3D11_USAGE_STAGING,
                                             0,
                                             D3D11_CPU_ACCESS_READ,
                                             0};
            ID3D11Texture2D* texture = nullptr;
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, &texture));
            staging.Attach(texture);
        }
        mContext->CopyResource(staging.get(), resource);
        for (UINT slice = 0; slice < file.arraySize; ++slice) {
            const UINT subresource = D3D11CalcSubresource(0, slice, mipLevels);
            D3D11_MAPPED_SUBRESOURCE mapped {};
            ASSERT_EQ(S_OK, mContext->Map(staging.get(), subresource, D3D11_MAP_READ, 0, &mapped));
            for (UINT z = 0; z < file.depth; ++z) {
                for (UINT x = 0; x < width; ++x) {
                    const Texel expected = Mark(slice, 0, x, height - 1, z);
                    const uint8_t* texel = static_cast<const uint8_t*>(mapped.pData) + z * mapped.DepthPitch +
                                           (height - 1) * mapped.RowPitch + x * 4;
                    EXPECT_EQ(0, std::memcmp(expected.data(), texel, 4))
                        << file.name << ": slice " << slice << ", z " << z << ", x " << x;
                }
            }
            mContext->Unmap(staging.get(), subresource);
        }
    }
};

TEST_P(DdsLayers, ImageInformationNamesTheShape)
{
    const LayeredFile& file = GetParam();
    const std::vector<uint8_t> bytes = dds_test::WriteDds(file.shape, Mark);
    D3DX11_IMAGE_INFO info {};
    ASSERT_EQ(S_OK, D3DX11GetImageInfoFromMemory(bytes.data(), bytes.size(), NULL, &info, NULL));
    EXPECT_EQ(file.dimension, info.ResourceDimension);
    EXPECT_EQ(file.arraySize, info.ArraySize);
    EXPECT_EQ(file.depth, info.Depth);
    EXPECT_EQ(file.miscFlags, info.MiscFlags);
    EXPECT_EQ(file.shape.mipCount, info.MipLevels);
    EXPECT_EQ(D3DX11_IFF_DDS, info.ImageFileFormat);
}

TEST_P(DdsLayers, TheViewAndTextureHoldEverySlice)
{
    const LayeredFile& file = GetParam();
    const std::vector<uint8_t> bytes = dds_test::WriteDds(file.shape, Mark);
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK,
              D3DX11CreateShaderResourceViewFromMemory(mDevice, bytes.data(), bytes.size(), NULL, NULL, &view, NULL));
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc {};
    view->GetDesc(&viewDesc);
    EXPECT_EQ(file.viewDimension, viewDesc.ViewDimension);
    Ref<ID3D11Resource> resource;
    view->GetResource(&resource);
    D3D11_RESOURCE_DIMENSION dimension {};
    resource->GetType(&dimension);
    ASSERT_EQ(file.dimension, dimension);
    if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
        Ref<ID3D11Texture2D> texture;
        ASSERT_EQ(S_OK, resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)));
        D3D11_TEXTURE2D_DESC desc {};
        texture->GetDesc(&desc);
        EXPECT_EQ(file.arraySize, desc.ArraySize);
        EXPECT_EQ(file.miscFlags, desc.MiscFlags);
        EXPECT_EQ(file.shape.mipCount, desc.MipLevels);
    } else if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) {
        Ref<ID3D11Texture1D> texture;
        ASSERT_EQ(S_OK, resource->QueryInterface(IID_ID3D11Texture1D, reinterpret_cast<void**>(&texture)));
        D3D11_TEXTURE1D_DESC desc {};
        texture->GetDesc(&desc);
        EXPECT_EQ(file.arraySize, desc.ArraySize);
        EXPECT_EQ(file.shape.mipCount, desc.MipLevels);
    } else {
        Ref<ID3D11Texture3D> texture;
        ASSERT_EQ(S_OK, resource->QueryInterface(IID_ID3D11Texture3D, reinterpret_cast<void**>(&texture)));
        D3D11_TEXTURE3D_DESC desc {};
        texture->GetDesc(&desc);
        EXPECT_EQ(file.depth, desc.Depth);
        EXPECT_EQ(file.shape.mipCount, desc.MipLevels);
    }
    ExpectSlicesAsWritten(resource.get(), file);
}

INSTANTIATE_TEST_SUITE_P(Files, DdsLayers, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<LayeredFile>& param) {
                             return std::string(param.param.name);
                         });

TEST(DdsLayersRefused, ACutShortCubeMapIsRefusedAndNamed)
{
    std::vector<uint8_t> bytes = dds_test::WriteDds({4, 4, 1, 3, 1, true, false, false}, Mark);
    bytes.resize(bytes.size() - 1);
    D3DX11_IMAGE_INFO info {};
    d3d11_test::DebugOutput output;
    EXPECT_EQ(E_FAIL, D3DX11GetImageInfoFromMemory(bytes.data(), bytes.size(), NULL, &info, NULL));
    EXPECT_NE(std::string::npos, output.Stop().find("mip level 2 of slice 5 is cut short"));
}

// A texel of the 4 x 4 x 2 volume below: red from x, y and z, so that box and trilinear
// averages of it are whole numbers.
Texel VolumeTexel(uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t z)
{
    return {uint8_t(16 * x + 4 * y + 2 * z), uint8_t(100 * z), uint8_t(x + y), 255};
}

const DdsShape kVolume {4, 4, 2, 1, 1, false, true, false};

class DdsVolumes : public d3d11_test::DeviceTest {
protected:
    // The texture D3DX11 makes of the 4 x 4 x 2 volume file with info.
    void Load(D3DX11_IMAGE_LOAD_INFO info, Ref<ID3D11Texture3D>& texture)
    {
        const std::vector<uint8_t> bytes = dds_test::WriteDds(kVolume, VolumeTexel);
        Ref<ID3D11Resource> resource;
        EXPECT_EQ(S_OK,
                  D3DX11CreateTextureFromMemory(mDevice, bytes.data(), bytes.size(), &info, NULL, &resource, NULL));
        if (resource) {
            EXPECT_EQ(S_OK, resource->QueryInterface(IID_ID3D11Texture3D, reinterpret_cast<void**>(&texture)));
        }
    }

    // Every texel of one level, x fastest, then y, then z.
    std::vector<Texel> ReadLevel(ID3D11Texture3D* texture, UINT level)
    {
        D3D11_TEXTURE3D_DESC desc {};
        texture->GetDesc(&desc);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        Ref<ID3D11Texture3D> staging;
        EXPECT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, &staging));
        std::vector<Texel> texels;
        if (!staging)
            return texels;
        mContext->CopyResource(staging.get(), texture);
        D3D11_MAPPED_SUBRESOURCE mapped {};
        EXPECT_EQ(S_OK, mContext->Map(staging.get(), level, D3D11_MAP_READ, 0, &mapped));
        const UINT width = std::max(1u, desc.Width >> level);
        const UINT height = std::max(1u, desc.Height >> level);
        const UINT depth = std::max(1u, desc.Depth >> level);
        for (UINT z = 0; z < depth; ++z)
            for (UINT y = 0; y < height; ++y)
                for (UINT x = 0; x < width; ++x) {
                    Texel texel {};
                    std::memcpy(texel.data(),
                                static_cast<const uint8_t*>(mapped.pData) + z * mapped.DepthPitch +
                                    y * mapped.RowPitch + x * 4,
                                4);
                    texels.push_back(texel);
                }
        mContext->Unmap(staging.get(), level);
        return texels;
    }
};

// 4 x 4 x 2, then 2 x 2 x 1 (each texel the mean of a 2 x 2 x 2 block), then 1 x 1 x 1.
TEST_F(DdsVolumes, AVolumeGetsItsMipLevelsOverAllThreeAxes)
{
    Ref<ID3D11Texture3D> texture;
    Load(D3DX11_IMAGE_LOAD_INFO(), texture);
    ASSERT_TRUE(texture);
    D3D11_TEXTURE3D_DESC desc {};
    texture->GetDesc(&desc);
    EXPECT_EQ(3u, desc.MipLevels);
    const std::vector<Texel> half = ReadLevel(texture.get(), 1);
    ASSERT_EQ(4u, half.size());
    EXPECT_EQ((Texel {40 + 10 + 1, 50, 5, 255}), half[3]) << "x 2-3, y 2-3, z 0-1";
    EXPECT_EQ((Texel {8 + 10 + 1, 50, 3, 255}), half[2]) << "x 0-1, y 2-3, z 0-1";
    const std::vector<Texel> last = ReadLevel(texture.get(), 2);
    ASSERT_EQ(1u, last.size());
    EXPECT_EQ((Texel {24 + 6 + 1, 50, 3, 255}), last[0]);
}

// Width, Height and Depth resample the volume: the nearest texel with the point filter, the
// mean of the two depth slices when the default (triangle) filter halves the depth.
TEST_F(DdsVolumes, TheLoadInformationsSizeResizesAVolume)
{
    struct Case {
        const char* name;
        UINT width, height, depth;
        UINT filter;
        std::function<Texel(uint32_t, uint32_t, uint32_t)> expected;
    };
    const Case cases[] = {
        {"twice as deep, point", D3DX11_DEFAULT, D3DX11_DEFAULT, 4, D3DX11_FILTER_POINT,
         [](uint32_t x, uint32_t y, uint32_t z) { return VolumeTexel(0, 0, x, y, z / 2); }},
        {"half the width and height, point", 2, 2, D3DX11_DEFAULT, D3DX11_FILTER_POINT,
         [](uint32_t x, uint32_t y, uint32_t z) { return VolumeTexel(0, 0, 2 * x, 2 * y, z); }},
        {"one slice deep, triangle", D3DX11_DEFAULT, D3DX11_DEFAULT, 1, D3DX11_DEFAULT,
         [](uint32_t x, uint32_t y, uint32_t) {
             return Texel {uint8_t(16 * x + 4 * y + 1), 50, uint8_t(x + y), 255};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DX11_IMAGE_LOAD_INFO info;
        info.Width = c.width;
        info.Height = c.height;
        info.Depth = c.depth;
        info.Filter = c.filter;
        info.MipLevels = 1;
        Ref<ID3D11Texture3D> texture;
        Load(info, texture);
        ASSERT_TRUE(texture);
        D3D11_TEXTURE3D_DESC desc {};
        texture->GetDesc(&desc);
        const std::vector<Texel> texels = ReadLevel(texture.get(), 0);
        ASSERT_EQ(size_t {desc.Width} * desc.Height * desc.Depth, texels.size());
        size_t i = 0;
        for (UINT z = 0; z < desc.Depth; ++z)
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x, ++i)
                    EXPECT_EQ(c.expected(x, y, z), texels[i]) << x << ", " << y << ", " << z;
    }
}

TEST_F(DdsVolumes, ShapesDirect3DCannotHoldAreRefusedAndNamed)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        D3DX11_IMAGE_LOAD_INFO info;
        const char* named;
    };
    D3DX11_IMAGE_LOAD_INFO tooDeep;
    tooDeep.Depth = 4096;
    D3DX11_IMAGE_LOAD_INFO huge;
    huge.Width = huge.Height = huge.Depth = 2048;
    D3DX11_IMAGE_LOAD_INFO twoHigh;
    twoHigh.Height = 2;
    const Case cases[] = {
        {"a 1D file two texels high",
         dds_test::WriteDds({8, 2, 1, 1, 1, false, false, true, true}, Mark),
         {},
         "one texel high, not 2"},
        {"a 1D texture loaded two texels high", dds_test::WriteDds({8, 1, 1, 1, 1, false, false, true, true}, Mark),
         twoHigh, "pLoadInfo->Height 2"},
        {"a volume loaded 4096 deep", dds_test::WriteDds(kVolume, VolumeTexel), tooDeep, "Depth 4 x 4 x 4096"},
        {"a volume loaded 2048 x 2048 x 2048", dds_test::WriteDds(kVolume, VolumeTexel), huge, "would take more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DX11_IMAGE_LOAD_INFO info = c.info;
        Ref<ID3D11Resource> resource;
        d3d11_test::DebugOutput output;
        EXPECT_NE(S_OK,
                  D3DX11CreateTextureFromMemory(mDevice, c.bytes.data(), c.bytes.size(), &info, NULL, &resource, NULL));
        EXPECT_NE(std::string::npos, output.Stop().find(c.named));
    }
}

} // namespace
