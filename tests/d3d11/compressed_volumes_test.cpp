// Block-compressed volume textures (BC1 to BC7 in a Texture3D): every format samples as the same
// blocks do in a 2D texture array, mip levels included; UpdateSubresource takes block-aligned
// boxes and refuses others; copies between volumes and staging volumes move the blocks, and the
// volumes they land in sample the new blocks.
#include <gtest/gtest.h>

#include <vector>

#include "compressed_texels.h"
#include "d3d11_test_support.h"

namespace d3d11_test {
namespace {

constexpr UINT kWidth = 8;
constexpr UINT kHeight = 8;
constexpr UINT kDepth = 3;

class CompressedVolumes : public DeviceTest {
protected:
    ID3D11Texture3D* MakeVolume(DXGI_FORMAT format, const std::vector<BlockLevel>& levels,
                                D3D11_USAGE usage = D3D11_USAGE_DEFAULT, bool withData = true)
    {
        const bool staging = usage == D3D11_USAGE_STAGING;
        const D3D11_TEXTURE3D_DESC desc {kWidth,
                                         kHeight,
                                         kDepth,
                                         static_cast<UINT>(levels.size()),
                                         format,
                                         usage,
                                         staging ? 0u : UINT {D3D11_BIND_SHADER_RESOURCE},
                                         staging ? UINT {D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE} : 0u,
                                         0};
        const std::vector<D3D11_SUBRESOURCE_DATA> data = InitialData(levels);
        ID3D11Texture3D* volume = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateTexture3D(&desc, withData ? data.data() : nullptr, &volume));
        return volume;
    }

    ID3D11ShaderResourceView* ViewOf(ID3D11Texture3D* volume, DXGI_FORMAT format)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc {};
        desc.Format = format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        desc.Texture3D = {0, UINT(-1)};
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(volume, &desc, &view));
        return view;
    }

    // The volume holds levels' blocks and samples what they decode to.
    void ExpectVolumeOf(ID3D11Texture3D* volume, DXGI_FORMAT format, const std::vector<BlockLevel>& levels)
    {
        const std::vector<std::vector<uint8_t>> blocks = ReadBlocks(mDevice, mContext, volume);
        ASSERT_EQ(levels.size(), blocks.size());
        for (size_t level = 0; level < levels.size(); ++level)
            EXPECT_EQ(levels[level].bytes, blocks[level]) << "level " << level;
        const Ref<ID3D11ShaderResourceView> view(ViewOf(volume, format));
        ExpectTexelsOfBlocks(mDevice, mContext, view.get(), format, levels);
    }
};

struct FormatCase {
    const char* name;
    DXGI_FORMAT resource;
    DXGI_FORMAT view; // the 2D array's format too
};

class VolumeFormats : public CompressedVolumes, public ::testing::WithParamInterface<FormatCase> {};

// The whole chain: 8 x 8 x 3, 4 x 4 x 1, 2 x 2 x 1 and 1 x 1 x 1.
TEST_P(VolumeFormats, SampleAsTheSameBlocksInA2DArray)
{
    const FormatCase& c = GetParam();
    const std::vector<BlockLevel> levels = SomeBlocks(c.view, kWidth, kHeight, kDepth, 4, 7);
    const Ref<ID3D11Texture3D> volume(MakeVolume(c.resource, levels, D3D11_USAGE_IMMUTABLE));
    ASSERT_TRUE(volume);
    const Ref<ID3D11ShaderResourceView> view(ViewOf(volume.get(), c.view));
    ExpectTexelsOfBlocks(mDevice, mContext, view.get(), c.view, levels);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VolumeFormats,
    ::testing::Values(FormatCase {"Bc1", DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM},
                      FormatCase {"Bc1Srgb", DXGI_FORMAT_BC1_UNORM_SRGB, DXGI_FORMAT_BC1_UNORM_SRGB},
                      FormatCase {"Bc2", DXGI_FORMAT_BC2_UNORM, DXGI_FORMAT_BC2_UNORM},
                      FormatCase {"Bc2Srgb", DXGI_FORMAT_BC2_UNORM_SRGB, DXGI_FORMAT_BC2_UNORM_SRGB},
                      FormatCase {"Bc3", DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_BC3_UNORM},
                      FormatCase {"Bc3Srgb", DXGI_FORMAT_BC3_UNORM_SRGB, DXGI_FORMAT_BC3_UNORM_SRGB},
                      FormatCase {"Bc4", DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_UNORM},
                      FormatCase {"Bc4Snorm", DXGI_FORMAT_BC4_SNORM, DXGI_FORMAT_BC4_SNORM},
                      FormatCase {"Bc5", DXGI_FORMAT_BC5_UNORM, DXGI_FORMAT_BC5_UNORM},
                      FormatCase {"Bc5Snorm", DXGI_FORMAT_BC5_SNORM, DXGI_FORMAT_BC5_SNORM},
                      FormatCase {"Bc6hUf16", DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_UF16},
                      FormatCase {"Bc6hSf16", DXGI_FORMAT_BC6H_SF16, DXGI_FORMAT_BC6H_SF16},
                      FormatCase {"Bc7", DXGI_FORMAT_BC7_UNORM, DXGI_FORMAT_BC7_UNORM},
                      FormatCase {"Bc7Srgb", DXGI_FORMAT_BC7_UNORM_SRGB, DXGI_FORMAT_BC7_UNORM_SRGB},
                      // A typeless volume decodes its blocks as each view's format reads them.
                      FormatCase {"Bc1TypelessAsSrgb", DXGI_FORMAT_BC1_TYPELESS, DXGI_FORMAT_BC1_UNORM_SRGB},
                      FormatCase {"Bc4TypelessAsSnorm", DXGI_FORMAT_BC4_TYPELESS, DXGI_FORMAT_BC4_SNORM},
                      FormatCase {"Bc5TypelessAsUnorm", DXGI_FORMAT_BC5_TYPELESS, DXGI_FORMAT_BC5_UNORM},
                      FormatCase {"Bc6hTypelessAsSf16", DXGI_FORMAT_BC6H_TYPELESS, DXGI_FORMAT_BC6H_SF16},
                      FormatCase {"Bc7TypelessAsSrgb", DXGI_FORMAT_BC7_TYPELESS, DXGI_FORMAT_BC7_UNORM_SRGB}),
    [](const ::testing::TestParamInfo<FormatCase>& format) { return std::string(format.param.name); });

// BC7 mode 6 blocks of one colour each, grey and alpha v for every 8-bit v (a 7-bit endpoint
// and its p-bit, every index 0): each sRGB value's conversion is the driver's 2D one.
TEST_F(CompressedVolumes, EverySrgbValueOfBc7DecodesAsIn2D)
{
    constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_BC7_UNORM_SRGB;
    std::vector<BlockLevel> levels {EmptyBlockLevel(kFormat, 32, 32, 4, 0)};
    auto put = [&](size_t block, unsigned at, unsigned count, unsigned value) {
        for (unsigned i = 0; i < count; ++i) {
            if (value & (1u << i))
                levels[0].bytes[block * 16 + (at + i) / 8] |= uint8_t(1u << ((at + i) % 8));
        }
    };
    for (unsigned value = 0; value < 256; ++value) {
        put(value, 0, 7, 1u << 6);
        for (unsigned channel = 0; channel < 4; ++channel)
            put(value, 7 + 14 * channel, 7, value >> 1);
        put(value, 63, 1, value & 1);
    }
    const D3D11_TEXTURE3D_DESC desc {32, 32, 4, 1, kFormat, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    const std::vector<D3D11_SUBRESOURCE_DATA> data = InitialData(levels);
    Ref<ID3D11Texture3D> volume;
    ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, data.data(), &volume));
    const Ref<ID3D11ShaderResourceView> view(ViewOf(volume.get(), kFormat));
    ExpectTexelsOfBlocks(mDevice, mContext, view.get(), kFormat, levels);
}

struct UpdateCase {
    const char* name;
    UINT level;
    D3D11_BOX box;
    bool accepted;
};

class VolumeUpdates : public CompressedVolumes, public ::testing::WithParamInterface<UpdateCase> {};

// An 8 x 8 x 3 volume with three levels (the last 2 x 2 x 1) takes the box's blocks from a
// second set of blocks, or keeps its own and says why.
TEST_P(VolumeUpdates, TakeBlockAlignedBoxes)
{
    const UpdateCase& c = GetParam();
    constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_BC3_UNORM;
    const UINT blockBytes = BlockBytes(kFormat);
    std::vector<BlockLevel> levels = SomeBlocks(kFormat, kWidth, kHeight, kDepth, 3, 1);
    const Ref<ID3D11Texture3D> volume(MakeVolume(kFormat, levels));
    ASSERT_TRUE(volume);
    const std::vector<BlockLevel> update = SomeBlocks(kFormat, kWidth, kHeight, kDepth, 3, 2);
    const BlockLevel& source = update[c.level];
    // The source holds the box's blocks with the level's own pitches, from its first block on.
    DebugOutput output;
    mContext->UpdateSubresource(volume.get(), c.level, &c.box, source.bytes.data(), source.rowPitch, source.depthPitch);
    const std::string said = output.Stop();
    if (c.accepted) {
        EXPECT_EQ("", said);
        BlockLevel& target = levels[c.level];
        const UINT rowBytes = (c.box.right - c.box.left + 3) / 4 * blockBytes;
        for (UINT z = c.box.front; z < c.box.back; ++z)
            for (UINT row = c.box.top / 4; row < (c.box.bottom + 3) / 4; ++row)
                std::memcpy(target.bytes.data() + size_t {z} * target.depthPitch + size_t {row} * target.rowPitch +
                                c.box.left / 4 * blockBytes,
                            source.bytes.data() + size_t {z - c.box.front} * source.depthPitch +
                                size_t {row - c.box.top / 4} * source.rowPitch,
                            rowBytes);
    } else {
        EXPECT_NE(std::string::npos, said.find("block edges")) << said;
    }
    ExpectVolumeOf(volume.get(), kFormat, levels);
}

INSTANTIATE_TEST_SUITE_P(Boxes, VolumeUpdates,
                         ::testing::Values(UpdateCase {"InteriorBlocks", 0, {4, 0, 1, 8, 4, 3}, true},
                                           UpdateCase {"AWholeLevelSmallerThanABlock", 2, {0, 0, 0, 2, 2, 1}, true},
                                           UpdateCase {"StartingInsideABlock", 0, {2, 0, 0, 6, 4, 1}, false},
                                           UpdateCase {"EndingInsideABlock", 0, {0, 0, 0, 4, 3, 1}, false}),
                         [](const ::testing::TestParamInfo<UpdateCase>& update) {
                             return std::string(update.param.name);
                         });

// What a copy does to the destination's blocks, level by level.
void CopyBlocks(DXGI_FORMAT format, const BlockLevel& source, const D3D11_BOX& box, BlockLevel& destination, UINT x,
                UINT y, UINT z)
{
    const UINT blockBytes = BlockBytes(format);
    const UINT rowBytes = (box.right - box.left + 3) / 4 * blockBytes;
    for (UINT slice = 0; slice < box.back - box.front; ++slice)
        for (UINT row = 0; row < (box.bottom - box.top + 3) / 4; ++row)
            std::memcpy(destination.bytes.data() + size_t {z + slice} * destination.depthPitch +
                            size_t {y / 4 + row} * destination.rowPitch + x / 4 * blockBytes,
                        source.bytes.data() + size_t {box.front + slice} * source.depthPitch +
                            size_t {box.top / 4 + row} * source.rowPitch + box.left / 4 * blockBytes,
                        rowBytes);
}

struct CopyCase {
    const char* name;
    D3D11_USAGE source;
    D3D11_USAGE destination;
    bool region; // CopySubresourceRegion of the box below on level 0 and the whole of level 1;
        // CopyResource otherwise
};

class VolumeCopies : public CompressedVolumes, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(VolumeCopies, MoveTheBlocks)
{
    const CopyCase& c = GetParam();
    constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_BC7_UNORM;
    const std::vector<BlockLevel> sourceLevels = SomeBlocks(kFormat, kWidth, kHeight, kDepth, 2, 3);
    std::vector<BlockLevel> levels = SomeBlocks(kFormat, kWidth, kHeight, kDepth, 2, 4);
    const Ref<ID3D11Texture3D> source(MakeVolume(kFormat, sourceLevels, c.source));
    const Ref<ID3D11Texture3D> destination(MakeVolume(kFormat, levels, c.destination));
    ASSERT_TRUE(source && destination);
    DebugOutput output;
    if (c.region) {
        const D3D11_BOX box {4, 0, 1, 8, 4, 3};
        mContext->CopySubresourceRegion(destination.get(), 0, 0, 4, 0, source.get(), 0, &box);
        CopyBlocks(kFormat, sourceLevels[0], box, levels[0], 0, 4, 0);
        mContext->CopySubresourceRegion(destination.get(), 1, 0, 0, 0, source.get(), 1, nullptr);
        levels[1] = sourceLevels[1];
    } else {
        mContext->CopyResource(destination.get(), source.get());
        levels = sourceLevels;
    }
    EXPECT_EQ("", output.Stop());
    if (c.destination == D3D11_USAGE_STAGING) {
        for (UINT level = 0; level < levels.size(); ++level)
            EXPECT_EQ(levels[level].bytes, MapBlocks(mContext, destination.get(), kFormat, level)) << "level " << level;
    } else {
        ExpectVolumeOf(destination.get(), kFormat, levels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, VolumeCopies,
    ::testing::Values(CopyCase {"ResourceBetweenVolumes", D3D11_USAGE_DEFAULT, D3D11_USAGE_DEFAULT, false},
                      CopyCase {"ResourceFromStaging", D3D11_USAGE_STAGING, D3D11_USAGE_DEFAULT, false},
                      CopyCase {"ResourceToStaging", D3D11_USAGE_DEFAULT, D3D11_USAGE_STAGING, false},
                      CopyCase {"RegionBetweenVolumes", D3D11_USAGE_DEFAULT, D3D11_USAGE_DEFAULT, true},
                      CopyCase {"RegionFromStaging", D3D11_USAGE_STAGING, D3D11_USAGE_DEFAULT, true},
                      CopyCase {"RegionToStaging", D3D11_USAGE_DEFAULT, D3D11_USAGE_STAGING, true},
                      CopyCase {"RegionBetweenStagingVolumes", D3D11_USAGE_STAGING, D3D11_USAGE_STAGING, true}),
    [](const ::testing::TestParamInfo<CopyCase>& copy) { return std::string(copy.param.name); });

// Direct3D copies compressed regions in whole blocks only.
TEST_F(CompressedVolumes, ARegionOffTheBlockGridIsNotCopied)
{
    constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_BC1_UNORM;
    const std::vector<BlockLevel> sourceLevels = SomeBlocks(kFormat, kWidth, kHeight, kDepth, 1, 5);
    const std::vector<BlockLevel> levels = SomeBlocks(kFormat, kWidth, kHeight, kDepth, 1, 6);
    const Ref<ID3D11Texture3D> source(MakeVolume(kFormat, sourceLevels));
    const Ref<ID3D11Texture3D> destination(MakeVolume(kFormat, levels));
    ASSERT_TRUE(source && destination);
    DebugOutput output;
    const D3D11_BOX box {0, 0, 0, 4, 4, 1};
    mContext->CopySubresourceRegion(destination.get(), 0, 2, 0, 0, source.get(), 0, &box);
    EXPECT_NE(std::string::npos, output.Stop().find("block edges"));
    ExpectVolumeOf(destination.get(), kFormat, levels);
}

// A dynamic volume's Map hands out the blocks with Direct3D's pitches, and Unmap decodes them.
TEST_F(CompressedVolumes, ADynamicVolumeMapsItsBlocks)
{
    constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_BC4_SNORM;
    const std::vector<BlockLevel> levels = SomeBlocks(kFormat, kWidth, kHeight, kDepth, 1, 8);
    const D3D11_TEXTURE3D_DESC desc {
        kWidth, kHeight, kDepth, 1, kFormat, D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE,
        0};
    Ref<ID3D11Texture3D> volume;
    ASSERT_EQ(S_OK, mDevice->CreateTexture3D(&desc, nullptr, &volume));
    D3D11_MAPPED_SUBRESOURCE mapped {};
    ASSERT_EQ(S_OK, mContext->Map(volume.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    EXPECT_EQ(levels[0].rowPitch, mapped.RowPitch);
    EXPECT_EQ(levels[0].depthPitch, mapped.DepthPitch);
    std::memcpy(mapped.pData, levels[0].bytes.data(), levels[0].bytes.size());
    mContext->Unmap(volume.get(), 0);
    const Ref<ID3D11ShaderResourceView> view(ViewOf(volume.get(), kFormat));
    ExpectTexelsOfBlocks(mDevice, mContext, view.get(), kFormat, levels);
}

} // namespace
} // namespace d3d11_test
