// Image files the texture loader must refuse, each with its reason: sizes no Direct3D 11
// texture takes, decodes past the memory limit, damaged JPEGs of the kinds the fuzzer found
// (tables too large, tables used but never defined), files shorter than their headers make
// them, and formats or variants that are not read.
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
        RefusedImage {"tests/faults/data/wide_16385x1.tga", "size 16385 x 1 is outside 1 to 16384 per side"},
        RefusedImage {"tests/faults/data/top_level_over_256MiB_16384x4097.tga",
                      "size 16384 x 4097 decodes to 256 MiB, more than the 256 MiB an image may take"},
        RefusedImage {"tests/faults/data/oversized_huffman.jpg",
                      "the image data is damaged (JPEG: Bogus Huffman table definition)"},
        RefusedImage {"tests/faults/data/huffman_after_app0.jpg",
                      "the image data is damaged (JPEG: Bogus Huffman table definition)"},
        RefusedImage {"tests/faults/data/huffman_after_fill_bytes.jpg", "not a PNG, JPEG, BMP, TGA or DDS image"},
        RefusedImage {"tests/faults/data/no_huffman_tables.jpg",
                      "the image data is damaged (JPEG: Huffman table 0x00 was not defined)"},
        RefusedImage {"tests/faults/data/no_quantization_tables.jpg",
                      "the image data is damaged (JPEG: Quantization table 0x00 was not defined)"},
        // Found by the fuzzer: a channel mask on the fourth byte of a 24-bit texel read past the data.
        RefusedImage {"tests/faults/data/dds_24bit_mask_past_texel.dds", "its pixel format is not supported"},
        RefusedImage {"tests/faults/data/top_level_256MiB_16384x4096.tga",
                      "the image data is damaged (TGA: the file ends after 16 of its 67108864 pixels)"}));

// Hostile variants made from real files or from a header and a few bytes.
struct MadeImage {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
};

// A BMP with a version 1 info header: width, height (negative: top-down), bits per pixel,
// compression, and the pixel bytes that follow.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, size_t pixelBytes)
{
    std::vector<uint8_t> bytes(54 + pixelBytes, 0);
    const auto put = [&](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    for (size_t i = 54; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> WithByteFlipped(std::vector<uint8_t> bytes, size_t at)
{
    bytes[at] ^= 0x40;
    return bytes;
}

TEST(MadeImages, AreRefusedWithTheirReasons)
{
    const std::vector<uint8_t> png = FileBytes("/usr/share/assimp/models/LWO/LWO2/boxuv.png");
    const MadeImage cases[] = {
        {"truncated BMP", Bmp(4, 4, 24, 0, 20),
         "the image data is damaged (BMP: the file holds 20 of the 48 bytes of pixels its header promises)"},
        {"RLE BMP", Bmp(4, 4, 8, 1, 64), "BMP: RLE8 compression is not supported; only uncompressed BMPs are read"},
        {"0 x 0 BMP", Bmp(0, 0, 24, 0, 0), "a BMP image of 0 x 0: size 0 x 0 is outside 1 to 16384 per side"},
        {"PNG with a damaged byte", WithByteFlipped(png, png.size() / 2), "the image data is damaged (PNG: "},
        {"PSD", Text("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03"),
         "a Photoshop (PSD) image is not read; the formats read are PNG, JPEG, BMP, TGA and DDS"},
        {"HDR", Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x02\x02\x02\x80"),
         "a Radiance HDR image is not read"},
        {"PPM", Text("P6\n1 1\n255\n\xff\x00\x00"), "a portable anymap (PNM) image is not read"},
        {"empty file", {}, "not a PNG, JPEG, BMP, TGA or DDS image (the file is empty)"},
    };
    for (const MadeImage& made : cases) {
        d3dx11::Image image;
        std::string error;
        EXPECT_FALSE(d3dx11::DecodeImage(made.bytes.data(), made.bytes.size(), image, error)) << made.name;
        EXPECT_THAT(error, ::testing::HasSubstr(made.reason)) << made.name;
        EXPECT_TRUE(image.levels.empty()) << made.name;
    }
}

TEST(ImageLimits, AnImageOfExactlyTheMemoryLimitIsDecoded)
{
    // A run-length encoded TGA of 16384 x 4096 grey texels: runs of 128, two bytes each.
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 11;
    bytes[12] = 0x00, bytes[13] = 0x40;
    bytes[14] = 0x00, bytes[15] = 0x10;
    bytes[16] = 8;
    for (size_t run = 0; run < size_t {16384} * 4096 / 128; ++run) {
        bytes.push_back(0xFF);
        bytes.push_back(0x80);
    }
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
