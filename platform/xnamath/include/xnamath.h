// The math kit under its XNA Math 2 names, in the global namespace: vectors and matrices on SSE
// registers, 16-byte aligned, row vectors multiplied on the left of a matrix (v' = v * M).
// The implementation is the DirectXMath one (namespace DirectX), made visible here, plus what
// only XNA Math has or has otherwise (its half floats). A program includes this or
// <DirectXMath.h>, not both.
#pragma once

#include "xm_kit.h"
#include "xnamath_half.h"
#include "xnamath_legacy.h"
#include "xnamath_packed_names.h"

using namespace DirectX;

// The inlining markers XNA Math 2 declares its functions with, for code written in its style.
#define XMINLINE inline
#define XMFINLINE inline
#define XMDEBUGINLINE inline
