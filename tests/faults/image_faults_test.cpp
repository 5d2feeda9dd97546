// Image files the texture loader must refuse, each with its reason: sizes no Direct3D 11
// texture takes, decodes past the memory limit, and damaged JPEGs of the kinds the fuzzer found
// (tables too large, tables used but never defined).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image_decoder.h"

namespace {

struct RefusedImage {
    const char* path;
    const char* reason;
};

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class RefusedImageFile : public ::testing::TestWithParam<RefusedImage> {};

TEST_P(RefusedImageFile, IsRefusedWithItsReason)
{
    const std::vector<uint8_t> bytes = FileBytes(GetParam().path);
    d3dx11::Image image;
    std::string error;
    EXPECT_FALSE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error));
    EXPECT_THAT(error, ::testing::HasSubstr(GetParam().reason));
    EXPECT_TRUE(image.levels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedImageFile,
    ::testing::Values(
        RefusedImage{"tests/faults/data/wide_16385x1.tga", "size 16385 x 1 is outside 1 to 16384 per side"},
        RefusedImage{"tests/faults/data/top_level_over_256MiB_16384x4097.tga",
                     "size 16384 x 4097 decodes to 256 MiB, more than the 256 MiB an image may take"},
        RefusedImage{"tests/faults/data/oversized_huffman.jpg", "a JPEG Huffman table holds more than 256 codes"},
        RefusedImage{"tests/faults/data/huffman_after_app0.jpg", "a JPEG Huffman table holds more than 256 codes"},
        RefusedImage{"tests/faults/data/huffman_after_fill_bytes.jpg", "a JPEG Huffman table holds more than 256 codes"},
        RefusedImage{"tests/faults/data/no_huffman_tables.jpg", "a JPEG scan uses a Huffman table the file does not define"},
        RefusedImage{"tests/faults/data/no_quantization_tables.jpg",
                     "a JPEG frame uses a quantization table the file does not define"}));

TEST(ImageLimits, AnImageOfExactlyTheMemoryLimitIsDecoded)
{
    // stb reads the short TGA data as zeros.
    const std::vector<uint8_t> bytes = FileBytes("tests/faults/data/top_level_256MiB_16384x4096.tga");
    d3dx11::Image image;
    std::string error;
    ASSERT_TRUE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(image.levels[0].width, 16384u);
    EXPECT_EQ(image.levels[0].height, 4096u);
    EXPECT_EQ(image.levels.size(), 15u);
}

TEST(JpegChecks, PassEveryRealJpegFile)
{
    // Baseline and progressive files from Debian's test models and the fuzzer's seeds.
    int checked = 0;
    for (const char* folder : {"/usr/share/assimp/models", "fuzz/textures/corpus"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (extension != ".jpg" && extension != ".jpeg")
                continue;
            const std::vector<uint8_t> bytes = FileBytes(entry.path().string());
            d3dx11::Image image;
            std::string error;
            EXPECT_TRUE(d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error)) << entry.path() << ": " << error;
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
}

} // namespace
