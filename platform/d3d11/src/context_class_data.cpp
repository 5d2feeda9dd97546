// The data of class instances made by CreateClassInstance: Direct3D reads an instance's members
// from the constant buffer at slot ConstantBufferOffset of its stage, from 16-byte register
// ConstantVectorOffset on, packed as the class's members are. Each such instance bound to a slot
// selects a block of the shader's own (gl::ClassDataBlock), bound here at every draw to that
// range of the buffer; its texture and sampler members are read from t# TextureOffset and s#
// SamplerOffset on, in the order the class declares them.
#include "context.h"

#include <algorithm>

#include "buffer.h"
#include "class_linkage.h"
#include "device.h"
#include "states.h"
#include "views.h"

namespace d3d11 {

void Context::ApplyClassInstanceData()
{
    ApplyClassInstanceResources();
    if (mProgram->classData.empty())
        return;
    if (mUniformOffsetAlignment == 0)
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &mUniformOffsetAlignment);
    for (size_t i = 0; i < mProgram->classData.size(); ++i) {
        const gl::ClassDataBlock& block = mProgram->classData[i];
        StageBindings& bindings = mStages[block.stage];
        if (block.borrowedSlot >= 0)
            bindings.dirtyConstantBuffers |= 1u << block.borrowedSlot; // the next draw binds its own buffer there
        const auto* instance = block.interfaceSlot < bindings.classInstanceCount
                                   ? static_cast<const ClassInstance*>(bindings.classInstances[block.interfaceSlot])
                                   : nullptr;
        if (!instance || !instance->Desc().Created)
            continue; // the slot selects another site, whose block the shader never reads
        const D3D11_CLASS_INSTANCE_DESC& desc = instance->Desc();
        const Buffer* buffer = bindings.constantBuffers[desc.ConstantBuffer];
        const GLsizeiptr offset = GLsizeiptr {16} * desc.BaseConstantBufferOffset;
        const GLsizeiptr available = buffer ? GLsizeiptr {buffer->Desc().ByteWidth} - offset : 0;
        if (block.location >= 0) {
            if (available > 0)
                glProgramUniform4fv(mProgram->name, block.location,
                                    std::min(block.vec4Count, static_cast<GLsizei>(available / 16)),
                                    reinterpret_cast<const GLfloat*>(buffer->Shadow() + offset));
            continue;
        }
        // A range past the buffer's end reads zeros, as Direct3D's out-of-bounds reads do.
        if (available <= 0) {
            glBindBufferBase(GL_UNIFORM_BUFFER, block.binding, 0);
            continue;
        }
        const GLsizeiptr size = std::min(available, block.byteSize);
        if (offset % std::max(mUniformOffsetAlignment, 1) == 0) {
            glBindBufferRange(GL_UNIFORM_BUFFER, block.binding, buffer->Name(), offset, size);
            continue;
        }
        // GL binds ranges only at its alignment; Direct3D at any register: a copy of the range.
        if (mClassDataCopies.size() <= i)
            mClassDataCopies.resize(i + 1, 0);
        if (!mClassDataCopies[i]) {
            glCreateBuffers(1, &mClassDataCopies[i]);
            glNamedBufferData(mClassDataCopies[i], D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16, nullptr,
                              GL_STREAM_DRAW);
        }
        glNamedBufferSubData(mClassDataCopies[i], 0, size, buffer->Shadow() + offset);
        glBindBufferRange(GL_UNIFORM_BUFFER, block.binding, mClassDataCopies[i], 0, size);
    }
}

void Context::ApplyClassInstanceResources()
{
    for (const gl::SamplerUnit& unit : mProgram->samplers) {
        if (!unit.classMember || unit.unit >= mUnitTextures.size())
            continue;
        const StageBindings& bindings = mStages[unit.stage];
        const auto* instance = unit.interfaceSlot >= 0 &&
                                       static_cast<UINT>(unit.interfaceSlot) < bindings.classInstanceCount
                                   ? static_cast<const ClassInstance*>(
                                         bindings.classInstances[static_cast<size_t>(unit.interfaceSlot)])
                                   : nullptr;
        if (!instance || !instance->Desc().Created)
            continue; // the slot selects another site, whose members the shader never reads
        const D3D11_CLASS_INSTANCE_DESC& desc = instance->Desc();
        const size_t textureSlot = unit.classTexture >= 0 ? size_t {desc.BaseTexture} + size_t(unit.classTexture)
                                                          : unit.textureSlot;
        const int64_t samplerSlot = unit.classSampler >= 0 ? int64_t {desc.BaseSampler} + unit.classSampler
                                                           : unit.samplerSlot;
        const ShaderResourceView* view = textureSlot < bindings.resources.size() ? bindings.resources[textureSlot]
                                                                                 : nullptr;
        const SamplerState* state = samplerSlot >= 0 && static_cast<size_t>(samplerSlot) < bindings.samplers.size()
                                        ? bindings.samplers[static_cast<size_t>(samplerSlot)]
                                        : nullptr;
        const GLuint texture = view ? view->GlTexture() : mDevice.NullTextures().For(unit.samplerType);
        const GLuint sampler = state              ? state->Name()
                               : samplerSlot >= 0 ? mDevice.DefaultSampler()
                                                  : mDevice.LoadSampler();
        if (mUnitTextures[unit.unit] != texture) {
            glBindTextureUnit(unit.unit, texture);
            mUnitTextures[unit.unit] = texture;
        }
        if (mUnitSamplers[unit.unit] != sampler) {
            glBindSampler(unit.unit, sampler);
            mUnitSamplers[unit.unit] = sampler;
        }
    }
}

} // namespace d3d11
