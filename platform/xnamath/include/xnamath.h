// The vector and matrix kit: four-float vectors and 4 x 4 matrices on SSE registers, 16-byte
// aligned, row vectors multiplied on the left of a matrix (v' = v * M), matrices row by row.
#pragma once

#include "xnamath_types.h"
#include "xnamath_vector.h"
#include "xnamath_matrix.h"
