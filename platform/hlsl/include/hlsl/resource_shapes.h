// What D3DReflect tells of each bound resource beyond its register: the kind of view, its
// dimension, what it returns, its sample count or structure stride, array size and flags, read
// from the byte code's SPIR-V and completed by what the declarations in the source say (the
// byte code's ResourceDeclaration of each). Values are numbered as Direct3D's D3D_SHADER_INPUT_TYPE,
// D3D_SRV_DIMENSION, D3D_RESOURCE_RETURN_TYPE and D3D_SHADER_INPUT_FLAGS number them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

struct ResourceShape {
    uint32_t inputType = 0;
    uint32_t dimension = 0;
    uint32_t returnType = 0;
    uint32_t numSamples = 0;
    uint32_t bindCount = 1;
    uint32_t flags = 0;
};

// One shape per entry of bytecode.resources, in the same order; false with error set when the
// SPIR-V cannot be read.
bool ReflectResourceShapes(const Bytecode& bytecode, std::vector<ResourceShape>& shapes, std::string& error);

} // namespace hlsl
