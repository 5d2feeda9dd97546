// Loads of the storage types into registers and stores back. Missing components load as 0
// (w of a 3-component load too); the ...A forms require 16-byte aligned records.
#pragma once

#include "xm_storage.h"
#include "xm_types.h"

#include <cstdint>
#include <cstring>

namespace DirectX {

namespace xmkit {

// Records move between memory and registers here by two routes. Partial records go through
// LoadLanes and StoreLanes, which copy exactly the bytes asked for by way of an aligned four-lane
// buffer, while full four-float rows use the SSE load and store instructions directly. The integer
// forms either keep the bits (XMLoadInt, XMStoreInt and their kin) or convert by value through
// SignedToFloat, UnsignedToFloat, FloatToSigned and FloatToUnsigned. Matrix loads fill in the
// identity's missing elements, and matrix stores drop whatever the record has no room for.
inline bool Aligned16(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

// The first `count` 32-bit values at p, the rest zero.
inline XMVECTOR LoadLanes(const void* p, size_t count)
{
    // count must be at most 4. The zeros here are what the missing components load as.
    alignas(16) uint32_t u[4] = {0, 0, 0, 0};
    // Copying bytes needs no alignment and reads nothing past the record, so a 12-byte record at
    // the end of a buffer can be loaded.
    std::memcpy(u, p, count * 4);
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(u)));
}

// Only count * 4 bytes are written, so memory after a two- or three-component record keeps its
// contents.
inline void StoreLanes(void* p, FXMVECTOR v, size_t count)
{
    alignas(16) uint32_t u[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(u), _mm_castps_si128(v));
    std::memcpy(p, u, count * 4);
}

inline XMVECTOR SignedToFloat(const int32_t* p, size_t count)
{
    // Values beyond 24 significant bits are rounded, as float cannot hold them: 16777217 becomes
    // 16777216. Missing integer lanes are 0 and convert to 0.0f.
    return _mm_cvtepi32_ps(_mm_castps_si128(LoadLanes(p, count)));
}

inline XMVECTOR UnsignedToFloat(const uint32_t* p, size_t count)
{
    float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Converted one at a time because the SSE2 instruction used for signed values would read
    // 0x80000000 as -2147483648 instead of 2147483648.
    for (size_t i = 0; i < count; ++i)
        f[i] = static_cast<float>(p[i]);
    return _mm_loadu_ps(f);
}

// Truncated toward zero and saturated to the integer range; NaN stores as 0.
inline void FloatToSigned(int32_t* p, FXMVECTOR v, size_t count)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    for (size_t i = 0; i < count; ++i) {
        // NaN has to be caught first: it fails both range tests below and would reach the cast,
        // which is undefined for it. With the tests in this order -2.7 stores as -2 and 3e9 as
        // INT32_MAX.
        if (!(f[i] == f[i]))
            p[i] = 0;
        else if (f[i] >= 2147483648.0f)
            p[i] = INT32_MAX;
        else if (f[i] <= -2147483648.0f)
            p[i] = INT32_MIN;
        else
            p[i] = static_cast<int32_t>(f[i]);
    }
}

// Truncates and saturates to the unsigned range: 0.9 stores as 0, -3.5 as 0 and 5e9 as UINT32_MAX.
inline void FloatToUnsigned(uint32_t* p, FXMVECTOR v, size_t count)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    for (size_t i = 0; i < count; ++i) {
        // Written as a negated comparison so that NaN, for which f > 0 is false, is stored as 0
        // along with zero and negative values.
        if (!(f[i] > 0.0f))
            p[i] = 0;
        else if (f[i] >= 4294967296.0f)
            p[i] = UINT32_MAX;
        else
            p[i] = static_cast<uint32_t>(f[i]);
    }
}

} // namespace xmkit

// Integer bits, not converted.

inline XMVECTOR XM_CALLCONV XMLoadInt(const uint32_t* pSource)
{
    // The value lands in x as raw bits, so an integer 1 is not 1.0f in the register; XMLoadUInt2
    // and its relatives convert instead.
    return xmkit::LoadLanes(pSource, 1);
}

inline XMVECTOR XM_CALLCONV XMLoadInt2(const uint32_t* pSource)
{
    return xmkit::LoadLanes(pSource, 2);
}

inline XMVECTOR XM_CALLCONV XMLoadInt2A(const uint32_t* pSource)
{
    // The assertion enforces the contract of the A form; the byte copy that follows would work at
    // any address.
    XMASSERT(xmkit::Aligned16(pSource));
    return xmkit::LoadLanes(pSource, 2);
}

inline XMVECTOR XM_CALLCONV XMLoadInt3(const uint32_t* pSource)
{
    return xmkit::LoadLanes(pSource, 3);
}

inline XMVECTOR XM_CALLCONV XMLoadInt3A(const uint32_t* pSource)
{
    XMASSERT(xmkit::Aligned16(pSource));
    return xmkit::LoadLanes(pSource, 3);
}

inline XMVECTOR XM_CALLCONV XMLoadInt4(const uint32_t* pSource)
{
    return xmkit::LoadLanes(pSource, 4);
}

inline XMVECTOR XM_CALLCONV XMLoadInt4A(const uint32_t* pSource)
{
    XMASSERT(xmkit::Aligned16(pSource));
    // Unlike the two- and three-component A forms, this uses an aligned instruction, which faults
    // on an address that is not a multiple of 16.
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(pSource)));
}

inline void XM_CALLCONV XMStoreInt(uint32_t* pDestination, FXMVECTOR V)
{
    xmkit::StoreLanes(pDestination, V, 1);
}

inline void XM_CALLCONV XMStoreInt2(uint32_t* pDestination, FXMVECTOR V)
{
    xmkit::StoreLanes(pDestination, V, 2);
}

inline void XM_CALLCONV XMStoreInt2A(uint32_t* pDestination, FXMVECTOR V)
{
    XMASSERT(xmkit::Aligned16(pDestination));
    xmkit::StoreLanes(pDestination, V, 2);
}

inline void XM_CALLCONV XMStoreInt3(uint32_t* pDestination, FXMVECTOR V)
{
    xmkit::StoreLanes(pDestination, V, 3);
}

inline void XM_CALLCONV XMStoreInt3A(uint32_t* pDestination, FXMVECTOR V)
{
    XMASSERT(xmkit::Aligned16(pDestination));
    xmkit::StoreLanes(pDestination, V, 3);
}

inline void XM_CALLCONV XMStoreInt4(uint32_t* pDestination, FXMVECTOR V)
{
    xmkit::StoreLanes(pDestination, V, 4);
}

inline void XM_CALLCONV XMStoreInt4A(uint32_t* pDestination, FXMVECTOR V)
{
    XMASSERT(xmkit::Aligned16(pDestination));
    // An aligned store, so a misaligned destination faults here.
    _mm_store_si128(reinterpret_cast<__m128i*>(pDestination), _mm_castps_si128(V));
}

// Floats.

inline XMVECTOR XM_CALLCONV XMLoadFloat(const float* pSource)
{
    // Sets x and clears y, z and w.
    return _mm_load_ss(pSource);
}

inline XMVECTOR XM_CALLCONV XMLoadFloat2(const XMFLOAT2* pSource)
{
    // Floats take the same bit copy as integers, so no value is altered on the way, NaN payloads
    // included.
    return xmkit::LoadLanes(pSource, 2);
}

inline XMVECTOR XM_CALLCONV XMLoadFloat2A(const XMFLOAT2A* pSource)
{
    return xmkit::LoadLanes(pSource, 2);
}

inline XMVECTOR XM_CALLCONV XMLoadFloat3(const XMFLOAT3* pSource)
{
    return xmkit::LoadLanes(pSource, 3);
}

inline XMVECTOR XM_CALLCONV XMLoadFloat3A(const XMFLOAT3A* pSource)
{
    return xmkit::LoadLanes(pSource, 3);
}

inline XMVECTOR XM_CALLCONV XMLoadFloat4(const XMFLOAT4* pSource)
{
    // Reads four consecutive floats starting at x, so it relies on x, y, z and w lying next to
    // each other. XMLoadFloat4A does the same but needs a 16-byte boundary.
    return _mm_loadu_ps(&pSource->x);
}

inline XMVECTOR XM_CALLCONV XMLoadFloat4A(const XMFLOAT4A* pSource)
{
    return _mm_load_ps(&pSource->x);
}

inline void XM_CALLCONV XMStoreFloat(float* pDestination, FXMVECTOR V)
{
    // Writes the x lane only.
    _mm_store_ss(pDestination, V);
}

inline void XM_CALLCONV XMStoreFloat2(XMFLOAT2* pDestination, FXMVECTOR V)
{
    xmkit::StoreLanes(pDestination, V, 2);
}

inline void XM_CALLCONV XMStoreFloat2A(XMFLOAT2A* pDestination, FXMVECTOR V)
{
    xmkit::StoreLanes(pDestination, V, 2);
}

inline void XM_CALLCONV XMStoreFloat3(XMFLOAT3* pDestination, FXMVECTOR V)
{
    // Writes 12 bytes and leaves w out, so whatever follows the record is untouched.
    xmkit::StoreLanes(pDestination, V, 3);
}

inline void XM_CALLCONV XMStoreFloat3A(XMFLOAT3A* pDestination, FXMVECTOR V)
{
    xmkit::StoreLanes(pDestination, V, 3);
}

inline void XM_CALLCONV XMStoreFloat4(XMFLOAT4* pDestination, FXMVECTOR V)
{
    _mm_storeu_ps(&pDestination->x, V);
}

inline void XM_CALLCONV XMStoreFloat4A(XMFLOAT4A* pDestination, FXMVECTOR V)
{
    _mm_store_ps(&pDestination->x, V);
}

// Signed and unsigned integers converted to and from float.

inline XMVECTOR XM_CALLCONV XMLoadSInt2(const XMINT2* pSource)
{
    // The address of x stands for the whole record: the helper goes on to read the components
    // after it, which must be contiguous.
    return xmkit::SignedToFloat(&pSource->x, 2);
}

inline XMVECTOR XM_CALLCONV XMLoadSInt3(const XMINT3* pSource)
{
    return xmkit::SignedToFloat(&pSource->x, 3);
}

inline XMVECTOR XM_CALLCONV XMLoadSInt4(const XMINT4* pSource)
{
    return xmkit::SignedToFloat(&pSource->x, 4);
}

inline XMVECTOR XM_CALLCONV XMLoadUInt2(const XMUINT2* pSource)
{
    return xmkit::UnsignedToFloat(&pSource->x, 2);
}

inline XMVECTOR XM_CALLCONV XMLoadUInt3(const XMUINT3* pSource)
{
    return xmkit::UnsignedToFloat(&pSource->x, 3);
}

inline XMVECTOR XM_CALLCONV XMLoadUInt4(const XMUINT4* pSource)
{
    return xmkit::UnsignedToFloat(&pSource->x, 4);
}

inline void XM_CALLCONV XMStoreSInt2(XMINT2* pDestination, FXMVECTOR V)
{
    // Fractions are dropped, not rounded: 1.9 stores as 1.
    xmkit::FloatToSigned(&pDestination->x, V, 2);
}

inline void XM_CALLCONV XMStoreSInt3(XMINT3* pDestination, FXMVECTOR V)
{
    xmkit::FloatToSigned(&pDestination->x, V, 3);
}

inline void XM_CALLCONV XMStoreSInt4(XMINT4* pDestination, FXMVECTOR V)
{
    xmkit::FloatToSigned(&pDestination->x, V, 4);
}

inline void XM_CALLCONV XMStoreUInt2(XMUINT2* pDestination, FXMVECTOR V)
{
    // Negative components become 0 instead of wrapping to large values.
    xmkit::FloatToUnsigned(&pDestination->x, V, 2);
}

inline void XM_CALLCONV XMStoreUInt3(XMUINT3* pDestination, FXMVECTOR V)
{
    xmkit::FloatToUnsigned(&pDestination->x, V, 3);
}

inline void XM_CALLCONV XMStoreUInt4(XMUINT4* pDestination, FXMVECTOR V)
{
    xmkit::FloatToUnsigned(&pDestination->x, V, 4);
}

// Matrices: missing rows and columns are those of the identity.

inline XMMATRIX XM_CALLCONV XMLoadFloat3x3(const XMFLOAT3X3* pSource)
{
    // The added fourth row and column make this a rotation or scale with no translation.
    return XMMATRIX(pSource->_11, pSource->_12, pSource->_13, 0.0f, pSource->_21, pSource->_22, pSource->_23, 0.0f,
                    pSource->_31, pSource->_32, pSource->_33, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMLoadFloat4x3(const XMFLOAT4X3* pSource)
{
    // The record's fourth row is the translation, and the added fourth column (0, 0, 0, 1) keeps
    // the matrix affine.
    return XMMATRIX(pSource->_11, pSource->_12, pSource->_13, 0.0f, pSource->_21, pSource->_22, pSource->_23, 0.0f,
                    pSource->_31, pSource->_32, pSource->_33, 0.0f, pSource->_41, pSource->_42, pSource->_43, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMLoadFloat4x3A(const XMFLOAT4X3A* pSource)
{
    return XMLoadFloat4x3(pSource);
}

// Three rows of four hold the transposed affine matrix.
inline XMMATRIX XM_CALLCONV XMLoadFloat3x4(const XMFLOAT3X4* pSource)
{
    // Each matrix row is gathered from a column of the record, so _14, _24 and _34 end up as the
    // translation in the fourth row.
    return XMMATRIX(pSource->_11, pSource->_21, pSource->_31, 0.0f, pSource->_12, pSource->_22, pSource->_32, 0.0f,
                    pSource->_13, pSource->_23, pSource->_33, 0.0f, pSource->_14, pSource->_24, pSource->_34, 1.0f);
}

inline XMMATRIX XM_CALLCONV XMLoadFloat3x4A(const XMFLOAT3X4A* pSource)
{
    return XMLoadFloat3x4(pSource);
}

inline XMMATRIX XM_CALLCONV XMLoadFloat4x4(const XMFLOAT4X4* pSource)
{
    // Unaligned loads, since a plain XMFLOAT4X4 promises no 16-byte boundary; XMLoadFloat4x4A
    // relies on one for all four rows.
    return XMMATRIX(_mm_loadu_ps(pSource->m[0]), _mm_loadu_ps(pSource->m[1]), _mm_loadu_ps(pSource->m[2]),
                    _mm_loadu_ps(pSource->m[3]));
}

inline XMMATRIX XM_CALLCONV XMLoadFloat4x4A(const XMFLOAT4X4A* pSource)
{
    return XMMATRIX(_mm_load_ps(pSource->m[0]), _mm_load_ps(pSource->m[1]), _mm_load_ps(pSource->m[2]),
                    _mm_load_ps(pSource->m[3]));
}

inline void XM_CALLCONV XMStoreFloat3x3(XMFLOAT3X3* pDestination, FXMMATRIX M)
{
    // Translation and the fourth column are discarded, so loading the record back gives only the
    // upper 3 x 3.
    for (int row = 0; row < 3; ++row)
        xmkit::StoreLanes(pDestination->m[row], M.r[row], 3);
}

inline void XM_CALLCONV XMStoreFloat4x3(XMFLOAT4X3* pDestination, FXMMATRIX M)
{
    // The fourth column is not stored. Only a matrix whose fourth column is (0, 0, 0, 1) comes
    // back unchanged from XMLoadFloat4x3; a projection does not.
    for (int row = 0; row < 4; ++row)
        xmkit::StoreLanes(pDestination->m[row], M.r[row], 3);
}

inline void XM_CALLCONV XMStoreFloat4x3A(XMFLOAT4X3A* pDestination, FXMMATRIX M)
{
    XMStoreFloat4x3(pDestination, M);
}

inline void XM_CALLCONV XMStoreFloat3x4(XMFLOAT3X4* pDestination, FXMMATRIX M)
{
    // The indices are swapped to transpose while storing: column 3 of the record receives the
    // fourth row of M, its translation. The fourth column of M is dropped.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            pDestination->m[row][column] = M.m[column][row];
}

inline void XM_CALLCONV XMStoreFloat3x4A(XMFLOAT3X4A* pDestination, FXMMATRIX M)
{
    XMStoreFloat3x4(pDestination, M);
}

inline void XM_CALLCONV XMStoreFloat4x4(XMFLOAT4X4* pDestination, FXMMATRIX M)
{
    for (int row = 0; row < 4; ++row)
        _mm_storeu_ps(pDestination->m[row], M.r[row]);
}

inline void XM_CALLCONV XMStoreFloat4x4A(XMFLOAT4X4A* pDestination, FXMMATRIX M)
{
    // Each row is 16 bytes, so an aligned record puts all four rows on the boundary this store
    // needs.
    for (int row = 0; row < 4; ++row)
        _mm_store_ps(pDestination->m[row], M.r[row]);
}

} // namespace DirectX
