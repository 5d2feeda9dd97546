// glslang compiles ByteAddressBuffer::GetDimensions to the length of the uint array it makes of
// the buffer, a count of 32-bit words; Direct3D's answer is the buffer's size in bytes. This
// multiplies each such length by 4. The SPIR-V of a raw buffer is that of a StructuredBuffer<uint>,
// whose count is right, so the source's declarations tell them apart.
#pragma once

#include <cstdint>
#include <vector>

#include "resource_declarations.h"

namespace hlsl {

void CountRawBufferBytes(std::vector<uint32_t>& spirv, const ResourceDeclarations& declarations);

} // namespace hlsl
