// XNA Math 2's half floats: as its documentation has them, the top exponent is an ordinary one
// (0x7FFF is 131008, the largest magnitude), so there are no infinities or NaNs. Infinities and
// NaNs convert to 0x7FFF; finite values convert to the nearest half, ties to even, and those
// beyond the range to the largest magnitude of their sign. DirectXMath's half floats
// (namespace DirectX::PackedVector) are IEEE 754's instead.
#pragma once

#include "xm_packed_convert.h"
#include "xm_types.h"
#include "xm_vector.h"

#include <cmath>
#include <cstdint>

typedef uint16_t HALF;

inline float XMConvertHalfToFloat(HALF Value)
{
    const uint32_t exponent = (Value >> 10) & 0x1Fu;
    const uint32_t mantissa = Value & 0x3FFu;
    const float magnitude = exponent == 31 ? std::ldexp(1.0f + static_cast<float>(mantissa) / 1024.0f, 16)
                                           : DirectX::xmkit::DecodeSmallFloat(Value & 0x7FFFu, 10);
    return (Value & 0x8000u) != 0 ? -magnitude : magnitude;
}

inline HALF XMConvertFloatToHalf(float Value)
{
    if (std::isnan(Value) || std::isinf(Value))
        return 0x7FFF;
    const uint32_t sign = std::signbit(Value) ? 0x8000u : 0u;
    const float magnitude = std::fabs(Value);
    if (magnitude < 65536.0f) {
        // Below 2^16 the codes are IEEE's; rounding up to 0x7C00 gives 65536, the top exponent's first value.
        return static_cast<HALF>(sign | DirectX::xmkit::EncodeSmallFloat(magnitude, 10, false));
    }
    const float mantissa = std::nearbyint((magnitude / 65536.0f - 1.0f) * 1024.0f);
    return static_cast<HALF>(sign | (mantissa >= 1023.0f ? 0x7FFFu : 0x7C00u | static_cast<uint32_t>(mantissa)));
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

// Two half floats, x in the low 16 bits.
struct XMHALF2 {
    union {
        struct {
            HALF x;
            HALF y;
        };
        uint32_t v;
    };

    XMHALF2() = default;
    constexpr XMHALF2(uint32_t Packed) : v(Packed) {}
    constexpr XMHALF2(HALF _x, HALF _y) : x(_x), y(_y) {}
    explicit XMHALF2(const HALF* pArray) : x(pArray[0]), y(pArray[1]) {}
    XMHALF2(float _x, float _y) : x(XMConvertFloatToHalf(_x)), y(XMConvertFloatToHalf(_y)) {}
    explicit XMHALF2(const float* pArray) : XMHALF2(pArray[0], pArray[1]) {}
    XMHALF2& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four half floats, x in the low 16 bits.
struct XMHALF4 {
    union {
        struct {
            HALF x;
            HALF y;
            HALF z;
            HALF w;
        };
        uint64_t v;
    };

    XMHALF4() = default;
    constexpr XMHALF4(uint64_t Packed) : v(Packed) {}
    constexpr XMHALF4(HALF _x, HALF _y, HALF _z, HALF _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMHALF4(const HALF* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    XMHALF4(float _x, float _y, float _z, float _w)
        : x(XMConvertFloatToHalf(_x)), y(XMConvertFloatToHalf(_y)), z(XMConvertFloatToHalf(_z)),
          w(XMConvertFloatToHalf(_w))
    {
    }
    explicit XMHALF4(const float* pArray) : XMHALF4(pArray[0], pArray[1], pArray[2], pArray[3]) {}
    XMHALF4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

inline DirectX::XMVECTOR XMLoadHalf2(const XMHALF2* pSource)
{
    return DirectX::XMVectorSet(XMConvertHalfToFloat(pSource->x), XMConvertHalfToFloat(pSource->y), 0.0f, 0.0f);
}

inline void XMStoreHalf2(XMHALF2* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->x = XMConvertFloatToHalf(DirectX::XMVectorGetX(V));
    pDestination->y = XMConvertFloatToHalf(DirectX::XMVectorGetY(V));
}

inline DirectX::XMVECTOR XMLoadHalf4(const XMHALF4* pSource)
{
    return DirectX::XMVectorSet(XMConvertHalfToFloat(pSource->x), XMConvertHalfToFloat(pSource->y),
                                XMConvertHalfToFloat(pSource->z), XMConvertHalfToFloat(pSource->w));
}

inline void XMStoreHalf4(XMHALF4* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->x = XMConvertFloatToHalf(DirectX::XMVectorGetX(V));
    pDestination->y = XMConvertFloatToHalf(DirectX::XMVectorGetY(V));
    pDestination->z = XMConvertFloatToHalf(DirectX::XMVectorGetZ(V));
    pDestination->w = XMConvertFloatToHalf(DirectX::XMVectorGetW(V));
}
