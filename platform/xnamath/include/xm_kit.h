// Everything both name sets share, in namespace DirectX: the types, constants, scalar helpers,
// vector, matrix, quaternion, plane and colour operations, and the loads and stores.
#pragma once

#include "xm_color.h"
#include "xm_constants.h"
#include "xm_load_store.h"
#include "xm_matrix.h"
#include "xm_matrix_camera.h"
#include "xm_matrix_transform.h"
#include "xm_plane.h"
#include "xm_quaternion.h"
#include "xm_scalar.h"
#include "xm_storage.h"
#include "xm_types.h"
#include "xm_vector.h"
#include "xm_vector2.h"
#include "xm_vector3.h"
#include "xm_vector4.h"
#include "xm_vector_arith.h"
#include "xm_vector_compare.h"
#include "xm_vector_constants.h"
#include "xm_vector_stream.h"
#include "xm_vector_transcendental.h"

namespace DirectX {

// Every processor the kit builds for has SSE2, which is all it uses.
inline bool XMVerifyCPUSupport()
{
    return true;
}

} // namespace DirectX
