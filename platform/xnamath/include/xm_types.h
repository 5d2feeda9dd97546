// The kit's register types: XMVECTOR and XMMATRIX on SSE registers, the parameter-passing
// typedefs, and the typed vector constants. One implementation serves both name sets: it lives
// in namespace DirectX, and <xnamath.h> makes it visible under the global names.
#pragma once

#include <emmintrin.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Preconditions of the kit's operations are checked in debug builds only, without recovery.
#define XMASSERT(Expression) assert(Expression)

// Vectors travel in SSE registers on every target the kit builds for: no special convention.
#define XM_CALLCONV
#define XM_ALIGNED_DATA(x) alignas(x)
#define XM_ALIGNED_STRUCT(x) struct alignas(x)
#define XMGLOBALCONST inline const

namespace DirectX {

// One SSE register: x, y, z, w.
typedef __m128 XMVECTOR;

// Vector parameters: the first six by value (they travel in registers), later ones by reference.
typedef const XMVECTOR FXMVECTOR;
typedef const XMVECTOR GXMVECTOR;
typedef const XMVECTOR HXMVECTOR;
typedef const XMVECTOR& CXMVECTOR;

struct XMMATRIX;
typedef const XMMATRIX& FXMMATRIX;
typedef const XMMATRIX& CXMMATRIX;

// Typed views of one register, for constants written as arrays.
struct alignas(16) XMVECTORF32 {
    union {
        float f[4];
        XMVECTOR v;
    };

    operator XMVECTOR() const { return v; }
    operator const float*() const { return f; }
    operator __m128i() const { return _mm_castps_si128(v); }
    operator __m128d() const { return _mm_castps_pd(v); }
};

struct alignas(16) XMVECTORI32 {
    union {
        int32_t i[4];
        XMVECTOR v;
    };

    operator XMVECTOR() const { return v; }
    operator __m128i() const { return _mm_castps_si128(v); }
    operator __m128d() const { return _mm_castps_pd(v); }
};

struct alignas(16) XMVECTORU8 {
    union {
        uint8_t u[16];
        XMVECTOR v;
    };

    operator XMVECTOR() const { return v; }
    operator __m128i() const { return _mm_castps_si128(v); }
    operator __m128d() const { return _mm_castps_pd(v); }
};

struct alignas(16) XMVECTORU32 {
    union {
        uint32_t u[4];
        XMVECTOR v;
    };

    operator XMVECTOR() const { return v; }
    operator __m128i() const { return _mm_castps_si128(v); }
    operator __m128d() const { return _mm_castps_pd(v); }
};

namespace xmkit {

template <class C>
constexpr bool IsVectorConstant = std::is_same_v<C, XMVECTORF32> || std::is_same_v<C, XMVECTORI32> ||
                                  std::is_same_v<C, XMVECTORU8> || std::is_same_v<C, XMVECTORU32>;

} // namespace xmkit

// The compiler's own vector arithmetic covers XMVECTOR with XMVECTOR and with float; these
// let the typed constants take part, as they convert to XMVECTOR.
template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator+(FXMVECTOR V, const C& constant)
{
    return _mm_add_ps(V, constant.v);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator+(const C& constant, FXMVECTOR V)
{
    return _mm_add_ps(constant.v, V);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator-(FXMVECTOR V, const C& constant)
{
    return _mm_sub_ps(V, constant.v);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator-(const C& constant, FXMVECTOR V)
{
    return _mm_sub_ps(constant.v, V);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator*(FXMVECTOR V, const C& constant)
{
    return _mm_mul_ps(V, constant.v);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator*(const C& constant, FXMVECTOR V)
{
    return _mm_mul_ps(constant.v, V);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator*(const C& constant, float S)
{
    return _mm_mul_ps(constant.v, _mm_set1_ps(S));
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator*(float S, const C& constant)
{
    return _mm_mul_ps(_mm_set1_ps(S), constant.v);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator/(FXMVECTOR V, const C& constant)
{
    return _mm_div_ps(V, constant.v);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator/(const C& constant, FXMVECTOR V)
{
    return _mm_div_ps(constant.v, V);
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR operator/(const C& constant, float S)
{
    return _mm_div_ps(constant.v, _mm_set1_ps(S));
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR& operator+=(XMVECTOR& V, const C& constant)
{
    return V = V + constant;
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR& operator-=(XMVECTOR& V, const C& constant)
{
    return V = V - constant;
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR& operator*=(XMVECTOR& V, const C& constant)
{
    return V = V * constant;
}

template <class C, std::enable_if_t<xmkit::IsVectorConstant<C>, int> = 0>
inline XMVECTOR& operator/=(XMVECTOR& V, const C& constant)
{
    return V = V / constant;
}

// Four rows of four floats; r[i] is row i, and points are row vectors multiplied on the left.
struct alignas(16) XMMATRIX {
    union {
        XMVECTOR r[4];
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    XMMATRIX() = default;
    XMMATRIX(FXMVECTOR row0, FXMVECTOR row1, FXMVECTOR row2, CXMVECTOR row3) : r {row0, row1, row2, row3} {}
    XMMATRIX(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
             float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : r {_mm_setr_ps(m00, m01, m02, m03), _mm_setr_ps(m10, m11, m12, m13), _mm_setr_ps(m20, m21, m22, m23),
             _mm_setr_ps(m30, m31, m32, m33)}
    {
    }
    // Sixteen floats, row by row.
    explicit XMMATRIX(const float* pArray)
        : r {_mm_loadu_ps(pArray), _mm_loadu_ps(pArray + 4), _mm_loadu_ps(pArray + 8), _mm_loadu_ps(pArray + 12)}
    {
    }

    float operator()(size_t row, size_t column) const { return m[row][column]; }
    float& operator()(size_t row, size_t column) { return m[row][column]; }

    XMMATRIX operator+() const { return *this; }
    XMMATRIX operator-() const;

    XMMATRIX& operator+=(FXMMATRIX other);
    XMMATRIX& operator-=(FXMMATRIX other);
    XMMATRIX& operator*=(FXMMATRIX other);
    XMMATRIX& operator*=(float scale);
    XMMATRIX& operator/=(float divisor);

    XMMATRIX operator+(FXMMATRIX other) const;
    XMMATRIX operator-(FXMMATRIX other) const;
    XMMATRIX operator*(FXMMATRIX other) const;
    XMMATRIX operator*(float scale) const;
    XMMATRIX operator/(float divisor) const;

    friend XMMATRIX operator*(float scale, FXMMATRIX matrix);
};

} // namespace DirectX
