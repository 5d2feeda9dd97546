// Comparisons of whole vectors, component by component: each result component is all ones
// where the test holds and zero where not. The ...R forms also write a comparison record.
#pragma once

#include "xm_detail.h"
#include "xm_types.h"

namespace DirectX {

// Builds masks that can be combined with bitwise and, or and select without branching. The float
// tests follow IEEE rules, so a NaN operand fails every test except not-equal and the NaN test
// itself. The R forms compute the same mask as their plain counterparts, summarise all four
// components through pCR, which must not be null, and then return the mask.
inline XMVECTOR XM_CALLCONV XMVectorEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_cmpeq_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorEqualR(uint32_t* pCR, FXMVECTOR V1, FXMVECTOR V2)
{
    XMASSERT(pCR != nullptr);
    const XMVECTOR mask = _mm_cmpeq_ps(V1, V2);
    *pCR = xmkit::Record(mask, 4);
    return mask;
}

inline XMVECTOR XM_CALLCONV XMVectorEqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    // Equal bits, not equal values: +0 and -0 differ, while identical NaNs match.
    return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(V1), _mm_castps_si128(V2)));
}

inline XMVECTOR XM_CALLCONV XMVectorEqualIntR(uint32_t* pCR, FXMVECTOR V1, FXMVECTOR V2)
{
    XMASSERT(pCR != nullptr);
    const XMVECTOR mask = XMVectorEqualInt(V1, V2);
    *pCR = xmkit::Record(mask, 4);
    return mask;
}

// |V1 - V2| <= Epsilon, component by component.
inline XMVECTOR XM_CALLCONV XMVectorNearEqual(FXMVECTOR V1, FXMVECTOR V2, FXMVECTOR Epsilon)
{
    // The limit is inclusive: 1 and 1.25 pass with Epsilon 0.25. Two equal infinities fail,
    // because their difference is NaN.
    return _mm_cmple_ps(xmkit::Magnitude(_mm_sub_ps(V1, V2)), Epsilon);
}

inline XMVECTOR XM_CALLCONV XMVectorNotEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    // True when either side is NaN, which makes it the exact complement of XMVectorEqual.
    return _mm_cmpneq_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorNotEqualInt(FXMVECTOR V1, FXMVECTOR V2)
{
    // SSE2 has no integer not-equal comparison, so the equality mask is inverted with all ones.
    return _mm_xor_ps(XMVectorEqualInt(V1, V2), xmkit::IntsAll(0xFFFFFFFFu));
}

inline XMVECTOR XM_CALLCONV XMVectorGreater(FXMVECTOR V1, FXMVECTOR V2)
{
    // Not the complement of XMVectorLessOrEqual: with a NaN both are false.
    return _mm_cmpgt_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorGreaterR(uint32_t* pCR, FXMVECTOR V1, FXMVECTOR V2)
{
    XMASSERT(pCR != nullptr);
    const XMVECTOR mask = _mm_cmpgt_ps(V1, V2);
    *pCR = xmkit::Record(mask, 4);
    return mask;
}

inline XMVECTOR XM_CALLCONV XMVectorGreaterOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_cmpge_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorGreaterOrEqualR(uint32_t* pCR, FXMVECTOR V1, FXMVECTOR V2)
{
    XMASSERT(pCR != nullptr);
    const XMVECTOR mask = _mm_cmpge_ps(V1, V2);
    *pCR = xmkit::Record(mask, 4);
    return mask;
}

inline XMVECTOR XM_CALLCONV XMVectorLess(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_cmplt_ps(V1, V2);
}

inline XMVECTOR XM_CALLCONV XMVectorLessOrEqual(FXMVECTOR V1, FXMVECTOR V2)
{
    return _mm_cmple_ps(V1, V2);
}

// -Bounds <= V <= Bounds, component by component.
inline XMVECTOR XM_CALLCONV XMVectorInBounds(FXMVECTOR V, FXMVECTOR Bounds)
{
    // Flipping the sign bit gives the lower limit. A negative bound therefore admits no value, and
    // a NaN in either input fails.
    const XMVECTOR negated = _mm_xor_ps(Bounds, xmkit::SignBits());
    return _mm_and_ps(_mm_cmple_ps(V, Bounds), _mm_cmple_ps(negated, V));
}

// The record is XM_CRMASK_CR6BOUNDS when every component is within bounds, else 0.
inline XMVECTOR XM_CALLCONV XMVectorInBoundsR(uint32_t* pCR, FXMVECTOR V, FXMVECTOR Bounds)
{
    XMASSERT(pCR != nullptr);
    // The mask still shows which components passed; the record only says whether all four did.
    const XMVECTOR mask = XMVectorInBounds(V, Bounds);
    *pCR = xmkit::All(mask, 4) ? 0x20u : 0u;
    return mask;
}

inline XMVECTOR XM_CALLCONV XMVectorIsNaN(FXMVECTOR V)
{
    // Only NaN is unequal to itself. Compiler options that assume no NaNs can break this test.
    return _mm_cmpneq_ps(V, V);
}

inline XMVECTOR XM_CALLCONV XMVectorIsInfinite(FXMVECTOR V)
{
    // 0x7F800000 is the bit pattern of +infinity, and taking the magnitude first lets -infinity
    // match too. The comparison must be a float one on a float operand, so a NaN never matches.
    return _mm_cmpeq_ps(xmkit::Magnitude(V), xmkit::IntsAll(0x7F800000));
}

} // namespace DirectX
