// The compute stage: its bindings, dispatches and unordered-access views. A dispatch links the
// bound compute shader as a program of its own, binds the stage's textures, constants and views,
// and ends with a GL memory barrier, since Direct3D orders every draw and dispatch after the
// writes of those before it.
#include "context.h"

#include "buffer.h"
#include "debug_message.h"
#include "device.h"
#include "gl/gl_check.h"
#include "gl_scope.h"
#include "shaders.h"
#include "unordered_access_view.h"
#include "view_writes.h"
#include "views.h"

namespace d3d11 {

void Context::CSSetShader(ID3D11ComputeShader* pComputeShader, ID3D11ClassInstance* const* ppClassInstances,
                          UINT NumClassInstances)
{
    SetShader<ComputeShader>(hlsl::Stage::Compute, pComputeShader, ppClassInstances, NumClassInstances);
}

void Context::CSGetShader(ID3D11ComputeShader** pp, ID3D11ClassInstance** ppClassInstances, UINT* pNum)
{
    GetShader(hlsl::Stage::Compute, pp, ppClassInstances, pNum);
}

void Context::CSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* pp)
{
    SetConstantBuffers(hlsl::Stage::Compute, s, n, pp);
}
void Context::CSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** pp)
{
    GetConstantBuffers(hlsl::Stage::Compute, s, n, pp);
}
void Context::CSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* pp)
{
    SetShaderResources(hlsl::Stage::Compute, s, n, pp);
}
void Context::CSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* pp)
{
    SetSamplers(hlsl::Stage::Compute, s, n, pp);
}
void Context::CSGetSamplers(UINT s, UINT n, ID3D11SamplerState** pp)
{
    GetSamplers(hlsl::Stage::Compute, s, n, pp);
}

void Context::CSGetShaderResources(UINT StartSlot, UINT NumViews, ID3D11ShaderResourceView** ppShaderResourceViews)
{
    if (!ppShaderResourceViews || StartSlot > D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT ||
        NumViews > D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT - StartSlot)
        return;
    for (UINT i = 0; i < NumViews; ++i) {
        ShaderResourceView* view = StageOf(hlsl::Stage::Compute).resources[StartSlot + i];
        ppShaderResourceViews[i] = view;
        if (view)
            view->AddRef();
    }
}

// Initial counts set the hidden counters of the views that have one; -1 keeps a counter's value.
// A deferred context's recorded state leaves them to the command list's playback.
void Context::SetInitialCounts(UINT count, ID3D11UnorderedAccessView* const* views, const UINT* initialCounts)
{
    if (!views || !initialCounts || this != &mDevice.ImmediateContext())
        return;
    const GlScope glScope(mDevice);
    for (UINT i = 0; i < count; ++i) {
        const auto* view = static_cast<const UnorderedAccessView*>(views[i]);
        if (view && view->HasCounter() && initialCounts[i] != 0xFFFFFFFF)
            view->SetCounter(initialCounts[i]);
    }
}

void Context::CSSetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                        ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                        const UINT* pUAVInitialCounts)
{
    if (StartSlot > D3D11_PS_CS_UAV_REGISTER_COUNT || NumUAVs > D3D11_PS_CS_UAV_REGISTER_COUNT - StartSlot) {
        Report("CSSetUnorderedAccessViews: slots %u + %u are beyond the %d slots", StartSlot, NumUAVs,
               D3D11_PS_CS_UAV_REGISTER_COUNT);
        return;
    }
    for (UINT i = 0; i < NumUAVs; ++i) {
        auto* view = static_cast<UnorderedAccessView*>(ppUnorderedAccessViews ? ppUnorderedAccessViews[i] : nullptr);
        UnorderedAccessView*& slot = mComputeViews[StartSlot + i];
        if (view)
            view->AddRef();
        if (slot)
            slot->Release();
        slot = view;
    }
    SetInitialCounts(NumUAVs, ppUnorderedAccessViews, pUAVInitialCounts);
}

void Context::CSGetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                        ID3D11UnorderedAccessView** ppUnorderedAccessViews)
{
    if (!ppUnorderedAccessViews || StartSlot > D3D11_PS_CS_UAV_REGISTER_COUNT ||
        NumUAVs > D3D11_PS_CS_UAV_REGISTER_COUNT - StartSlot)
        return;
    for (UINT i = 0; i < NumUAVs; ++i) {
        UnorderedAccessView* view = mComputeViews[StartSlot + i];
        ppUnorderedAccessViews[i] = view;
        if (view)
            view->AddRef();
    }
}

void Context::ReleaseUnorderedAccessViews()
{
    for (auto* views : {&mComputeViews, &mPixelViews}) {
        for (UnorderedAccessView*& view : *views) {
            if (view)
                view->Release();
            view = nullptr;
        }
    }
    mHasPixelViews = false;
}

void Context::OMSetRenderTargetsAndUnorderedAccessViews(UINT NumRTVs,
                                                        ID3D11RenderTargetView* const* ppRenderTargetViews,
                                                        ID3D11DepthStencilView* pDepthStencilView, UINT UAVStartSlot,
                                                        UINT NumUAVs,
                                                        ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                                        const UINT* pUAVInitialCounts)
{
    const bool keepTargets = NumRTVs == D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL;
    const bool keepViews = NumUAVs == D3D11_KEEP_UNORDERED_ACCESS_VIEWS;
    if (!keepViews &&
        (UAVStartSlot > D3D11_PS_CS_UAV_REGISTER_COUNT || NumUAVs > D3D11_PS_CS_UAV_REGISTER_COUNT - UAVStartSlot ||
         (!keepTargets && NumUAVs > 0 && UAVStartSlot < NumRTVs))) {
        Report("OMSetRenderTargetsAndUnorderedAccessViews: views at slots %u + %u do not fit after %u render targets "
               "in the %d slots",
               UAVStartSlot, NumUAVs, keepTargets ? 0 : NumRTVs, D3D11_PS_CS_UAV_REGISTER_COUNT);
        return;
    }
    if (!keepTargets)
        OMSetRenderTargets(NumRTVs, ppRenderTargetViews, pDepthStencilView);
    if (keepViews)
        return;
    mHasPixelViews = false;
    for (UINT slot = 0; slot < mPixelViews.size(); ++slot) {
        const bool inRange = slot >= UAVStartSlot && slot < UAVStartSlot + NumUAVs;
        auto* view = static_cast<UnorderedAccessView*>(
            inRange && ppUnorderedAccessViews ? ppUnorderedAccessViews[slot - UAVStartSlot] : nullptr);
        if (view)
            view->AddRef();
        if (mPixelViews[slot])
            mPixelViews[slot]->Release();
        mPixelViews[slot] = view;
        mHasPixelViews |= view != nullptr;
    }
    SetInitialCounts(NumUAVs, ppUnorderedAccessViews, pUAVInitialCounts);
}

void Context::OMGetRenderTargetsAndUnorderedAccessViews(UINT NumRTVs, ID3D11RenderTargetView** ppRenderTargetViews,
                                                        ID3D11DepthStencilView** ppDepthStencilView, UINT UAVStartSlot,
                                                        UINT NumUAVs,
                                                        ID3D11UnorderedAccessView** ppUnorderedAccessViews)
{
    if (ppRenderTargetViews || ppDepthStencilView)
        OMGetRenderTargets(NumRTVs, ppRenderTargetViews, ppDepthStencilView);
    if (!ppUnorderedAccessViews || UAVStartSlot > D3D11_PS_CS_UAV_REGISTER_COUNT ||
        NumUAVs > D3D11_PS_CS_UAV_REGISTER_COUNT - UAVStartSlot)
        return;
    for (UINT i = 0; i < NumUAVs; ++i) {
        UnorderedAccessView* view = mPixelViews[UAVStartSlot + i];
        ppUnorderedAccessViews[i] = view;
        if (view)
            view->AddRef();
    }
}

void Context::BindPixelViews()
{
    if (!mHasPixelViews)
        return;
    for (size_t slot = 0; slot < mPixelViews.size(); ++slot) {
        if (mPixelViews[slot])
            mPixelViews[slot]->Bind(static_cast<GLuint>(slot));
    }
}

void Context::FinishPixelViews()
{
    if (mHasPixelViews)
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

bool Context::PrepareDispatch(const char* call)
{
    const StageBindings& compute = StageOf(hlsl::Stage::Compute);
    if (!Runs(hlsl::Stage::Compute)) {
        Report("%s: no compute shader is bound%s; nothing runs", call, compute.shader ? " (it is disabled)" : "");
        return false;
    }
    std::array<gl::StageCode, gl::kStageCount> stages {};
    stages[static_cast<size_t>(hlsl::Stage::Compute)] = compute.code;
    mProgram = mDevice.Programs().Get(stages);
    // The next draw uses its own program again, with its own texture units.
    mDirty |= kDirtyProgram | kDirtyTextures;
    if (mProgram->name == 0)
        return false;
    glUseProgram(mProgram->name);
    ApplyTextures();
    ApplyConstantBuffers();
    ApplyFlattenedConstants();
    ApplyClassInstanceData();
    for (size_t slot = 0; slot < mComputeViews.size(); ++slot) {
        if (mComputeViews[slot])
            mComputeViews[slot]->Bind(static_cast<GLuint>(slot));
    }
    ApplyVolumeRanges(mComputeViews);
    return true;
}

void Context::Dispatch(UINT ThreadGroupCountX, UINT ThreadGroupCountY, UINT ThreadGroupCountZ)
{
    constexpr UINT kMax = D3D11_CS_DISPATCH_MAX_THREAD_GROUPS_PER_DIMENSION;
    if (ThreadGroupCountX > kMax || ThreadGroupCountY > kMax || ThreadGroupCountZ > kMax) {
        Report("Dispatch: %u x %u x %u thread groups exceed %u in a dimension; nothing runs", ThreadGroupCountX,
               ThreadGroupCountY, ThreadGroupCountZ, kMax);
        return;
    }
    if (SkippedByPredicate())
        return;
    const GlScope glScope(mDevice);
    if (!PrepareDispatch("Dispatch"))
        return;
    glDispatchCompute(ThreadGroupCountX, ThreadGroupCountY, ThreadGroupCountZ);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    MarkWritten(mComputeViews);
    gl::CheckErrors("Dispatch");
}

void Context::DispatchIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs)
{
    auto* buffer = static_cast<Buffer*>(pBufferForArgs);
    if (!buffer || !(buffer->Desc().MiscFlags & D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS) ||
        AlignedByteOffsetForArgs % 4 != 0 || uint64_t {AlignedByteOffsetForArgs} + 12 > buffer->Desc().ByteWidth) {
        Report("DispatchIndirect: the arguments need a buffer made with D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS and "
               "12 bytes at a multiple of 4 within it; nothing runs");
        return;
    }
    if (SkippedByPredicate())
        return;
    const GlScope glScope(mDevice);
    if (!PrepareDispatch("DispatchIndirect"))
        return;
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, buffer->Name());
    glDispatchComputeIndirect(static_cast<GLintptr>(AlignedByteOffsetForArgs));
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    MarkWritten(mComputeViews);
    gl::CheckErrors("DispatchIndirect");
}

void Context::ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* pUnorderedAccessView, const UINT Values[4])
{
    if (!pUnorderedAccessView || !Values || SkippedByPredicate())
        return;
    auto* view = static_cast<UnorderedAccessView*>(pUnorderedAccessView);
    view->ClearUint(Values);
    if (view->TextureResource())
        view->TextureResource()->MarkWritten();
}

void Context::ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* pUnorderedAccessView, const FLOAT Values[4])
{
    if (!pUnorderedAccessView || !Values || SkippedByPredicate())
        return;
    auto* view = static_cast<UnorderedAccessView*>(pUnorderedAccessView);
    view->ClearFloat(Values);
    if (view->TextureResource())
        view->TextureResource()->MarkWritten();
}

void Context::CopyStructureCount(ID3D11Buffer* pDstBuffer, UINT DstAlignedByteOffset,
                                 ID3D11UnorderedAccessView* pSrcView)
{
    const auto* view = static_cast<const UnorderedAccessView*>(pSrcView);
    auto* destination = static_cast<Buffer*>(pDstBuffer);
    if (!view || !view->HasCounter()) {
        Report("CopyStructureCount: pSrcView is %s; it must be an append or counter view", view ? "a view without a "
                                                                                                  "hidden counter"
                                                                                                : "null");
        return;
    }
    if (!destination || DstAlignedByteOffset % 4 != 0 ||
        uint64_t {DstAlignedByteOffset} + 4 > destination->Desc().ByteWidth) {
        Report("CopyStructureCount: DstAlignedByteOffset %u is not a multiple of 4 within the destination buffer",
               DstAlignedByteOffset);
        return;
    }
    if (SkippedByPredicate())
        return;
    destination->CopyRegionFromGl(view->CounterBuffer(), 0, DstAlignedByteOffset, sizeof(UINT));
}

} // namespace d3d11
