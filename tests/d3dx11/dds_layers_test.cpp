// DDS cube maps, arrays and volumes through D3DX11: the image information names their dimension,
// slices, depth and cube flag, and the texture made from each holds every slice where the file
// put it, read back through staging copies.
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <cstring>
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

} // namespace
