#include "bc_blocks.h"

#include "bc6h_bc7_blocks.h"

#include <algorithm>
#include <cmath>

namespace d3dx11 {
namespace {

uint16_t ReadU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

Color From565(uint16_t value)
{
    return {static_cast<float>(value >> 11) / 31.0f, static_cast<float>((value >> 5) & 63) / 63.0f,
            static_cast<float>(value & 31) / 31.0f, 1.0f};
}

uint16_t To565(const Color& color)
{
    const auto quantize = [](float value, int top) {
        return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * static_cast<float>(top)));
    };
    return static_cast<uint16_t>(quantize(color[0], 31) << 11 | quantize(color[1], 63) << 5 | quantize(color[2], 31));
}

Color Mix(const Color& a, const Color& b, float t)
{
    Color mixed;
    for (int c = 0; c < 4; ++c)
        mixed[c] = a[c] + (b[c] - a[c]) * t;
    return mixed;
}

// BC1's colour half (opaque four-colour mode only when forced, as BC2 and BC3 use it).
void DecodeColour(const uint8_t* block, bool fourColoursAlways, Color texels[16])
{
    const uint16_t c0 = ReadU16(block), c1 = ReadU16(block + 2);
    Color palette[4] = {From565(c0), From565(c1)};
    if (c0 > c1 || fourColoursAlways) {
        palette[2] = Mix(palette[0], palette[1], 1.0f / 3.0f);
        palette[3] = Mix(palette[0], palette[1], 2.0f / 3.0f);
    } else {
        palette[2] = Mix(palette[0], palette[1], 0.5f);
        palette[3] = {0, 0, 0, 0};
    }
    for (int i = 0; i < 16; ++i)
        texels[i] = palette[(block[4 + i / 4] >> (2 * (i % 4))) & 3];
}

float DecodeEnd(uint8_t byte, bool isSigned)
{
    return isSigned ? std::max(-1.0f, static_cast<float>(static_cast<int8_t>(byte)) / 127.0f)
                    : static_cast<float>(byte) / 255.0f;
}

uint8_t EncodeEnd(float value, bool isSigned)
{
    return isSigned ? static_cast<uint8_t>(static_cast<int8_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 127.0f)))
                    : static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The eight values of a BC4 block whose first end point is the larger (six and the two
// extremes otherwise).
void ChannelPalette(const uint8_t* block, bool isSigned, float palette[8])
{
    const float e0 = DecodeEnd(block[0], isSigned), e1 = DecodeEnd(block[1], isSigned);
    const bool eight = isSigned ? static_cast<int8_t>(block[0]) > static_cast<int8_t>(block[1]) : block[0] > block[1];
    palette[0] = e0;
    palette[1] = e1;
    if (eight) {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = (e0 * static_cast<float>(7 - i) + e1 * static_cast<float>(i)) / 7.0f;
        return;
    }
    for (int i = 1; i < 5; ++i)
        palette[i + 1] = (e0 * static_cast<float>(5 - i) + e1 * static_cast<float>(i)) / 5.0f;
    palette[6] = isSigned ? -1.0f : 0.0f;
    palette[7] = 1.0f;
}

void DecodeChannel(const uint8_t* block, bool isSigned, float values[16])
{
    float palette[8];
    ChannelPalette(block, isSigned, palette);
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        values[i] = palette[(bits >> (3 * i)) & 7];
}

// The end points are the two texels furthest apart along the colours' main direction: the
// channel that varies most, with each other channel rising or falling with it as it mostly does.
void EncodeColour(const Color texels[16], uint8_t* block)
{
    Color mean = {0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            mean[c] += texels[i][c] / 16;
    float covariance[3][3] = {};
    for (int i = 0; i < 16; ++i)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                covariance[a][b] += (texels[i][a] - mean[a]) * (texels[i][b] - mean[b]);
    int main = 0;
    for (int c = 1; c < 3; ++c)
        if (covariance[c][c] > covariance[main][main])
            main = c;
    float axis[3];
    for (int c = 0; c < 3; ++c)
        axis[c] = std::sqrt(covariance[c][c]) * (covariance[main][c] < 0 ? -1.0f : 1.0f);
    Color low = texels[0], high = texels[0];
    float lowest = 1e30f, highest = -1e30f;
    for (int i = 0; i < 16; ++i) {
        const float along = texels[i][0] * axis[0] + texels[i][1] * axis[1] + texels[i][2] * axis[2];
        if (along < lowest)
            lowest = along, low = texels[i];
        if (along > highest)
            highest = along, high = texels[i];
    }
    uint16_t c0 = To565(high), c1 = To565(low);
    if (c0 < c1)
        std::swap(c0, c1);
    block[0] = static_cast<uint8_t>(c0), block[1] = static_cast<uint8_t>(c0 >> 8);
    block[2] = static_cast<uint8_t>(c1), block[3] = static_cast<uint8_t>(c1 >> 8);
    const Color e0 = From565(c0), e1 = From565(c1);
    const Color palette[4] = {e0, e1, Mix(e0, e1, 1.0f / 3.0f), Mix(e0, e1, 2.0f / 3.0f)};
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        float bestDistance = 1e30f;
        for (int p = 0; p < (c0 == c1 ? 1 : 4); ++p) {
            float distance = 0;
            for (int c = 0; c < 3; ++c)
                distance += (texels[i][c] - palette[p][c]) * (texels[i][c] - palette[p][c]);
            if (distance < bestDistance)
                bestDistance = distance, best = p;
        }
        block[4 + i / 4] = static_cast<uint8_t>(block[4 + i / 4] | best << (2 * (i % 4)));
    }
}

// Eight-value mode: the first end point the largest value, the second the smallest.
void EncodeChannel(const float values[16], bool isSigned, uint8_t* block)
{
    float low = values[0], high = values[0];
    for (int i = 1; i < 16; ++i) {
        low = std::min(low, values[i]);
        high = std::max(high, values[i]);
    }
    block[0] = EncodeEnd(high, isSigned);
    block[1] = EncodeEnd(low, isSigned);
    float palette[8];
    ChannelPalette(block, isSigned, palette);
    const int choices = block[0] == block[1] ? 1 : 8;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        for (int p = 1; p < choices; ++p)
            if (std::fabs(values[i] - palette[p]) < std::fabs(values[i] - palette[best]))
                best = p;
        bits |= static_cast<uint64_t>(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i)
        block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

void DecodeBlock(DXGI_FORMAT format, const uint8_t* block, Color texels[16])
{
    if (IsBc6hOrBc7(format)) {
        DecodeBc6hBc7Block(format, block, texels);
        return;
    }
    float values[16];
    switch (format) {
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB: DecodeColour(block, false, texels); return;
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
        DecodeColour(block + 8, true, texels);
        for (int i = 0; i < 16; ++i)
            texels[i][3] = static_cast<float>((block[i / 2] >> (4 * (i % 2))) & 15) / 15.0f;
        return;
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
        DecodeColour(block + 8, true, texels);
        DecodeChannel(block, false, values);
        for (int i = 0; i < 16; ++i)
            texels[i][3] = values[i];
        return;
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM:
        DecodeChannel(block, format == DXGI_FORMAT_BC4_SNORM, values);
        for (int i = 0; i < 16; ++i)
            texels[i] = {values[i], 0, 0, 1};
        return;
    default: {
        const bool isSigned = format == DXGI_FORMAT_BC5_SNORM;
        float green[16];
        DecodeChannel(block, isSigned, values);
        DecodeChannel(block + 8, isSigned, green);
        for (int i = 0; i < 16; ++i)
            texels[i] = {values[i], green[i], 0, 1};
        return;
    }
    }
}

void EncodeBlock(DXGI_FORMAT format, const Color texels[16], uint8_t* block)
{
    float values[16];
    const auto channel = [&](int c) {
        for (int i = 0; i < 16; ++i)
            values[i] = texels[i][c];
        return values;
    };
    if (IsBc6hOrBc7(format)) {
        EncodeBc6hBc7Block(format, texels, block);
        return;
    }
    std::fill_n(block, BlockBytes(format), uint8_t {0});
    switch (format) {
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB: EncodeColour(texels, block); return;
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
        for (int i = 0; i < 16; ++i)
            block[i / 2] = static_cast<uint8_t>(block[i / 2] | std::lround(std::clamp(texels[i][3], 0.0f, 1.0f) * 15.0f)
                                                                   << (4 * (i % 2)));
        EncodeColour(texels, block + 8);
        return;
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
        EncodeChannel(channel(3), false, block);
        EncodeColour(texels, block + 8);
        return;
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM: EncodeChannel(channel(0), format == DXGI_FORMAT_BC4_SNORM, block); return;
    default:
        EncodeChannel(channel(0), format == DXGI_FORMAT_BC5_SNORM, block);
        EncodeChannel(channel(1), format == DXGI_FORMAT_BC5_SNORM, block + 8);
        return;
    }
}

} // namespace d3dx11
