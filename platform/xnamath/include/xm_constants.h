// The documented scalar constants, the selection and swizzle indices, and the comparison
// records that the ...R functions return, with their tests.
#pragma once

#include <cstdint>

namespace DirectX {

constexpr float XM_PI = 3.141592654f;
constexpr float XM_2PI = 6.283185307f;
constexpr float XM_1DIVPI = 0.318309886f;
constexpr float XM_1DIV2PI = 0.159154943f;
constexpr float XM_PIDIV2 = 1.570796327f;
constexpr float XM_PIDIV4 = 0.785398163f;

constexpr uint32_t XM_SELECT_0 = 0x00000000;
constexpr uint32_t XM_SELECT_1 = 0xFFFFFFFF;

constexpr uint32_t XM_SWIZZLE_X = 0;
constexpr uint32_t XM_SWIZZLE_Y = 1;
constexpr uint32_t XM_SWIZZLE_Z = 2;
constexpr uint32_t XM_SWIZZLE_W = 3;

constexpr uint32_t XM_CACHE_LINE_SIZE = 64;

// Comparison records: CR6TRUE when the test held for every component, CR6FALSE when for none;
// the bounds tests set CR6BOUNDS when every component lies within its bounds.
constexpr uint32_t XM_CRMASK_CR6 = 0x000000F0;
constexpr uint32_t XM_CRMASK_CR6TRUE = 0x00000080;
constexpr uint32_t XM_CRMASK_CR6FALSE = 0x00000020;
constexpr uint32_t XM_CRMASK_CR6BOUNDS = XM_CRMASK_CR6FALSE;

constexpr bool XMComparisonAllTrue(uint32_t CR)
{
    return (CR & XM_CRMASK_CR6TRUE) == XM_CRMASK_CR6TRUE;
}

constexpr bool XMComparisonAnyTrue(uint32_t CR)
{
    return (CR & XM_CRMASK_CR6FALSE) != XM_CRMASK_CR6FALSE;
}

constexpr bool XMComparisonAllFalse(uint32_t CR)
{
    return (CR & XM_CRMASK_CR6FALSE) == XM_CRMASK_CR6FALSE;
}

constexpr bool XMComparisonAnyFalse(uint32_t CR)
{
    return (CR & XM_CRMASK_CR6TRUE) != XM_CRMASK_CR6TRUE;
}

constexpr bool XMComparisonMixed(uint32_t CR)
{
    return (CR & XM_CRMASK_CR6) == 0;
}

constexpr bool XMComparisonAllInBounds(uint32_t CR)
{
    return (CR & XM_CRMASK_CR6BOUNDS) == XM_CRMASK_CR6BOUNDS;
}

constexpr bool XMComparisonAnyOutOfBounds(uint32_t CR)
{
    return (CR & XM_CRMASK_CR6BOUNDS) != XM_CRMASK_CR6BOUNDS;
}

constexpr float XMConvertToRadians(float fDegrees)
{
    return fDegrees * (XM_PI / 180.0f);
}

constexpr float XMConvertToDegrees(float fRadians)
{
    return fRadians * (180.0f / XM_PI);
}

// Templates rather than macros, so that <windows.h>'s min and max cannot clash with them.
template <class T>
inline T XMMin(T a, T b)
{
    return (a < b) ? a : b;
}

template <class T>
inline T XMMax(T a, T b)
{
    return (a > b) ? a : b;
}

} // namespace DirectX
