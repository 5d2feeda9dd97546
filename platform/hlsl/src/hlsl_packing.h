// glslang's "HLSL offsets" pack vectors as HLSL does but round arrays, matrices and structs up
// to whole registers as std140 does. HLSL lets the next member share the last register of an
// array or matrix (float a[2]; float b; puts b at offset 20), so the offsets of every
// constant-buffer block are recomputed here by HLSL's rules. A variable that packoffset places
// (which glslang does not keep) sits where the declaration says.
#pragma once

#include <cstdint>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

void ApplyHlslPacking(std::vector<uint32_t>& spirv, const std::vector<ConstantDeclaration>& constants = {});

} // namespace hlsl
