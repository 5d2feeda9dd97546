// The blocks of created class instances' data in a linked program. Each holds the data of the
// instance bound to one interface slot of its stage; a draw binds it to the constant buffer and
// 16-byte register that CreateClassInstance named, so changing instances or their data needs no
// new program.
#pragma once

#include <epoxy/gl.h>
#include <hlsl/bytecode.h>
#include <hlsl/glsl_translation.h>

#include <cstdint>
#include <vector>

namespace d3d11::gl {

struct SamplerUnit;

// A block takes the uniform-buffer binding of a b# register its stage's shader does not use
// (hlsl::UniformBufferBinding), else one after those of every stage's registers.
constexpr GLuint kFirstClassDataBinding = 6 * 14;

struct ClassDataBlock {
    uint8_t stage;
    uint32_t interfaceSlot; // the slot whose instance's data it holds
    GLuint binding = 0; // a real block
    int32_t borrowedSlot = -1; // the b# whose binding it takes, which the next draw binds again
    GLsizeiptr byteSize = 0;
    GLint location = -1; // a flattened block: its vec4 array uniform
    GLsizei vec4Count = 0;
};

// Adds the active class-data blocks of one stage of a linked program, each given a binding of
// its own; false, reported, when GL has too few bindings for them.
bool FindClassDataBlocks(GLuint program, uint8_t stage, const hlsl::GlslShader& glsl, const hlsl::Bytecode& bytecode,
                         std::vector<ClassDataBlock>& blocks);

// Whether a combined sampler reads a texture or sampler member of created class instances:
// registers past Direct3D's (hlsl::kClassTextureRegisterBase, kClassSamplerRegisterBase).
bool IsClassMember(uint32_t textureSlot, int32_t samplerSlot);

// Sets what a unit of a class member reads: the interface slot whose instance says, and which
// of its members.
void MarkClassMember(const hlsl::Bytecode& bytecode, SamplerUnit& unit);

} // namespace d3d11::gl
