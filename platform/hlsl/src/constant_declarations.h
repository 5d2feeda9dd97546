// What the declarations of constants say that their SPIR-V loses: where packoffset (or a
// register(c#) of a global) places a variable, which the HLSL packing honours, and the values
// of its initialiser, which Direct3D's reflection gives as the variable's default value. The scan
// reads the globals at brace depth zero and the members of cbuffer and tbuffer bodies in the
// preprocessed source, skipping functions, structures and state blocks, once, in linear time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

// The constants that are placed or initialised, in the order declared.
std::vector<ConstantDeclaration> ScanConstantDeclarations(std::string_view source);

// Replaces with spaces, line breaks kept, the constant-expression initialisers of the constants
// the scan reads: Direct3D keeps them only as reflection's default values, and glslang warns of
// each. Const and static variables' and locals' initialisers stay. True when it blanked any.
bool BlankConstantInitialisers(std::string& source);

} // namespace hlsl
