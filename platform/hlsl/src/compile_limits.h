// The limits Direct3D 11's compiler enforces on a shader, checked on its SPIR-V: the
// temporary registers (4,096, indexable arrays included) and the size of a constant buffer
// (4,096 constants of 16 bytes). Past them Direct3D refuses to compile; a driver given such a
// shader would try to allocate all of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

// "file:line: error: ..." lines (the file alone where the module has no line for it), one per
// limit exceeded. spirv is the module as compiled, with or without line markers.
std::vector<std::string> FindLimitsExceeded(const std::vector<uint32_t>& spirv,
                                            const std::vector<ResourceBinding>& resources,
                                            const std::string& sourceName);

} // namespace hlsl
