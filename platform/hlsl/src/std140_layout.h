// Whether a constant buffer's HLSL packing can be written as a GLSL std140 block with explicit
// member offsets. HLSL packs tighter in places (float a; float3 b; puts b at offset 4, and a
// member may follow an array inside its last register); such blocks are flattened instead.
#pragma once

#include <spirv_cross/spirv_cross_c.h>

namespace hlsl {

bool IsExpressibleAsStd140(spvc_compiler compiler, spvc_type_id blockType);

// Whether every member is made of 32-bit floats: a flattened block becomes one vec4 array.
bool HasOnlyFloatMembers(spvc_compiler compiler, spvc_type_id blockType);

} // namespace hlsl
