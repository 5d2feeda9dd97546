#include "texel_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "bc6h_bc7_blocks.h"
#include "bc_blocks.h"

namespace d3dx11 {
namespace {

enum class Kind { Unorm, Snorm, Float, Packed };

// An uncompressed format: channel size and kind, and the colour component (0 r to 3 a) each
// stored channel holds, -1 for one that is ignored (the X of B8G8R8X8). Absent components read
// as 0, alpha as 1.
struct Plain {
    Kind kind;
    uint32_t bits; // per channel; for packed formats the whole texel's
    int channels;
    int component[4];
};

std::optional<Plain> PlainLayout(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT: return Plain {Kind::Float, 32, 4, {0, 1, 2, 3}};
    case DXGI_FORMAT_R16G16B16A16_FLOAT: return Plain {Kind::Float, 16, 4, {0, 1, 2, 3}};
    case DXGI_FORMAT_R16G16B16A16_UNORM: return Plain {Kind::Unorm, 16, 4, {0, 1, 2, 3}};
    case DXGI_FORMAT_R16G16B16A16_SNORM: return Plain {Kind::Snorm, 16, 4, {0, 1, 2, 3}};
    case DXGI_FORMAT_R32G32_FLOAT: return Plain {Kind::Float, 32, 2, {0, 1}};
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB: return Plain {Kind::Unorm, 8, 4, {0, 1, 2, 3}};
    case DXGI_FORMAT_R8G8B8A8_SNORM: return Plain {Kind::Snorm, 8, 4, {0, 1, 2, 3}};
    case DXGI_FORMAT_R16G16_FLOAT: return Plain {Kind::Float, 16, 2, {0, 1}};
    case DXGI_FORMAT_R16G16_UNORM: return Plain {Kind::Unorm, 16, 2, {0, 1}};
    case DXGI_FORMAT_R16G16_SNORM: return Plain {Kind::Snorm, 16, 2, {0, 1}};
    case DXGI_FORMAT_R32_FLOAT: return Plain {Kind::Float, 32, 1, {0}};
    case DXGI_FORMAT_R8G8_UNORM: return Plain {Kind::Unorm, 8, 2, {0, 1}};
    case DXGI_FORMAT_R8G8_SNORM: return Plain {Kind::Snorm, 8, 2, {0, 1}};
    case DXGI_FORMAT_R16_FLOAT: return Plain {Kind::Float, 16, 1, {0}};
    case DXGI_FORMAT_R16_UNORM: return Plain {Kind::Unorm, 16, 1, {0}};
    case DXGI_FORMAT_R16_SNORM: return Plain {Kind::Snorm, 16, 1, {0}};
    case DXGI_FORMAT_R8_UNORM: return Plain {Kind::Unorm, 8, 1, {0}};
    case DXGI_FORMAT_R8_SNORM: return Plain {Kind::Snorm, 8, 1, {0}};
    case DXGI_FORMAT_A8_UNORM: return Plain {Kind::Unorm, 8, 1, {3}};
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: return Plain {Kind::Unorm, 8, 4, {2, 1, 0, 3}};
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB: return Plain {Kind::Unorm, 8, 4, {2, 1, 0, -1}};
    case DXGI_FORMAT_R10G10B10A2_UNORM:
    case DXGI_FORMAT_R11G11B10_FLOAT: return Plain {Kind::Packed, 32, 1, {}};
    case DXGI_FORMAT_B5G6R5_UNORM: return Plain {Kind::Packed, 16, 1, {}};
    default: return std::nullopt;
    }
}

// An unsigned float with a five-bit exponent and mantissaBits of mantissa (R11G11B10's
// channels, and the half's magnitude), rounded to nearest, clamped to its largest finite value.
uint32_t ToSmallFloat(float value, int mantissaBits)
{
    if (!(value > 0)) // zero, negatives and NaN
        return 0;
    const uint32_t largest = (30u << mantissaBits) | ((1u << mantissaBits) - 1);
    int exponent = 0;
    const float fraction = std::frexp(value, &exponent); // value = fraction * 2^exponent, fraction in [0.5, 1)
    int biased = exponent - 1 + 15;
    uint32_t bits;
    if (biased <= 0) {
        bits = static_cast<uint32_t>(std::lround(std::ldexp(value, 14 + mantissaBits)));
    } else {
        const uint32_t mantissa = static_cast<uint32_t>(
            std::lround(std::ldexp(fraction * 2 - 1, mantissaBits))); // may round up to 2^m
        bits = (static_cast<uint32_t>(biased) << mantissaBits) + mantissa;
    }
    return std::min(bits, largest);
}

float FromSmallFloat(uint32_t bits, int mantissaBits)
{
    const int exponent = static_cast<int>(bits >> mantissaBits);
    const float mantissa = static_cast<float>(bits & ((1u << mantissaBits) - 1));
    if (exponent == 0)
        return std::ldexp(mantissa, -14 - mantissaBits);
    if (exponent == 31)
        return mantissa ? NAN : INFINITY;
    return std::ldexp(static_cast<float>(1u << mantissaBits) + mantissa, exponent - 15 - mantissaBits);
}

uint32_t ReadBits(const uint8_t* at, uint32_t bytes)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

void WriteBits(uint8_t* at, uint32_t bytes, uint32_t value)
{
    for (uint32_t i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

float Unorm(uint32_t value, uint32_t bits)
{
    return static_cast<float>(value) / static_cast<float>((1u << bits) - 1);
}

uint32_t ToUnorm(float value, uint32_t bits)
{
    return static_cast<uint32_t>(
        std::lround(std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f) * static_cast<float>((1u << bits) - 1)));
}

float DecodeChannel(const Plain& plain, const uint8_t* at)
{
    const uint32_t bytes = plain.bits / 8;
    const uint32_t raw = ReadBits(at, bytes);
    switch (plain.kind) {
    case Kind::Unorm: return Unorm(raw, plain.bits);
    case Kind::Snorm: {
        const int32_t top = (1 << (plain.bits - 1)) - 1;
        const int32_t value = plain.bits == 8 ? static_cast<int8_t>(raw) : static_cast<int16_t>(raw);
        return std::max(-1.0f, static_cast<float>(value) / static_cast<float>(top));
    }
    default: {
        if (plain.bits == 16)
            return HalfToFloat(static_cast<uint16_t>(raw));
        float value;
        std::memcpy(&value, &raw, 4);
        return value;
    }
    }
}

void EncodeChannel(const Plain& plain, float value, uint8_t* at)
{
    const uint32_t bytes = plain.bits / 8;
    switch (plain.kind) {
    case Kind::Unorm: WriteBits(at, bytes, ToUnorm(value, plain.bits)); return;
    case Kind::Snorm: {
        const float top = static_cast<float>((1 << (plain.bits - 1)) - 1);
        const long scaled = std::lround(std::clamp(std::isnan(value) ? 0.0f : value, -1.0f, 1.0f) * top);
        WriteBits(at, bytes, static_cast<uint32_t>(scaled));
        return;
    }
    default:
        if (plain.bits == 16) {
            WriteBits(at, 2, FloatToHalf(value));
            return;
        }
        std::memcpy(at, &value, 4);
        return;
    }
}

Color DecodePacked(DXGI_FORMAT format, const uint8_t* at)
{
    if (format == DXGI_FORMAT_B5G6R5_UNORM) {
        const uint32_t value = ReadBits(at, 2);
        return {Unorm(value >> 11, 5), Unorm((value >> 5) & 63, 6), Unorm(value & 31, 5), 1};
    }
    const uint32_t value = ReadBits(at, 4);
    if (format == DXGI_FORMAT_R10G10B10A2_UNORM)
        return {Unorm(value & 1023, 10), Unorm((value >> 10) & 1023, 10), Unorm((value >> 20) & 1023, 10),
                Unorm(value >> 30, 2)};
    return {FromSmallFloat(value & 2047, 6), FromSmallFloat((value >> 11) & 2047, 6), FromSmallFloat(value >> 22, 5),
            1};
}

void EncodePacked(DXGI_FORMAT format, const Color& color, uint8_t* at)
{
    if (format == DXGI_FORMAT_B5G6R5_UNORM) {
        WriteBits(at, 2, ToUnorm(color[0], 5) << 11 | ToUnorm(color[1], 6) << 5 | ToUnorm(color[2], 5));
        return;
    }
    if (format == DXGI_FORMAT_R10G10B10A2_UNORM) {
        WriteBits(at, 4,
                  ToUnorm(color[0], 10) | ToUnorm(color[1], 10) << 10 | ToUnorm(color[2], 10) << 20 |
                      ToUnorm(color[3], 2) << 30);
        return;
    }
    WriteBits(at, 4, ToSmallFloat(color[0], 6) | ToSmallFloat(color[1], 6) << 11 | ToSmallFloat(color[2], 5) << 22);
}

} // namespace

float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 31;
    const float mantissa = static_cast<float>(half & 1023);
    const float sign = (half & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(1024.0f + mantissa, exponent - 25);
}

uint16_t FloatToHalf(float value)
{
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value))
        return 0x7E00;
    if (std::isinf(value))
        return static_cast<uint16_t>(sign | 0x7C00);
    return static_cast<uint16_t>(sign | ToSmallFloat(std::fabs(value), 10));
}

bool CanDecode(DXGI_FORMAT format)
{
    return PlainLayout(format).has_value() || BlockBytes(format) != 0;
}

bool CanEncode(DXGI_FORMAT format)
{
    return CanDecode(format);
}

bool IsSrgbFormat(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
    case DXGI_FORMAT_BC7_UNORM_SRGB: return true;
    default: return false;
    }
}

uint32_t BlockBytes(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM: return 8;
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
    case DXGI_FORMAT_BC5_UNORM:
    case DXGI_FORMAT_BC5_SNORM:
    case DXGI_FORMAT_BC6H_UF16:
    case DXGI_FORMAT_BC6H_SF16:
    case DXGI_FORMAT_BC7_UNORM:
    case DXGI_FORMAT_BC7_UNORM_SRGB: return 16;
    default: return 0;
    }
}

uint32_t TexelBytes(DXGI_FORMAT format)
{
    const std::optional<Plain> plain = PlainLayout(format);
    if (!plain)
        return 0;
    return plain->kind == Kind::Packed ? plain->bits / 8 : plain->bits / 8 * static_cast<uint32_t>(plain->channels);
}

bool LevelLayout(DXGI_FORMAT format, uint32_t width, uint32_t height, uint32_t& rowBytes, uint32_t& rows)
{
    if (const uint32_t block = BlockBytes(format)) {
        rowBytes = std::max(1u, (width + 3) / 4) * block;
        rows = std::max(1u, (height + 3) / 4);
        return true;
    }
    const uint32_t texel = TexelBytes(format);
    rowBytes = width * texel;
    rows = height;
    return texel != 0;
}

std::vector<Color> DecodeLevel(DXGI_FORMAT format, const MipLevel& level)
{
    const size_t sliceTexels = static_cast<size_t>(level.width) * level.height;
    std::vector<Color> texels(sliceTexels * level.depth);
    if (BlockBytes(format)) {
        const uint32_t blockRows = std::max(1u, (level.height + 3) / 4);
        const size_t sliceBytes = static_cast<size_t>(level.rowPitch) * blockRows;
        const uint32_t blockBytes = BlockBytes(format);
        for (uint32_t z = 0; z < level.depth; ++z)
            for (uint32_t by = 0; by < blockRows; ++by)
                for (uint32_t bx = 0; bx * 4 < level.width; ++bx) {
                    Color block[16];
                    DecodeBlock(
                        format,
                        &level.bytes[z * sliceBytes + static_cast<size_t>(by) * level.rowPitch + bx * blockBytes],
                        block);
                    for (uint32_t i = 0; i < 16; ++i) {
                        const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                        if (x < level.width && y < level.height)
                            texels[z * sliceTexels + static_cast<size_t>(y) * level.width + x] = block[i];
                    }
                }
        return texels;
    }
    const Plain plain = *PlainLayout(format);
    const uint32_t texelBytes = TexelBytes(format);
    const uint32_t channelBytes = plain.bits / 8;
    for (uint32_t z = 0; z < level.depth; ++z)
        for (uint32_t y = 0; y < level.height; ++y) {
            const uint8_t* row = &level.bytes[(static_cast<size_t>(z) * level.height + y) * level.rowPitch];
            for (uint32_t x = 0; x < level.width; ++x) {
                const uint8_t* at = row + static_cast<size_t>(x) * texelBytes;
                Color& color = texels[z * sliceTexels + static_cast<size_t>(y) * level.width + x];
                if (plain.kind == Kind::Packed) {
                    color = DecodePacked(format, at);
                    continue;
                }
                color = {0, 0, 0, 1};
                for (int c = 0; c < plain.channels; ++c)
                    if (plain.component[c] >= 0)
                        color[plain.component[c]] = DecodeChannel(plain, at + c * channelBytes);
            }
        }
    return texels;
}

MipLevel EncodeLevel(DXGI_FORMAT format, const std::vector<Color>& texels, uint32_t width, uint32_t height,
                     uint32_t depth)
{
    MipLevel level;
    level.width = width;
    level.height = height;
    level.depth = depth;
    uint32_t rows = 0;
    LevelLayout(format, width, height, level.rowPitch, rows);
    level.bytes.resize(static_cast<size_t>(level.rowPitch) * rows * depth);
    const size_t sliceTexels = static_cast<size_t>(width) * height;
    if (const uint32_t blockBytes = BlockBytes(format)) {
        const size_t sliceBytes = static_cast<size_t>(level.rowPitch) * rows;
        for (uint32_t z = 0; z < depth; ++z)
            for (uint32_t by = 0; by < rows; ++by)
                for (uint32_t bx = 0; bx * 4 < width; ++bx) {
                    // Texels past the edge repeat the last row and column.
                    Color block[16];
                    for (uint32_t i = 0; i < 16; ++i) {
                        const uint32_t x = std::min(bx * 4 + i % 4, width - 1);
                        const uint32_t y = std::min(by * 4 + i / 4, height - 1);
                        block[i] = texels[z * sliceTexels + static_cast<size_t>(y) * width + x];
                    }
                    EncodeBlock(
                        format, block,
                        &level.bytes[z * sliceBytes + static_cast<size_t>(by) * level.rowPitch + bx * blockBytes]);
                }
        return level;
    }
    const Plain plain = *PlainLayout(format);
    const uint32_t texelBytes = TexelBytes(format);
    const uint32_t channelBytes = plain.bits / 8;
    for (size_t t = 0; t < texels.size(); ++t) {
        uint8_t* at = &level.bytes[t * texelBytes];
        if (plain.kind == Kind::Packed) {
            EncodePacked(format, texels[t], at);
            continue;
        }
        for (int c = 0; c < plain.channels; ++c)
            EncodeChannel(plain, plain.component[c] >= 0 ? texels[t][plain.component[c]] : 1.0f, at + c * channelBytes);
    }
    return level;
}

std::string UndecodedBlock(DXGI_FORMAT format, const MipLevel& level)
{
    if (!IsBc6hOrBc7(format))
        return {};
    const uint32_t blockRows = std::max(1u, (level.height + 3) / 4);
    const uint32_t blocksPerRow = std::max(1u, (level.width + 3) / 4);
    for (uint32_t z = 0; z < level.depth; ++z)
        for (uint32_t by = 0; by < blockRows; ++by)
            for (uint32_t bx = 0; bx < blocksPerRow; ++bx) {
                const uint8_t* block =
                    &level.bytes[(static_cast<size_t>(z) * blockRows + by) * level.rowPitch + bx * 16];
                const int mode = PartitionedMode(format, block);
                if (mode >= 0)
                    return "the block at (" + std::to_string(bx * 4) + ", " + std::to_string(by * 4) + ", " +
                           std::to_string(z) + ") of the " + std::to_string(level.width) + " x " +
                           std::to_string(level.height) + " level uses " +
                           (format == DXGI_FORMAT_BC7_UNORM || format == DXGI_FORMAT_BC7_UNORM_SRGB ? "BC7" : "BC6H") +
                           " mode " + std::to_string(mode) +
                           ", whose partitioned subsets are not decoded here (only the one-subset modes are)";
            }
    return {};
}

std::string UndecodedBlock(const Image& image)
{
    for (const MipLevel& level : image.levels) {
        std::string found = UndecodedBlock(image.format, level);
        if (!found.empty())
            return found;
    }
    return {};
}

float SrgbToLinear(float value)
{
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

} // namespace d3dx11
