// The packed storage types and their loads and stores, in namespace DirectX::PackedVector.
#pragma once

#include <DirectXMath.h>

#include "xm_packed_load_store.h"
#include "xm_packed_types.h"
