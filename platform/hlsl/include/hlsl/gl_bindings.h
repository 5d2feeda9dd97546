// How Direct3D's per-stage b# registers map onto GL's global uniform-buffer bindings: each
// stage gets a range of 14, Direct3D 11's constant-buffer slots per stage, so that every stage
// has its own b0. Both sides need the same number, so it lives here rather than in the
// Direct3D 11 stand-in's GL backend: the GLSL translation writes it into each uniform block's
// binding, and the device binds the stage's constant buffers there at a draw. The other
// registers need no shared rule: t# and s# become combined samplers that the device binds to
// texture units by name, and u# stays the GL image or storage binding as it is.
#pragma once

#include <cstdint>

#include "hlsl/bytecode.h"

namespace hlsl {

inline uint32_t UniformBufferBinding(Stage stage, uint32_t slot)
{
    return static_cast<uint32_t>(stage) * 14u + slot;
}

} // namespace hlsl
