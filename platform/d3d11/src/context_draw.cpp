// Draws: each brings GL up to date with the bindings that changed since the last one, then
// issues one GL draw. Nothing here reads GL state back.
#include "context.h"

#include <hlsl/gl_bindings.h>

#include <algorithm>

#include "buffer.h"
#include "debug_message.h"
#include "device.h"
#include "enum_ranges.h"
#include "gl/enums.h"
#include "gl/gl_check.h"
#include "gl_scope.h"
#include "input_layout.h"
#include "multisample.h"
#include "shaders.h"
#include "states.h"
#include "unordered_access_view.h"
#include "view_writes.h"
#include "views.h"

namespace d3d11 {

namespace {

constexpr GLsizeiptr kMaxBoundConstantBytes = D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16;

GLenum IndexType(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R32_UINT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
}
UINT IndexSize(DXGI_FORMAT format)
{
    return format == DXGI_FORMAT_R32_UINT ? 4 : 2;
}

const void* IndexOffset(UINT baseOffset, UINT startIndex, DXGI_FORMAT format)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(baseOffset) +
                                         uintptr_t {startIndex} * IndexSize(format));
}

// The buffer of an indirect draw's arguments, or null (reported) unless it was made with
// D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS and holds the arguments at a multiple of 4.
Buffer* IndirectArguments(const char* call, ID3D11Buffer* pBufferForArgs, UINT offset, UINT bytes)
{
    auto* buffer = static_cast<Buffer*>(pBufferForArgs);
    if (!buffer || !(buffer->Desc().MiscFlags & D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS) || offset % 4 != 0 ||
        uint64_t {offset} + bytes > buffer->Desc().ByteWidth) {
        Report("%s: the arguments need a buffer made with D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS and %u bytes at a "
               "multiple of 4 within it; nothing is drawn",
               call, bytes);
        return nullptr;
    }
    return buffer;
}

const void* ByteOffset(UINT offset)
{
    return reinterpret_cast<const void*>(uintptr_t {offset});
}

} // namespace

void Context::ApplyProgram()
{
    std::array<gl::StageCode, gl::kStageCount> stages;
    for (size_t i = 0; i < gl::kStageCount; ++i)
        stages[i] = mStages[i].code;
    stages[static_cast<size_t>(hlsl::Stage::Compute)] = {}; // dispatches link it alone
    mProgram = mDevice.Programs().Get(stages);
    if (mProgram->name != 0)
        glUseProgram(mProgram->name);
}

void Context::ApplyVertexInput()
{
    gl::VertexInput input;
    if (mInputLayout) {
        input.layoutId = mInputLayout->Id();
        input.attributes = &mInputLayout->Attributes();
    }
    input.slots = mVertexBindings.data();
    if (mIndexBuffer) {
        input.indexBufferId = mIndexBuffer->Id();
        input.indexBuffer = mIndexBuffer->Name();
    }
    glBindVertexArray(mDevice.VertexArrays().Get(input));
}

// As Direct3D's debug layer does, a vertex shader that reads an input the bound layout does not
// supply in the register the shader expects is reported; the draw goes on, those inputs undefined.
void Context::CheckVertexInputLinkage()
{
    const gl::StageCode& vertex = StageOf(hlsl::Stage::Vertex).code;
    const uint64_t layoutId = mInputLayout ? mInputLayout->Id() : 0;
    if (!vertex.bytecode || !mCheckedLinkages.insert({layoutId, vertex.id}).second)
        return;
    for (const hlsl::SignatureElement& input : vertex.bytecode->inputs) {
        if (input.systemValue)
            continue;
        const hlsl::SignatureElement* supplied = nullptr;
        if (mInputLayout) {
            for (const hlsl::SignatureElement& candidate : mInputLayout->Inputs()) {
                if (candidate.semanticName == input.semanticName && candidate.semanticIndex == input.semanticIndex)
                    supplied = &candidate;
            }
        }
        if (!supplied)
            Report("Draw: the vertex shader reads %s%u, which %s", input.semanticName.c_str(), input.semanticIndex,
                   mInputLayout ? "the bound input layout does not supply" : "no bound input layout supplies");
        else if (supplied->registerIndex != input.registerIndex)
            Report("Draw: the vertex shader reads %s%u from register %u, but the bound input layout, made for "
                   "another shader's signature, supplies it to register %u",
                   input.semanticName.c_str(), input.semanticIndex, input.registerIndex, supplied->registerIndex);
    }
}

void Context::ApplyFramebuffer()
{
    const bool layered = mProgram && mProgram->writesLayer;
    gl::FramebufferTargets targets;
    bool rangesApart = false;
    // Only layered attachments take gl_Layer, one offset for all of them; GL requires them all
    // to have as many layers. Volume ranges that start apart render through scratch arrays.
    const auto attach = [&](bool throughScratch) {
        mTargetLayers = {0, 2048};
        mScratchTargets = 0;
        bool first = true;
        const auto takeLayers = [&](const gl::Attachment& attachment, LayerRange layers) {
            if (attachment.layer >= 0)
                return;
            if (first) {
                mTargetLayers = {layers.first, layers.count};
                first = false;
                return;
            }
            rangesApart |= layers.first != mTargetLayers[0];
            mTargetLayers[1] = std::min(mTargetLayers[1], layers.count);
        };
        for (size_t i = 0; i < mRenderTargets.size(); ++i) {
            const RenderTargetView* target = mRenderTargets[i];
            if (!target)
                continue;
            LayerRange layers = target->Layers();
            if (throughScratch && target->IsVolumeRange()) {
                targets.colors[i] = target->ScratchAttachment();
                layers.first = 0;
                mScratchTargets |= 1u << i;
            } else {
                targets.colors[i] = target->AsAttachment(layered);
            }
            takeLayers(targets.colors[i], layers);
        }
        if (mDepthStencilView) {
            targets.depth = mDepthStencilView->AsAttachment();
            targets.depthAttachment = mDepthStencilView->GlAttachmentPoint();
            takeLayers(targets.depth, mDepthStencilView->Layers());
        }
    };
    attach(false);
    if (layered && rangesApart)
        attach(true);
    mHasVolumeRangeTargets = false;
    for (const RenderTargetView* target : mRenderTargets)
        mHasVolumeRangeTargets |= target && target->IsVolumeRange();
    mFramebufferLayered = layered;
    mFramebuffer = mDevice.Framebuffers().Get(targets);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
}

namespace {

void SetRange(GLuint program, gl::RangeUniform& uniform, std::array<GLint, 2> range)
{
    if (uniform.location < 0 || uniform.uploaded == range)
        return;
    glProgramUniform2i(program, uniform.location, range[0], range[1]);
    uniform.uploaded = range;
}

} // namespace

void Context::ApplyLayerRange()
{
    if (mProgram->writesLayer)
        SetRange(mProgram->name, mProgram->layerRange, mTargetLayers);
}

void Context::CopyScratchTargets(bool toScratch)
{
    for (size_t i = 0; i < mRenderTargets.size() && mScratchTargets; ++i) {
        if (!(mScratchTargets & (1u << i)))
            continue;
        if (toScratch)
            mRenderTargets[i]->CopyToScratch();
        else
            mRenderTargets[i]->CopyFromScratch();
    }
}

void Context::ApplyVolumeRanges(const std::array<UnorderedAccessView*, D3D11_PS_CS_UAV_REGISTER_COUNT>& views)
{
    for (gl::RangeUniform& uniform : mProgram->volumeRanges) {
        const UnorderedAccessView* view = uniform.slot < views.size() ? views[uniform.slot] : nullptr;
        // An empty slot reads 0, drops writes and has no size, as a view of no W slices.
        SetRange(mProgram->name, uniform, view ? view->WSlices() : std::array<GLint, 2> {0, 0});
    }
}

void Context::ApplyViewports()
{
    for (UINT i = 0; i < mViewportCount; ++i) {
        const D3D11_VIEWPORT& viewport = mViewports[i];
        // GL's window rows count from Direct3D's top row: clip space arrives upside down.
        glViewportIndexedf(i, viewport.TopLeftX, viewport.TopLeftY, viewport.Width, viewport.Height);
        glDepthRangeIndexed(i, viewport.MinDepth, viewport.MaxDepth);
    }
}

void Context::ApplyScissors()
{
    // A viewport without a scissor rectangle has an empty one: with scissoring on, it draws nothing.
    for (UINT i = 0; i < mScissors.size(); ++i) {
        const D3D11_RECT rect = i < mScissorCount ? mScissors[i] : D3D11_RECT {};
        glScissorIndexed(i, rect.left, rect.top, std::max(0, rect.right - rect.left),
                         std::max(0, rect.bottom - rect.top));
    }
}

void Context::ApplyRasterizer()
{
    const D3D11_RASTERIZER_DESC& desc = mRasterizerState ? mRasterizerState->Desc() : RasterizerState::Defaults();
    if (desc.CullMode == D3D11_CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(desc.CullMode == D3D11_CULL_FRONT ? GL_FRONT : GL_BACK);
    }
    // Clip space arrives upside down, which reverses every triangle's winding.
    glFrontFace(desc.FrontCounterClockwise ? GL_CW : GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, gl::FillMode(desc.FillMode));
    const bool bias = desc.DepthBias != 0 || desc.SlopeScaledDepthBias != 0.0f;
    if (bias) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(desc.SlopeScaledDepthBias, static_cast<GLfloat>(desc.DepthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (desc.DepthClipEnable)
        glDisable(GL_DEPTH_CLAMP);
    else
        glEnable(GL_DEPTH_CLAMP);
    if (desc.ScissorEnable)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

void Context::ApplyDepthStencil()
{
    const D3D11_DEPTH_STENCIL_DESC& desc = mDepthStencilState ? mDepthStencilState->Desc()
                                                              : DepthStencilState::Defaults();
    const bool readOnlyDepth = mDepthStencilView && mDepthStencilView->ReadOnlyDepth();
    const bool readOnlyStencil = mDepthStencilView && mDepthStencilView->ReadOnlyStencil();
    if (desc.DepthEnable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(gl::ComparisonFunc(desc.DepthFunc));
        glDepthMask(desc.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL && !readOnlyDepth ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (!desc.StencilEnable) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    const auto reference = static_cast<GLint>(mStencilRef & 0xFF);
    const std::array<std::pair<GLenum, const D3D11_DEPTH_STENCILOP_DESC*>, 2> faces {
        {{GL_FRONT, &desc.FrontFace}, {GL_BACK, &desc.BackFace}}};
    for (const auto& [face, op] : faces) {
        glStencilFuncSeparate(face, gl::ComparisonFunc(op->StencilFunc), reference, desc.StencilReadMask);
        glStencilOpSeparate(face, gl::StencilOp(op->StencilFailOp), gl::StencilOp(op->StencilDepthFailOp),
                            gl::StencilOp(op->StencilPassOp));
        glStencilMaskSeparate(face, readOnlyStencil ? 0 : desc.StencilWriteMask);
    }
}

void Context::ApplyBlend()
{
    const D3D11_BLEND_DESC& desc = mBlendState ? mBlendState->Desc() : BlendState::Defaults();
    // Without a pixel shader Direct3D writes no colour.
    const bool writesColor = Runs(hlsl::Stage::Pixel);
    for (GLuint i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        const D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[i];
        if (target.BlendEnable) {
            glEnablei(GL_BLEND, i);
            glBlendFuncSeparatei(i, gl::BlendFactor(target.SrcBlend), gl::BlendFactor(target.DestBlend),
                                 gl::BlendFactor(target.SrcBlendAlpha), gl::BlendFactor(target.DestBlendAlpha));
            glBlendEquationSeparatei(i, gl::BlendOp(target.BlendOp), gl::BlendOp(target.BlendOpAlpha));
        } else {
            glDisablei(GL_BLEND, i);
        }
        const UINT8 mask = writesColor ? target.RenderTargetWriteMask : 0;
        glColorMaski(i, (mask & D3D11_COLOR_WRITE_ENABLE_RED) != 0, (mask & D3D11_COLOR_WRITE_ENABLE_GREEN) != 0,
                     (mask & D3D11_COLOR_WRITE_ENABLE_BLUE) != 0, (mask & D3D11_COLOR_WRITE_ENABLE_ALPHA) != 0);
    }
    glBlendColor(mBlendFactor[0], mBlendFactor[1], mBlendFactor[2], mBlendFactor[3]);
    if (desc.AlphaToCoverageEnable)
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    else
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    ApplySampleMask(mSampleMask);
}

void Context::ApplyConstantBuffers()
{
    for (size_t stage = 0; stage < mStages.size(); ++stage) {
        StageBindings& bindings = mStages[stage];
        for (uint32_t dirty = bindings.dirtyConstantBuffers; dirty != 0; dirty &= dirty - 1) {
            const auto slot = static_cast<uint32_t>(__builtin_ctz(dirty));
            if (slot >= bindings.constantBuffers.size())
                break;
            const Buffer* buffer = bindings.constantBuffers[slot];
            const GLuint binding = hlsl::UniformBufferBinding(static_cast<hlsl::Stage>(stage), slot);
            // A shader sees the first 4,096 constants of a larger buffer, as Direct3D 11.1 binds them.
            if (buffer)
                glBindBufferRange(GL_UNIFORM_BUFFER, binding, buffer->Name(), 0,
                                  std::min<GLsizeiptr>(buffer->Desc().ByteWidth, kMaxBoundConstantBytes));
            else
                glBindBufferBase(GL_UNIFORM_BUFFER, binding, 0);
        }
        bindings.dirtyConstantBuffers = 0;
    }
}

void Context::ApplyFlattenedConstants()
{
    for (gl::FlattenedUniform& uniform : mProgram->flattened) {
        const Buffer* buffer = mStages[uniform.stage].constantBuffers[uniform.slot];
        if (!buffer || (uniform.uploadedBuffer == buffer->Id() && uniform.uploadedVersion == buffer->Version()))
            continue;
        const auto count = std::min(uniform.vec4Count, static_cast<GLsizei>(buffer->Desc().ByteWidth / 16));
        glProgramUniform4fv(mProgram->name, uniform.location, count,
                            reinterpret_cast<const GLfloat*>(buffer->Shadow()));
        uniform.uploadedBuffer = buffer->Id();
        uniform.uploadedVersion = buffer->Version();
    }
}

void Context::ApplyTextures()
{
    for (const gl::SamplerUnit& unit : mProgram->samplers) {
        if (unit.unit >= mUnitTextures.size() || unit.classMember)
            continue; // class members: ApplyClassInstanceData
        const StageBindings& bindings = mStages[unit.stage];
        const ShaderResourceView* view = bindings.resources[unit.textureSlot];
        const GLuint texture = view ? view->SampledTexture(gl::IsShadowSampler(unit.samplerType))
                                    : mDevice.NullTextures().For(unit.samplerType);
        const SamplerState* state = unit.samplerSlot >= 0 ? bindings.samplers[static_cast<size_t>(unit.samplerSlot)]
                                                          : nullptr;
        const GLuint sampler = state                   ? state->Name()
                               : unit.samplerSlot >= 0 ? mDevice.DefaultSampler()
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
    // Structured and raw buffers; an empty slot (or a view of another kind) reads zeros.
    for (const gl::StorageBlockBinding& block : mProgram->storageBlocks) {
        const ShaderResourceView* view = mStages[block.stage].resources[block.slot];
        if (!view || !view->BindStorage(block.binding))
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, block.binding, mDevice.NullTextures().ZeroBuffer());
    }
}

void Context::RefreshViewCopies()
{
    for (const gl::SamplerUnit& unit : mProgram->samplers) {
        const ShaderResourceView* view = mStages[unit.stage].resources[unit.textureSlot];
        if (unit.unit < mUnitTextures.size() && view && view->ReadsCopy())
            view->SampledTexture(gl::IsShadowSampler(unit.samplerType));
    }
    for (const gl::StorageBlockBinding& block : mProgram->storageBlocks) {
        const ShaderResourceView* view = mStages[block.stage].resources[block.slot];
        if (view && view->ReadsCopy())
            view->BindStorage(block.binding);
    }
}

void Context::ApplyTopology(bool indexed)
{
    const gl::Topology topology = gl::PrimitiveTopology(mTopology);
    ApplyLineRasterization(mRasterizerState ? mRasterizerState->Desc() : RasterizerState::Defaults(), topology.mode);
    if (topology.mode == GL_PATCHES && topology.patchVertices != mPatchVertices) {
        glPatchParameteri(GL_PATCH_VERTICES, topology.patchVertices);
        mPatchVertices = topology.patchVertices;
    }
    // Only strips cut at the all-ones index; in a list it is an ordinary vertex number.
    const bool restart = indexed && topology.strip;
    if (restart != mPrimitiveRestart) {
        if (restart)
            glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
        else
            glDisable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
        mPrimitiveRestart = restart;
    }
}

bool Context::PrepareDraw(bool indexed)
{
    if (!Runs(hlsl::Stage::Vertex)) {
        if (!mReportedNoVertexShader)
            Report(StageOf(hlsl::Stage::Vertex).shader
                       ? "Draw: the vertex shader is disabled (its interface slots lack class instances); nothing is "
                         "drawn"
                       : "Draw: no vertex shader is bound; nothing is drawn");
        mReportedNoVertexShader = true;
        return false;
    }
    if (!ValidTopology(mTopology)) {
        Report("Draw: the primitive topology is undefined; nothing is drawn");
        return false;
    }
    if (indexed && !mIndexBuffer) {
        Report("DrawIndexed: no index buffer is bound; nothing is drawn");
        return false;
    }
    const GlScope glScope(mDevice);
    if (mDirty & kDirtyProgram)
        ApplyProgram();
    if (!mProgram || mProgram->name == 0)
        return false;
    if (mDirty & kDirtyVertexInput)
        ApplyVertexInput();
    if (mDirty & (kDirtyProgram | kDirtyVertexInput))
        CheckVertexInputLinkage();
    if ((mDirty & kDirtyFramebuffer) || (mHasVolumeRangeTargets && mProgram->writesLayer != mFramebufferLayered))
        ApplyFramebuffer();
    if (mDirty & kDirtyViewports)
        ApplyViewports();
    if (mDirty & kDirtyScissors)
        ApplyScissors();
    if (mDirty & kDirtyRasterizer)
        ApplyRasterizer();
    if (mDirty & kDirtyDepthStencil)
        ApplyDepthStencil();
    if (mDirty & kDirtyBlend)
        ApplyBlend();
    // Views read through copies are brought up to date at every draw, the others bound when they change.
    if (mDirty & kDirtyTextures)
        ApplyTextures();
    else
        RefreshViewCopies();
    mDirty = 0;
    ApplyConstantBuffers();
    ApplyFlattenedConstants();
    ApplyClassInstanceData();
    ApplyLayerRange();
    ApplyTopology(indexed);
    BindPixelViews();
    ApplyVolumeRanges(mPixelViews);
    CopyScratchTargets(true);
    if (!BeginPredicatedRendering())
        return false;
    BeginStreamOutputDraw();
    return true;
}

void Context::FinishDraw()
{
    FinishStreamOutputDraw();
    FinishPixelViews();
    EndPredicatedRendering();
    CopyScratchTargets(false);
    MarkWritten(mRenderTargets);
    MarkWritten(mPixelViews);
}

void Context::Draw(UINT VertexCount, UINT StartVertexLocation)
{
    if (!PrepareDraw(false))
        return;
    glDrawArrays(gl::PrimitiveTopology(mTopology).mode, static_cast<GLint>(StartVertexLocation),
                 static_cast<GLsizei>(VertexCount));
    FinishDraw();
    gl::CheckErrors("Draw");
}

void Context::DrawIndexed(UINT IndexCount, UINT StartIndexLocation, INT BaseVertexLocation)
{
    if (!PrepareDraw(true))
        return;
    glDrawElementsBaseVertex(gl::PrimitiveTopology(mTopology).mode, static_cast<GLsizei>(IndexCount),
                             IndexType(mIndexFormat), IndexOffset(mIndexOffset, StartIndexLocation, mIndexFormat),
                             BaseVertexLocation);
    FinishDraw();
    gl::CheckErrors("DrawIndexed");
}

void Context::DrawInstanced(UINT VertexCountPerInstance, UINT InstanceCount, UINT StartVertexLocation,
                            UINT StartInstanceLocation)
{
    if (!PrepareDraw(false))
        return;
    glDrawArraysInstancedBaseInstance(gl::PrimitiveTopology(mTopology).mode, static_cast<GLint>(StartVertexLocation),
                                      static_cast<GLsizei>(VertexCountPerInstance), static_cast<GLsizei>(InstanceCount),
                                      StartInstanceLocation);
    FinishDraw();
    gl::CheckErrors("DrawInstanced");
}

void Context::DrawIndexedInstanced(UINT IndexCountPerInstance, UINT InstanceCount, UINT StartIndexLocation,
                                   INT BaseVertexLocation, UINT StartInstanceLocation)
{
    if (!PrepareDraw(true))
        return;
    glDrawElementsInstancedBaseVertexBaseInstance(
        gl::PrimitiveTopology(mTopology).mode, static_cast<GLsizei>(IndexCountPerInstance), IndexType(mIndexFormat),
        IndexOffset(mIndexOffset, StartIndexLocation, mIndexFormat), static_cast<GLsizei>(InstanceCount),
        BaseVertexLocation, StartInstanceLocation);
    FinishDraw();
    gl::CheckErrors("DrawIndexedInstanced");
}

void Context::DrawInstancedIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs)
{
    Buffer* arguments = IndirectArguments("DrawInstancedIndirect", pBufferForArgs, AlignedByteOffsetForArgs,
                                          4 * sizeof(UINT));
    if (!arguments || !PrepareDraw(false))
        return;
    // Direct3D's four arguments are GL's DrawArraysIndirectCommand.
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, arguments->Name());
    glDrawArraysIndirect(gl::PrimitiveTopology(mTopology).mode, ByteOffset(AlignedByteOffsetForArgs));
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    FinishDraw();
    gl::CheckErrors("DrawInstancedIndirect");
}

void Context::DrawIndexedInstancedIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs)
{
    Buffer* arguments = IndirectArguments("DrawIndexedInstancedIndirect", pBufferForArgs, AlignedByteOffsetForArgs,
                                          5 * sizeof(UINT));
    if (!arguments || !PrepareDraw(true))
        return;
    const GLenum mode = gl::PrimitiveTopology(mTopology).mode;
    if (mIndexOffset == 0) {
        // Direct3D's five arguments are GL's DrawElementsIndirectCommand.
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, arguments->Name());
        glDrawElementsIndirect(mode, IndexType(mIndexFormat), ByteOffset(AlignedByteOffsetForArgs));
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    } else {
        // GL's indirect draws read indices from the start of the index buffer, so an index
        // buffer bound at an offset takes the arguments through the CPU.
        struct {
            UINT indexCount, instanceCount, startIndex;
            INT baseVertex;
            UINT startInstance;
        } args {};
        glGetNamedBufferSubData(arguments->Name(), AlignedByteOffsetForArgs, sizeof(args), &args);
        glDrawElementsInstancedBaseVertexBaseInstance(
            mode, static_cast<GLsizei>(args.indexCount), IndexType(mIndexFormat),
            IndexOffset(mIndexOffset, args.startIndex, mIndexFormat), static_cast<GLsizei>(args.instanceCount),
            args.baseVertex, args.startInstance);
    }
    FinishDraw();
    gl::CheckErrors("DrawIndexedInstancedIndirect");
}

} // namespace d3d11
