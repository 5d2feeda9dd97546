// Storage types: plain floats and integers without the register's alignment, for records and
// files; the ...A forms are the same records on 16-byte boundaries, for the aligned loads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DirectX {

// Plain records that hold vectors and matrices in memory as 4-byte floats or integers with no gaps
// between them. The constructors fill them from separate values or from a raw array, and the
// matrices overlay named elements and row-and-column arrays on the same bytes through a union. A
// defaulted constructor leaves the members unset in a declaration such as "XMFLOAT2 v;", while
// "XMFLOAT2 v{}" zeroes them. Each type with the A suffix derives from its plain form and adds
// only the alignment, so it can be passed wherever the plain form is expected, but not the other
// way round.
struct XMFLOAT2 {
    float x;
    float y;

    XMFLOAT2() = default;
    constexpr XMFLOAT2(float x_, float y_) : x(x_), y(y_) {}
    // Reads two consecutive floats with no null or length check; explicit keeps a bare float
    // pointer from converting silently.
    explicit XMFLOAT2(const float* pArray) : x(pArray[0]), y(pArray[1]) {}
};

// The alignment also rounds the size up from 8 to 16 bytes, so arrays of this type step by 16 and
// do not match a packed XMFLOAT2 array.
struct alignas(16) XMFLOAT2A : public XMFLOAT2 {
    using XMFLOAT2::XMFLOAT2;
    XMFLOAT2A() = default;
};

struct XMINT2 {
    int32_t x;
    int32_t y;

    XMINT2() = default;
    constexpr XMINT2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    explicit XMINT2(const int32_t* pArray) : x(pArray[0]), y(pArray[1]) {}
};

struct XMUINT2 {
    uint32_t x;
    uint32_t y;

    XMUINT2() = default;
    // In the parenthesised form a negative argument wraps modulo 2^32: XMUINT2(-1, 0) stores
    // 4294967295 in x.
    constexpr XMUINT2(uint32_t x_, uint32_t y_) : x(x_), y(y_) {}
    explicit XMUINT2(const uint32_t* pArray) : x(pArray[0]), y(pArray[1]) {}
};

// Takes 12 bytes, so a 16-byte read from its address runs 4 bytes past the end.
struct XMFLOAT3 {
    float x;
    float y;
    float z;

    XMFLOAT3() = default;
    constexpr XMFLOAT3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit XMFLOAT3(const float* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]) {}
};

// Padded from 12 to 16 bytes: a full register read stays inside the object, but its last 4 bytes
// are padding with no defined value.
struct alignas(16) XMFLOAT3A : public XMFLOAT3 {
    using XMFLOAT3::XMFLOAT3;
    XMFLOAT3A() = default;
};

struct XMINT3 {
    int32_t x;
    int32_t y;
    int32_t z;

    XMINT3() = default;
    constexpr XMINT3(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
    explicit XMINT3(const int32_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]) {}
};

struct XMUINT3 {
    uint32_t x;
    uint32_t y;
    uint32_t z;

    XMUINT3() = default;
    constexpr XMUINT3(uint32_t x_, uint32_t y_, uint32_t z_) : x(x_), y(y_), z(z_) {}
    explicit XMUINT3(const uint32_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]) {}
};

struct XMFLOAT4 {
    float x;
    float y;
    float z;
    float w;

    XMFLOAT4() = default;
    constexpr XMFLOAT4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit XMFLOAT4(const float* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
};

// Already 16 bytes in the plain form, so only the address requirement changes, not the size or
// array stride.
struct alignas(16) XMFLOAT4A : public XMFLOAT4 {
    using XMFLOAT4::XMFLOAT4;
    XMFLOAT4A() = default;
};

struct XMINT4 {
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t w;

    XMINT4() = default;
    constexpr XMINT4(int32_t x_, int32_t y_, int32_t z_, int32_t w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit XMINT4(const int32_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
};

struct XMUINT4 {
    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint32_t w;

    XMUINT4() = default;
    constexpr XMUINT4(uint32_t x_, uint32_t y_, uint32_t z_, uint32_t w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit XMUINT4(const uint32_t* pArray) : x(pArray[0]), y(pArray[1]), z(pArray[2]), w(pArray[3]) {}
};

struct XMFLOAT3X3 {
    union {
        // The names count from 1 and the array from 0, so _23 is m[1][2].
        struct {
            float _11, _12, _13;
            float _21, _22, _23;
            float _31, _32, _33;
        };
        float m[3][3];
    };

    XMFLOAT3X3() = default;
    constexpr XMFLOAT3X3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22)
        : m {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }
    explicit XMFLOAT3X3(const float* pArray)
    {
        // Row by row: index 5 gives 5 / 3 = 1 and 5 % 3 = 2, so pArray[5] lands in m[1][2]. Nine
        // floats must be readable.
        for (size_t i = 0; i < 9; ++i)
            m[i / 3][i % 3] = pArray[i];
    }

    float operator()(size_t row, size_t column) const { return m[row][column]; }
    // Returns a reference into this object, so it can be assigned through; neither index is
    // checked against the bounds.
    float& operator()(size_t row, size_t column) { return m[row][column]; }
};

// Four rows of three: the fourth column of an affine matrix (0, 0, 0, 1) left out.
struct XMFLOAT4X3 {
    union {
        struct {
            float _11, _12, _13;
            float _21, _22, _23;
            float _31, _32, _33;
            float _41, _42, _43;
        };
        float m[4][3];
        // The same 48 bytes as m in row order: f[9] to f[11] are the fourth row, _41 to _43.
        float f[12];
    };

    XMFLOAT4X3() = default;
    constexpr XMFLOAT4X3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22, float m30, float m31, float m32)
        : m {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}, {m30, m31, m32}}
    {
    }
    explicit XMFLOAT4X3(const float* pArray)
    {
        for (size_t i = 0; i < 12; ++i)
            f[i] = pArray[i];
    }

    float operator()(size_t row, size_t column) const { return m[row][column]; }
    float& operator()(size_t row, size_t column) { return m[row][column]; }
};

struct alignas(16) XMFLOAT4X3A : public XMFLOAT4X3 {
    using XMFLOAT4X3::XMFLOAT4X3;
    XMFLOAT4X3A() = default;
};

// Three rows of four: an affine matrix stored transposed, as shader constants often take it.
struct XMFLOAT3X4 {
    // Being transposed, it holds at row r, column c what XMFLOAT4X3 holds at row c, column r: _41
    // there is _14 here. Both have twelve floats, so copying f across would compile yet scramble
    // the matrix.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
        };
        float m[3][4];
        float f[12];
    };

    XMFLOAT3X4() = default;
    constexpr XMFLOAT3X4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23)
        : m {{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}}
    {
    }
    explicit XMFLOAT3X4(const float* pArray)
    {
        // Twelve floats, already in this type's row order and not transposed on the way in:
        // pArray[3] becomes _14.
        for (size_t i = 0; i < 12; ++i)
            f[i] = pArray[i];
    }

    float operator()(size_t row, size_t column) const { return m[row][column]; }
    float& operator()(size_t row, size_t column) { return m[row][column]; }
};

struct alignas(16) XMFLOAT3X4A : public XMFLOAT3X4 {
    using XMFLOAT3X4::XMFLOAT3X4;
    XMFLOAT3X4A() = default;
};

struct XMFLOAT4X4 {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    XMFLOAT4X4() = default;
    constexpr XMFLOAT4X4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m {{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
    explicit XMFLOAT4X4(const float* pArray)
    {
        // Four to a row: pArray[6] goes to m[1][2], and pArray[12] starts the last row.
        for (size_t i = 0; i < 16; ++i)
            m[i / 4][i % 4] = pArray[i];
    }

    float operator()(size_t row, size_t column) const { return m[row][column]; }
    float& operator()(size_t row, size_t column) { return m[row][column]; }
};

struct alignas(16) XMFLOAT4X4A : public XMFLOAT4X4 {
    using XMFLOAT4X4::XMFLOAT4X4;
    XMFLOAT4X4A() = default;
};

} // namespace DirectX
