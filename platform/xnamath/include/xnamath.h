// The math kit under its XNA Math 2 names, in the global namespace: vectors and matrices on SSE
// registers, 16-byte aligned, row vectors multiplied on the left of a matrix (v' = v * M).
// The implementation is the DirectXMath one (namespace DirectX), made visible here, plus what
// only XNA Math has. A program includes this or <DirectXMath.h>, not both.
#pragma once

#include "xm_kit.h"
#include "xm_packed_load_store.h"
#include "xm_packed_types.h"
#include "xnamath_legacy.h"

using namespace DirectX;
using namespace DirectX::PackedVector;
