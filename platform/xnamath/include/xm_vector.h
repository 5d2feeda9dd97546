// Making vectors, reading and writing their components, and rearranging them.
#pragma once

#include "xm_constants.h"
#include "xm_detail.h"
#include "xm_types.h"

namespace DirectX {

// Builds four-component vectors, reads and replaces single components, and rearranges or combines
// components bit by bit. Values go in and out either as floats or as raw 32-bit integers; the
// integer forms reinterpret bits and do not convert numbers. The pointer forms and the
// per-component forms are thin layers over the by-index and by-value functions, and the template
// forms check their indices at compile time before using the same semantics. XMVectorSelectControl
// makes the masks that XMVectorSelect consumes, and XMVectorInsert chains a rotation with both.
// The functions keep no state and return new vectors, so inputs are left unchanged.
inline XMVECTOR XM_CALLCONV XMVectorZero()
{
    return _mm_setzero_ps();
}

// The setr form takes its arguments from the lowest lane upward, so x lands in lane 0, where
// XMVectorGetX reads it.
inline XMVECTOR XM_CALLCONV XMVectorSet(float x, float y, float z, float w)
{
    return _mm_setr_ps(x, y, z, w);
}

// Stores the four integers as bits: 0x3F800000 reads back as 1.0f through the float getters, while
// the integer 1 reads back as a tiny denormal.
inline XMVECTOR XM_CALLCONV XMVectorSetInt(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    return xmkit::Ints(x, y, z, w);
}

inline XMVECTOR XM_CALLCONV XMVectorReplicate(float Value)
{
    return _mm_set1_ps(Value);
}

// Reads one float, so pValue needs float alignment only, not the 16 bytes of a full register load.
inline XMVECTOR XM_CALLCONV XMVectorReplicatePtr(const float* pValue)
{
    return _mm_load1_ps(pValue);
}

inline XMVECTOR XM_CALLCONV XMVectorReplicateInt(uint32_t Value)
{
    return xmkit::IntsAll(Value);
}

inline XMVECTOR XM_CALLCONV XMVectorReplicateIntPtr(const uint32_t* pValue)
{
    return xmkit::IntsAll(*pValue);
}

// All bits set in each component, the "true" of a comparison mask. Read as a float this pattern is
// a NaN, so test it with integer or bitwise operations, not with a float equality.
inline XMVECTOR XM_CALLCONV XMVectorTrueInt()
{
    return xmkit::IntsAll(0xFFFFFFFFu);
}

inline XMVECTOR XM_CALLCONV XMVectorFalseInt()
{
    return _mm_setzero_ps();
}

inline XMVECTOR XM_CALLCONV XMVectorSplatX(FXMVECTOR V)
{
    return xmkit::Splat<0>(V);
}

inline XMVECTOR XM_CALLCONV XMVectorSplatY(FXMVECTOR V)
{
    return xmkit::Splat<1>(V);
}

inline XMVECTOR XM_CALLCONV XMVectorSplatZ(FXMVECTOR V)
{
    return xmkit::Splat<2>(V);
}

inline XMVECTOR XM_CALLCONV XMVectorSplatW(FXMVECTOR V)
{
    return xmkit::Splat<3>(V);
}

inline XMVECTOR XM_CALLCONV XMVectorSplatOne()
{
    return _mm_set1_ps(1.0f);
}

// Exponent bits all ones with a zero mantissa is +infinity in IEEE single precision.
inline XMVECTOR XM_CALLCONV XMVectorSplatInfinity()
{
    return xmkit::IntsAll(0x7F800000);
}

// The exponent is all ones and the top mantissa bit is set, which makes the NaN quiet. It compares
// unequal to everything, itself included.
inline XMVECTOR XM_CALLCONV XMVectorSplatQNaN()
{
    return xmkit::IntsAll(0x7FC00000);
}

// The smallest e with 1 + e != 1.
inline XMVECTOR XM_CALLCONV XMVectorSplatEpsilon()
{
    // The bit pattern of 2^-23, about 1.19e-7: the gap between 1.0f and the next larger float.
    return xmkit::IntsAll(0x34000000);
}

// Only bit 31 of each component, which as a float is -0.0f. XOR with it flips signs; AND-NOT with
// it clears them.
inline XMVECTOR XM_CALLCONV XMVectorSplatSignMask()
{
    return xmkit::IntsAll(0x80000000u);
}

// Each component 1.0f where its argument is non-zero, else 0.0f.
inline XMVECTOR XM_CALLCONV XMVectorSetBinaryConstant(uint32_t C0, uint32_t C1, uint32_t C2, uint32_t C3)
{
    // Despite its name, this mask is all ones where the argument equals zero. The and-not below
    // therefore clears those components and keeps 1.0f in the others: (5, 0, 1, 0) gives (1, 0, 1,
    // 0).
    const XMVECTOR nonZero = _mm_castsi128_ps(
        _mm_cmpeq_epi32(_mm_castps_si128(xmkit::Ints(C0, C1, C2, C3)), _mm_setzero_si128()));
    return _mm_andnot_ps(nonZero, _mm_set1_ps(1.0f));
}

// IntConstant / 2^DivExponent in every component; IntConstant in [-16, 15], DivExponent < 32.
inline XMVECTOR XM_CALLCONV XMVectorSplatConstant(int32_t IntConstant, uint32_t DivExponent)
{
    XMASSERT(IntConstant >= -16 && IntConstant <= 15);
    XMASSERT(DivExponent < 32);
    // The 64-bit shift keeps 2^31 positive for the largest exponent. Dividing such a small integer
    // by a power of two is exact: 3 with exponent 2 gives 0.75f.
    return _mm_set1_ps(static_cast<float>(IntConstant) / static_cast<float>(1ull << DivExponent));
}

// Fills the components with the integer itself, not with its float value. A negative argument
// becomes its two's complement pattern, so -1 gives 0xFFFFFFFF, the same as XMVectorTrueInt.
inline XMVECTOR XM_CALLCONV XMVectorSplatConstantInt(int32_t IntConstant)
{
    XMASSERT(IntConstant >= -16 && IntConstant <= 15);
    return xmkit::IntsAll(static_cast<uint32_t>(IntConstant));
}

// Components as floats.

inline float XM_CALLCONV XMVectorGetByIndex(FXMVECTOR V, size_t i)
{
    XMASSERT(i < 4);
    return xmkit::Lane(V, i);
}

// Lane 0 can be read straight from the register; the Y, Z and W getters first splat their
// component so that it reaches lane 0.
inline float XM_CALLCONV XMVectorGetX(FXMVECTOR V)
{
    return _mm_cvtss_f32(V);
}

inline float XM_CALLCONV XMVectorGetY(FXMVECTOR V)
{
    return _mm_cvtss_f32(xmkit::Splat<1>(V));
}

inline float XM_CALLCONV XMVectorGetZ(FXMVECTOR V)
{
    return _mm_cvtss_f32(xmkit::Splat<2>(V));
}

inline float XM_CALLCONV XMVectorGetW(FXMVECTOR V)
{
    return _mm_cvtss_f32(xmkit::Splat<3>(V));
}

// Writes one float only, so f needs no vector alignment.
inline void XM_CALLCONV XMVectorGetByIndexPtr(float* f, FXMVECTOR V, size_t i)
{
    XMASSERT(f != nullptr && i < 4);
    *f = xmkit::Lane(V, i);
}

inline void XM_CALLCONV XMVectorGetXPtr(float* x, FXMVECTOR V)
{
    *x = XMVectorGetX(V);
}

inline void XM_CALLCONV XMVectorGetYPtr(float* y, FXMVECTOR V)
{
    *y = XMVectorGetY(V);
}

inline void XM_CALLCONV XMVectorGetZPtr(float* z, FXMVECTOR V)
{
    *z = XMVectorGetZ(V);
}

inline void XM_CALLCONV XMVectorGetWPtr(float* w, FXMVECTOR V)
{
    *w = XMVectorGetW(V);
}

// Components as 32-bit integers: the same bits.

inline uint32_t XM_CALLCONV XMVectorGetIntByIndex(FXMVECTOR V, size_t i)
{
    XMASSERT(i < 4);
    // The aligned store needs a 16-byte aligned target, hence the alignas. Going through integer
    // lanes returns the bits as they are: a component holding 1.0f yields 0x3F800000, not 1.
    alignas(16) uint32_t u[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(u), _mm_castps_si128(V));
    return u[i];
}

inline uint32_t XM_CALLCONV XMVectorGetIntX(FXMVECTOR V)
{
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_castps_si128(V)));
}

inline uint32_t XM_CALLCONV XMVectorGetIntY(FXMVECTOR V)
{
    return XMVectorGetIntX(xmkit::Splat<1>(V));
}

inline uint32_t XM_CALLCONV XMVectorGetIntZ(FXMVECTOR V)
{
    return XMVectorGetIntX(xmkit::Splat<2>(V));
}

inline uint32_t XM_CALLCONV XMVectorGetIntW(FXMVECTOR V)
{
    return XMVectorGetIntX(xmkit::Splat<3>(V));
}

// Only the pointer is asserted here; the index is asserted by XMVectorGetIntByIndex.
inline void XM_CALLCONV XMVectorGetIntByIndexPtr(uint32_t* x, FXMVECTOR V, size_t i)
{
    XMASSERT(x != nullptr);
    *x = XMVectorGetIntByIndex(V, i);
}

inline void XM_CALLCONV XMVectorGetIntXPtr(uint32_t* x, FXMVECTOR V)
{
    *x = XMVectorGetIntX(V);
}

inline void XM_CALLCONV XMVectorGetIntYPtr(uint32_t* y, FXMVECTOR V)
{
    *y = XMVectorGetIntY(V);
}

inline void XM_CALLCONV XMVectorGetIntZPtr(uint32_t* z, FXMVECTOR V)
{
    *z = XMVectorGetIntZ(V);
}

inline void XM_CALLCONV XMVectorGetIntWPtr(uint32_t* w, FXMVECTOR V)
{
    *w = XMVectorGetIntW(V);
}

// Copies with one component replaced.

inline XMVECTOR XM_CALLCONV XMVectorSetByIndex(FXMVECTOR V, float f, size_t i)
{
    XMASSERT(i < 4);
    // The vector is spilled to aligned memory, one lane is overwritten, and the whole is loaded
    // again. The index addresses the array directly, so it must be 0 to 3.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, V);
    lanes[i] = f;
    return _mm_load_ps(lanes);
}

inline XMVECTOR XM_CALLCONV XMVectorSetX(FXMVECTOR V, float x)
{
    // Lane 0 comes from the second operand and the upper three from V, so no trip through memory
    // is needed as for the other components.
    return _mm_move_ss(V, _mm_set_ss(x));
}

inline XMVECTOR XM_CALLCONV XMVectorSetY(FXMVECTOR V, float y)
{
    return XMVectorSetByIndex(V, y, 1);
}

inline XMVECTOR XM_CALLCONV XMVectorSetZ(FXMVECTOR V, float z)
{
    return XMVectorSetByIndex(V, z, 2);
}

inline XMVECTOR XM_CALLCONV XMVectorSetW(FXMVECTOR V, float w)
{
    return XMVectorSetByIndex(V, w, 3);
}

// Dereferences f before the index is checked by XMVectorSetByIndex, so f must point to a readable
// float.
inline XMVECTOR XM_CALLCONV XMVectorSetByIndexPtr(FXMVECTOR V, const float* f, size_t i)
{
    return XMVectorSetByIndex(V, *f, i);
}

inline XMVECTOR XM_CALLCONV XMVectorSetXPtr(FXMVECTOR V, const float* x)
{
    return XMVectorSetX(V, *x);
}

inline XMVECTOR XM_CALLCONV XMVectorSetYPtr(FXMVECTOR V, const float* y)
{
    return XMVectorSetY(V, *y);
}

inline XMVECTOR XM_CALLCONV XMVectorSetZPtr(FXMVECTOR V, const float* z)
{
    return XMVectorSetZ(V, *z);
}

inline XMVECTOR XM_CALLCONV XMVectorSetWPtr(FXMVECTOR V, const float* w)
{
    return XMVectorSetW(V, *w);
}

// The integer twin of XMVectorSetByIndex: x replaces the component's bits without conversion,
// which lets a caller plant a mask or a packed value in one lane.
inline XMVECTOR XM_CALLCONV XMVectorSetIntByIndex(FXMVECTOR V, uint32_t x, size_t i)
{
    XMASSERT(i < 4);
    alignas(16) uint32_t u[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(u), _mm_castps_si128(V));
    u[i] = x;
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(u)));
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntX(FXMVECTOR V, uint32_t x)
{
    return XMVectorSetIntByIndex(V, x, 0);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntY(FXMVECTOR V, uint32_t y)
{
    return XMVectorSetIntByIndex(V, y, 1);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntZ(FXMVECTOR V, uint32_t z)
{
    return XMVectorSetIntByIndex(V, z, 2);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntW(FXMVECTOR V, uint32_t w)
{
    return XMVectorSetIntByIndex(V, w, 3);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntByIndexPtr(FXMVECTOR V, const uint32_t* x, size_t i)
{
    return XMVectorSetIntByIndex(V, *x, i);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntXPtr(FXMVECTOR V, const uint32_t* x)
{
    return XMVectorSetIntX(V, *x);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntYPtr(FXMVECTOR V, const uint32_t* y)
{
    return XMVectorSetIntY(V, *y);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntZPtr(FXMVECTOR V, const uint32_t* z)
{
    return XMVectorSetIntZ(V, *z);
}

inline XMVECTOR XM_CALLCONV XMVectorSetIntWPtr(FXMVECTOR V, const uint32_t* w)
{
    return XMVectorSetIntW(V, *w);
}

// Rearranging: indices 0-3 name x, y, z, w of the first vector, 4-7 those of the second.

inline XMVECTOR XM_CALLCONV XMVectorSwizzle(FXMVECTOR V, uint32_t E0, uint32_t E1, uint32_t E2, uint32_t E3)
{
    XMASSERT(E0 < 4 && E1 < 4 && E2 < 4 && E3 < 4);
    alignas(16) float f[4];
    _mm_store_ps(f, V);
    // Reads come from the stored copy, so an index may repeat: (1, 1, 0, 3) on (a, b, c, d) gives
    // (b, b, a, d).
    return _mm_setr_ps(f[E0], f[E1], f[E2], f[E3]);
}

template <uint32_t SwizzleX, uint32_t SwizzleY, uint32_t SwizzleZ, uint32_t SwizzleW>
inline XMVECTOR XM_CALLCONV XMVectorSwizzle(FXMVECTOR V)
{
    static_assert(SwizzleX < 4 && SwizzleY < 4 && SwizzleZ < 4 && SwizzleW < 4, "swizzle indices are 0 to 3");
    // _MM_SHUFFLE lists its selectors from the highest lane down, so the template arguments are
    // passed in reverse.
    return _mm_shuffle_ps(V, V, _MM_SHUFFLE(SwizzleW, SwizzleZ, SwizzleY, SwizzleX));
}

inline XMVECTOR XM_CALLCONV XMVectorPermute(FXMVECTOR V1, FXMVECTOR V2, uint32_t PermuteX, uint32_t PermuteY,
                                            uint32_t PermuteZ, uint32_t PermuteW)
{
    XMASSERT(PermuteX < 8 && PermuteY < 8 && PermuteZ < 8 && PermuteW < 8);
    // The two vectors lie end to end, so indices 4 to 7 run straight on into V2; u + 4 is 16 bytes
    // in and keeps the alignment the store needs. Copying as integers leaves masks and NaN
    // patterns intact. Indices (0, 5, 2, 7) give (V1.x, V2.y, V1.z, V2.w).
    alignas(16) uint32_t u[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(u), _mm_castps_si128(V1));
    _mm_store_si128(reinterpret_cast<__m128i*>(u + 4), _mm_castps_si128(V2));
    return xmkit::Ints(u[PermuteX], u[PermuteY], u[PermuteZ], u[PermuteW]);
}

template <uint32_t PermuteX, uint32_t PermuteY, uint32_t PermuteZ, uint32_t PermuteW>
inline XMVECTOR XM_CALLCONV XMVectorPermute(FXMVECTOR V1, FXMVECTOR V2)
{
    static_assert(PermuteX < 8 && PermuteY < 8 && PermuteZ < 8 && PermuteW < 8, "permute indices are 0 to 7");
    // Six arguments select the run-time overload, since this template takes only the two vectors;
    // there is no recursion.
    return XMVectorPermute(V1, V2, PermuteX, PermuteY, PermuteZ, PermuteW);
}

// A mask for XMVectorSelect: a component is all ones where its index is non-zero.
inline XMVECTOR XM_CALLCONV XMVectorSelectControl(uint32_t VectorIndex0, uint32_t VectorIndex1, uint32_t VectorIndex2,
                                                  uint32_t VectorIndex3)
{
    XMASSERT(VectorIndex0 < 2 && VectorIndex1 < 2 && VectorIndex2 < 2 && VectorIndex3 < 2);
    const __m128i indices = _mm_castps_si128(xmkit::Ints(VectorIndex0, VectorIndex1, VectorIndex2, VectorIndex3));
    // The comparison is signed, which is enough for the permitted indices 0 and 1: 1 > 0 gives all
    // ones and 0 > 0 gives zero.
    return _mm_castsi128_ps(_mm_cmpgt_epi32(indices, _mm_setzero_si128()));
}

// Bit by bit: V2's bit where the control bit is set, else V1's.
inline XMVECTOR XM_CALLCONV XMVectorSelect(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR Control)
{
    // Control is applied per bit, so a component is taken whole only when its mask is all ones or
    // all zeros. Masks from XMVectorSelectControl have that form; a control of 1.0f would mix bits
    // of both inputs.
    return _mm_or_ps(_mm_andnot_ps(Control, V1), _mm_and_ps(Control, V2));
}

// (V1.x, V2.x, V1.y, V2.y).
inline XMVECTOR XM_CALLCONV XMVectorMergeXY(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_unpacklo_ps(V1, V2);
}

// (V1.z, V2.z, V1.w, V2.w).
inline XMVECTOR XM_CALLCONV XMVectorMergeZW(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_unpackhi_ps(V1, V2);
}

// The four components starting at V1's component `Elements` of V1 followed by V2.
inline XMVECTOR XM_CALLCONV XMVectorShiftLeft(FXMVECTOR V1, FXMVECTOR V2, uint32_t Elements)
{
    XMASSERT(Elements < 4);
    // The largest index is 3 + 3 = 6, within the permute range. With Elements = 1 the result is
    // (V1.y, V1.z, V1.w, V2.x), and with 0 it is V1.
    return XMVectorPermute(V1, V2, Elements, Elements + 1, Elements + 2, Elements + 3);
}

template <uint32_t Elements>
inline XMVECTOR XM_CALLCONV XMVectorShiftLeft(FXMVECTOR V1, FXMVECTOR V2)
{
    static_assert(Elements < 4, "a shift moves 0 to 3 components");
    return XMVectorShiftLeft(V1, V2, Elements);
}

inline XMVECTOR XM_CALLCONV XMVectorRotateLeft(FXMVECTOR V, uint32_t Elements)
{
    XMASSERT(Elements < 4);
    // Masking with 3 wraps the indices past w back to x: a rotation by 1 gives (y, z, w, x).
    return XMVectorSwizzle(V, Elements & 3, (Elements + 1) & 3, (Elements + 2) & 3, (Elements + 3) & 3);
}

template <uint32_t Elements>
inline XMVECTOR XM_CALLCONV XMVectorRotateLeft(FXMVECTOR V)
{
    static_assert(Elements < 4, "a rotation moves 0 to 3 components");
    return XMVectorRotateLeft(V, Elements);
}

inline XMVECTOR XM_CALLCONV XMVectorRotateRight(FXMVECTOR V, uint32_t Elements)
{
    XMASSERT(Elements < 4);
    // Turning right by n equals turning left by 4 - n. The mask maps n = 0, which would give 4,
    // back to 0; n = 1 becomes a left turn by 3 and gives (w, x, y, z).
    return XMVectorRotateLeft(V, (4 - Elements) & 3);
}

template <uint32_t Elements>
inline XMVECTOR XM_CALLCONV XMVectorRotateRight(FXMVECTOR V)
{
    static_assert(Elements < 4, "a rotation moves 0 to 3 components");
    return XMVectorRotateRight(V, Elements);
}

// VD with the components whose Select is 1 taken from VS rotated left by VSLeftRotateElements.
inline XMVECTOR XM_CALLCONV XMVectorInsert(FXMVECTOR VD, FXMVECTOR VS, uint32_t VSLeftRotateElements, uint32_t Select0,
                                           uint32_t Select1, uint32_t Select2, uint32_t Select3)
{
    // Only the low bit of a select counts, which keeps the values within what
    // XMVectorSelectControl asserts. With VD = (1, 2, 3, 4), VS = (5, 6, 7, 8), rotation 1 and
    // selects 0, 1, 0, 0, the rotated source is (6, 7, 8, 5) and the result is (1, 7, 3, 4).
    const XMVECTOR control = XMVectorSelectControl(Select0 & 1, Select1 & 1, Select2 & 1, Select3 & 1);
    return XMVectorSelect(VD, XMVectorRotateLeft(VS, VSLeftRotateElements), control);
}

// Has no compile-time check of its own: the rotation count is asserted at run time in
// XMVectorRotateLeft.
template <uint32_t VSLeftRotateElements, uint32_t Select0, uint32_t Select1, uint32_t Select2, uint32_t Select3>
inline XMVECTOR XM_CALLCONV XMVectorInsert(FXMVECTOR VD, FXMVECTOR VS)
{
    return XMVectorInsert(VD, VS, VSLeftRotateElements, Select0, Select1, Select2, Select3);
}

// Bitwise operations on the components as integers.

inline XMVECTOR XM_CALLCONV XMVectorAndInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_and_ps(V1, V2);
}

// V1 & ~V2.
inline XMVECTOR XM_CALLCONV XMVectorAndCInt(FXMVECTOR V1, FXMVECTOR V2)
{
    // The intrinsic complements its first operand, so V2 has to come first.
    return _mm_andnot_ps(V2, V1);
}

inline XMVECTOR XM_CALLCONV XMVectorOrInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_or_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorNorInt(FXMVECTOR V1, FXMVECTOR V2)
{
    // SSE has no NOT instruction; XOR with all ones inverts the OR of the two inputs.
    return _mm_xor_ps(_mm_or_ps(V1, V2), XMVectorTrueInt());
}

inline XMVECTOR XM_CALLCONV XMVectorXorInt(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_xor_ps(V1, V2);
}

} // namespace DirectX
