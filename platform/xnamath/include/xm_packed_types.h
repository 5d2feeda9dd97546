// The packed storage types of <DirectXPackedVector.h>: several components in one integer, each
// a field of its own width. Their loads and stores are in xm_packed_load_store.h.
#pragma once

#include "xm_packed_convert.h"

#include <cstdint>

namespace DirectX::PackedVector {

// Colour as 8-bit unsigned normalised channels, a in the highest byte and b in the lowest.
struct XMCOLOR {
    union {
        struct {
            uint8_t b;
            uint8_t g;
            uint8_t r;
            uint8_t a;
        };
        uint32_t c;
    };

    XMCOLOR() = default;
    constexpr XMCOLOR(uint32_t Color) : c(Color) {}
    XMCOLOR(float _r, float _g, float _b, float _a);
    explicit XMCOLOR(const float* pArray);
    operator uint32_t() const { return c; }
    XMCOLOR& operator=(uint32_t Color)
    {
        c = Color;
        return *this;
    }
};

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

// Three unsigned floats: x and y with 6-bit mantissas and 5-bit exponents, z with a 5-bit
// mantissa and a 5-bit exponent (the 11:11:10 format).
struct XMFLOAT3PK {
    union {
        struct {
            uint32_t xm : 6;
            uint32_t xe : 5;
            uint32_t ym : 6;
            uint32_t ye : 5;
            uint32_t zm : 5;
            uint32_t ze : 5;
        };
        uint32_t v;
    };

    XMFLOAT3PK() = default;
    constexpr XMFLOAT3PK(uint32_t Packed) : v(Packed) {}
    XMFLOAT3PK(float _x, float _y, float _z);
    explicit XMFLOAT3PK(const float* pArray);
    operator uint32_t() const { return v; }
    XMFLOAT3PK& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three unsigned 9-bit mantissas sharing one 5-bit exponent.
struct XMFLOAT3SE {
    union {
        struct {
            uint32_t xm : 9;
            uint32_t ym : 9;
            uint32_t zm : 9;
            uint32_t e : 5;
        };
        uint32_t v;
    };

    XMFLOAT3SE() = default;
    constexpr XMFLOAT3SE(uint32_t Packed) : v(Packed) {}
    XMFLOAT3SE(float _x, float _y, float _z);
    explicit XMFLOAT3SE(const float* pArray);
    operator uint32_t() const { return v; }
    XMFLOAT3SE& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two signed normalised 16-bit integers, x in the lowest bits.
struct XMSHORTN2 {
    union {
        struct {
            int16_t x;
            int16_t y;
        };
        uint32_t v;
    };

    XMSHORTN2() = default;
    constexpr XMSHORTN2(uint32_t Packed) : v(Packed) {}
    XMSHORTN2(float _x, float _y);
    explicit XMSHORTN2(const float* pArray);
    constexpr XMSHORTN2(int16_t _x, int16_t _y) : x(_x), y(_y) {}
    explicit XMSHORTN2(const int16_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint32_t() const { return v; }
    XMSHORTN2& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two signed 16-bit integers, x in the lowest bits.
struct XMSHORT2 {
    union {
        struct {
            int16_t x;
            int16_t y;
        };
        uint32_t v;
    };

    XMSHORT2() = default;
    constexpr XMSHORT2(uint32_t Packed) : v(Packed) {}
    XMSHORT2(float _x, float _y);
    explicit XMSHORT2(const float* pArray);
    constexpr XMSHORT2(int16_t _x, int16_t _y) : x(_x), y(_y) {}
    explicit XMSHORT2(const int16_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint32_t() const { return v; }
    XMSHORT2& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two unsigned normalised 16-bit integers, x in the lowest bits.
struct XMUSHORTN2 {
    union {
        struct {
            uint16_t x;
            uint16_t y;
        };
        uint32_t v;
    };

    XMUSHORTN2() = default;
    constexpr XMUSHORTN2(uint32_t Packed) : v(Packed) {}
    XMUSHORTN2(float _x, float _y);
    explicit XMUSHORTN2(const float* pArray);
    constexpr XMUSHORTN2(uint16_t _x, uint16_t _y) : x(_x), y(_y) {}
    explicit XMUSHORTN2(const uint16_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint32_t() const { return v; }
    XMUSHORTN2& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two unsigned 16-bit integers, x in the lowest bits.
struct XMUSHORT2 {
    union {
        struct {
            uint16_t x;
            uint16_t y;
        };
        uint32_t v;
    };

    XMUSHORT2() = default;
    constexpr XMUSHORT2(uint32_t Packed) : v(Packed) {}
    XMUSHORT2(float _x, float _y);
    explicit XMUSHORT2(const float* pArray);
    constexpr XMUSHORT2(uint16_t _x, uint16_t _y) : x(_x), y(_y) {}
    explicit XMUSHORT2(const uint16_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint32_t() const { return v; }
    XMUSHORT2& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two signed normalised 8-bit integers, x in the lowest bits.
struct XMBYTEN2 {
    union {
        struct {
            int8_t x;
            int8_t y;
        };
        uint16_t v;
    };

    XMBYTEN2() = default;
    constexpr XMBYTEN2(uint16_t Packed) : v(Packed) {}
    XMBYTEN2(float _x, float _y);
    explicit XMBYTEN2(const float* pArray);
    constexpr XMBYTEN2(int8_t _x, int8_t _y) : x(_x), y(_y) {}
    explicit XMBYTEN2(const int8_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint16_t() const { return v; }
    XMBYTEN2& operator=(uint16_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two signed 8-bit integers, x in the lowest bits.
struct XMBYTE2 {
    union {
        struct {
            int8_t x;
            int8_t y;
        };
        uint16_t v;
    };

    XMBYTE2() = default;
    constexpr XMBYTE2(uint16_t Packed) : v(Packed) {}
    XMBYTE2(float _x, float _y);
    explicit XMBYTE2(const float* pArray);
    constexpr XMBYTE2(int8_t _x, int8_t _y) : x(_x), y(_y) {}
    explicit XMBYTE2(const int8_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint16_t() const { return v; }
    XMBYTE2& operator=(uint16_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two unsigned normalised 8-bit integers, x in the lowest bits.
struct XMUBYTEN2 {
    union {
        struct {
            uint8_t x;
            uint8_t y;
        };
        uint16_t v;
    };

    XMUBYTEN2() = default;
    constexpr XMUBYTEN2(uint16_t Packed) : v(Packed) {}
    XMUBYTEN2(float _x, float _y);
    explicit XMUBYTEN2(const float* pArray);
    constexpr XMUBYTEN2(uint8_t _x, uint8_t _y) : x(_x), y(_y) {}
    explicit XMUBYTEN2(const uint8_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint16_t() const { return v; }
    XMUBYTEN2& operator=(uint16_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Two unsigned 8-bit integers, x in the lowest bits.
struct XMUBYTE2 {
    union {
        struct {
            uint8_t x;
            uint8_t y;
        };
        uint16_t v;
    };

    XMUBYTE2() = default;
    constexpr XMUBYTE2(uint16_t Packed) : v(Packed) {}
    XMUBYTE2(float _x, float _y);
    explicit XMUBYTE2(const float* pArray);
    constexpr XMUBYTE2(uint8_t _x, uint8_t _y) : x(_x), y(_y) {}
    explicit XMUBYTE2(const uint8_t* pArray) : x(pArray[0]), y(pArray[1]) {}
    operator uint16_t() const { return v; }
    XMUBYTE2& operator=(uint16_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// 5-, 6- and 5-bit unsigned integers, x in the lowest bits.
struct XMU565 {
    union {
        struct {
            uint16_t x : 5;
            uint16_t y : 6;
            uint16_t z : 5;
        };
        uint16_t v;
    };

    XMU565() = default;
    constexpr XMU565(uint16_t Packed) : v(Packed) {}
    XMU565(float _x, float _y, float _z);
    explicit XMU565(const float* pArray);
    operator uint16_t() const { return v; }
    XMU565& operator=(uint16_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four signed normalised 16-bit integers, x in the lowest bits.
struct XMSHORTN4 {
    union {
        struct {
            int16_t x;
            int16_t y;
            int16_t z;
            int16_t w;
        };
        uint64_t v;
    };

    XMSHORTN4() = default;
    constexpr XMSHORTN4(uint64_t Packed) : v(Packed) {}
    XMSHORTN4(float _x, float _y, float _z, float _w);
    explicit XMSHORTN4(const float* pArray);
    constexpr XMSHORTN4(int16_t _x, int16_t _y, int16_t _z, int16_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMSHORTN4(const int16_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint64_t() const { return v; }
    XMSHORTN4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four signed 16-bit integers, x in the lowest bits.
struct XMSHORT4 {
    union {
        struct {
            int16_t x;
            int16_t y;
            int16_t z;
            int16_t w;
        };
        uint64_t v;
    };

    XMSHORT4() = default;
    constexpr XMSHORT4(uint64_t Packed) : v(Packed) {}
    XMSHORT4(float _x, float _y, float _z, float _w);
    explicit XMSHORT4(const float* pArray);
    constexpr XMSHORT4(int16_t _x, int16_t _y, int16_t _z, int16_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMSHORT4(const int16_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint64_t() const { return v; }
    XMSHORT4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four unsigned normalised 16-bit integers, x in the lowest bits.
struct XMUSHORTN4 {
    union {
        struct {
            uint16_t x;
            uint16_t y;
            uint16_t z;
            uint16_t w;
        };
        uint64_t v;
    };

    XMUSHORTN4() = default;
    constexpr XMUSHORTN4(uint64_t Packed) : v(Packed) {}
    XMUSHORTN4(float _x, float _y, float _z, float _w);
    explicit XMUSHORTN4(const float* pArray);
    constexpr XMUSHORTN4(uint16_t _x, uint16_t _y, uint16_t _z, uint16_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMUSHORTN4(const uint16_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint64_t() const { return v; }
    XMUSHORTN4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four unsigned 16-bit integers, x in the lowest bits.
struct XMUSHORT4 {
    union {
        struct {
            uint16_t x;
            uint16_t y;
            uint16_t z;
            uint16_t w;
        };
        uint64_t v;
    };

    XMUSHORT4() = default;
    constexpr XMUSHORT4(uint64_t Packed) : v(Packed) {}
    XMUSHORT4(float _x, float _y, float _z, float _w);
    explicit XMUSHORT4(const float* pArray);
    constexpr XMUSHORT4(uint16_t _x, uint16_t _y, uint16_t _z, uint16_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMUSHORT4(const uint16_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint64_t() const { return v; }
    XMUSHORT4& operator=(uint64_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three signed normalised 10-bit integers and an unsigned normalised 2-bit w, x in the lowest bits.
struct XMXDECN4 {
    union {
        struct {
            int32_t x : 10;
            int32_t y : 10;
            int32_t z : 10;
            uint32_t w : 2;
        };
        uint32_t v;
    };

    XMXDECN4() = default;
    constexpr XMXDECN4(uint32_t Packed) : v(Packed) {}
    XMXDECN4(float _x, float _y, float _z, float _w);
    explicit XMXDECN4(const float* pArray);
    operator uint32_t() const { return v; }
    XMXDECN4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three signed 10-bit integers and an unsigned 2-bit w, x in the lowest bits.
struct XMXDEC4 {
    union {
        struct {
            int32_t x : 10;
            int32_t y : 10;
            int32_t z : 10;
            uint32_t w : 2;
        };
        uint32_t v;
    };

    XMXDEC4() = default;
    constexpr XMXDEC4(uint32_t Packed) : v(Packed) {}
    XMXDEC4(float _x, float _y, float _z, float _w);
    explicit XMXDEC4(const float* pArray);
    operator uint32_t() const { return v; }
    XMXDEC4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three signed normalised 10-bit integers and a signed normalised 2-bit w, x in the lowest bits.
struct XMDECN4 {
    union {
        struct {
            int32_t x : 10;
            int32_t y : 10;
            int32_t z : 10;
            int32_t w : 2;
        };
        uint32_t v;
    };

    XMDECN4() = default;
    constexpr XMDECN4(uint32_t Packed) : v(Packed) {}
    XMDECN4(float _x, float _y, float _z, float _w);
    explicit XMDECN4(const float* pArray);
    operator uint32_t() const { return v; }
    XMDECN4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three signed 10-bit integers and a signed 2-bit w, x in the lowest bits.
struct XMDEC4 {
    union {
        struct {
            int32_t x : 10;
            int32_t y : 10;
            int32_t z : 10;
            int32_t w : 2;
        };
        uint32_t v;
    };

    XMDEC4() = default;
    constexpr XMDEC4(uint32_t Packed) : v(Packed) {}
    XMDEC4(float _x, float _y, float _z, float _w);
    explicit XMDEC4(const float* pArray);
    operator uint32_t() const { return v; }
    XMDEC4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three unsigned normalised 10-bit integers and an unsigned normalised 2-bit w, x in the lowest bits.
struct XMUDECN4 {
    union {
        struct {
            uint32_t x : 10;
            uint32_t y : 10;
            uint32_t z : 10;
            uint32_t w : 2;
        };
        uint32_t v;
    };

    XMUDECN4() = default;
    constexpr XMUDECN4(uint32_t Packed) : v(Packed) {}
    XMUDECN4(float _x, float _y, float _z, float _w);
    explicit XMUDECN4(const float* pArray);
    operator uint32_t() const { return v; }
    XMUDECN4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three unsigned 10-bit integers and an unsigned 2-bit w, x in the lowest bits.
struct XMUDEC4 {
    union {
        struct {
            uint32_t x : 10;
            uint32_t y : 10;
            uint32_t z : 10;
            uint32_t w : 2;
        };
        uint32_t v;
    };

    XMUDEC4() = default;
    constexpr XMUDEC4(uint32_t Packed) : v(Packed) {}
    XMUDEC4(float _x, float _y, float _z, float _w);
    explicit XMUDEC4(const float* pArray);
    operator uint32_t() const { return v; }
    XMUDEC4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four signed normalised 8-bit integers, x in the lowest bits.
struct XMBYTEN4 {
    union {
        struct {
            int8_t x;
            int8_t y;
            int8_t z;
            int8_t w;
        };
        uint32_t v;
    };

    XMBYTEN4() = default;
    constexpr XMBYTEN4(uint32_t Packed) : v(Packed) {}
    XMBYTEN4(float _x, float _y, float _z, float _w);
    explicit XMBYTEN4(const float* pArray);
    constexpr XMBYTEN4(int8_t _x, int8_t _y, int8_t _z, int8_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMBYTEN4(const int8_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint32_t() const { return v; }
    XMBYTEN4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four signed 8-bit integers, x in the lowest bits.
struct XMBYTE4 {
    union {
        struct {
            int8_t x;
            int8_t y;
            int8_t z;
            int8_t w;
        };
        uint32_t v;
    };

    XMBYTE4() = default;
    constexpr XMBYTE4(uint32_t Packed) : v(Packed) {}
    XMBYTE4(float _x, float _y, float _z, float _w);
    explicit XMBYTE4(const float* pArray);
    constexpr XMBYTE4(int8_t _x, int8_t _y, int8_t _z, int8_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMBYTE4(const int8_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint32_t() const { return v; }
    XMBYTE4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four unsigned normalised 8-bit integers, x in the lowest bits.
struct XMUBYTEN4 {
    union {
        struct {
            uint8_t x;
            uint8_t y;
            uint8_t z;
            uint8_t w;
        };
        uint32_t v;
    };

    XMUBYTEN4() = default;
    constexpr XMUBYTEN4(uint32_t Packed) : v(Packed) {}
    XMUBYTEN4(float _x, float _y, float _z, float _w);
    explicit XMUBYTEN4(const float* pArray);
    constexpr XMUBYTEN4(uint8_t _x, uint8_t _y, uint8_t _z, uint8_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMUBYTEN4(const uint8_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint32_t() const { return v; }
    XMUBYTEN4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four unsigned 8-bit integers, x in the lowest bits.
struct XMUBYTE4 {
    union {
        struct {
            uint8_t x;
            uint8_t y;
            uint8_t z;
            uint8_t w;
        };
        uint32_t v;
    };

    XMUBYTE4() = default;
    constexpr XMUBYTE4(uint32_t Packed) : v(Packed) {}
    XMUBYTE4(float _x, float _y, float _z, float _w);
    explicit XMUBYTE4(const float* pArray);
    constexpr XMUBYTE4(uint8_t _x, uint8_t _y, uint8_t _z, uint8_t _w) : x(_x), y(_y), z(_z), w(_w) {}
    explicit XMUBYTE4(const uint8_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
    operator uint32_t() const { return v; }
    XMUBYTE4& operator=(uint32_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Four unsigned 4-bit integers, x in the lowest bits.
struct XMUNIBBLE4 {
    union {
        struct {
            uint16_t x : 4;
            uint16_t y : 4;
            uint16_t z : 4;
            uint16_t w : 4;
        };
        uint16_t v;
    };

    XMUNIBBLE4() = default;
    constexpr XMUNIBBLE4(uint16_t Packed) : v(Packed) {}
    XMUNIBBLE4(float _x, float _y, float _z, float _w);
    explicit XMUNIBBLE4(const float* pArray);
    operator uint16_t() const { return v; }
    XMUNIBBLE4& operator=(uint16_t Packed)
    {
        v = Packed;
        return *this;
    }
};

// Three unsigned 5-bit integers and a 1-bit w, x in the lowest bits.
struct XMU555 {
    union {
        struct {
            uint16_t x : 5;
            uint16_t y : 5;
            uint16_t z : 5;
            uint16_t w : 1;
        };
        uint16_t v;
    };

    XMU555() = default;
    constexpr XMU555(uint16_t Packed) : v(Packed) {}
    XMU555(float _x, float _y, float _z, float _w);
    explicit XMU555(const float* pArray);
    operator uint16_t() const { return v; }
    XMU555& operator=(uint16_t Packed)
    {
        v = Packed;
        return *this;
    }
};

} // namespace DirectX::PackedVector
