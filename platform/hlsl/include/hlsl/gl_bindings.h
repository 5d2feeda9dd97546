// How Direct3D's per-stage b# registers map onto GL's global uniform-buffer bindings: each
// stage gets a range of 14, Direct3D 11's constant-buffer slots per stage, so that every stage
// has its own b0. Both sides need the same number, so it lives here rather than in the
// Direct3D 11 stand-in's GL backend: the GLSL translation writes it into each uniform block's
// binding, and the device binds the stage's constant buffers there at a draw. The other
// registers need no shared rule: t# and s# become combined samplers (and t# structured buffers
// storage blocks) that the device binds by name, and u# stays the GL image or storage binding
// as it is. The hidden
// counter of an append, consume or counter buffer at u# is a storage buffer of its own, bound
// at CounterBufferBinding(u#), after the eight u# registers.
#pragma once

#include <cstdint>

#include "hlsl/bytecode.h"

namespace hlsl {

inline uint32_t UniformBufferBinding(Stage stage, uint32_t slot)
{
    return static_cast<uint32_t>(stage) * 14u + slot;
}

// The t# and s# registers of created class instances' texture and sampler members, past
// Direct3D's: the device binds each at a draw from the instance's TextureOffset and
// SamplerOffset on.
constexpr uint32_t kClassTextureRegisterBase = 128;
constexpr uint32_t kClassSamplerRegisterBase = 16;

inline uint32_t CounterBufferBinding(uint32_t slot)
{
    return 8u + slot;
}

} // namespace hlsl
