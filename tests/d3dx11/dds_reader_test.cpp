// DDS files written by ImageMagick from a real texture, and hand-made headers for the cases
// a reader must refuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "dds_reader.h"
#include "dds_writer.h"

namespace {

using ::testing::HasSubstr;

std::vector<uint8_t> FileBytes(const std::string& name)
{
    std::ifstream file("tests/d3dx11/data/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct DdsFile {
    const char* name;
    DXGI_FORMAT format;
    uint32_t width;
    uint32_t height;
    size_t levels;
    uint32_t topRowPitch;
};

class ReadDdsFile : public ::testing::TestWithParam<DdsFile> {};

TEST_P(ReadDdsFile, KeepsFormatSizeAndEveryStoredLevel)
{
    const DdsFile& file = GetParam();
    const std::vector<uint8_t> bytes = FileBytes(file.name);
    d3dx11::Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(image.format, file.format);
    ASSERT_EQ(image.levels.size(), file.levels);
    EXPECT_EQ(image.levels[0].width, file.width);
    EXPECT_EQ(image.levels[0].height, file.height);
    EXPECT_EQ(image.levels[0].rowPitch, file.topRowPitch);
    EXPECT_EQ(image.levels.back().width, file.levels > 1 ? 1u : file.width);
}

INSTANTIATE_TEST_SUITE_P(ImageMagickFiles, ReadDdsFile,
                         ::testing::Values(DdsFile {"bc1_64x32.dds", DXGI_FORMAT_BC1_UNORM, 64, 32, 7, 16 * 8},
                                           DdsFile {"bc3_64x32.dds", DXGI_FORMAT_BC3_UNORM, 64, 32, 1, 16 * 16},
                                           DdsFile {"bgra_16x8.dds", DXGI_FORMAT_B8G8R8A8_UNORM, 16, 8, 1, 16 * 4},
                                           DdsFile {"bgr_16x8.dds", DXGI_FORMAT_R8G8B8A8_UNORM, 16, 8, 1, 16 * 4}));

TEST(ReadDds, BgraTexelsStayAsStored)
{
    const std::vector<uint8_t> bytes = FileBytes("bgra_16x8.dds");
    d3dx11::Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error)) << error;
    // The texel ImageMagick stored first: holygrail.tga's first stored one, (152, 132, 48, 255).
    EXPECT_THAT(std::vector<uint8_t>(image.levels[0].bytes.begin(), image.levels[0].bytes.begin() + 4),
                ::testing::ElementsAre(48, 132, 152, 255));
}

TEST(ReadDds, TwentyFourBitTexelsBecomeOpaqueRgba)
{
    const std::vector<uint8_t> bytes = FileBytes("bgr_16x8.dds");
    d3dx11::Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_THAT(std::vector<uint8_t>(image.levels[0].bytes.begin(), image.levels[0].bytes.begin() + 4),
                ::testing::ElementsAre(152, 132, 48, 255));
}

TEST(ReadDds, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> whole = FileBytes("bc1_64x32.dds");
    for (size_t size = 0; size < whole.size(); ++size) {
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        d3dx11::Image image;
        std::string error;
        EXPECT_FALSE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error)) << size;
    }
}

// Header fields by their byte offset in the file.
void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, sizeof(value));
}

struct BadHeader {
    const char* name;
    size_t offset;
    uint32_t value;
    const char* reason;
};

class RefusedDds : public ::testing::TestWithParam<BadHeader> {};

TEST_P(RefusedDds, IsRefusedWithItsReason)
{
    const BadHeader& bad = GetParam();
    std::vector<uint8_t> bytes = FileBytes("bc1_64x32.dds");
    Put(bytes, bad.offset, bad.value);
    d3dx11::Image image;
    std::string error;
    EXPECT_FALSE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error));
    EXPECT_THAT(error, HasSubstr(bad.reason));
}

INSTANTIATE_TEST_SUITE_P(Headers, RefusedDds,
                         ::testing::Values(BadHeader {"WrongHeaderSize", 4, 100, "header"},
                                           BadHeader {"ZeroHeight", 12, 0, "outside 1 to 16384"},
                                           BadHeader {"HugeWidth", 16, 16385, "outside 1 to 16384"},
                                           BadHeader {"TooManyLevels", 28, 8, "mip levels"},
                                           BadHeader {"MoreLevelsThanData", 16, 128, "cut short"},
                                           BadHeader {"UnknownFourCc", 84, 0x31435445, "pixel format"},
                                           BadHeader {"CubeMap", 112, 0x200 | 0xFC00, "cube maps"}),
                         [](const ::testing::TestParamInfo<BadHeader>& param) {
                             return std::string(param.param.name);
                         });

// BC4 to BC7 stay compressed: ImageMagick's files relabelled, by FourCC or by a DX10 header
// naming the DXGI format, keep their blocks (BC4 blocks are 8 bytes as BC1's, the rest 16).
struct Relabelled {
    const char* name;
    const char* source;
    uint32_t fourCc; // 0: a DX10 header with dxgiFormat
    DXGI_FORMAT dxgiFormat;
    DXGI_FORMAT expected;
};

class RelabelledDds : public ::testing::TestWithParam<Relabelled> {};

TEST_P(RelabelledDds, KeepsTheBlocksInTheirFormat)
{
    const Relabelled& c = GetParam();
    std::vector<uint8_t> bytes = FileBytes(c.source);
    constexpr size_t kFourCcOffset = 84;
    constexpr size_t kDataOffset = 128;
    if (c.fourCc) {
        Put(bytes, kFourCcOffset, c.fourCc);
    } else {
        Put(bytes, kFourCcOffset, 0x30315844); // "DX10"
        std::vector<uint8_t> dx10(20, 0);
        Put(dx10, 0, c.dxgiFormat);
        Put(dx10, 4, 3); // a 2D texture
        Put(dx10, 12, 1); // one array slice
        bytes.insert(bytes.begin() + kDataOffset, dx10.begin(), dx10.end());
    }
    d3dx11::Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(c.expected, image.format);
    EXPECT_EQ(64u, image.levels[0].width);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RelabelledDds,
    ::testing::Values(Relabelled {"Ati1", "bc1_64x32.dds", 0x31495441, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_BC4_UNORM},
                      Relabelled {"Bc4s", "bc1_64x32.dds", 0x53344342, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_BC4_SNORM},
                      Relabelled {"Ati2", "bc3_64x32.dds", 0x32495441, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_BC5_UNORM},
                      Relabelled {"Dx10Bc5Snorm", "bc3_64x32.dds", 0, DXGI_FORMAT_BC5_SNORM, DXGI_FORMAT_BC5_SNORM},
                      Relabelled {"Dx10Bc6h", "bc3_64x32.dds", 0, DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_UF16},
                      Relabelled {"Dx10Bc7Srgb", "bc3_64x32.dds", 0, DXGI_FORMAT_BC7_UNORM_SRGB,
                                  DXGI_FORMAT_BC7_UNORM_SRGB}),
    [](const ::testing::TestParamInfo<Relabelled>& param) { return std::string(param.param.name); });

// Cube maps, arrays and volumes from the test's own writer: every slice and level read in the
// file's order, each texel where it was written.
using dds_test::DdsShape;
using dds_test::Texel;

Texel Mark(uint32_t slice, uint32_t level, uint32_t x, uint32_t y, uint32_t z)
{
    return {uint8_t(slice), uint8_t(level), uint8_t(x + 16 * y), uint8_t(z)};
}

struct LayeredFile {
    const char* name;
    DdsShape shape;
    uint32_t slices; // what the image holds: six per cube
    bool cube;
    bool volume;
};

const LayeredFile kLayeredFiles[] = {
    {"CubeMapWithMips", {4, 4, 1, 3, 1, true, false, false}, 6, true, false},
    {"Dx10ArrayOfThree", {2, 2, 1, 1, 3, false, false, true}, 3, false, false},
    {"Dx10ArrayOfTwoCubes", {2, 2, 1, 2, 2, true, false, true}, 12, true, false},
    {"VolumeWithMips", {4, 4, 4, 3, 1, false, true, false}, 1, false, true},
    {"Dx10Volume", {2, 4, 8, 1, 1, false, true, true}, 1, false, true},
    {"Dx10Texture1DArray", {8, 1, 1, 4, 2, false, false, true, true}, 2, false, false},
};

class ReadLayeredDds : public ::testing::TestWithParam<LayeredFile> {};

TEST_P(ReadLayeredDds, HoldsEverySliceAndLevelInSubresourceOrder)
{
    const LayeredFile& file = GetParam();
    const std::vector<uint8_t> bytes = dds_test::WriteDds(file.shape, Mark);
    d3dx11::Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(file.slices, image.arraySize);
    EXPECT_EQ(file.cube, image.cube);
    EXPECT_EQ(file.volume, image.volume);
    ASSERT_EQ(file.slices * file.shape.mipCount, image.levels.size());
    for (uint32_t slice = 0; slice < file.slices; ++slice) {
        for (uint32_t level = 0; level < file.shape.mipCount; ++level) {
            const d3dx11::MipLevel& read = image.levels[slice * file.shape.mipCount + level];
            const uint32_t width = std::max(1u, file.shape.width >> level);
            const uint32_t height = std::max(1u, file.shape.height >> level);
            const uint32_t depth = file.volume ? std::max(1u, file.shape.depth >> level) : 1;
            EXPECT_EQ(width, read.width);
            EXPECT_EQ(height, read.height);
            EXPECT_EQ(depth, read.depth);
            ASSERT_EQ(size_t {width} * height * depth * 4, read.bytes.size());
            const Texel last = Mark(slice, level, width - 1, height - 1, depth - 1);
            EXPECT_EQ(0, std::memcmp(read.bytes.data() + read.bytes.size() - 4, last.data(), 4))
                << "slice " << slice << ", level " << level;
        }
    }
}

TEST_P(ReadLayeredDds, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> whole = dds_test::WriteDds(GetParam().shape, Mark);
    for (size_t size = 0; size < whole.size(); ++size) {
        // A copy of exactly size bytes, so that a read past its end is a fault the sanitizer sees.
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        d3dx11::Image image;
        std::string error;
        EXPECT_FALSE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error)) << size;
        if (size > 148) {
            EXPECT_THAT(error, HasSubstr("cut short")) << size;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, ReadLayeredDds, ::testing::ValuesIn(kLayeredFiles),
                         [](const ::testing::TestParamInfo<LayeredFile>& param) {
                             return std::string(param.param.name);
                         });

struct BadLayers {
    const char* name;
    DdsShape shape;
    size_t offset; // a header field changed after writing, or 0
    uint32_t value;
    const char* reason;
};

class RefusedLayeredDds : public ::testing::TestWithParam<BadLayers> {};

TEST_P(RefusedLayeredDds, IsRefusedWithItsReason)
{
    const BadLayers& bad = GetParam();
    std::vector<uint8_t> bytes = dds_test::WriteDds(bad.shape, Mark);
    if (bad.offset)
        Put(bytes, bad.offset, bad.value);
    d3dx11::Image image;
    std::string error;
    EXPECT_FALSE(d3dx11::ReadDds(bytes.data(), bytes.size(), image, error));
    EXPECT_THAT(error, HasSubstr(bad.reason));
}

// Offsets: caps2 at 112, the DX10 header's dimension at 132 and array size at 140.
INSTANTIATE_TEST_SUITE_P(
    Headers, RefusedLayeredDds,
    ::testing::Values(
        BadLayers {"CubeWithFiveFaces", {4, 4, 1, 1, 1, true, false, false}, 112, 0x200 | 0x7C00, "six faces"},
        BadLayers {"VolumeTooDeep", {4, 4, 1, 1, 1, false, true, false}, 24, 2049, "outside 1 to 2048"},
        BadLayers {"VolumeTooWide", {4, 4, 1, 1, 1, false, true, false}, 16, 4096, "outside 1 to 2048"},
        BadLayers {"ArrayTooLong", {2, 2, 1, 1, 1, false, false, true}, 140, 2049, "array size 2049"},
        BadLayers {"ArrayOfVolumes", {2, 2, 2, 1, 1, false, true, true}, 140, 2, "array size 2"},
        BadLayers {"NotATextureDimension", {4, 1, 1, 1, 1, false, false, true}, 132, 5, "resource dimension 5"},
        BadLayers {"OneDimensionalTwoHigh", {4, 2, 1, 1, 1, false, false, true, true}, 0, 0, "one texel high, not 2"},
        BadLayers {"OneDimensionalCube", {4, 1, 1, 1, 1, true, false, true, true}, 0, 0, "does not fit a 1D texture"},
        BadLayers {"HugeArrayShortData", {2, 2, 1, 1, 1, false, false, true}, 140, 2048, "slice 1 is cut short"}),
    [](const ::testing::TestParamInfo<BadLayers>& param) { return std::string(param.param.name); });

} // namespace
