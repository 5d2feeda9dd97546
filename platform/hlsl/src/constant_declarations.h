// What the declarations of constants say that their SPIR-V loses: where packoffset (or a
// register(c#) of a global) places a variable, which the HLSL packing honours, and the values
// of its initialiser, which Direct3D's reflection gives as the variable's default value. The scan reads the globals at
// brace depth zero and the members of cbuffer and tbuffer bodies in the preprocessed source,
// skipping functions, structures and state blocks, once, in linear time.
#pragma once

#include <string_view>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

// The constants that are placed or initialised, in the order declared.
std::vector<ConstantDeclaration> ScanConstantDeclarations(std::string_view source);

} // namespace hlsl
