// The conversions behind the packed types: integer fields of any width (normalised or not)
// packed into one integer, half floats, and the small unsigned floats of the 11:11:10 and
// shared-exponent formats. Stores clamp to the field's range and round to nearest, ties to even.
#pragma once

#include "xm_types.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace DirectX::PackedVector {

typedef uint16_t HALF;

} // namespace DirectX::PackedVector

namespace DirectX::xmkit {

enum class Kind {
    SignedNormalized, // [-1, 1] as -(2^(bits-1) - 1) .. 2^(bits-1) - 1; the lowest code reads as -1 too
    Signed, // -(2^(bits-1) - 1) .. 2^(bits-1) - 1
    UnsignedNormalized, // [0, 1] as 0 .. 2^bits - 1
    Unsigned, // 0 .. 2^bits - 1
};

struct Field {
    int offset;
    int bits;
    Kind kind;
};

template <size_t count>
using Layout = std::array<Field, count>;

inline float UnpackField(uint64_t packed, const Field& field)
{
    const uint64_t mask = (uint64_t {1} << field.bits) - 1;
    const uint64_t raw = (packed >> field.offset) & mask;
    const bool isSigned = field.kind == Kind::Signed || field.kind == Kind::SignedNormalized;
    const int64_t value = isSigned && (raw >> (field.bits - 1)) != 0
                              ? static_cast<int64_t>(raw) - static_cast<int64_t>(mask + 1)
                              : static_cast<int64_t>(raw);
    switch (field.kind) {
    case Kind::SignedNormalized: {
        const float scaled = static_cast<float>(value) / static_cast<float>((int64_t {1} << (field.bits - 1)) - 1);
        return scaled < -1.0f ? -1.0f : scaled;
    }
    case Kind::UnsignedNormalized: return static_cast<float>(value) / static_cast<float>(mask);
    default: return static_cast<float>(value);
    }
}

inline uint64_t PackField(float value, const Field& field)
{
    const uint64_t mask = (uint64_t {1} << field.bits) - 1;
    double low = 0.0;
    double high = static_cast<double>(mask);
    double scale = 1.0;
    switch (field.kind) {
    case Kind::SignedNormalized:
        high = static_cast<double>((int64_t {1} << (field.bits - 1)) - 1);
        low = -high;
        scale = high;
        break;
    case Kind::Signed:
        high = static_cast<double>((int64_t {1} << (field.bits - 1)) - 1);
        low = -high;
        break;
    case Kind::UnsignedNormalized: scale = high; break;
    case Kind::Unsigned: break;
    }
    double scaled = std::isnan(value) ? 0.0 : std::nearbyint(static_cast<double>(value) * scale);
    scaled = scaled < low ? low : (scaled > high ? high : scaled);
    return (static_cast<uint64_t>(static_cast<int64_t>(scaled)) & mask) << field.offset;
}

template <size_t count>
inline XMVECTOR Unpack(uint64_t packed, const Layout<count>& layout)
{
    alignas(16) float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < count; ++i)
        f[i] = UnpackField(packed, layout[i]);
    return _mm_load_ps(f);
}

template <size_t count>
inline uint64_t Pack(FXMVECTOR v, const Layout<count>& layout)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    uint64_t packed = 0;
    for (size_t i = 0; i < count; ++i)
        packed |= PackField(f[i], layout[i]);
    return packed;
}

// An unsigned float with a 5-bit exponent (bias 15) and `mantissaBits` of mantissa:
// negative values and -0 become 0, NaN stays NaN, infinity stays infinity, and a finite value
// too large becomes infinity (saturate false) or the largest finite value (saturate true).
inline uint32_t EncodeSmallFloat(float value, int mantissaBits, bool saturate)
{
    const uint32_t infinity = 31u << mantissaBits;
    if (std::isnan(value))
        return infinity | (1u << (mantissaBits - 1));
    if (!(value > 0.0f))
        return 0;
    if (std::isinf(value))
        return infinity;
    const uint32_t largest = infinity - 1;
    int exponent = 0;
    const double fraction = std::frexp(static_cast<double>(value), &exponent); // value = fraction * 2^exponent
    const int biased = exponent - 1 + 15;
    uint32_t bits;
    if (biased <= 0) {
        // Subnormal: steps of 2^(-14 - mantissaBits).
        bits = static_cast<uint32_t>(std::nearbyint(std::ldexp(static_cast<double>(value), 14 + mantissaBits)));
    } else {
        const double mantissa = std::nearbyint((fraction * 2.0 - 1.0) * std::ldexp(1.0, mantissaBits));
        bits = (static_cast<uint32_t>(biased) << mantissaBits) + static_cast<uint32_t>(mantissa);
    }
    if (bits >= infinity)
        return saturate ? largest : infinity;
    return bits;
}

inline float DecodeSmallFloat(uint32_t bits, int mantissaBits)
{
    const uint32_t exponent = bits >> mantissaBits;
    const uint32_t mantissa = bits & ((1u << mantissaBits) - 1);
    if (exponent == 31)
        return mantissa == 0 ? INFINITY : NAN;
    if (exponent == 0)
        return static_cast<float>(std::ldexp(static_cast<double>(mantissa), -14 - mantissaBits));
    return static_cast<float>(
        std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -mantissaBits), static_cast<int>(exponent) - 15));
}

// Converts count values between strided streams, element by element: the one loop behind both
// half-float stream conversions of each name set.
template <typename To, typename From, typename Convert>
inline To* ConvertStream(To* pOutputStream, size_t OutputStride, const From* pInputStream, size_t InputStride,
                         size_t count, Convert convert)
{
    XMASSERT(pOutputStream != nullptr && pInputStream != nullptr);
    auto* output = reinterpret_cast<unsigned char*>(pOutputStream);
    const auto* input = reinterpret_cast<const unsigned char*>(pInputStream);
    for (size_t i = 0; i < count; ++i) {
        From value;
        std::memcpy(&value, input + i * InputStride, sizeof(value));
        const To converted = convert(value);
        std::memcpy(output + i * OutputStride, &converted, sizeof(converted));
    }
    return pOutputStream;
}

} // namespace DirectX::xmkit

namespace DirectX::PackedVector {

// IEEE 754 half precision; a float beyond its range becomes infinity.
inline float XMConvertHalfToFloat(HALF Value)
{
    const float magnitude = xmkit::DecodeSmallFloat(Value & 0x7FFFu, 10);
    return (Value & 0x8000u) != 0 ? -magnitude : magnitude;
}

inline HALF XMConvertFloatToHalf(float Value)
{
    const uint32_t sign = std::signbit(Value) ? 0x8000u : 0u;
    return static_cast<HALF>(sign | xmkit::EncodeSmallFloat(std::fabs(Value), 10, false));
}

inline float* XMConvertHalfToFloatStream(float* pOutputStream, size_t OutputStride, const HALF* pInputStream,
                                         size_t InputStride, size_t HalfCount)
{
    return DirectX::xmkit::ConvertStream(pOutputStream, OutputStride, pInputStream, InputStride, HalfCount,
                                         XMConvertHalfToFloat);
}

inline HALF* XMConvertFloatToHalfStream(HALF* pOutputStream, size_t OutputStride, const float* pInputStream,
                                        size_t InputStride, size_t FloatCount)
{
    return DirectX::xmkit::ConvertStream(pOutputStream, OutputStride, pInputStream, InputStride, FloatCount,
                                         XMConvertFloatToHalf);
}

} // namespace DirectX::PackedVector
