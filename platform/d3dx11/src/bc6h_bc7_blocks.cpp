#include "bc6h_bc7_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3dx11 {
namespace {

// The interpolation weights, in 64ths, of 2-, 3- and 4-bit indices.
constexpr int kWeights2[4] = {0, 21, 43, 64};
constexpr int kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const int* Weights(int bits)
{
    return bits == 2 ? kWeights2 : bits == 3 ? kWeights3 : kWeights4;
}

int Interpolate(int e0, int e1, int weight)
{
    return ((64 - weight) * e0 + weight * e1 + 32) >> 6;
}

// The block's 128 bits, read from the lowest.
class BitReader {
public:
    explicit BitReader(const uint8_t* block) : mBlock(block) {}

    uint32_t Read(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++mAt)
            value |= static_cast<uint32_t>((mBlock[mAt / 8] >> (mAt % 8)) & 1) << i;
        return value;
    }

    // count bits whose first is the value's highest (the layouts' reversed fields).
    uint32_t ReadReversed(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 1 | Read(1);
        return value;
    }

private:
    const uint8_t* mBlock;
    int mAt = 0;
};

class BitWriter {
public:
    explicit BitWriter(uint8_t* block) : mBlock(block) { std::memset(block, 0, 16); }

    void Write(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i, ++mAt)
            mBlock[mAt / 8] = static_cast<uint8_t>(mBlock[mAt / 8] | ((value >> i) & 1) << (mAt % 8));
    }

private:
    uint8_t* mBlock;
    int mAt = 0;
};

int Bc7Mode(const uint8_t* block)
{
    for (int mode = 0; mode < 8; ++mode)
        if (block[0] & (1 << mode))
            return mode;
    return 8; // reserved
}

int Bc6hMode(const uint8_t* block)
{
    if ((block[0] & 3) < 2)
        return (block[0] & 3) + 1;
    switch (block[0] & 31) {
    case 2: return 3;
    case 6: return 4;
    case 10: return 5;
    case 14: return 6;
    case 18: return 7;
    case 22: return 8;
    case 26: return 9;
    case 30: return 10;
    case 3: return 11;
    case 7: return 12;
    case 11: return 13;
    case 15: return 14;
    default: return 0; // reserved
    }
}

// An n-bit end point widened to eight bits by repeating its top bits below it.
int Widen(uint32_t value, int bits)
{
    return static_cast<int>(value << (8 - bits) | value >> (2 * bits - 8));
}

// Modes 4 and 5: colour and alpha each with their own indices, then a channel swapped with
// alpha by the rotation.
void DecodeSeparateAlpha(BitReader& bits, int mode, Color texels[16])
{
    const uint32_t rotation = bits.Read(2);
    const uint32_t selector = mode == 4 ? bits.Read(1) : 0;
    const int colourBits = mode == 4 ? 5 : 7, alphaBits = mode == 4 ? 6 : 8;
    int ends[2][4];
    for (int c = 0; c < 3; ++c)
        for (int e = 0; e < 2; ++e)
            ends[e][c] = Widen(bits.Read(colourBits), colourBits);
    for (int e = 0; e < 2; ++e)
        ends[e][3] = alphaBits == 8 ? static_cast<int>(bits.Read(8)) : Widen(bits.Read(alphaBits), alphaBits);
    // Both index sets leave out the top bit of the first texel's index.
    int first[16], second[16];
    const int firstBits = 2, secondBits = mode == 4 ? 3 : 2;
    for (int i = 0; i < 16; ++i)
        first[i] = static_cast<int>(bits.Read(i == 0 ? firstBits - 1 : firstBits));
    for (int i = 0; i < 16; ++i)
        second[i] = static_cast<int>(bits.Read(i == 0 ? secondBits - 1 : secondBits));
    const bool swapped = selector == 1;
    for (int i = 0; i < 16; ++i) {
        const int colourIndex = swapped ? second[i] : first[i], alphaIndex = swapped ? first[i] : second[i];
        const int* colourWeights = Weights(swapped ? secondBits : firstBits);
        const int* alphaWeights = Weights(swapped ? firstBits : secondBits);
        int value[4];
        for (int c = 0; c < 3; ++c)
            value[c] = Interpolate(ends[0][c], ends[1][c], colourWeights[colourIndex]);
        value[3] = Interpolate(ends[0][3], ends[1][3], alphaWeights[alphaIndex]);
        if (rotation != 0)
            std::swap(value[3], value[rotation - 1]);
        for (int c = 0; c < 4; ++c)
            texels[i][c] = static_cast<float>(value[c]) / 255.0f;
    }
}

void DecodeMode6(BitReader& bits, Color texels[16])
{
    uint32_t ends[2][4];
    for (int c = 0; c < 4; ++c)
        for (int e = 0; e < 2; ++e)
            ends[e][c] = bits.Read(7);
    for (int e = 0; e < 2; ++e) {
        const uint32_t p = bits.Read(1);
        for (int c = 0; c < 4; ++c)
            ends[e][c] = ends[e][c] << 1 | p;
    }
    for (int i = 0; i < 16; ++i) {
        const int weight = kWeights4[bits.Read(i == 0 ? 3 : 4)];
        for (int c = 0; c < 4; ++c)
            texels[i][c] = static_cast<float>(
                               Interpolate(static_cast<int>(ends[0][c]), static_cast<int>(ends[1][c]), weight)) /
                           255.0f;
    }
}

int SignExtend(uint32_t value, int bits)
{
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int>((value ^ sign) - sign);
}

// An end point of `bits` bits spread over the half-float range, before interpolation.
int Unquantize(int value, int bits, bool isSigned)
{
    if (!isSigned) {
        if (bits >= 15 || value == 0)
            return value;
        if (value == (1 << bits) - 1)
            return 0xFFFF;
        return ((value << 16) + 0x8000) >> bits;
    }
    if (bits >= 16)
        return value;
    const bool negative = value < 0;
    const int magnitude = negative ? -value : value;
    int result;
    if (magnitude == 0)
        result = 0;
    else if (magnitude >= (1 << (bits - 1)) - 1)
        result = 0x7FFF;
    else
        result = ((magnitude << 15) + 0x4000) >> (bits - 1);
    return negative ? -result : result;
}

// An interpolated value scaled to the half's finite range, as half-float bits.
uint16_t FinishUnquantize(int value, bool isSigned)
{
    if (!isSigned)
        return static_cast<uint16_t>((value * 31) >> 6);
    const int scaled = value < 0 ? -(((-value) * 31) >> 5) : (value * 31) >> 5;
    return static_cast<uint16_t>(scaled < 0 ? 0x8000 | -scaled : scaled);
}

void DecodeBc6hOneRegion(BitReader& bits, int mode, bool isSigned, Color texels[16])
{
    const int endBits = mode == 11 ? 10 : mode == 12 ? 11 : mode == 13 ? 12 : 16;
    const int deltaBits = mode == 11 ? 10 : mode == 12 ? 9 : mode == 13 ? 8 : 4;
    bits.Read(5);
    uint32_t e0[3], e1[3];
    for (int c = 0; c < 3; ++c)
        e0[c] = bits.Read(10);
    for (int c = 0; c < 3; ++c) {
        e1[c] = bits.Read(deltaBits);
        if (mode == 12)
            e0[c] |= bits.Read(1) << 10;
        else if (mode > 12)
            e0[c] |= bits.ReadReversed(endBits - 10) << 10;
    }
    int ends[2][3];
    const uint32_t mask = (1u << endBits) - 1;
    for (int c = 0; c < 3; ++c) {
        uint32_t second = e1[c];
        if (mode != 11) // the second end point is a signed offset from the first
            second = (e0[c] + static_cast<uint32_t>(SignExtend(e1[c], deltaBits))) & mask;
        ends[0][c] = isSigned ? SignExtend(e0[c], endBits) : static_cast<int>(e0[c]);
        ends[1][c] = isSigned ? SignExtend(second, endBits) : static_cast<int>(second);
        for (int e = 0; e < 2; ++e)
            ends[e][c] = Unquantize(ends[e][c], endBits, isSigned);
    }
    for (int i = 0; i < 16; ++i) {
        const int weight = kWeights4[bits.Read(i == 0 ? 3 : 4)];
        for (int c = 0; c < 3; ++c)
            texels[i][c] = HalfToFloat(FinishUnquantize(Interpolate(ends[0][c], ends[1][c], weight), isSigned));
        texels[i][3] = 1.0f;
    }
}

// The texels' extremes along their main direction (by a few rounds of power iteration on their
// covariance, from the direction of the widest channel), over `channels` channels.
void Extremes(const float values[16][4], int channels, float low[4], float high[4])
{
    float mean[4] = {};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < channels; ++c)
            mean[c] += values[i][c] / 16;
    float covariance[4][4] = {};
    for (int i = 0; i < 16; ++i)
        for (int a = 0; a < channels; ++a)
            for (int b = 0; b < channels; ++b)
                covariance[a][b] += (values[i][a] - mean[a]) * (values[i][b] - mean[b]);
    float axis[4] = {};
    int widest = 0;
    for (int c = 1; c < channels; ++c)
        if (covariance[c][c] > covariance[widest][widest])
            widest = c;
    axis[widest] = 1;
    for (int round = 0; round < 8; ++round) {
        float next[4] = {};
        float length = 0;
        for (int a = 0; a < channels; ++a) {
            for (int b = 0; b < channels; ++b)
                next[a] += covariance[a][b] * axis[b];
            length = std::max(length, std::fabs(next[a]));
        }
        if (!(length > 0))
            break;
        for (int c = 0; c < channels; ++c)
            axis[c] = next[c] / length;
    }
    float lowest = INFINITY, highest = -INFINITY;
    for (int i = 0; i < 16; ++i) {
        float along = 0;
        for (int c = 0; c < channels; ++c)
            along += (values[i][c] - mean[c]) * axis[c];
        if (along < lowest) {
            lowest = along;
            std::copy_n(values[i], 4, low);
        }
        if (along > highest) {
            highest = along;
            std::copy_n(values[i], 4, high);
        }
    }
}

float Clamp01(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// Seven bits per channel and the p-bit that together come closest to the 8-bit colour.
void QuantizeMode6End(const float colour[4], uint32_t end[4], uint32_t& pBit)
{
    float bestError = INFINITY;
    for (uint32_t p = 0; p < 2; ++p) {
        float error = 0;
        uint32_t candidate[4];
        for (int c = 0; c < 4; ++c) {
            const float wanted = colour[c] * 255.0f;
            candidate[c] = static_cast<uint32_t>(
                std::clamp(std::lround((wanted - static_cast<float>(p)) / 2), 0L, 127L));
            const float got = static_cast<float>(candidate[c] << 1 | p);
            error += (got - wanted) * (got - wanted);
        }
        if (error < bestError) {
            bestError = error;
            pBit = p;
            std::copy_n(candidate, 4, end);
        }
    }
}

void WriteMode6(uint32_t ends[2][4], uint32_t pBits[2], int indices[16], uint8_t* block)
{
    // The first texel's index has no top bit: swap the end points when it would need one.
    if (indices[0] >= 8) {
        std::swap(ends[0], ends[1]);
        std::swap(pBits[0], pBits[1]);
        for (int i = 0; i < 16; ++i)
            indices[i] = 15 - indices[i];
    }
    BitWriter bits(block);
    bits.Write(1u << 6, 7);
    for (int c = 0; c < 4; ++c)
        for (int e = 0; e < 2; ++e)
            bits.Write(ends[e][c], 7);
    bits.Write(pBits[0], 1);
    bits.Write(pBits[1], 1);
    for (int i = 0; i < 16; ++i)
        bits.Write(static_cast<uint32_t>(indices[i]), i == 0 ? 3 : 4);
}

// A flat 8-bit colour exactly, when some pair of p-bits and one index reach it in every
// channel (the p-bits are shared by an end point's channels, so odd and even channels need an
// index between the end points).
bool FlatMode6(const int colour[4], uint32_t ends[2][4], uint32_t pBits[2], int& index)
{
    for (uint32_t p0 = 0; p0 < 2; ++p0)
        for (uint32_t p1 = 0; p1 < 2; ++p1)
            for (int w = 0; w < 16; ++w) {
                bool reached = true;
                for (int c = 0; c < 4 && reached; ++c) {
                    reached = false;
                    for (int a = std::max(0, colour[c] / 2 - 2); a <= std::min(127, colour[c] / 2 + 2) && !reached; ++a)
                        for (int b = std::max(0, colour[c] / 2 - 2); b <= std::min(127, colour[c] / 2 + 2); ++b)
                            if (Interpolate(a << 1 | static_cast<int>(p0), b << 1 | static_cast<int>(p1),
                                            kWeights4[w]) == colour[c]) {
                                ends[0][c] = static_cast<uint32_t>(a), ends[1][c] = static_cast<uint32_t>(b);
                                reached = true;
                                break;
                            }
                }
                if (reached) {
                    pBits[0] = p0, pBits[1] = p1, index = w;
                    return true;
                }
            }
    return false;
}

void EncodeBc7(const Color texels[16], uint8_t* block)
{
    float values[16][4];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            values[i][c] = Clamp01(texels[i][c]);
    uint32_t ends[2][4], pBits[2];
    int indices[16];
    int flat[4], flatIndex = 0;
    for (int c = 0; c < 4; ++c)
        flat[c] = static_cast<int>(std::lround(values[0][c] * 255));
    const bool isFlat = std::all_of(values, values + 16,
                                    [&](const float* texel) { return std::equal(texel, texel + 4, values[0]); });
    if (isFlat && FlatMode6(flat, ends, pBits, flatIndex)) {
        std::fill_n(indices, 16, flatIndex);
        WriteMode6(ends, pBits, indices, block);
        return;
    }
    float low[4], high[4];
    Extremes(values, 4, low, high);
    QuantizeMode6End(low, ends[0], pBits[0]);
    QuantizeMode6End(high, ends[1], pBits[1]);
    int palette[16][4];
    for (int w = 0; w < 16; ++w)
        for (int c = 0; c < 4; ++c)
            palette[w][c] = Interpolate(static_cast<int>(ends[0][c] << 1 | pBits[0]),
                                        static_cast<int>(ends[1][c] << 1 | pBits[1]), kWeights4[w]);
    for (int i = 0; i < 16; ++i) {
        float bestError = INFINITY;
        for (int w = 0; w < 16; ++w) {
            float error = 0;
            for (int c = 0; c < 4; ++c) {
                const float difference = static_cast<float>(palette[w][c]) - values[i][c] * 255.0f;
                error += difference * difference;
            }
            if (error < bestError)
                bestError = error, indices[i] = w;
        }
    }
    WriteMode6(ends, pBits, indices, block);
}

// The half-float bits of a value as a signed integer (sign and magnitude), the scale BC6H
// interpolates on; values past the format's range are clamped to it.
int HalfScale(float value, bool isSigned)
{
    if (std::isnan(value) || (!isSigned && value < 0))
        return 0;
    const uint16_t half = FloatToHalf(std::clamp(value, -65504.0f, 65504.0f));
    const int magnitude = std::min(half & 0x7FFF, 0x7BFF);
    return (half & 0x8000) ? -magnitude : magnitude;
}

int Mode11Decoded(int end, bool isSigned)
{
    const uint16_t half = FinishUnquantize(Unquantize(end, 10, isSigned), isSigned);
    return (half & 0x8000) ? -(half & 0x7FFF) : half;
}

// The 10-bit end point whose decoded value is nearest the wanted half-float scale value.
int QuantizeMode11End(int wanted, bool isSigned)
{
    const int lowest = isSigned ? -511 : 0, highest = isSigned ? 511 : 1023;
    const int guess = isSigned ? wanted / 62 : wanted / 31;
    int best = std::clamp(guess, lowest, highest);
    for (int candidate = std::max(lowest, guess - 2); candidate <= std::min(highest, guess + 2); ++candidate)
        if (std::abs(Mode11Decoded(candidate, isSigned) - wanted) < std::abs(Mode11Decoded(best, isSigned) - wanted))
            best = candidate;
    return best;
}

void EncodeBc6h(const Color texels[16], bool isSigned, uint8_t* block)
{
    float values[16][4] = {};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            values[i][c] = static_cast<float>(HalfScale(texels[i][c], isSigned));
    float low[4], high[4];
    Extremes(values, 3, low, high);
    int ends[2][3];
    for (int c = 0; c < 3; ++c) {
        ends[0][c] = QuantizeMode11End(static_cast<int>(low[c]), isSigned);
        ends[1][c] = QuantizeMode11End(static_cast<int>(high[c]), isSigned);
    }
    int palette[16][3];
    for (int w = 0; w < 16; ++w)
        for (int c = 0; c < 3; ++c) {
            const uint16_t half = FinishUnquantize(
                Interpolate(Unquantize(ends[0][c], 10, isSigned), Unquantize(ends[1][c], 10, isSigned), kWeights4[w]),
                isSigned);
            palette[w][c] = (half & 0x8000) ? -(half & 0x7FFF) : half;
        }
    int indices[16];
    for (int i = 0; i < 16; ++i) {
        double bestError = INFINITY;
        for (int w = 0; w < 16; ++w) {
            double error = 0;
            for (int c = 0; c < 3; ++c) {
                const double difference = palette[w][c] - static_cast<double>(values[i][c]);
                error += difference * difference;
            }
            if (error < bestError)
                bestError = error, indices[i] = w;
        }
    }
    if (indices[0] >= 8) {
        std::swap(ends[0], ends[1]);
        for (int& index : indices)
            index = 15 - index;
    }
    BitWriter bits(block);
    bits.Write(3, 5);
    for (int e = 0; e < 2; ++e)
        for (int c = 0; c < 3; ++c)
            bits.Write(static_cast<uint32_t>(ends[e][c]) & 1023, 10);
    for (int i = 0; i < 16; ++i)
        bits.Write(static_cast<uint32_t>(indices[i]), i == 0 ? 3 : 4);
}

bool IsBc6h(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_BC6H_UF16 || format == DXGI_FORMAT_BC6H_SF16;
}

} // namespace

bool IsBc6hOrBc7(DXGI_FORMAT format)
{
    return IsBc6h(format) || format == DXGI_FORMAT_BC7_UNORM || format == DXGI_FORMAT_BC7_UNORM_SRGB;
}

int PartitionedMode(DXGI_FORMAT format, const uint8_t* block)
{
    if (IsBc6h(format)) {
        const int mode = Bc6hMode(block);
        return mode >= 1 && mode <= 10 ? mode : -1;
    }
    const int mode = Bc7Mode(block);
    return mode <= 3 || mode == 7 ? mode : -1;
}

void DecodeBc6hBc7Block(DXGI_FORMAT format, const uint8_t* block, Color texels[16])
{
    BitReader bits(block);
    if (IsBc6h(format)) {
        const int mode = Bc6hMode(block);
        if (mode < 11) {
            std::fill_n(texels, 16, Color {0, 0, 0, 1});
            return;
        }
        DecodeBc6hOneRegion(bits, mode, format == DXGI_FORMAT_BC6H_SF16, texels);
        return;
    }
    const int mode = Bc7Mode(block);
    if (mode != 4 && mode != 5 && mode != 6) {
        std::fill_n(texels, 16, Color {0, 0, 0, 0});
        return;
    }
    bits.Read(mode + 1);
    if (mode == 6)
        DecodeMode6(bits, texels);
    else
        DecodeSeparateAlpha(bits, mode, texels);
}

void EncodeBc6hBc7Block(DXGI_FORMAT format, const Color texels[16], uint8_t* block)
{
    if (IsBc6h(format))
        EncodeBc6h(texels, format == DXGI_FORMAT_BC6H_SF16, block);
    else
        EncodeBc7(texels, block);
}

} // namespace d3dx11
