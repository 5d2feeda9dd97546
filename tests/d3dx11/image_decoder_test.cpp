// Decoding real image files into texture contents: sizes, full mip chains, pixels top row first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "dds_reader.h"
#include "dds_writer.h"
#include "image_decoder.h"
#include "mip_chain.h"

namespace {

using d3dx11::Image;

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Image Decode(const std::string& path)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    Image image;
    std::string error;
    EXPECT_TRUE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error)) << path << ": " << error;
    return image;
}

std::array<uint8_t, 4> Texel(const d3dx11::MipLevel& level, uint32_t x, uint32_t y)
{
    const uint8_t* at = &level.bytes[static_cast<size_t>(y) * level.rowPitch + x * 4];
    return {at[0], at[1], at[2], at[3]};
}

struct DecodedFile {
    const char* path;
    uint32_t width;
    uint32_t height;
    size_t levels;
};

class DecodeRealFile : public ::testing::TestWithParam<DecodedFile> {};

TEST_P(DecodeRealFile, GivesRgbaWithAFullMipChain)
{
    const DecodedFile& file = GetParam();
    const Image image = Decode(file.path);
    ASSERT_EQ(image.levels.size(), file.levels);
    EXPECT_EQ(image.format, DXGI_FORMAT_R8G8B8A8_UNORM);
    uint32_t width = file.width;
    uint32_t height = file.height;
    for (const d3dx11::MipLevel& level : image.levels) {
        EXPECT_EQ(level.width, width);
        EXPECT_EQ(level.height, height);
        EXPECT_EQ(level.rowPitch, width * 4);
        EXPECT_EQ(level.bytes.size(), static_cast<size_t>(width) * height * 4);
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    EXPECT_EQ(image.levels.back().width, 1u);
    EXPECT_EQ(image.levels.back().height, 1u);
}

INSTANTIATE_TEST_SUITE_P(AssimpTestModels, DecodeRealFile,
                         ::testing::Values(DecodedFile {"/usr/share/assimp/models/OBJ/SpiderTex.jpg", 249, 250, 8},
                                           DecodedFile {"/usr/share/assimp/models/LWO/LWO2/boxuv.png", 512, 512, 10},
                                           DecodedFile {"/usr/share/assimp/models/SMD/holygrail.tga", 256, 512, 10},
                                           DecodedFile {"/usr/share/assimp/models/LWO/LWO2/white.bmp", 1, 1, 1},
                                           DecodedFile {"/usr/share/assimp/models/Ogre/TheThing/Reference.JPG", 703,
                                                        510, 10}));

TEST(DecodeImage, TgaStoredBottomUpComesOutTopRowFirst)
{
    // The file's origin is bottom-left; ImageMagick, which keeps stored order, reads these
    // texels at (0, 511) and (5, 508).
    const Image image = Decode("/usr/share/assimp/models/SMD/holygrail.tga");
    EXPECT_EQ(Texel(image.levels[0], 0, 0), (std::array<uint8_t, 4> {176, 152, 48, 255}));
    EXPECT_EQ(Texel(image.levels[0], 5, 3), (std::array<uint8_t, 4> {112, 100, 32, 255}));
}

TEST(DecodeImage, BmpPixelIsRead)
{
    const Image image = Decode("/usr/share/assimp/models/LWO/LWO2/white.bmp");
    EXPECT_EQ(Texel(image.levels[0], 0, 0), (std::array<uint8_t, 4> {255, 255, 255, 255}));
}

TEST(DecodeImage, UnknownBytesAreRefusedWithAReason)
{
    const std::string text = "this is not an image at all";
    Image image;
    std::string error;
    EXPECT_FALSE(d3dx11::DecodeImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), image, error));
    EXPECT_THAT(error, ::testing::HasSubstr("not a PNG, JPEG, BMP, TGA or DDS image"));
}

TEST(DecodeImage, TruncatedPngIsRefused)
{
    std::vector<uint8_t> bytes = FileBytes("/usr/share/assimp/models/LWO/LWO2/boxuv.png");
    bytes.resize(bytes.size() / 2);
    Image image;
    std::string error;
    EXPECT_FALSE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error));
    EXPECT_FALSE(error.empty());
}

TEST(DecodeImage, SidesOver16384AreRefusedBeforeDecoding)
{
    // A real PNG whose header chunk claims 20000 pixels per row, with its checksum made right.
    std::vector<uint8_t> bytes = FileBytes("/usr/share/assimp/models/LWO/LWO2/boxuv.png");
    bytes[16] = 0x00;
    bytes[17] = 0x00;
    bytes[18] = 0x4E;
    bytes[19] = 0x20;
    // The header chunk's checksum, over its type and data, is checked before its sizes.
    const uLong crc = crc32(0, bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    Image image;
    std::string error;
    EXPECT_FALSE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error));
    EXPECT_THAT(error, ::testing::HasSubstr("20000 x 512 is outside 1 to 16384"));
}

TEST(DecodeImage, TopDownBmpLoadsTopRowFirst)
{
    // 2 x 2, 24 bits, rows of 8 bytes stored top row first: red, green / blue, white.
    std::vector<uint8_t> bytes(54, 0);
    bytes[0] = 'B', bytes[1] = 'M';
    bytes[10] = 54, bytes[14] = 40, bytes[18] = 2;
    const int32_t height = -2;
    std::memcpy(&bytes[22], &height, 4);
    bytes[26] = 1, bytes[28] = 24;
    const uint8_t rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    bytes.insert(bytes.end(), rows, rows + 16);
    Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(Texel(image.levels[0], 0, 0), (std::array<uint8_t, 4> {255, 0, 0, 255}));
    EXPECT_EQ(Texel(image.levels[0], 1, 0), (std::array<uint8_t, 4> {0, 255, 0, 255}));
    EXPECT_EQ(Texel(image.levels[0], 0, 1), (std::array<uint8_t, 4> {0, 0, 255, 255}));
    EXPECT_EQ(Texel(image.levels[0], 1, 1), (std::array<uint8_t, 4> {255, 255, 255, 255}));
}

TEST(DecodeImage, UncompressedDdsGetsAFullChainCompressedKeepsItsLevels)
{
    EXPECT_EQ(Decode("tests/d3dx11/data/bgra_16x8.dds").levels.size(), 5u);
    EXPECT_EQ(Decode("tests/d3dx11/data/bc3_64x32.dds").levels.size(), 1u);
}

// Generated DDS files of one level per slice, decoded as the default load makes them: a volume
// halves over all three axes, and every slice of an array or cube map gets a chain of its own.
struct LayeredFile {
    const char* name;
    dds_test::DdsShape shape;
    uint32_t slices;
    std::vector<std::array<uint32_t, 3>> chain; // width, height, depth of each level of a slice
};

// Red from x and z, green from the slice.
dds_test::Texel LayeredTexel(uint32_t slice, uint32_t, uint32_t x, uint32_t, uint32_t z)
{
    return {static_cast<uint8_t>(10 * x + 40 * z), static_cast<uint8_t>(50 * slice), 0, 255};
}

void PrintTo(const LayeredFile& file, std::ostream* out)
{
    *out << file.name;
}

class DecodeLayeredDds : public ::testing::TestWithParam<LayeredFile> {};

TEST_P(DecodeLayeredDds, EachSliceGetsItsOwnFullChain)
{
    const LayeredFile& file = GetParam();
    const std::vector<uint8_t> bytes = dds_test::WriteDds(file.shape, LayeredTexel);
    Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
    ASSERT_EQ(image.levels.size(), file.slices * file.chain.size());
    for (uint32_t slice = 0; slice < file.slices; ++slice) {
        for (size_t level = 0; level < file.chain.size(); ++level) {
            const d3dx11::MipLevel& made = image.levels[slice * file.chain.size() + level];
            EXPECT_EQ((std::array<uint32_t, 3> {made.width, made.height, made.depth}), file.chain[level])
                << "slice " << slice << " level " << level;
            EXPECT_EQ(made.bytes.size(), size_t {made.width} * made.height * made.depth * 4);
            EXPECT_EQ(Texel(made, 0, 0)[1], 50 * slice) << "slice " << slice << " level " << level;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DecodeLayeredDds,
    ::testing::Values(LayeredFile {"Volume", {2, 2, 4, 1, 1, false, true, false}, 1, {{2, 2, 4}, {1, 1, 2}, {1, 1, 1}}},
                      LayeredFile {"Array", {4, 2, 1, 1, 2, false, false, true}, 2, {{4, 2, 1}, {2, 1, 1}, {1, 1, 1}}},
                      LayeredFile {"Cube", {2, 2, 1, 1, 1, true, false, false}, 6, {{2, 2, 1}, {1, 1, 1}}}),
    [](const ::testing::TestParamInfo<LayeredFile>& file) { return std::string(file.param.name); });

// A volume's levels average the depth slices too: 2 x 2 x 4 halves to 1 x 1 x 2, each texel the
// mean of a 2 x 2 x 2 block.
TEST(DecodeImage, AVolumesLevelsAverageOverItsDepth)
{
    const std::vector<uint8_t> bytes = dds_test::WriteDds({2, 2, 4, 1, 1, false, true, false}, LayeredTexel);
    Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
    ASSERT_EQ(image.levels.size(), 3u);
    const d3dx11::MipLevel& half = image.levels[1];
    ASSERT_EQ(half.bytes.size(), 8u);
    EXPECT_EQ(half.bytes[0], 25); // x 0..1, z 0..1: (0 + 10 + 40 + 50) / 4
    EXPECT_EQ(half.bytes[4], 105); // z 2..3: (80 + 90 + 120 + 130) / 4
    EXPECT_EQ(image.levels[2].bytes[0], 65);
}

TEST(MipChain, EachLevelAveragesTheOneAbove)
{
    Image image;
    d3dx11::MipLevel top;
    top.width = 2;
    top.height = 2;
    top.rowPitch = 8;
    top.bytes = {0, 0, 0, 0, 100, 0, 0, 255, 200, 40, 0, 255, 100, 0, 4, 255};
    image.levels.push_back(top);
    d3dx11::GenerateMipChain(image);
    ASSERT_EQ(image.levels.size(), 2u);
    EXPECT_EQ(Texel(image.levels[1], 0, 0), (std::array<uint8_t, 4> {100, 10, 1, 191}));
}

TEST(MipChain, OddSidesFoldTheirLastTexelsIn)
{
    Image image;
    d3dx11::MipLevel top;
    top.width = 3;
    top.height = 1;
    top.rowPitch = 12;
    top.bytes = {30, 0, 0, 0, 60, 0, 0, 0, 90, 0, 0, 0};
    image.levels.push_back(top);
    d3dx11::GenerateMipChain(image);
    ASSERT_EQ(image.levels.size(), 2u);
    EXPECT_EQ(image.levels[1].width, 1u);
    EXPECT_EQ(Texel(image.levels[1], 0, 0)[0], 60);
}

// Inside a row the texels average 2 x 2 blocks; the last of an odd row folds in a third column.
TEST(MipChain, AnOddRowEndsInAThreeColumnAverage)
{
    Image image;
    d3dx11::MipLevel top;
    top.width = 5;
    top.height = 2;
    top.rowPitch = 20;
    const uint8_t reds[2][5] = {{10, 20, 30, 40, 50}, {30, 40, 0, 0, 5}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            top.bytes.insert(top.bytes.end(), {reds[y][x], 0, 0, 255});
    image.levels.push_back(top);
    d3dx11::GenerateMipChain(image);
    ASSERT_EQ(image.levels.size(), 3u);
    ASSERT_EQ(image.levels[1].width, 2u);
    EXPECT_EQ(Texel(image.levels[1], 0, 0), (std::array<uint8_t, 4> {25, 0, 0, 255}));
    EXPECT_EQ(Texel(image.levels[1], 1, 0), (std::array<uint8_t, 4> {21, 0, 0, 255})); // 125 / 6, rounded
}

} // namespace
