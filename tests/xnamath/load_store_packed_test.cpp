// Loads and stores of every storage type: plain round trips, integer conversion, and the
// packed formats' rounding and saturation. The half floats of both name sets sit side by side
// here, the DirectXMath ones by their qualified names.
#include <DirectXPackedVector.h>
#include <xnamath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "xnamath_expect.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Loads fill the components a record lacks with 0, w included, so a point loaded from three floats
// has w = 0 until the caller sets it. Stores go the other way and drop the extra components.
TEST(XnaMathLoadStore, FloatRecordsLoadMissingComponentsAsZero)
{
    const XMFLOAT2 f2(1, 2);
    const XMFLOAT3 f3(1, 2, 3);
    const XMFLOAT4A f4(1, 2, 3, 4);
    EXPECT_VECTOR_EQ(XMLoadFloat2(&f2), 1, 2, 0, 0);
    EXPECT_VECTOR_EQ(XMLoadFloat3(&f3), 1, 2, 3, 0);
    EXPECT_VECTOR_EQ(XMLoadFloat4A(&f4), 1, 2, 3, 4);
    const float one = 5.0f;
    EXPECT_VECTOR_EQ(XMLoadFloat(&one), 5, 0, 0, 0);
    XMFLOAT3 out3(9, 9, 9);
    XMStoreFloat3(&out3, XMVectorSet(4, 5, 6, 7));
    EXPECT_EQ(out3.z, 6.0f);
    XMFLOAT2A out2;
    XMStoreFloat2A(&out2, XMVectorSet(4, 5, 6, 7));
    EXPECT_EQ(out2.y, 5.0f);
    static_assert(alignof(XMFLOAT4A) == 16 && alignof(XMFLOAT3A) == 16 && alignof(XMFLOAT4X4A) == 16);
}

// Names with a bare Int copy the 32 bits as they are, while names with SInt or UInt convert
// between integer and float values. Converting stores truncate towards zero and saturate at the
// ends of the integer range.
TEST(XnaMathLoadStore, IntegerRecordsKeepBitsOrConvert)
{
    const uint32_t bits[4] = {0x3F800000u, 2, 3, 4};
    // 0x3F800000 is the bit pattern of 1.0f, so x reads as 1 only if no conversion took place.
    EXPECT_VECTOR_EQ(XMLoadInt(bits), 1, 0, 0, 0);
    EXPECT_EQ(XMVectorGetIntY(XMLoadInt4(bits)), 2u);
    const XMINT3 signedInts(-3, 0, 7);
    EXPECT_VECTOR_EQ(XMLoadSInt3(&signedInts), -3, 0, 7, 0);
    // 4000000000 is above INT32_MAX, so a signed conversion would turn it negative. It is a
    // multiple of 256 that a float holds exactly.
    const XMUINT2 big(4000000000u, 1);
    EXPECT_VECTOR_EQ(XMLoadUInt2(&big), 4e9f, 1, 0, 0);
    XMINT4 storedSigned;
    // Both 2.7s lose their fractions, 1e12 stops at INT32_MAX, and NaN becomes 0.
    XMStoreSInt4(&storedSigned, XMVectorSet(-2.7f, 2.7f, 1e12f, kNaN));
    EXPECT_EQ(storedSigned.x, -2);
    EXPECT_EQ(storedSigned.y, 2);
    EXPECT_EQ(storedSigned.z, INT32_MAX);
    EXPECT_EQ(storedSigned.w, 0);
    XMUINT3 storedUnsigned;
    // Negative input clamps at 0 rather than wrapping round to a large unsigned value.
    XMStoreUInt3(&storedUnsigned, XMVectorSet(-1, 3.9f, 1e12f, 0));
    EXPECT_EQ(storedUnsigned.x, 0u);
    EXPECT_EQ(storedUnsigned.y, 3u);
    EXPECT_EQ(storedUnsigned.z, UINT32_MAX);
}

TEST(XnaMathLoadStore, MatricesOfEveryShape)
{
    // The fourth column is 0, 0, 0, 1, the part that the 4x3 and 3x4 records leave out and their
    // loads put back. With another fourth column those round trips would not return m.
    const XMMATRIX m(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1);
    XMFLOAT4X3 f43;
    XMStoreFloat4x3(&f43, m);
    EXPECT_EQ(f43._42, 11.0f);
    EXPECT_EQ(Elements(XMLoadFloat4x3(&f43)), Elements(m));
    XMFLOAT3X4 f34;
    XMStoreFloat3x4(&f34, m);
    EXPECT_EQ(f34._14, 10.0f) << "the transposed rows hold the translation in the fourth column";
    EXPECT_EQ(Elements(XMLoadFloat3x4(&f34)), Elements(m));
    XMFLOAT3X3 f33;
    XMStoreFloat3x3(&f33, m);
    // The 3x3 record has no room for the translation, so 10, 11, 12 is lost and the load supplies
    // the identity's last row.
    EXPECT_MATRIX_EQ(XMLoadFloat3x3(&f33), 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1);
    XMFLOAT4X4A f44;
    XMStoreFloat4x4A(&f44, m);
    // Call indices count from 0 while member names such as _42 count from 1, so (3, 2) is the
    // element also called _43.
    EXPECT_EQ(f44(3, 2), 12.0f);
    EXPECT_EQ(Elements(XMLoadFloat4x4A(&f44)), Elements(m));
    EXPECT_EQ(Elements(XMLoadFloat4x4NC(&f44)), Elements(m));
}

// One input with the code expected from each name set. A half has ten mantissa bits, which makes
// the step just above 1 equal to 1/1024: 1 + 1/2048 lies midway between 0x3C00 and 0x3C01 and goes
// to the even 0x3C00, while 1 + 3/2048 lies between 0x3C01 and 0x3C02 and goes to 0x3C02.
struct HalfCase {
    float value;
    HALF ieee;
    HALF xna;
    const char* why;
};

// DirectXMath's half floats are IEEE 754's; XNA Math 2's documentation makes the top exponent
// an ordinary one (0x7FFF is 131008) and converts infinities and NaNs to 0x7FFF.
const HalfCase kHalfCases[] = {
    {1.0f, 0x3C00, 0x3C00, "one"},
    {-2.0f, 0xC000, 0xC000, "negative"},
    {1.0f + 1.0f / 2048.0f, 0x3C00, 0x3C00, "a tie rounds to the even mantissa below"},
    {1.0f + 3.0f / 2048.0f, 0x3C02, 0x3C02, "a tie rounds to the even mantissa above"},
    {1.0f + 1.5f / 2048.0f, 0x3C01, 0x3C01, "above half a step rounds up"},
    {65504.0f, 0x7BFF, 0x7BFF, "the largest IEEE half"},
    {65519.0f, 0x7BFF, 0x7BFF, "just below the rounding boundary"},
    {65520.0f, 0x7C00, 0x7C00, "the boundary: IEEE's infinity, XNA Math's 65536"},
    {100000.0f, 0x7C00, 0x7E1A, "IEEE overflows; XNA Math's nearest is 99968 (steps of 64)"},
    {1e6f, 0x7C00, 0x7FFF, "beyond both ranges"},
    {-1e6f, 0xFC00, 0xFFFF, "beyond both ranges, negative"},
    {-std::numeric_limits<float>::infinity(), 0xFC00, 0x7FFF, "negative infinity"},
    {5.9604645e-8f, 0x0001, 0x0001, "the smallest subnormal"},
    {2.0f * 5.9604645e-8f * 0.75f, 0x0002, 0x0002, "subnormals round to nearest too"},
    {1e-9f, 0x0000, 0x0000, "underflow to zero"},
    {-0.0f, 0x8000, 0x8000, "negative zero keeps its sign"},
};

TEST(XnaMathPacked, HalfFloatsFollowEachNameSetsDocumentation)
{
    for (const HalfCase& c : kHalfCases) {
        EXPECT_EQ(DirectX::PackedVector::XMConvertFloatToHalf(c.value), c.ieee) << c.why;
        // For 100000 the step is 64: (100000 - 65536) / 64 = 538.5 ties to the even 538, or 0x21A,
        // giving 0x7C00 + 0x21A = 0x7E1A. Negative infinity loses its sign here and gives 0x7FFF,
        // but -1e6 saturates with its sign kept, to 0xFFFF.
        EXPECT_EQ(::XMConvertFloatToHalf(c.value), c.xna) << c.why;
    }
    // XNA Math has one code for this NaN, while an IEEE NaN has many valid bit patterns, so the
    // DirectXMath result is only tested for still being a NaN after a round trip.
    EXPECT_EQ(::XMConvertFloatToHalf(kNaN), 0x7FFF);
    EXPECT_TRUE(
        std::isnan(DirectX::PackedVector::XMConvertHalfToFloat(DirectX::PackedVector::XMConvertFloatToHalf(kNaN))));
    EXPECT_EQ(::XMConvertHalfToFloat(0x7FFF), 131008.0f) << "XNA Math's documented value";
    EXPECT_EQ(::XMConvertHalfToFloat(0x7C00), 65536.0f);
    EXPECT_EQ(::XMConvertHalfToFloat(0xFE1A), -99968.0f);
    EXPECT_EQ(DirectX::PackedVector::XMConvertHalfToFloat(0x7C00), kInf);
    // 0x3555 has exponent field 13, a factor of 2^-2, and mantissa 341: (1 + 341/1024) / 4 =
    // 0.333251953125.
    EXPECT_EQ(XMConvertHalfToFloat(0x3555), 0.333251953125f);
    const float source[3] = {0.5f, 2.0f, -1.0f};
    HALF halves[3];
    // The strides are in bytes, and element sizes mean tightly packed arrays. The three values are
    // exact as halves, so even a byte comparison holds after the round trip.
    XMConvertFloatToHalfStream(halves, sizeof(HALF), source, sizeof(float), 3);
    float back[3];
    XMConvertHalfToFloatStream(back, sizeof(float), halves, sizeof(HALF), 3);
    EXPECT_EQ(std::memcmp(back, source, sizeof(back)), 0);
    XMHALF4 h4;
    XMStoreHalf4(&h4, XMVectorSet(1, 2, 3, 1e5f));
    EXPECT_VECTOR_EQ(XMLoadHalf4(&h4), 1, 2, 3, 99968.0f);
    const XMHALF2 h2(0.25f, -8.0f);
    EXPECT_VECTOR_EQ(XMLoadHalf2(&h2), 0.25f, -8, 0, 0);
    DirectX::PackedVector::XMHALF4 ieee4;
    // The same input as for h4 above: w overflows to infinity here, where the global name gave
    // 99968.
    DirectX::PackedVector::XMStoreHalf4(&ieee4, XMVectorSet(1, 2, 3, 1e5f));
    EXPECT_VECTOR_EQ(DirectX::PackedVector::XMLoadHalf4(&ieee4), 1, 2, 3, kInf);
}

// Normalised stores clamp to 0..1 or -1..1, multiply by the largest code and round to nearest,
// ties to even. The signed range is symmetric, so -1 stores as -127 rather than -128.
TEST(XnaMathPacked, NormalisedIntegersSaturateAndRound)
{
    XMUBYTEN4 unorm;
    XMStoreUByteN4(&unorm, XMVectorSet(-1.0f, 0.5f, 2.0f, 1.0f));
    EXPECT_EQ(unorm.x, 0);
    EXPECT_EQ(unorm.y, 128) << "127.5 rounds to even";
    EXPECT_EQ(unorm.z, 255);
    EXPECT_EQ(unorm.w, 255);
    XMBYTEN4 snorm;
    XMStoreByteN4(&snorm, XMVectorSet(-2.0f, 0.5f, 1.0f, kNaN));
    EXPECT_EQ(snorm.x, -127);
    // 0.5 * 127 = 63.5, a tie that goes to the even 64.
    EXPECT_EQ(snorm.y, 64);
    EXPECT_EQ(snorm.z, 127);
    EXPECT_EQ(snorm.w, 0);
    // The lowest code reads as -1, as -127 does.
    const XMBYTEN4 lowest(static_cast<int8_t>(-128), static_cast<int8_t>(-127), 0, 127);
    EXPECT_VECTOR_EQ(XMLoadByteN4(&lowest), -1, -1, 0, 1);
    XMSHORTN2 shortN;
    XMStoreShortN2(&shortN, XMVectorSet(1.5f, -0.25f, 0, 0));
    EXPECT_EQ(shortN.x, 32767);
    // -0.25 * 32767 = -8191.75, which rounds to -8192.
    EXPECT_EQ(shortN.y, -8192);
    XMUSHORTN4 ushortN;
    XMStoreUShortN4(&ushortN, XMVectorSet(1, 0, 0.5f, -3));
    EXPECT_EQ(ushortN.x, 65535);
    EXPECT_EQ(ushortN.z, 32768) << "32767.5 rounds to even";
    EXPECT_EQ(ushortN.w, 0);
    XMCOLOR color;
    XMStoreColor(&color, XMVectorSet(1, 0, 0.5f, 1));
    EXPECT_EQ(color.c, 0xFFFF0080u) << "a in the top byte, then r, g, b";
    EXPECT_VECTOR_EQ(XMLoadColor(&color), 1, 0, 128.0f / 255.0f, 1);
    EXPECT_EQ(static_cast<uint32_t>(XMCOLOR(0.0f, 1.0f, 0.0f, 0.0f)), 0x0000FF00u);
}

// stored is the input, often out of range or fractional; loaded is what must come back after
// clamping and rounding. Components that a format lacks are expected as 0.
struct PackedCase {
    const char* name;
    XMVECTOR stored;
    XMVECTOR loaded;
};

// The caller names Packed explicitly, which fixes the record type that store and load must share.
// The absolute tolerance of 1e-6 leaves room for the division in normalised formats, while at
// values such as 32767 it is below one float step and so demands equality.
template <class Packed>
void ExpectRoundTrip(const PackedCase& c, void (*store)(Packed*, FXMVECTOR), XMVECTOR (*load)(const Packed*))
{
    Packed packed;
    store(&packed, c.stored);
    const auto actual = Components(load(&packed));
    const auto expected = Components(c.loaded);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << c.name << " component " << i;
}

// A field clamps on its own, by its bit width: a signed one of n bits to plus or minus 2^(n-1) -
// 1, an unsigned one to 0..2^n - 1. Ten bits therefore end at 511 or 1023, and twenty bits at
// 524287 or 1048575.
TEST(XnaMathPacked, IntegerAndTenBitFormatsClampToTheirRanges)
{
    ExpectRoundTrip<XMSHORT4>({"Short4", XMVectorSet(-40000, 1.4f, 1.6f, 40000), XMVectorSet(-32767, 1, 2, 32767)},
                              XMStoreShort4, XMLoadShort4);
    ExpectRoundTrip<XMUSHORT2>({"UShort2", XMVectorSet(-5, 70000, 0, 0), XMVectorSet(0, 65535, 0, 0)}, XMStoreUShort2,
                               XMLoadUShort2);
    ExpectRoundTrip<XMBYTE4>({"Byte4", XMVectorSet(-200, 3, 127, 300), XMVectorSet(-127, 3, 127, 127)}, XMStoreByte4,
                             XMLoadByte4);
    ExpectRoundTrip<XMUBYTE2>({"UByte2", XMVectorSet(-1, 256, 0, 0), XMVectorSet(0, 255, 0, 0)}, XMStoreUByte2,
                              XMLoadUByte2);
    // 0.5 * 1023 = 511.5 ties to the even 512, so one half comes back slightly larger.
    ExpectRoundTrip<XMUDECN4>({"UDecN4", XMVectorSet(1, 0.5f, -1, 2), XMVectorSet(1, 512.0f / 1023.0f, 0, 1)},
                              XMStoreUDecN4, XMLoadUDecN4);
    ExpectRoundTrip<XMUDEC4>({"UDec4", XMVectorSet(2000, 7, 0, 9), XMVectorSet(1023, 7, 0, 3)}, XMStoreUDec4,
                             XMLoadUDec4);
    ExpectRoundTrip<XMXDECN4>({"XDecN4", XMVectorSet(-1, 1, 0.5f, 1), XMVectorSet(-1, 1, 256.0f / 511.0f, 1)},
                              XMStoreXDecN4, XMLoadXDecN4);
    // x, y and z are signed while w is an unsigned two-bit field, so 9 becomes 3.
    ExpectRoundTrip<XMXDEC4>({"XDec4", XMVectorSet(-600, 600, 5, 9), XMVectorSet(-511, 511, 5, 3)}, XMStoreXDec4,
                             XMLoadXDec4);
    ExpectRoundTrip<XMDECN4>({"DecN4", XMVectorSet(-1, 0, 1, -1), XMVectorSet(-1, 0, 1, -1)}, XMStoreDecN4,
                             XMLoadDecN4);
    // Here w is signed too, and its two bits clamp to -1..1, so -2 comes back as -1.
    ExpectRoundTrip<XMDEC4>({"Dec4", XMVectorSet(-600, 3, 0, -2), XMVectorSet(-511, 3, 0, -1)}, XMStoreDec4,
                            XMLoadDec4);
    // x has five bits and stops at 31, while y has six and keeps 63.
    ExpectRoundTrip<XMU565>({"U565", XMVectorSet(40, 63, 2.4f, 0), XMVectorSet(31, 63, 2, 0)}, XMStoreU565, XMLoadU565);
    ExpectRoundTrip<XMU555>({"U555", XMVectorSet(31, 32, 1, 5), XMVectorSet(31, 31, 1, 1)}, XMStoreU555, XMLoadU555);
    ExpectRoundTrip<XMUNIBBLE4>({"UNibble4", XMVectorSet(15, 16, 0, 7), XMVectorSet(15, 15, 0, 7)}, XMStoreUNibble4,
                                XMLoadUNibble4);
    ExpectRoundTrip<XMXICON4>({"XIcoN4", XMVectorSet(-1, 0.5f, 1, 1), XMVectorSet(-1, 262144.0f / 524287.0f, 1, 1)},
                              XMStoreXIcoN4, XMLoadXIcoN4);
    ExpectRoundTrip<XMUICO4>({"UIco4", XMVectorSet(2e6f, 5, 0, 20), XMVectorSet(1048575, 5, 0, 15)}, XMStoreUIco4,
                             XMLoadUIco4);
    ExpectRoundTrip<XMHENDN3>({"HenDN3", XMVectorSet(-1, 1, 1, 0), XMVectorSet(-1, 1, 1, 0)}, XMStoreHenDN3,
                              XMLoadHenDN3);
    // x has ten bits and stops at 1023, while y has eleven and keeps 2000.
    ExpectRoundTrip<XMUDHEN3>({"UDHen3", XMVectorSet(2000, 2000, 5, 0), XMVectorSet(1023, 2000, 5, 0)}, XMStoreUDHen3,
                              XMLoadUDHen3);
    XMUDECN4 xr;
    // The code is value * 510 + 384, so 1 becomes 894 and -0.5 becomes 129, which loads as -0.5
    // again. The offset leaves codes for values below 0 and above 1.
    XMStoreUDecN4_XR(&xr, XMVectorSet(0, 1, -0.5f, 1));
    EXPECT_EQ(xr.v & 0x3FF, 384u) << "0 is code 384 in the extended range";
    EXPECT_VECTOR_EQ(XMLoadUDecN4_XR(&xr), 0, 1, (129.0f - 384.0f) / 510.0f, 1);
    EXPECT_EQ(static_cast<uint32_t>(XMUDEC4(1.0f, 2.0f, 3.0f, 1.0f)), 1u | (2u << 10) | (3u << 20) | (1u << 30));
}

TEST(XnaMathPacked, ElevenElevenTenFloatsAndSharedExponent)
{
    XMFLOAT3PK pk;
    // These small floats have no sign bit, so -3 becomes 0. The exponent is biased by 15, which
    // gives 1.0 an xe of 15 and an empty mantissa.
    XMStoreFloat3PK(&pk, XMVectorSet(1.0f, 0.5f, -3.0f, 0));
    EXPECT_EQ(pk.xe, 15u);
    EXPECT_EQ(pk.xm, 0u);
    EXPECT_VECTOR_EQ(XMLoadFloat3PK(&pk), 1, 0.5f, 0, 0);
    // 6-bit mantissas: 1 + 1/128 is a tie that rounds to even (1), 1 + 3/128 rounds up.
    XMStoreFloat3PK(&pk, XMVectorSet(1.0f + 1.0f / 128.0f, 1.0f + 3.0f / 128.0f, 1e9f, 0));
    // z has only five mantissa bits, so its largest finite value is (1 + 31/32) * 2^15 = 64512,
    // and 1e9 stops there instead of becoming infinity.
    EXPECT_VECTOR_EQ(XMLoadFloat3PK(&pk), 1, 1.0f + 4.0f / 128.0f, 64512.0f, 0);
    // Subnormals: steps of 2^-20 for x and y, 2^-19 for z.
    XMStoreFloat3PK(&pk, XMVectorSet(std::ldexp(1.0f, -15), std::ldexp(3.0f, -20), std::ldexp(1.0f, -21), 0));
    EXPECT_EQ(pk.xe, 0u);
    // 2^-15 is 32 steps of 2^-20. The z input, 2^-21, is a quarter of its own step and rounds to
    // 0.
    EXPECT_EQ(pk.xm, 32u);
    EXPECT_VECTOR_EQ(XMLoadFloat3PK(&pk), std::ldexp(1.0f, -15), std::ldexp(3.0f, -20), 0, 0);
    XMStoreFloat3PK(&pk, XMVectorSet(kInf, kNaN, 0, 0));
    EXPECT_EQ(XMVectorGetX(XMLoadFloat3PK(&pk)), kInf);
    EXPECT_TRUE(std::isnan(XMVectorGetY(XMLoadFloat3PK(&pk))));
    const XMFLOAT3SE se(1.0f, 0.5f, 0.25f);
    EXPECT_VECTOR_EQ(XMLoadFloat3SE(&se), 1, 0.5f, 0.25f, 0);
    // A component is a nine-bit mantissa times 2^(e - 24). With e = 16 the step is 1/256, so 1,
    // 0.5 and 0.25 are stored as 256, 128 and 64.
    EXPECT_EQ(se.e, 16u) << "the largest component, 1, sets the exponent";
    XMFLOAT3SE big;
    XMStoreFloat3SE(&big, XMVectorSet(1e9f, -1, kNaN, 0));
    // The largest code is 511 * 2^(31 - 24) = 65408. Negative and NaN components become 0 and do
    // not disturb the shared exponent.
    EXPECT_VECTOR_EQ(XMLoadFloat3SE(&big), 65408, 0, 0, 0);
}

} // namespace
