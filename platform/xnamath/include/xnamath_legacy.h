// What XNA Math 2 has and DirectXMath does not: permutes by a control vector of byte indices
// (and the XM_PERMUTE_ byte patterns that build one), the non-cached loads and stores, and the
// 64-bit and 11:11:10 / 10:11:11 integer packed types. Global names, as <xnamath.h> has them.
#pragma once

#include "xm_kit.h"
#include "xm_load_store.h"
#include "xm_packed_convert.h"

// The four bytes of one component, as indices into the 32 bytes of XMVectorPermute's two vectors.
constexpr uint32_t XM_PERMUTE_0X = 0x00010203;
// Read from the top byte down, each pattern lists four consecutive indices. Component y of the
// first vector is bytes 4 to 7, hence 04, 05, 06, 07.
constexpr uint32_t XM_PERMUTE_0Y = 0x04050607;
constexpr uint32_t XM_PERMUTE_0Z = 0x08090A0B;
constexpr uint32_t XM_PERMUTE_0W = 0x0C0D0E0F;
// The second vector's patterns start at 0x10 because the first vector takes up indices 0 to 15.
constexpr uint32_t XM_PERMUTE_1X = 0x10111213;
constexpr uint32_t XM_PERMUTE_1Y = 0x14151617;
constexpr uint32_t XM_PERMUTE_1Z = 0x18191A1B;
constexpr uint32_t XM_PERMUTE_1W = 0x1C1D1E1F;

// Each byte of the result is the byte of V1 followed by V2 that the low 5 bits of the same
// byte of Control name (within each component, the first byte of Control names the most
// significant byte of the result, as the XM_PERMUTE_ patterns read).
inline DirectX::XMVECTOR XMVectorPermute(DirectX::FXMVECTOR V1, DirectX::FXMVECTOR V2, DirectX::FXMVECTOR Control)
{
    // The 32 selectable bytes, with the most significant byte of each component first. This is the
    // reverse of their order in x86 memory, so the vectors cannot simply be copied in.
    alignas(16) uint8_t source[32];
    // The aligned SSE loads and stores below fault on an address that is not a multiple of 16, so
    // these arrays need their alignas.
    alignas(16) uint32_t control[4];
    alignas(16) uint32_t result[4];
    // Byte i of the 32 is byte (i % 4) from the top of component i / 4.
    alignas(16) uint32_t words[8];
    // The casts to float* only satisfy the intrinsic's signature. The store moves raw bits without
    // converting them, so integer patterns and NaN payloads survive.
    _mm_store_ps(reinterpret_cast<float*>(words), V1);
    _mm_store_ps(reinterpret_cast<float*>(words + 4), V2);
    // If words[1] is 0xAABBCCDD, then i = 4 shifts by 24 and stores 0xAA, and i = 7 shifts by 0
    // and stores 0xDD.
    for (int i = 0; i < 32; ++i)
        source[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (3 - i % 4)));
    _mm_store_ps(reinterpret_cast<float*>(control), Control);
    // A control word of XM_PERMUTE_1X (0x10111213) picks source bytes 16, 17, 18 and 19 in turn,
    // which rebuilds x of V2 unchanged. Control words need not be whole-component patterns:
    // 0x03020100 gives x of V1 with its bytes reversed.
    for (int component = 0; component < 4; ++component) {
        uint32_t word = 0;
        // Places run from the top byte down, and each pass shifts the earlier bytes up, so the
        // first byte chosen ends as the most significant. The 0x1F mask keeps the index within the
        // 32 bytes: a control byte of 0x24 selects byte 4.
        for (int place = 0; place < 4; ++place)
            word = (word << 8) | source[(control[component] >> (8 * (3 - place))) & 0x1F];
        result[component] = word;
    }
    return _mm_load_ps(reinterpret_cast<const float*>(result));
}

// The control vector that makes XMVectorPermute pick components ElementIndex0..3 (0-7).
inline DirectX::XMVECTOR XMVectorPermuteControl(uint32_t ElementIndex0, uint32_t ElementIndex1, uint32_t ElementIndex2,
                                                uint32_t ElementIndex3)
{
    // Indices 0-3 name x to w of the first vector and 4-7 those of the second. Each one subscripts
    // the table below directly, so it must be less than 8.
    XMASSERT(ElementIndex0 < 8 && ElementIndex1 < 8 && ElementIndex2 < 8 && ElementIndex3 < 8);
    // The order has to match that numbering: entry n is the pattern for component n % 4 of vector
    // n / 4.
    const uint32_t patterns[8] = {XM_PERMUTE_0X, XM_PERMUTE_0Y, XM_PERMUTE_0Z, XM_PERMUTE_0W,
                                  XM_PERMUTE_1X, XM_PERMUTE_1Y, XM_PERMUTE_1Z, XM_PERMUTE_1W};
    // The patterns are set as raw integer bits, which is how XMVectorPermute reads them back;
    // converting them to float values would change the bytes. Indices 0, 5, 2, 7 build the control
    // for (V1.x, V2.y, V1.z, V2.w).
    return DirectX::XMVectorSetInt(patterns[ElementIndex0], patterns[ElementIndex1], patterns[ElementIndex2],
                                   patterns[ElementIndex3]);
}

// Non-cached loads and stores: the same values as the ordinary ones.

inline DirectX::XMVECTOR XMLoadInt4NC(const uint32_t* pSource)
{
    return DirectX::XMLoadInt4(pSource);
}

inline DirectX::XMVECTOR XMLoadFloat4NC(const DirectX::XMFLOAT4* pSource)
{
    return DirectX::XMLoadFloat4(pSource);
}

// The source has three columns; as with the ordinary load, the fourth column of the result is (0,
// 0, 0, 1).
inline DirectX::XMMATRIX XMLoadFloat4x3NC(const DirectX::XMFLOAT4X3* pSource)
{
    return DirectX::XMLoadFloat4x3(pSource);
}

inline DirectX::XMMATRIX XMLoadFloat4x4NC(const DirectX::XMFLOAT4X4* pSource)
{
    return DirectX::XMLoadFloat4x4(pSource);
}

inline void XMStoreInt4NC(uint32_t* pDestination, DirectX::FXMVECTOR V)
{
    DirectX::XMStoreInt4(pDestination, V);
}

inline void XMStoreFloat4NC(DirectX::XMFLOAT4* pDestination, DirectX::FXMVECTOR V)
{
    DirectX::XMStoreFloat4(pDestination, V);
}

// The fourth column of M is not stored, so a matrix survives a round trip through XMLoadFloat4x3NC
// only if that column is (0, 0, 0, 1).
inline void XMStoreFloat4x3NC(DirectX::XMFLOAT4X3* pDestination, DirectX::CXMMATRIX M)
{
    DirectX::XMStoreFloat4x3(pDestination, M);
}

inline void XMStoreFloat4x4NC(DirectX::XMFLOAT4X4* pDestination, DirectX::CXMMATRIX M)
{
    DirectX::XMStoreFloat4x4(pDestination, M);
}

namespace DirectX::xmkit {

// Each entry gives a field's lowest bit, its width and how its code is read. The load and store
// functions work from these tables and not from the structs' bit-fields, so a table and its struct
// must agree. Each offset is the sum of the widths before it (0, 20, 40, 60), and the four widths
// fill 64 bits.
inline constexpr Layout<4> kXIcoN4 = {{{0, 20, Kind::SignedNormalized},
                                       {20, 20, Kind::SignedNormalized},
                                       {40, 20, Kind::SignedNormalized},
                                       {60, 4, Kind::UnsignedNormalized}}};
// Without normalisation the component is the integer itself: x, y and z can hold -524288 to
// 524287, and w can hold 0 to 15.
inline constexpr Layout<4> kXIco4 = {
    {{0, 20, Kind::Signed}, {20, 20, Kind::Signed}, {40, 20, Kind::Signed}, {60, 4, Kind::Unsigned}}};
// Differs from kXIcoN4 only in w, whose four bits are signed here.
inline constexpr Layout<4> kIcoN4 = {{{0, 20, Kind::SignedNormalized},
                                      {20, 20, Kind::SignedNormalized},
                                      {40, 20, Kind::SignedNormalized},
                                      {60, 4, Kind::SignedNormalized}}};
// The signed w can hold -8 to 7, against 0 to 15 in kXIco4.
inline constexpr Layout<4> kIco4 = {
    {{0, 20, Kind::Signed}, {20, 20, Kind::Signed}, {40, 20, Kind::Signed}, {60, 4, Kind::Signed}}};
inline constexpr Layout<4> kUIcoN4 = {{{0, 20, Kind::UnsignedNormalized},
                                       {20, 20, Kind::UnsignedNormalized},
                                       {40, 20, Kind::UnsignedNormalized},
                                       {60, 4, Kind::UnsignedNormalized}}};
// With no sign bit, the 20-bit fields can hold 0 to 1048575.
inline constexpr Layout<4> kUIco4 = {
    {{0, 20, Kind::Unsigned}, {20, 20, Kind::Unsigned}, {40, 20, Kind::Unsigned}, {60, 4, Kind::Unsigned}}};
// In the Hen layouts z is the narrow field: 11 + 11 + 10 = 32 bits, at offsets 0, 11 and 22. There
// is no fourth entry, so w has no place in the packed value.
inline constexpr Layout<3> kHenDN3 = {
    {{0, 11, Kind::SignedNormalized}, {11, 11, Kind::SignedNormalized}, {22, 10, Kind::SignedNormalized}}};
inline constexpr Layout<3> kHenD3 = {{{0, 11, Kind::Signed}, {11, 11, Kind::Signed}, {22, 10, Kind::Signed}}};
inline constexpr Layout<3> kUHenDN3 = {
    {{0, 11, Kind::UnsignedNormalized}, {11, 11, Kind::UnsignedNormalized}, {22, 10, Kind::UnsignedNormalized}}};
inline constexpr Layout<3> kUHenD3 = {{{0, 11, Kind::Unsigned}, {11, 11, Kind::Unsigned}, {22, 10, Kind::Unsigned}}};
// In the DHen layouts x is the narrow field, which moves the others to offsets 10 and 21. The
// total is still 32 bits, but a value packed with a Hen layout splits differently here.
inline constexpr Layout<3> kDHenN3 = {
    {{0, 10, Kind::SignedNormalized}, {10, 11, Kind::SignedNormalized}, {21, 11, Kind::SignedNormalized}}};
inline constexpr Layout<3> kDHen3 = {{{0, 10, Kind::Signed}, {10, 11, Kind::Signed}, {21, 11, Kind::Signed}}};
inline constexpr Layout<3> kUDHenN3 = {
    {{0, 10, Kind::UnsignedNormalized}, {10, 11, Kind::UnsignedNormalized}, {21, 11, Kind::UnsignedNormalized}}};
inline constexpr Layout<3> kUDHen3 = {{{0, 10, Kind::Unsigned}, {10, 11, Kind::Unsigned}, {21, 11, Kind::Unsigned}}};
} // namespace DirectX::xmkit

// Three signed normalised 20-bit integers and an unsigned normalised 4-bit w, x in the lowest bits.
struct XMXICON4 {
    // The fields and v are two views of the same 64 bits. The bit-fields match kXIcoN4 because
    // compilers for x86 allocate them from the lowest bit up.
    union {
        struct {
            int64_t x : 20;
            int64_t y : 20;
            int64_t z : 20;
            // Unsigned but still a 64-bit type, like its neighbours, so that all four fields share
            // one 64-bit unit; a narrower type could start a new unit under some compilers and
            // break the overlay on v.
            uint64_t w : 4;
        };
        uint64_t v;
    };

    // Leaves the value uninitialised, which keeps the type trivial to create in large arrays.
    XMXICON4() = default;
    // Takes the bits as they stand, with no conversion or range check. Only the float constructors
    // encode.
    constexpr XMXICON4(uint64_t Packed) : v(Packed) {}
    // Defined further down, after the store function that it calls.
    XMXICON4(float _x, float _y, float _z, float _w);
    // Explicit, so that a pointer to floats does not turn into a packed value unasked.
    explicit XMXICON4(const float* pArray);
    // Because of this conversion, == between two values compares the packed bits, not the decoded
    // components.
    operator uint64_t() const { return v; }
    XMXICON4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three signed 20-bit integers and an unsigned 4-bit w, x in the lowest bits.
struct XMXICO4 {
    // With x = 1, y = 2, z = 3 and w = 15, v is 0xF000030000200001: one hex digit for w, then five
    // each for z, y and x.
    union {
        struct {
            int64_t x : 20;
            int64_t y : 20;
            int64_t z : 20;
            // Unsigned, so the bits 0xF read as 15; the same bits in XMICO4 read as -1.
            uint64_t w : 4;
        };
        uint64_t v;
    };

    XMXICO4() = default;
    constexpr XMXICO4(uint64_t Packed) : v(Packed) {}
    XMXICO4(float _x, float _y, float _z, float _w);
    explicit XMXICO4(const float* pArray);
    operator uint64_t() const { return v; }
    XMXICO4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three signed normalised 20-bit integers and a signed normalised 4-bit w, x in the lowest bits.
struct XMICON4 {
    // The same bit positions as XMXICON4; only the reading of the top four bits differs, so values
    // up to w = 7 in code look alike in both.
    union {
        struct {
            int64_t x : 20;
            int64_t y : 20;
            int64_t z : 20;
            // Reading a signed bit-field extends its sign, so codes 8 to 15 come back as -8 to -1.
            int64_t w : 4;
        };
        uint64_t v;
    };

    XMICON4() = default;
    constexpr XMICON4(uint64_t Packed) : v(Packed) {}
    XMICON4(float _x, float _y, float _z, float _w);
    explicit XMICON4(const float* pArray);
    operator uint64_t() const { return v; }
    XMICON4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three signed 20-bit integers and a signed 4-bit w, x in the lowest bits.
struct XMICO4 {
    // The fields give the stored integers directly, without going through XMLoadIco4. Setting x to
    // -1 sets the low 20 bits of v and leaves the rest alone.
    union {
        struct {
            int64_t x : 20;
            int64_t y : 20;
            int64_t z : 20;
            int64_t w : 4;
        };
        uint64_t v;
    };

    XMICO4() = default;
    constexpr XMICO4(uint64_t Packed) : v(Packed) {}
    XMICO4(float _x, float _y, float _z, float _w);
    explicit XMICO4(const float* pArray);
    operator uint64_t() const { return v; }
    XMICO4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three unsigned normalised 20-bit integers and an unsigned normalised 4-bit w, x in the lowest bits.
struct XMUICON4 {
    // No field has a sign bit: x bits of 0xFFFFF read as 1048575 here and as -1 in XMICON4.
    union {
        struct {
            uint64_t x : 20;
            uint64_t y : 20;
            uint64_t z : 20;
            uint64_t w : 4;
        };
        uint64_t v;
    };

    XMUICON4() = default;
    constexpr XMUICON4(uint64_t Packed) : v(Packed) {}
    XMUICON4(float _x, float _y, float _z, float _w);
    explicit XMUICON4(const float* pArray);
    operator uint64_t() const { return v; }
    XMUICON4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three unsigned 20-bit integers and an unsigned 4-bit w, x in the lowest bits.
struct XMUICO4 {
    // Assigning a field keeps only its low bits, as for every unsigned bit-field: 1048576 stored
    // in x becomes 0.
    union {
        struct {
            uint64_t x : 20;
            uint64_t y : 20;
            uint64_t z : 20;
            uint64_t w : 4;
        };
        uint64_t v;
    };

    XMUICO4() = default;
    constexpr XMUICO4(uint64_t Packed) : v(Packed) {}
    XMUICO4(float _x, float _y, float _z, float _w);
    explicit XMUICO4(const float* pArray);
    operator uint64_t() const { return v; }
    XMUICO4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Signed normalised 11-, 11- and 10-bit integers, x in the lowest bits.
struct XMHENDN3 {
    // The fields hold raw codes, not the normalised values: -1024 to 1023 in x and y, and -512 to
    // 511 in z. XMLoadHenDN3 gives the scaled components.
    union {
        struct {
            int32_t x : 11;
            int32_t y : 11;
            int32_t z : 10;
        };
        uint32_t v;
    };

    XMHENDN3() = default;
    constexpr XMHENDN3(uint32_t Packed) : v(Packed) {}
    XMHENDN3(float _x, float _y, float _z);
    explicit XMHENDN3(const float* pArray);
    operator uint32_t() const { return v; }
    XMHENDN3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Signed 11-, 11- and 10-bit integers, x in the lowest bits.
struct XMHEND3 {
    // With x = 1, y = -1 and z = 2, v is 0x00BFF801: y fills bits 11 to 21 with ones and z adds 2
    // << 22.
    union {
        struct {
            int32_t x : 11;
            int32_t y : 11;
            int32_t z : 10;
        };
        uint32_t v;
    };

    XMHEND3() = default;
    constexpr XMHEND3(uint32_t Packed) : v(Packed) {}
    XMHEND3(float _x, float _y, float _z);
    explicit XMHEND3(const float* pArray);
    operator uint32_t() const { return v; }
    XMHEND3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Unsigned normalised 11-, 11- and 10-bit integers, x in the lowest bits.
struct XMUHENDN3 {
    // Codes run from 0 to 2047 in x and y but only to 1023 in z, so z has about half the
    // resolution of the others.
    union {
        struct {
            uint32_t x : 11;
            uint32_t y : 11;
            uint32_t z : 10;
        };
        uint32_t v;
    };

    XMUHENDN3() = default;
    constexpr XMUHENDN3(uint32_t Packed) : v(Packed) {}
    XMUHENDN3(float _x, float _y, float _z);
    explicit XMUHENDN3(const float* pArray);
    operator uint32_t() const { return v; }
    XMUHENDN3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Unsigned 11-, 11- and 10-bit integers, x in the lowest bits.
struct XMUHEND3 {
    // With x = 2047, y = 0 and z = 1, v is 0x004007FF.
    union {
        struct {
            uint32_t x : 11;
            uint32_t y : 11;
            uint32_t z : 10;
        };
        uint32_t v;
    };

    XMUHEND3() = default;
    constexpr XMUHEND3(uint32_t Packed) : v(Packed) {}
    XMUHEND3(float _x, float _y, float _z);
    explicit XMUHEND3(const float* pArray);
    operator uint32_t() const { return v; }
    XMUHEND3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Signed normalised 10-, 11- and 11-bit integers, x in the lowest bits.
struct XMDHENN3 {
    // Here x is the 10-bit field, with codes -512 to 511, while y and z have 11 bits.
    union {
        struct {
            int32_t x : 10;
            int32_t y : 11;
            int32_t z : 11;
        };
        uint32_t v;
    };

    XMDHENN3() = default;
    constexpr XMDHENN3(uint32_t Packed) : v(Packed) {}
    XMDHENN3(float _x, float _y, float _z);
    explicit XMDHENN3(const float* pArray);
    // Together with the assignment from uint32_t, this lets one 32-bit packed type be assigned to
    // another. That copies the bits without re-encoding them, so going between the Hen and DHen
    // orders needs a load and a store instead.
    operator uint32_t() const { return v; }
    XMDHENN3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Signed 10-, 11- and 11-bit integers, x in the lowest bits.
struct XMDHEN3 {
    // With x = -1, y = 1 and z = 0, v is 0x000007FF. The same bits in XMHEND3 read as x = -1 and y
    // = 0, because its x takes one bit more.
    union {
        struct {
            int32_t x : 10;
            int32_t y : 11;
            int32_t z : 11;
        };
        uint32_t v;
    };

    XMDHEN3() = default;
    constexpr XMDHEN3(uint32_t Packed) : v(Packed) {}
    XMDHEN3(float _x, float _y, float _z);
    explicit XMDHEN3(const float* pArray);
    operator uint32_t() const { return v; }
    XMDHEN3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Unsigned normalised 10-, 11- and 11-bit integers, x in the lowest bits.
struct XMUDHENN3 {
    // Raw codes go up to 1023 in x and 2047 in y and z.
    union {
        struct {
            uint32_t x : 10;
            uint32_t y : 11;
            uint32_t z : 11;
        };
        uint32_t v;
    };

    XMUDHENN3() = default;
    constexpr XMUDHENN3(uint32_t Packed) : v(Packed) {}
    XMUDHENN3(float _x, float _y, float _z);
    explicit XMUDHENN3(const float* pArray);
    operator uint32_t() const { return v; }
    XMUDHENN3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Unsigned 10-, 11- and 11-bit integers, x in the lowest bits.
struct XMUDHEN3 {
    // With x = 1023, y = 2047 and z = 0, the low 21 bits of v are set, giving 0x001FFFFF; z starts
    // at bit 21.
    union {
        struct {
            uint32_t x : 10;
            uint32_t y : 11;
            uint32_t z : 11;
        };
        uint32_t v;
    };

    XMUDHEN3() = default;
    constexpr XMUDHEN3(uint32_t Packed) : v(Packed) {}
    XMUDHEN3(float _x, float _y, float _z);
    explicit XMUDHEN3(const float* pArray);
    operator uint32_t() const { return v; }
    XMUDHEN3& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Decodes from v and the layout table, never from the bit-fields. Each load and its store name the
// same table, which is what makes them inverses in layout.
inline DirectX::XMVECTOR XMLoadXIcoN4(const XMXICON4* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kXIcoN4);
}

// Writes the whole of v at once, so nothing of the destination's earlier value remains and it may
// be uninitialised.
inline void XMStoreXIcoN4(XMXICON4* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint64_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kXIcoN4));
}

// Going through the store function gives constructed and stored values the same encoding. Using
// this before construction is complete is fine here, as the store only writes v.
inline XMXICON4::XMXICON4(float _x, float _y, float _z, float _w)
{
    XMStoreXIcoN4(this, DirectX::XMVectorSet(_x, _y, _z, _w));
}

// Four consecutive floats are read from pArray, in the order x, y, z, w.
inline XMXICON4::XMXICON4(const float* pArray)
{
    XMStoreXIcoN4(this, DirectX::xmkit::LoadLanes(pArray, 4));
}

// 0xF000030000200001 loads as (1, 2, 3, 15).
inline DirectX::XMVECTOR XMLoadXIco4(const XMXICO4* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kXIco4);
}

inline void XMStoreXIco4(XMXICO4* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint64_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kXIco4));
}

inline XMXICO4::XMXICO4(float _x, float _y, float _z, float _w)
{
    XMStoreXIco4(this, DirectX::XMVectorSet(_x, _y, _z, _w));
}

inline XMXICO4::XMXICO4(const float* pArray)
{
    XMStoreXIco4(this, DirectX::xmkit::LoadLanes(pArray, 4));
}

// The signed w is the only difference from XMLoadXIcoN4; loading with the wrong one of the two
// changes w alone, and only when its top bit is set.
inline DirectX::XMVECTOR XMLoadIcoN4(const XMICON4* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kIcoN4);
}

inline void XMStoreIcoN4(XMICON4* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint64_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kIcoN4));
}

inline XMICON4::XMICON4(float _x, float _y, float _z, float _w)
{
    XMStoreIcoN4(this, DirectX::XMVectorSet(_x, _y, _z, _w));
}

inline XMICON4::XMICON4(const float* pArray)
{
    XMStoreIcoN4(this, DirectX::xmkit::LoadLanes(pArray, 4));
}

// 0xF000030000200001 loads as (1, 2, 3, -1), where XMLoadXIco4 gives 15 for w.
inline DirectX::XMVECTOR XMLoadIco4(const XMICO4* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kIco4);
}

inline void XMStoreIco4(XMICO4* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint64_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kIco4));
}

inline XMICO4::XMICO4(float _x, float _y, float _z, float _w)
{
    XMStoreIco4(this, DirectX::XMVectorSet(_x, _y, _z, _w));
}

inline XMICO4::XMICO4(const float* pArray)
{
    XMStoreIco4(this, DirectX::xmkit::LoadLanes(pArray, 4));
}

// Every field is unsigned normalised, so a value with all 64 bits set loads as (1, 1, 1, 1).
inline DirectX::XMVECTOR XMLoadUIcoN4(const XMUICON4* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kUIcoN4);
}

inline void XMStoreUIcoN4(XMUICON4* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint64_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kUIcoN4));
}

inline XMUICON4::XMUICON4(float _x, float _y, float _z, float _w)
{
    XMStoreUIcoN4(this, DirectX::XMVectorSet(_x, _y, _z, _w));
}

inline XMUICON4::XMUICON4(const float* pArray)
{
    XMStoreUIcoN4(this, DirectX::xmkit::LoadLanes(pArray, 4));
}

// A 20-bit code fits exactly in a float's 24-bit significand, so no integer is rounded on loading.
inline DirectX::XMVECTOR XMLoadUIco4(const XMUICO4* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kUIco4);
}

inline void XMStoreUIco4(XMUICO4* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint64_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kUIco4));
}

inline XMUICO4::XMUICO4(float _x, float _y, float _z, float _w)
{
    XMStoreUIco4(this, DirectX::XMVectorSet(_x, _y, _z, _w));
}

inline XMUICO4::XMUICO4(const float* pArray)
{
    XMStoreUIco4(this, DirectX::xmkit::LoadLanes(pArray, 4));
}

inline DirectX::XMVECTOR XMLoadHenDN3(const XMHENDN3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kHenDN3);
}

inline void XMStoreHenDN3(XMHENDN3* pDestination, DirectX::FXMVECTOR V)
{
    // The fields of the three-part layouts end at bit 31, so narrowing to 32 bits drops nothing.
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kHenDN3));
}

inline XMHENDN3::XMHENDN3(float _x, float _y, float _z)
{
    // The zero only fills the vector's fourth lane; the layout has no field that would take it.
    XMStoreHenDN3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMHENDN3::XMHENDN3(const float* pArray)
{
    // Asks for three lanes, so an array of three floats is enough.
    XMStoreHenDN3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}

// 0x00BFF801 loads with x = 1, y = -1 and z = 2.
inline DirectX::XMVECTOR XMLoadHenD3(const XMHEND3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kHenD3);
}

inline void XMStoreHenD3(XMHEND3* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kHenD3));
}

inline XMHEND3::XMHEND3(float _x, float _y, float _z)
{
    XMStoreHenD3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMHEND3::XMHEND3(const float* pArray)
{
    XMStoreHenD3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}

// All 32 bits set loads as 1 in x, y and z, although z reaches it at code 1023 and the others at
// 2047.
inline DirectX::XMVECTOR XMLoadUHenDN3(const XMUHENDN3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kUHenDN3);
}

inline void XMStoreUHenDN3(XMUHENDN3* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kUHenDN3));
}

inline XMUHENDN3::XMUHENDN3(float _x, float _y, float _z)
{
    XMStoreUHenDN3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMUHENDN3::XMUHENDN3(const float* pArray)
{
    XMStoreUHenDN3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}

// 0x00BFF801 loads with y = 2047, where XMLoadHenD3 reads the same eleven bits as -1.
inline DirectX::XMVECTOR XMLoadUHenD3(const XMUHEND3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kUHenD3);
}

inline void XMStoreUHenD3(XMUHEND3* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kUHenD3));
}

inline XMUHEND3::XMUHEND3(float _x, float _y, float _z)
{
    XMStoreUHenD3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMUHEND3::XMUHEND3(const float* pArray)
{
    XMStoreUHenD3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}

// Expects x in the low 10 bits. A value from XMStoreHenDN3 has the same size but would come out
// with its components mixed.
inline DirectX::XMVECTOR XMLoadDHenN3(const XMDHENN3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kDHenN3);
}

inline void XMStoreDHenN3(XMDHENN3* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kDHenN3));
}

inline XMDHENN3::XMDHENN3(float _x, float _y, float _z)
{
    XMStoreDHenN3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMDHENN3::XMDHENN3(const float* pArray)
{
    XMStoreDHenN3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}

// 0x000007FF loads with x = -1, y = 1 and z = 0.
inline DirectX::XMVECTOR XMLoadDHen3(const XMDHEN3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kDHen3);
}

inline void XMStoreDHen3(XMDHEN3* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kDHen3));
}

inline XMDHEN3::XMDHEN3(float _x, float _y, float _z)
{
    XMStoreDHen3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMDHEN3::XMDHEN3(const float* pArray)
{
    XMStoreDHen3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}

inline DirectX::XMVECTOR XMLoadUDHenN3(const XMUDHENN3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kUDHenN3);
}

// The shares of the 32 bits are 10, 11 and 11, so x is quantised more coarsely than y and z.
inline void XMStoreUDHenN3(XMUDHENN3* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kUDHenN3));
}

inline XMUDHENN3::XMUDHENN3(float _x, float _y, float _z)
{
    XMStoreUDHenN3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMUDHENN3::XMUDHENN3(const float* pArray)
{
    XMStoreUDHenN3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}

// 0x000007FF loads with x = 1023, y = 1 and z = 0; XMLoadDHen3 differs only in reading x as -1.
inline DirectX::XMVECTOR XMLoadUDHen3(const XMUDHEN3* pSource)
{
    return DirectX::xmkit::Unpack(pSource->v, DirectX::xmkit::kUDHen3);
}

// The largest integers with a code are 1023 for x and 2047 for y and z, the reverse of
// XMStoreUHenD3, where z has the short range.
inline void XMStoreUDHen3(XMUDHEN3* pDestination, DirectX::FXMVECTOR V)
{
    pDestination->v = static_cast<uint32_t>(DirectX::xmkit::Pack(V, DirectX::xmkit::kUDHen3));
}

inline XMUDHEN3::XMUDHEN3(float _x, float _y, float _z)
{
    XMStoreUDHen3(this, DirectX::XMVectorSet(_x, _y, _z, 0.0f));
}

inline XMUDHEN3::XMUDHEN3(const float* pArray)
{
    XMStoreUDHen3(this, DirectX::xmkit::LoadLanes(pArray, 3));
}
