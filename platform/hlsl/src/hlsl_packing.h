// glslang's "HLSL offsets" pack vectors as HLSL does but round arrays, matrices and structs up
// to whole registers as std140 does. HLSL lets the next member share the last register of an
// array or matrix (float a[2]; float b; puts b at offset 20), so the offsets of every
// constant-buffer block are recomputed here by HLSL's rules.
#pragma once

#include <cstdint>
#include <vector>

namespace hlsl {

void ApplyHlslPacking(std::vector<uint32_t>& spirv);

} // namespace hlsl
