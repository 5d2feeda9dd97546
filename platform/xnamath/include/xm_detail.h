// Helpers the kit's operations share; not part of the documented interface.
#pragma once

#include "xm_types.h"

namespace DirectX::xmkit {

inline XMVECTOR Ints(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    return _mm_castsi128_ps(
        _mm_setr_epi32(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), static_cast<int>(w)));
}

inline XMVECTOR IntsAll(uint32_t value)
{
    return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(value)));
}

inline XMVECTOR SignBits()
{
    return _mm_set1_ps(-0.0f);
}

inline XMVECTOR Magnitude(FXMVECTOR v)
{
    return _mm_andnot_ps(SignBits(), v);
}

// Lanes: 0 = x, 1 = y, 2 = z, 3 = w.
template <int lane>
inline XMVECTOR Splat(FXMVECTOR v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}

inline float Lane(FXMVECTOR v, size_t lane)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[lane];
}

// Where a lane-by-lane scalar computation reads better than a register trick.
template <class Function>
inline XMVECTOR Map(FXMVECTOR v, Function function)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    for (float& lane : f)
        lane = function(lane);
    return _mm_load_ps(f);
}

template <class Function>
inline XMVECTOR Map(FXMVECTOR a, FXMVECTOR b, Function function)
{
    alignas(16) float fa[4];
    alignas(16) float fb[4];
    _mm_store_ps(fa, a);
    _mm_store_ps(fb, b);
    for (int i = 0; i < 4; ++i)
        fa[i] = function(fa[i], fb[i]);
    return _mm_load_ps(fa);
}

// The lanes a test on the first `count` components looks at, as _mm_movemask_ps bits.
constexpr int LaneBits(int count)
{
    return (1 << count) - 1;
}

inline bool All(FXMVECTOR mask, int count)
{
    return (_mm_movemask_ps(mask) & LaneBits(count)) == LaneBits(count);
}

inline bool Any(FXMVECTOR mask, int count)
{
    return (_mm_movemask_ps(mask) & LaneBits(count)) != 0;
}

// The comparison record of a mask: every lane true, none, or mixed.
inline uint32_t Record(FXMVECTOR mask, int count)
{
    const int bits = _mm_movemask_ps(mask) & LaneBits(count);
    if (bits == LaneBits(count))
        return 0x80;
    return bits == 0 ? 0x20 : 0;
}

// a.x*b.x + a.y*b.y + ... over the first `count` lanes, summed in lane order, in every lane.
inline XMVECTOR Dot(FXMVECTOR a, FXMVECTOR b, int count)
{
    const XMVECTOR products = _mm_mul_ps(a, b);
    XMVECTOR sum = products;
    if (count > 1)
        sum = _mm_add_ss(sum, Splat<1>(products));
    if (count > 2)
        sum = _mm_add_ss(sum, Splat<2>(products));
    if (count > 3)
        sum = _mm_add_ss(sum, Splat<3>(products));
    return Splat<0>(sum);
}

} // namespace DirectX::xmkit
