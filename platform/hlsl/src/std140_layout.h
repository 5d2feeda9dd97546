// Whether a constant buffer's HLSL packing can be written as a GLSL std140 block with explicit
// member offsets. HLSL packs tighter in places (float a; float3 b; puts b at offset 4, and a
// member may follow an array inside its last register); such blocks are flattened instead.
#pragma once

#include <spirv_cross/spirv_cross_c.h>

#include <string>

namespace hlsl {

bool IsExpressibleAsStd140(spvc_compiler compiler, spvc_type_id blockType);

// A flattened block becomes one vec4 array, so every member must be made of 32-bit floats: the
// name of the first that is not ("inner.count" inside a struct), empty when all are.
std::string FirstNonFloatMember(spvc_compiler compiler, spvc_type_id blockType);

} // namespace hlsl
