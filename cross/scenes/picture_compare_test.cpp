// The cross-check's fidelity figure counts a pixel once when any channel differs by more than
// the tolerance, and not at all when every channel stays within it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "picture_compare.h"

namespace {

struct PixelCase {
    const char* name;
    std::array<uint8_t, 4> a;
    std::array<uint8_t, 4> b;
    size_t expected;
};

const PixelCase kCases[] = {
    {"Identical", {10, 20, 30, 255}, {10, 20, 30, 255}, 0},
    {"RedByExactlyTheTolerance", {10, 20, 30, 255}, {12, 20, 30, 255}, 0},
    {"RedByOneMore", {10, 20, 30, 255}, {13, 20, 30, 255}, 1},
    {"BlueDownwardByOneMore", {10, 20, 30, 255}, {10, 20, 27, 255}, 1},
    {"AlphaAloneCounts", {10, 20, 30, 255}, {10, 20, 30, 0}, 1},
    {"EveryChannelCountsOnce", {0, 0, 0, 0}, {255, 255, 255, 255}, 1},
    {"EachChannelWithinTheTolerance", {0, 0, 0, 0}, {2, 2, 2, 2}, 0},
};

class OnePixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(OnePixel, CountsAPixelWhenAnyChannelIsBeyondTheTolerance)
{
    const PixelCase& test = GetParam();
    EXPECT_EQ(test.expected, scenes::CountDifferingPixels(test.a.data(), test.b.data(), 1, 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePixel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PixelCase>& param) { return param.param.name; });

TEST(Pictures, CountEveryDifferingPixelAcrossThePicture)
{
    std::vector<uint8_t> a(64 * 64 * 4, 100);
    std::vector<uint8_t> b = a;
    b[0] = 0; // first pixel, red
    b[(64 * 64 - 1) * 4 + 3] = 0; // last pixel, alpha
    b[100 * 4 + 1] = 103; // one pixel, green just beyond
    b[200 * 4 + 2] = 102; // one pixel, blue just within
    EXPECT_EQ(3u, scenes::CountDifferingPixels(a.data(), b.data(), 64 * 64, 2));
    EXPECT_EQ(2u, scenes::CountDifferingPixels(a.data(), b.data(), 64 * 64, 3));
}

} // namespace
