// The kit's types, constants and debug check.
#pragma once

#include <emmintrin.h>

#include <cassert>

// Preconditions of the kit's operations are checked in debug builds only, without recovery.
#define XMASSERT(Expression) assert(Expression)

const float XM_PIDIV2 = 1.570796327f;

// One SSE register: x, y, z, w.
typedef __m128 XMVECTOR;
// Vector parameters: the first ones by value (they travel in registers), later ones by reference.
typedef const XMVECTOR FXMVECTOR;
typedef const XMVECTOR& CXMVECTOR;

struct XMMATRIX;
typedef const XMMATRIX& CXMMATRIX;

// Four rows of four floats; r[i] is row i.
struct alignas(16) XMMATRIX
{
    union
    {
        XMVECTOR r[4];
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    XMMATRIX() = default;
    XMMATRIX(FXMVECTOR row0, FXMVECTOR row1, FXMVECTOR row2, CXMVECTOR row3)
        : r{row0, row1, row2, row3}
    {
    }
    XMMATRIX(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : r{_mm_setr_ps(m00, m01, m02, m03), _mm_setr_ps(m10, m11, m12, m13), _mm_setr_ps(m20, m21, m22, m23),
            _mm_setr_ps(m30, m31, m32, m33)}
    {
    }
};

// Storage types: plain floats without alignment, for records and files.
struct XMFLOAT2
{
    float x;
    float y;

    XMFLOAT2() = default;
    XMFLOAT2(float x_, float y_) : x(x_), y(y_) {}
};

struct XMFLOAT3
{
    float x;
    float y;
    float z;

    XMFLOAT3() = default;
    XMFLOAT3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct XMFLOAT4
{
    float x;
    float y;
    float z;
    float w;

    XMFLOAT4() = default;
    XMFLOAT4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct XMFLOAT4X4
{
    union
    {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    XMFLOAT4X4() = default;
    XMFLOAT4X4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
               float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
};
