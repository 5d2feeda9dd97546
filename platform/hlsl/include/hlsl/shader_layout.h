// What shader reflection reads from our byte code beyond its signatures and bindings: the
// constant buffers with their variables and types at their HLSL offsets (those the compiler
// gave the SPIR-V), and a compute shader's thread-group size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

struct TypeLayout;

struct VariableLayout {
    std::string name;
    uint32_t offset = 0; // bytes from the start of the buffer (of the enclosing structure, for members)
    uint32_t size = 0; // bytes it covers, without the padding after its last component
    std::vector<TypeLayout> type; // exactly one
    bool used = false; // a buffer's variable that the shader reads; members of structures keep false
};

struct TypeLayout {
    enum class Class : uint8_t { Scalar, Vector, MatrixRows, MatrixColumns, Structure };
    enum class Base : uint8_t { Bool, Int, UInt, Float, Double };
    Class typeClass = Class::Scalar;
    Base base = Base::Float;
    uint32_t rows = 1; // as HLSL writes the type: float4x3 has 4 rows and 3 columns
    uint32_t columns = 1;
    uint32_t elements = 0; // array length; 0 for a single value
    std::string name; // the structure's name, or HLSL's name of the type ("float4x4")
    std::vector<VariableLayout> members;
};

struct ConstantBufferLayout {
    std::string name;
    uint32_t slot = 0;
    uint32_t size = 0; // whole registers of 16 bytes
    bool textureBuffer = false; // a tbuffer
    bool explicitRegister = false; // declared with register()
    std::vector<VariableLayout> variables;
};

struct ShaderLayout {
    std::vector<ConstantBufferLayout> constantBuffers;
    uint32_t threadGroup[3] = {0, 0, 0}; // compute shaders only
};

// False with error when the byte code's SPIR-V cannot be read.
bool ReflectLayout(const Bytecode& bytecode, ShaderLayout& layout, std::string& error);

} // namespace hlsl
