// The math kit under its DirectXMath names, in namespace DirectX: vectors and matrices on SSE
// registers, 16-byte aligned, row vectors multiplied on the left of a matrix (v' = v * M).
// A program includes this or <xnamath.h>, not both: a few names differ between the two.
#pragma once

#include "xm_kit.h"

namespace DirectX {

// Indices for XMVectorPermute: 0-3 are x, y, z, w of the first vector, 4-7 of the second.
constexpr uint32_t XM_PERMUTE_0X = 0;
constexpr uint32_t XM_PERMUTE_0Y = 1;
constexpr uint32_t XM_PERMUTE_0Z = 2;
constexpr uint32_t XM_PERMUTE_0W = 3;
constexpr uint32_t XM_PERMUTE_1X = 4;
constexpr uint32_t XM_PERMUTE_1Y = 5;
constexpr uint32_t XM_PERMUTE_1Z = 6;
constexpr uint32_t XM_PERMUTE_1W = 7;

} // namespace DirectX
