// The input and output signatures and the resource bindings of a compiled stage, read from its
// SPIR-V, as Direct3D's byte code carries them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

// Fills inputs, outputs and resources of bytecode from bytecode.spirv; false with error
// ("register b14 is out of range ...") when a binding exceeds what Direct3D 11 offers.
bool Reflect(Bytecode& bytecode, std::string& error);

// The stage inputs alone, of any module SPIRV-Cross can read; false when it cannot.
bool ReflectInputs(const std::vector<uint32_t>& spirv, std::vector<SignatureElement>& inputs);

} // namespace hlsl
