// glslang makes a second variable of a texture that is read both with a comparison sampler and
// without one (a shadow image type beside the plain one, both with the texture's name), and
// gives the shift of t# bindings to only one of them: the other lands in the b# range, where it
// would reach the reflection as a constant buffer and GL as the wrong unit. This gives each such
// variable the binding of its sibling, so that both stay the one t# register Direct3D has.
#pragma once

#include <cstdint>
#include <vector>

namespace hlsl {

// False when SPIRV-Cross cannot read the module (which is then unchanged).
bool RestoreComparisonCloneBindings(std::vector<uint32_t>& spirv);

} // namespace hlsl
