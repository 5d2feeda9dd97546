// Loads of the packed types into registers (components as floats) and stores back: stores
// clamp each component to its field's range and round to nearest, ties to even.
#pragma once

#include "xm_detail.h"
#include "xm_load_store.h"
#include "xm_packed_convert.h"
#include "xm_packed_types.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector_arith.h"

#include <cmath>

namespace DirectX::xmkit {

// In these tables entry i describes lane i as bit offset from the lowest bit, width and kind, and
// the same table drives both Unpack and Pack, so a load and its store can't disagree on the
// layout. Here 0.5 stores as 0.5 * 32767 = 16383.5, a tie that goes to the even 16384.
inline constexpr Layout<2> kShortN2 = {{{0, 16, Kind::SignedNormalized}, {16, 16, Kind::SignedNormalized}}};
// Stores stop at -32767, but the code 0x8000 loads as -32768, so that one code changes when it is
// loaded and stored again.
inline constexpr Layout<2> kShort2 = {{{0, 16, Kind::Signed}, {16, 16, Kind::Signed}}};
// The scale is 65535, so negative values store as 0 and 1 as 0xFFFF.
inline constexpr Layout<2> kUShortN2 = {{{0, 16, Kind::UnsignedNormalized}, {16, 16, Kind::UnsignedNormalized}}};
inline constexpr Layout<2> kUShort2 = {{{0, 16, Kind::Unsigned}, {16, 16, Kind::Unsigned}}};
// The scale is 127: 1 stores as 0x7F and -1 as 0x81, while 0x80 also loads as -1.
inline constexpr Layout<2> kByteN2 = {{{0, 8, Kind::SignedNormalized}, {8, 8, Kind::SignedNormalized}}};
inline constexpr Layout<2> kByte2 = {{{0, 8, Kind::Signed}, {8, 8, Kind::Signed}}};
inline constexpr Layout<2> kUByteN2 = {{{0, 8, Kind::UnsignedNormalized}, {8, 8, Kind::UnsignedNormalized}}};
inline constexpr Layout<2> kUByte2 = {{{0, 8, Kind::Unsigned}, {8, 8, Kind::Unsigned}}};
// The middle field has six bits, so it reaches 63 where its neighbours reach 31. These are plain
// integers: (1, 2, 3) packs to 1 + (2 << 5) + (3 << 11) = 0x1841.
inline constexpr Layout<3> kU565 = {{{0, 5, Kind::Unsigned}, {5, 6, Kind::Unsigned}, {11, 5, Kind::Unsigned}}};
// Four 16-bit fields fill the whole 64-bit integer that Pack returns, so this is the widest layout
// it can build.
inline constexpr Layout<4> kShortN4 = {{{0, 16, Kind::SignedNormalized},
                                        {16, 16, Kind::SignedNormalized},
                                        {32, 16, Kind::SignedNormalized},
                                        {48, 16, Kind::SignedNormalized}}};
inline constexpr Layout<4> kShort4 = {
    {{0, 16, Kind::Signed}, {16, 16, Kind::Signed}, {32, 16, Kind::Signed}, {48, 16, Kind::Signed}}};
inline constexpr Layout<4> kUShortN4 = {{{0, 16, Kind::UnsignedNormalized},
                                         {16, 16, Kind::UnsignedNormalized},
                                         {32, 16, Kind::UnsignedNormalized},
                                         {48, 16, Kind::UnsignedNormalized}}};
inline constexpr Layout<4> kUShort4 = {
    {{0, 16, Kind::Unsigned}, {16, 16, Kind::Unsigned}, {32, 16, Kind::Unsigned}, {48, 16, Kind::Unsigned}}};
// The first three fields are signed with a scale of 511, but the two-bit w is unsigned and knows
// only 0, 1/3, 2/3 and 1.
inline constexpr Layout<4> kXDecN4 = {{{0, 10, Kind::SignedNormalized},
                                       {10, 10, Kind::SignedNormalized},
                                       {20, 10, Kind::SignedNormalized},
                                       {30, 2, Kind::UnsignedNormalized}}};
// As integers, x, y and z store as -511 to 511 and w as 0 to 3.
inline constexpr Layout<4> kXDec4 = {
    {{0, 10, Kind::Signed}, {10, 10, Kind::Signed}, {20, 10, Kind::Signed}, {30, 2, Kind::Unsigned}}};
// Here w is signed as well. Two signed bits leave a scale of 1, so w stores as -1, 0 or 1, and the
// remaining code, binary 10, also loads as -1.
inline constexpr Layout<4> kDecN4 = {{{0, 10, Kind::SignedNormalized},
                                      {10, 10, Kind::SignedNormalized},
                                      {20, 10, Kind::SignedNormalized},
                                      {30, 2, Kind::SignedNormalized}}};
// Without normalising, the w code binary 10 loads as -2, though a store goes no lower than -1.
inline constexpr Layout<4> kDec4 = {
    {{0, 10, Kind::Signed}, {10, 10, Kind::Signed}, {20, 10, Kind::Signed}, {30, 2, Kind::Signed}}};
// The scales are 1023 for x, y and z and 3 for w, so w is far coarser than the rest.
inline constexpr Layout<4> kUDecN4 = {{{0, 10, Kind::UnsignedNormalized},
                                       {10, 10, Kind::UnsignedNormalized},
                                       {20, 10, Kind::UnsignedNormalized},
                                       {30, 2, Kind::UnsignedNormalized}}};
// Also used by the extended-range load and store below, which need the raw integer codes.
inline constexpr Layout<4> kUDec4 = {
    {{0, 10, Kind::Unsigned}, {10, 10, Kind::Unsigned}, {20, 10, Kind::Unsigned}, {30, 2, Kind::Unsigned}}};
inline constexpr Layout<4> kByteN4 = {{{0, 8, Kind::SignedNormalized},
                                       {8, 8, Kind::SignedNormalized},
                                       {16, 8, Kind::SignedNormalized},
                                       {24, 8, Kind::SignedNormalized}}};
inline constexpr Layout<4> kByte4 = {
    {{0, 8, Kind::Signed}, {8, 8, Kind::Signed}, {16, 8, Kind::Signed}, {24, 8, Kind::Signed}}};
inline constexpr Layout<4> kUByteN4 = {{{0, 8, Kind::UnsignedNormalized},
                                        {8, 8, Kind::UnsignedNormalized},
                                        {16, 8, Kind::UnsignedNormalized},
                                        {24, 8, Kind::UnsignedNormalized}}};
inline constexpr Layout<4> kUByte4 = {
    {{0, 8, Kind::Unsigned}, {8, 8, Kind::Unsigned}, {16, 8, Kind::Unsigned}, {24, 8, Kind::Unsigned}}};
inline constexpr Layout<4> kUNibble4 = {
    {{0, 4, Kind::Unsigned}, {4, 4, Kind::Unsigned}, {8, 4, Kind::Unsigned}, {12, 4, Kind::Unsigned}}};
// The last field is a single bit, so w becomes 0 or 1; exactly 0.5 is a tie and rounds to the even
// 0.
inline constexpr Layout<4> kU555 = {
    {{0, 5, Kind::Unsigned}, {5, 5, Kind::Unsigned}, {10, 5, Kind::Unsigned}, {15, 1, Kind::Unsigned}}};
// The lanes are r, g, b, a but the offsets are not ascending: blue has the lowest byte, then
// green, red and alpha. Opaque red (1, 0, 0, 1) packs to 0xFFFF0000. Sorting the entries by offset
// would swap red and blue.
inline constexpr Layout<4> kColor = {{{16, 8, Kind::UnsignedNormalized},
                                      {8, 8, Kind::UnsignedNormalized},
                                      {0, 8, Kind::UnsignedNormalized},
                                      {24, 8, Kind::UnsignedNormalized}}};

// The 9:9:9:5 shared exponent, with the exponent bias 15 and 9 mantissa bits without a hidden 1.
inline uint32_t PackSharedExponent(float x, float y, float z)
{
    // The largest code is mantissa 511 with exponent 31, which decodes to 511 * 2^(31 - 24) = 511
    // * 128 = 65408.
    const float largestValue = 65408.0f; // (2^9 - 1) / 2^9 * 2^16
    float c[3] = {x, y, z};
    // Clamped before the largest is chosen, so NaN and infinity can't reach the comparisons or the
    // logarithm.
    for (float& v : c)
        v = std::isnan(v) || v < 0.0f ? 0.0f : (v > largestValue ? largestValue : v);
    const float largest = c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2]) : (c[1] > c[2] ? c[1] : c[2]);
    // All three components share the exponent of the largest. Zero has no finite logarithm, so it
    // takes -16, which becomes the stored exponent 0 in the next step.
    int exponent = largest > 0.0f ? static_cast<int>(std::floor(std::log2(largest))) : -16;
    // The extra 1 is there because the mantissa has no hidden 1 and must stay below 512. For a
    // largest value of 1 the logarithm is 0 and the exponent 16, so the mantissa is 1 * 2^(24 -
    // 16) = 256. Smaller values stop at exponent 0 and simply get smaller mantissas.
    exponent = (exponent < -16 ? -16 : exponent) + 1 + 15;
    // Rounding can push the largest mantissa to 512, which the nine-bit mask would turn into 0.
    // For 1.999 the exponent 16 gives 511.7, which rounds to 512; with exponent 17 it becomes 256
    // and decodes to 2. The exponent stays within 31, since the clamped maximum 65408 gives
    // exactly 511 there.
    if (std::nearbyint(std::ldexp(static_cast<double>(largest), 9 + 15 - exponent)) >= 512.0)
        ++exponent;
    uint32_t packed = static_cast<uint32_t>(exponent) << 27;
    for (int i = 0; i < 3; ++i) {
        // Small components lose precision beside a large one: with a largest value of 256 the
        // exponent is 24 and the step 1, so a component of 0.4 rounds to 0.
        const double mantissa = std::nearbyint(std::ldexp(static_cast<double>(c[i]), 9 + 15 - exponent));
        // The mantissas take bits 0 to 8, 9 to 17 and 18 to 26, just below the exponent.
        packed |= (static_cast<uint32_t>(mantissa) & 0x1FFu) << (9 * i);
    }
    return packed;
}

} // namespace DirectX::xmkit

namespace DirectX::PackedVector {

// (r, g, b, a) in [0, 1].
inline XMVECTOR XM_CALLCONV XMLoadColor(const XMCOLOR* pSource)
{
    // Each 8-bit code is divided by 255, so 0 and 255 come back as exactly 0 and 1.
    return xmkit::Unpack(pSource->c, xmkit::kColor);
}

inline void XM_CALLCONV XMStoreColor(XMCOLOR* pDestination, FXMVECTOR V)
{
    // The four fields end at bit 31, so the narrowing cast drops only zero bits.
    pDestination->c = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kColor));
}

inline XMCOLOR::XMCOLOR(float _r, float _g, float _b, float _a)
{
    // Goes through the store function, so constructed colours get the same clamping and rounding
    // as stored ones; the other packed constructors below do likewise.
    XMStoreColor(this, XMVectorSet(_r, _g, _b, _a));
}

inline XMCOLOR::XMCOLOR(const float* pArray)
{
    // pArray must supply four floats, in the order r, g, b, a, whatever the byte order of the
    // packed value.
    XMStoreColor(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadHalf2(const XMHALF2* pSource)
{
    // Both halves convert exactly, as a float can hold any half value; the two missing lanes are
    // set to 0.
    return XMVectorSet(XMConvertHalfToFloat(pSource->x), XMConvertHalfToFloat(pSource->y), 0.0f, 0.0f);
}

inline void XM_CALLCONV XMStoreHalf2(XMHALF2* pDestination, FXMVECTOR V)
{
    // Halves do not clamp: a value too large becomes infinity. The largest finite half is 65504,
    // and 65520, halfway to the next step, already rounds to infinity. NaN stays NaN, and the sign
    // is kept, even on zero.
    pDestination->x = XMConvertFloatToHalf(XMVectorGetX(V));
    pDestination->y = XMConvertFloatToHalf(XMVectorGetY(V));
}

inline XMVECTOR XM_CALLCONV XMLoadHalf4(const XMHALF4* pSource)
{
    return XMVectorSet(XMConvertHalfToFloat(pSource->x), XMConvertHalfToFloat(pSource->y),
                       XMConvertHalfToFloat(pSource->z), XMConvertHalfToFloat(pSource->w));
}

inline void XM_CALLCONV XMStoreHalf4(XMHALF4* pDestination, FXMVECTOR V)
{
    // All four lanes follow the same rules as in XMStoreHalf2, so an out-of-range lane turns
    // infinite without affecting the others.
    pDestination->x = XMConvertFloatToHalf(XMVectorGetX(V));
    pDestination->y = XMConvertFloatToHalf(XMVectorGetY(V));
    pDestination->z = XMConvertFloatToHalf(XMVectorGetZ(V));
    pDestination->w = XMConvertFloatToHalf(XMVectorGetW(V));
}

// Negative values store as 0, values beyond the largest finite one as that value.
inline XMVECTOR XM_CALLCONV XMLoadFloat3PK(const XMFLOAT3PK* pSource)
{
    // x and y have 11 bits, five of exponent and six of mantissa; z has 10, with one mantissa bit
    // fewer. There is no sign bit. The code 0x3C0 is exponent 15 with mantissa 0, which reads as
    // 1. The last shift leaves only the ten bits of z, so it needs no mask.
    return XMVectorSet(xmkit::DecodeSmallFloat(pSource->v & 0x7FFu, 6),
                       xmkit::DecodeSmallFloat((pSource->v >> 11) & 0x7FFu, 6),
                       xmkit::DecodeSmallFloat(pSource->v >> 22, 5), 0.0f);
}

inline void XM_CALLCONV XMStoreFloat3PK(XMFLOAT3PK* pDestination, FXMVECTOR V)
{
    // Passing true saturates large finite values: 1e6 stores as 65024 in x or y and as 64512 in z.
    // An infinite input still stores as infinity and NaN as NaN. The encoder's results fit their
    // 11 or 10 bits, so the parts can be joined without masks.
    pDestination->v = xmkit::EncodeSmallFloat(XMVectorGetX(V), 6, true) |
                      (xmkit::EncodeSmallFloat(XMVectorGetY(V), 6, true) << 11) |
                      (xmkit::EncodeSmallFloat(XMVectorGetZ(V), 5, true) << 22);
}

inline XMFLOAT3PK::XMFLOAT3PK(float _x, float _y, float _z)
{
    // The fourth lane is only filler; the store reads three.
    XMStoreFloat3PK(this, XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMFLOAT3PK::XMFLOAT3PK(const float* pArray)
{
    // pArray must supply three floats, x first.
    XMStoreFloat3PK(this, xmkit::LoadLanes(pArray, 3));
}

inline XMVECTOR XM_CALLCONV XMLoadFloat3SE(const XMFLOAT3SE* pSource)
{
    // Removes the bias of 15 and the nine mantissa bits in one step: exponent 16 gives -8, so
    // mantissa 256 reads as 256 / 256 = 1. Exponent 31 is an ordinary exponent here, not a mark
    // for infinity or NaN.
    const int exponent = static_cast<int>(pSource->v >> 27) - 15 - 9;
    return XMVectorSet(std::ldexp(static_cast<float>(pSource->v & 0x1FFu), exponent),
                       std::ldexp(static_cast<float>((pSource->v >> 9) & 0x1FFu), exponent),
                       std::ldexp(static_cast<float>((pSource->v >> 18) & 0x1FFu), exponent), 0.0f);
}

// Components clamped to [0, 65408]; NaN stores as 0.
inline void XM_CALLCONV XMStoreFloat3SE(XMFLOAT3SE* pDestination, FXMVECTOR V)
{
    // Positive infinity is clamped to 65408 too, because this format has no code for it.
    pDestination->v = xmkit::PackSharedExponent(XMVectorGetX(V), XMVectorGetY(V), XMVectorGetZ(V));
}

inline XMFLOAT3SE::XMFLOAT3SE(float _x, float _y, float _z)
{
    // The components can't be encoded one by one, since the exponent depends on the largest of the
    // three.
    XMStoreFloat3SE(this, XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMFLOAT3SE::XMFLOAT3SE(const float* pArray)
{
    XMStoreFloat3SE(this, xmkit::LoadLanes(pArray, 3));
}

inline XMVECTOR XM_CALLCONV XMLoadShortN2(const XMSHORTN2* pSource)
{
    // The lanes without a field, z and w, come back as 0; this holds for the other two-component
    // layouts as well.
    return xmkit::Unpack(pSource->v, xmkit::kShortN2);
}

inline void XM_CALLCONV XMStoreShortN2(XMSHORTN2* pDestination, FXMVECTOR V)
{
    // The pair (1, -1) packs to 0x80017FFF, with x in the low half.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kShortN2));
}

inline XMSHORTN2::XMSHORTN2(float _x, float _y)
{
    XMStoreShortN2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMSHORTN2::XMSHORTN2(const float* pArray)
{
    // Two floats are enough here; z and w have no field and are ignored by the store.
    XMStoreShortN2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadShort2(const XMSHORT2* pSource)
{
    // The top bit of a field is its sign: 0xFFFF loads as -1, not as 65535.
    return xmkit::Unpack(pSource->v, xmkit::kShort2);
}

inline void XM_CALLCONV XMStoreShort2(XMSHORT2* pDestination, FXMVECTOR V)
{
    // Fractions round to the nearest integer with ties to even, so 2.5 stores as 2 and 3.5 as 4.
    // NaN stores as 0.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kShort2));
}

inline XMSHORT2::XMSHORT2(float _x, float _y)
{
    XMStoreShort2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMSHORT2::XMSHORT2(const float* pArray)
{
    XMStoreShort2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadUShortN2(const XMUSHORTN2* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUShortN2);
}

inline void XM_CALLCONV XMStoreUShortN2(XMUSHORTN2* pDestination, FXMVECTOR V)
{
    // 0.5 scales to 32767.5 and stores as the even 32768, so it loads back slightly above 0.5.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kUShortN2));
}

inline XMUSHORTN2::XMUSHORTN2(float _x, float _y)
{
    XMStoreUShortN2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMUSHORTN2::XMUSHORTN2(const float* pArray)
{
    XMStoreUShortN2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadUShort2(const XMUSHORT2* pSource)
{
    // A float holds any 16-bit integer exactly, so loading and storing again gives the same code.
    return xmkit::Unpack(pSource->v, xmkit::kUShort2);
}

inline void XM_CALLCONV XMStoreUShort2(XMUSHORT2* pDestination, FXMVECTOR V)
{
    // Out-of-range values clamp rather than wrap: 70000 stores as 65535 and -3 as 0.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kUShort2));
}

inline XMUSHORT2::XMUSHORT2(float _x, float _y)
{
    XMStoreUShort2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMUSHORT2::XMUSHORT2(const float* pArray)
{
    XMStoreUShort2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadByteN2(const XMBYTEN2* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kByteN2);
}

inline void XM_CALLCONV XMStoreByteN2(XMBYTEN2* pDestination, FXMVECTOR V)
{
    // Two 8-bit fields end at bit 15, which is why a 16-bit cast is enough; (1, -1) packs to
    // 0x817F.
    pDestination->v = static_cast<uint16_t>(xmkit::Pack(V, xmkit::kByteN2));
}

inline XMBYTEN2::XMBYTEN2(float _x, float _y)
{
    XMStoreByteN2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMBYTEN2::XMBYTEN2(const float* pArray)
{
    XMStoreByteN2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadByte2(const XMBYTE2* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kByte2);
}

inline void XM_CALLCONV XMStoreByte2(XMBYTE2* pDestination, FXMVECTOR V)
{
    // The limits are symmetric: 200 stores as 127 and -200 as -127.
    pDestination->v = static_cast<uint16_t>(xmkit::Pack(V, xmkit::kByte2));
}

inline XMBYTE2::XMBYTE2(float _x, float _y)
{
    XMStoreByte2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMBYTE2::XMBYTE2(const float* pArray)
{
    XMStoreByte2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadUByteN2(const XMUBYTEN2* pSource)
{
    // Code 128 loads as 128 / 255, about 0.502, so a stored 0.5 does not come back exactly.
    return xmkit::Unpack(pSource->v, xmkit::kUByteN2);
}

inline void XM_CALLCONV XMStoreUByteN2(XMUBYTEN2* pDestination, FXMVECTOR V)
{
    pDestination->v = static_cast<uint16_t>(xmkit::Pack(V, xmkit::kUByteN2));
}

inline XMUBYTEN2::XMUBYTEN2(float _x, float _y)
{
    XMStoreUByteN2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMUBYTEN2::XMUBYTEN2(const float* pArray)
{
    XMStoreUByteN2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadUByte2(const XMUBYTE2* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUByte2);
}

inline void XM_CALLCONV XMStoreUByte2(XMUBYTE2* pDestination, FXMVECTOR V)
{
    // The lanes are taken as integer counts, not fractions: 1 stores as 1 and 300 as 255.
    pDestination->v = static_cast<uint16_t>(xmkit::Pack(V, xmkit::kUByte2));
}

inline XMUBYTE2::XMUBYTE2(float _x, float _y)
{
    XMStoreUByte2(this, XMVectorSet(_x, _y, 0.0f, 0.0f));
}

inline XMUBYTE2::XMUBYTE2(const float* pArray)
{
    XMStoreUByte2(this, xmkit::LoadLanes(pArray, 2));
}

inline XMVECTOR XM_CALLCONV XMLoadU565(const XMU565* pSource)
{
    // The lanes are the integer codes, up to 31, 63 and 31, with w = 0; a caller that wants
    // fractions has to divide by those limits.
    return xmkit::Unpack(pSource->v, xmkit::kU565);
}

inline void XM_CALLCONV XMStoreU565(XMU565* pDestination, FXMVECTOR V)
{
    // x goes to the lowest five bits and z to the highest five; (31, 63, 31) gives 0xFFFF.
    pDestination->v = static_cast<uint16_t>(xmkit::Pack(V, xmkit::kU565));
}

inline XMU565::XMU565(float _x, float _y, float _z)
{
    XMStoreU565(this, XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMU565::XMU565(const float* pArray)
{
    XMStoreU565(this, xmkit::LoadLanes(pArray, 3));
}

inline XMVECTOR XM_CALLCONV XMLoadShortN4(const XMSHORTN4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kShortN4);
}

inline void XM_CALLCONV XMStoreShortN4(XMSHORTN4* pDestination, FXMVECTOR V)
{
    // The destination is as wide as Pack's result, so no bits are cut off here.
    pDestination->v = static_cast<uint64_t>(xmkit::Pack(V, xmkit::kShortN4));
}

inline XMSHORTN4::XMSHORTN4(float _x, float _y, float _z, float _w)
{
    XMStoreShortN4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMSHORTN4::XMSHORTN4(const float* pArray)
{
    XMStoreShortN4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadShort4(const XMSHORT4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kShort4);
}

inline void XM_CALLCONV XMStoreShort4(XMSHORT4* pDestination, FXMVECTOR V)
{
    // Each lane clamps on its own to -32767 to 32767, so an overflowing lane can't spill into its
    // neighbour.
    pDestination->v = static_cast<uint64_t>(xmkit::Pack(V, xmkit::kShort4));
}

inline XMSHORT4::XMSHORT4(float _x, float _y, float _z, float _w)
{
    XMStoreShort4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMSHORT4::XMSHORT4(const float* pArray)
{
    XMStoreShort4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadUShortN4(const XMUSHORTN4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUShortN4);
}

inline void XM_CALLCONV XMStoreUShortN4(XMUSHORTN4* pDestination, FXMVECTOR V)
{
    // Lanes outside [0, 1] are limited after scaling, to 0 or 65535.
    pDestination->v = static_cast<uint64_t>(xmkit::Pack(V, xmkit::kUShortN4));
}

inline XMUSHORTN4::XMUSHORTN4(float _x, float _y, float _z, float _w)
{
    XMStoreUShortN4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMUSHORTN4::XMUSHORTN4(const float* pArray)
{
    XMStoreUShortN4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadUShort4(const XMUSHORT4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUShort4);
}

inline void XM_CALLCONV XMStoreUShort4(XMUSHORT4* pDestination, FXMVECTOR V)
{
    // Lane order follows bit order, with x in the lowest 16 bits and w in the highest.
    pDestination->v = static_cast<uint64_t>(xmkit::Pack(V, xmkit::kUShort4));
}

inline XMUSHORT4::XMUSHORT4(float _x, float _y, float _z, float _w)
{
    XMStoreUShort4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMUSHORT4::XMUSHORT4(const float* pArray)
{
    XMStoreUShort4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadXDecN4(const XMXDECN4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kXDecN4);
}

inline void XM_CALLCONV XMStoreXDecN4(XMXDECN4* pDestination, FXMVECTOR V)
{
    // w differs from the other lanes: negative values store as 0, and 0.5 scales to 1.5, rounds to
    // 2 and loads back as 2/3.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kXDecN4));
}

inline XMXDECN4::XMXDECN4(float _x, float _y, float _z, float _w)
{
    XMStoreXDecN4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMXDECN4::XMXDECN4(const float* pArray)
{
    XMStoreXDecN4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadXDec4(const XMXDEC4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kXDec4);
}

inline void XM_CALLCONV XMStoreXDec4(XMXDEC4* pDestination, FXMVECTOR V)
{
    // For example (-600, 600, 0, 5) stores as the codes -511, 511, 0 and 3.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kXDec4));
}

inline XMXDEC4::XMXDEC4(float _x, float _y, float _z, float _w)
{
    XMStoreXDec4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMXDEC4::XMXDEC4(const float* pArray)
{
    XMStoreXDec4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadDecN4(const XMDECN4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kDecN4);
}

inline void XM_CALLCONV XMStoreDecN4(XMDECN4* pDestination, FXMVECTOR V)
{
    // With a scale of 1, w keeps little more than its sign: 0.5 rounds to 0 and 0.6 to 1.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kDecN4));
}

inline XMDECN4::XMDECN4(float _x, float _y, float _z, float _w)
{
    XMStoreDecN4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMDECN4::XMDECN4(const float* pArray)
{
    XMStoreDecN4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadDec4(const XMDEC4* pSource)
{
    // x, y and z can come back as low as -512 and w as low as -2, one below what the store writes.
    return xmkit::Unpack(pSource->v, xmkit::kDec4);
}

inline void XM_CALLCONV XMStoreDec4(XMDEC4* pDestination, FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kDec4));
}

inline XMDEC4::XMDEC4(float _x, float _y, float _z, float _w)
{
    XMStoreDec4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMDEC4::XMDEC4(const float* pArray)
{
    XMStoreDec4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadUDecN4(const XMUDECN4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUDecN4);
}

inline void XM_CALLCONV XMStoreUDecN4(XMUDECN4* pDestination, FXMVECTOR V)
{
    // (1, 0, 0, 1) packs to 0xC00003FF: x fills the low ten bits and w the top two.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kUDecN4));
}

inline XMUDECN4::XMUDECN4(float _x, float _y, float _z, float _w)
{
    XMStoreUDecN4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMUDECN4::XMUDECN4(const float* pArray)
{
    XMStoreUDecN4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadUDec4(const XMUDEC4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUDec4);
}

inline void XM_CALLCONV XMStoreUDec4(XMUDEC4* pDestination, FXMVECTOR V)
{
    // Clamps x, y and z to 1023 and w to 3; the values are integers, so a fraction such as 0.4
    // stores as 0.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kUDec4));
}

inline XMUDEC4::XMUDEC4(float _x, float _y, float _z, float _w)
{
    XMStoreUDec4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMUDEC4::XMUDEC4(const float* pArray)
{
    XMStoreUDec4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadByteN4(const XMBYTEN4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kByteN4);
}

inline void XM_CALLCONV XMStoreByteN4(XMBYTEN4* pDestination, FXMVECTOR V)
{
    // (1, -1, 0, 0.5) packs to 0x4000817F; the last lane scales to 63.5 and goes to the even 64.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kByteN4));
}

inline XMBYTEN4::XMBYTEN4(float _x, float _y, float _z, float _w)
{
    XMStoreByteN4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMBYTEN4::XMBYTEN4(const float* pArray)
{
    XMStoreByteN4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadByte4(const XMBYTE4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kByte4);
}

inline void XM_CALLCONV XMStoreByte4(XMBYTE4* pDestination, FXMVECTOR V)
{
    // Negative lanes are masked to their own eight bits before being joined, so their sign bits
    // don't overwrite the higher lanes.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kByte4));
}

inline XMBYTE4::XMBYTE4(float _x, float _y, float _z, float _w)
{
    XMStoreByte4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMBYTE4::XMBYTE4(const float* pArray)
{
    XMStoreByte4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadUByteN4(const XMUBYTEN4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUByteN4);
}

inline void XM_CALLCONV XMStoreUByteN4(XMUBYTEN4* pDestination, FXMVECTOR V)
{
    // The bytes ascend from x to w, unlike in XMStoreColor: (1, 0, 0, 1) gives 0xFF0000FF here and
    // 0xFFFF0000 there.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kUByteN4));
}

inline XMUBYTEN4::XMUBYTEN4(float _x, float _y, float _z, float _w)
{
    XMStoreUByteN4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMUBYTEN4::XMUBYTEN4(const float* pArray)
{
    XMStoreUByteN4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadUByte4(const XMUBYTE4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUByte4);
}

inline void XM_CALLCONV XMStoreUByte4(XMUBYTE4* pDestination, FXMVECTOR V)
{
    // NaN stores as 0 and anything above 255 as 255.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(V, xmkit::kUByte4));
}

inline XMUBYTE4::XMUBYTE4(float _x, float _y, float _z, float _w)
{
    XMStoreUByte4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMUBYTE4::XMUBYTE4(const float* pArray)
{
    XMStoreUByte4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadUNibble4(const XMUNIBBLE4* pSource)
{
    return xmkit::Unpack(pSource->v, xmkit::kUNibble4);
}

inline void XM_CALLCONV XMStoreUNibble4(XMUNIBBLE4* pDestination, FXMVECTOR V)
{
    // A lane is one hexadecimal digit, x lowest: (1, 2, 3, 4) packs to 0x4321, and values above 15
    // become 15.
    pDestination->v = static_cast<uint16_t>(xmkit::Pack(V, xmkit::kUNibble4));
}

inline XMUNIBBLE4::XMUNIBBLE4(float _x, float _y, float _z, float _w)
{
    XMStoreUNibble4(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMUNIBBLE4::XMUNIBBLE4(const float* pArray)
{
    XMStoreUNibble4(this, xmkit::LoadLanes(pArray, 4));
}

inline XMVECTOR XM_CALLCONV XMLoadU555(const XMU555* pSource)
{
    // w comes back as 0 or 1 from the top bit, the others as integers up to 31.
    return xmkit::Unpack(pSource->v, xmkit::kU555);
}

inline void XM_CALLCONV XMStoreU555(XMU555* pDestination, FXMVECTOR V)
{
    // (1, 2, 3, 1) packs to 1 + (2 << 5) + (3 << 10) + (1 << 15) = 0x8C41.
    pDestination->v = static_cast<uint16_t>(xmkit::Pack(V, xmkit::kU555));
}

inline XMU555::XMU555(float _x, float _y, float _z, float _w)
{
    XMStoreU555(this, XMVectorSet(_x, _y, _z, _w));
}

inline XMU555::XMU555(const float* pArray)
{
    XMStoreU555(this, xmkit::LoadLanes(pArray, 4));
}

// The extended-range 10:10:10:2 form: x, y and z as (code - 384) / 510, w as code / 3.
inline XMVECTOR XM_CALLCONV XMLoadUDecN4_XR(const XMUDECN4* pSource)
{
    // The integer layout is used instead of the normalised one because the offset has to be taken
    // from the raw code before scaling.
    const XMVECTOR codes = xmkit::Unpack(pSource->v, xmkit::kUDec4);
    const XMVECTOR scale = XMVectorSet(1.0f / 510.0f, 1.0f / 510.0f, 1.0f / 510.0f, 1.0f / 3.0f);
    // Code 384 reads as 0 and 894 as 1, so the ten bits cover about -0.753 (code 0) to 1.253 (code
    // 1023). The offset for w is 0, which leaves it in [0, 1].
    return _mm_mul_ps(_mm_sub_ps(codes, XMVectorSet(384.0f, 384.0f, 384.0f, 0.0f)), scale);
}

inline void XM_CALLCONV XMStoreUDecN4_XR(XMUDECN4* pDestination, FXMVECTOR V)
{
    // Inverts the load, so the scale comes before the offset: 0.5 becomes 255 + 384 = 639.
    const XMVECTOR codes = _mm_add_ps(_mm_mul_ps(V, XMVectorSet(510.0f, 510.0f, 510.0f, 3.0f)),
                                      XMVectorSet(384.0f, 384.0f, 384.0f, 0.0f));
    // Pack does the rounding and clamping on the finished codes: 2 becomes 1404 and stores as
    // 1023, -1 becomes -126 and stores as 0. A NaN in x, y or z also stores as code 0, which loads
    // back as about -0.753 rather than 0.
    pDestination->v = static_cast<uint32_t>(xmkit::Pack(codes, xmkit::kUDec4));
}

} // namespace DirectX::PackedVector
