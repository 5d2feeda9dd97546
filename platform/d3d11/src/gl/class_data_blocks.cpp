#include "class_data_blocks.h"

#include <d3d11.h>
#include <hlsl/gl_bindings.h>

#include <algorithm>
#include <array>
#include <string>

#include "../debug_message.h"

namespace d3d11::gl {

namespace {

// The interface slot whose instance a site's block holds; false when the entry point calls
// through no variable of it (its block is then never read).
bool SlotOfSite(const hlsl::ClassLinkageTable& linkage, uint32_t site, uint32_t& slot)
{
    if (site == 0 || site > linkage.instances.size())
        return false;
    const uint32_t constant = linkage.instances[site - 1].slotConstant;
    for (const hlsl::InterfaceVariable& variable : linkage.variables) {
        if (constant >= variable.firstConstant && constant < variable.firstConstant + std::max(variable.elements, 1u)) {
            slot = variable.firstSlot + (constant - variable.firstConstant);
            return true;
        }
    }
    return false;
}

} // namespace

bool FindClassDataBlocks(GLuint program, uint8_t stage, const hlsl::GlslShader& glsl, const hlsl::Bytecode& bytecode,
                         std::vector<ClassDataBlock>& blocks)
{
    GLint bindings = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &bindings);
    constexpr uint32_t kSlots = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    std::array<bool, kSlots> usedSlots {};
    for (const hlsl::GlslUniformBlock& block : glsl.uniformBlocks) {
        if (!block.classDataSite && block.slot < kSlots)
            usedSlots[block.slot] = true;
    }
    uint32_t freeSlot = 0;
    for (const hlsl::GlslUniformBlock& block : glsl.uniformBlocks) {
        ClassDataBlock found {stage, 0};
        if (!block.classDataSite || !SlotOfSite(bytecode.linkage, block.classDataSite, found.interfaceSlot))
            continue;
        if (block.flattened) {
            found.location = glGetUniformLocation(program, block.glName.c_str());
            found.vec4Count = static_cast<GLsizei>(block.vec4Count);
            if (found.location >= 0)
                blocks.push_back(found);
            continue;
        }
        const GLuint index = glGetUniformBlockIndex(program, block.glName.c_str());
        if (index == GL_INVALID_INDEX)
            continue;
        while (freeSlot < kSlots && usedSlots[freeSlot])
            ++freeSlot;
        if (freeSlot < kSlots) {
            found.borrowedSlot = static_cast<int32_t>(freeSlot);
            found.binding = hlsl::UniformBufferBinding(static_cast<hlsl::Stage>(stage), freeSlot++);
        } else {
            found.binding = kFirstClassDataBinding +
                            static_cast<GLuint>(std::count_if(blocks.begin(), blocks.end(), [](const auto& b) {
                                return b.location < 0 && b.borrowedSlot < 0;
                            }));
        }
        if (found.binding >= static_cast<GLuint>(bindings)) {
            Report("Draw: the created class instances bound need more uniform-buffer bindings than the %d this driver "
                   "has",
                   bindings);
            return false;
        }
        GLint size = 0;
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        found.byteSize = size;
        glUniformBlockBinding(program, index, found.binding);
        blocks.push_back(found);
    }
    return true;
}

} // namespace d3d11::gl
