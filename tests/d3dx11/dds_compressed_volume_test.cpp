// A DDS file of a BC1 volume through D3DX11CreateTextureFromFile: the texture holds the file's
// blocks, every level with its own depth slices (including levels less than a block high), and
// samples them as the same blocks do in a 2D array.
#include <d3dx11.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compressed_texels.h"

namespace {

using d3d11_test::BlockLevel;
using d3d11_test::Ref;

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The legacy header with the DXT1 FourCC, the volume flags and the mip count, then every
// level's blocks.
std::vector<uint8_t> Bc1VolumeFile(UINT width, UINT height, UINT depth, const std::vector<BlockLevel>& levels)
{
    std::vector<uint8_t> bytes = {'D', 'D', 'S', ' '};
    PutU32(bytes, 124);
    PutU32(bytes, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x800000);
    PutU32(bytes, height);
    PutU32(bytes, width);
    PutU32(bytes, 0);
    PutU32(bytes, depth);
    PutU32(bytes, static_cast<uint32_t>(levels.size()));
    for (int i = 0; i < 11; ++i)
        PutU32(bytes, 0);
    PutU32(bytes, 32);
    PutU32(bytes, 0x4);
    PutU32(bytes, 0x31545844); // "DXT1"
    for (int i = 0; i < 5; ++i)
        PutU32(bytes, 0);
    PutU32(bytes, 0x1000 | 0x8 | 0x400000);
    PutU32(bytes, 0x200000);
    for (int i = 0; i < 3; ++i)
        PutU32(bytes, 0);
    for (const BlockLevel& level : levels)
        bytes.insert(bytes.end(), level.bytes.begin(), level.bytes.end());
    return bytes;
}

class DdsCompressedVolume : public d3d11_test::DeviceTest {};

// 8 x 8 x 8, 4 x 4 x 4, 2 x 2 x 2 and 1 x 1 x 1.
TEST_F(DdsCompressedVolume, LoadsWithItsBlocksAndSamplesThem)
{
    const std::vector<BlockLevel> levels = d3d11_test::SomeBlocks(DXGI_FORMAT_BC1_UNORM, 8, 8, 8, 4, 11);
    const std::vector<uint8_t> file = Bc1VolumeFile(8, 8, 8, levels);
    const std::string path = ::testing::TempDir() + "velmora_bc1_volume.dds";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(file.size(), std::fwrite(file.data(), 1, file.size(), out));
    std::fclose(out);

    Ref<ID3D11Resource> resource;
    const HRESULT hr = D3DX11CreateTextureFromFileA(mDevice, path.c_str(), NULL, NULL, &resource, NULL);
    std::remove(path.c_str());
    ASSERT_EQ(S_OK, hr);
    Ref<ID3D11Texture3D> volume;
    ASSERT_EQ(S_OK, resource->QueryInterface(IID_ID3D11Texture3D, reinterpret_cast<void**>(&volume)));
    D3D11_TEXTURE3D_DESC desc {};
    volume->GetDesc(&desc);
    EXPECT_EQ(DXGI_FORMAT_BC1_UNORM, desc.Format);
    EXPECT_EQ(8u, desc.Depth);
    ASSERT_EQ(4u, desc.MipLevels);

    const std::vector<std::vector<uint8_t>> blocks = d3d11_test::ReadBlocks(mDevice, mContext, volume.get());
    ASSERT_EQ(levels.size(), blocks.size());
    for (size_t level = 0; level < levels.size(); ++level)
        EXPECT_EQ(levels[level].bytes, blocks[level]) << "level " << level;
    Ref<ID3D11ShaderResourceView> view;
    ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(volume.get(), nullptr, &view));
    d3d11_test::ExpectTexelsOfBlocks(mDevice, mContext, view.get(), DXGI_FORMAT_BC1_UNORM, levels);
}

} // namespace
