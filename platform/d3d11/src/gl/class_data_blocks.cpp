#include "class_data_blocks.h"

#include <d3d11.h>
#include <hlsl/gl_bindings.h>

#include <algorithm>
#include <array>
#include <string>

#include "../debug_message.h"
#include "program_cache.h"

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

// The created site whose members' registers start at or before register, the last of them: the
// sites' registers follow one another.
uint32_t SiteOfRegister(const hlsl::ClassLinkageTable& linkage, uint32_t registerNumber, bool sampler)
{
    uint32_t found = 0;
    uint32_t first = 0;
    for (size_t s = 0; s < linkage.instances.size(); ++s) {
        const hlsl::ClassInstanceSite& site = linkage.instances[s];
        const uint32_t start = sampler ? site.samplerRegister : site.textureRegister;
        if (site.variable.empty() && start != hlsl::kNoRegister && start <= registerNumber && start >= first) {
            found = static_cast<uint32_t>(s) + 1;
            first = start;
        }
    }
    return found;
}

} // namespace

bool IsClassMember(uint32_t textureSlot, int32_t samplerSlot)
{
    return textureSlot >= hlsl::kClassTextureRegisterBase ||
           samplerSlot >= static_cast<int32_t>(hlsl::kClassSamplerRegisterBase);
}

void MarkClassMember(const hlsl::Bytecode& bytecode, SamplerUnit& unit)
{
    unit.classMember = IsClassMember(unit.textureSlot, unit.samplerSlot);
    if (!unit.classMember)
        return;
    const hlsl::ClassLinkageTable& linkage = bytecode.linkage;
    const bool classTexture = unit.textureSlot >= hlsl::kClassTextureRegisterBase;
    const uint32_t site = classTexture ? SiteOfRegister(linkage, unit.textureSlot, false)
                                       : SiteOfRegister(linkage, static_cast<uint32_t>(unit.samplerSlot), true);
    uint32_t slot = 0;
    if (!SlotOfSite(linkage, site, slot))
        return;
    const hlsl::ClassInstanceSite& owner = linkage.instances[site - 1];
    unit.interfaceSlot = static_cast<int32_t>(slot);
    if (classTexture)
        unit.classTexture = static_cast<int32_t>(unit.textureSlot - owner.textureRegister);
    if (unit.samplerSlot >= static_cast<int32_t>(hlsl::kClassSamplerRegisterBase) &&
        owner.samplerRegister != hlsl::kNoRegister)
        unit.classSampler = unit.samplerSlot - static_cast<int32_t>(owner.samplerRegister);
}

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
