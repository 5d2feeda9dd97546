// How Direct3D's per-stage b# registers map onto GL's global uniform-buffer bindings.
#pragma once

#include <cstdint>

#include "hlsl/bytecode.h"

namespace hlsl {

// Uniform-buffer bindings are UniformBufferBinding(stage, slot), so that each stage has its own b0.
inline uint32_t UniformBufferBinding(Stage stage, uint32_t slot) { return static_cast<uint32_t>(stage) * 14u + slot; }

} // namespace hlsl
