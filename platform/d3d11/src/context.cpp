#include "context.h"

#include <algorithm>

#include "buffer.h"
#include "class_linkage.h"
#include "context_slots.h"
#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "input_layout.h"
#include "shaders.h"
#include "states.h"
#include "views.h"

namespace d3d11 {

Context::Context(Device& device) : mDevice(device)
{
    InvalidateApplied();
}

Context::~Context()
{
    glDeleteBuffers(static_cast<GLsizei>(mClassDataCopies.size()), mClassDataCopies.data());
}

ULONG Context::AddRef()
{
    mDevice.AddInternalRef();
    return ComObject::AddRef();
}

ULONG Context::Release()
{
    Device& device = mDevice;
    const ULONG left = ComObject::Release();
    // With the device already released, nobody can use the bindings any more.
    if (left == 0 && device.RefCount() == 0)
        ClearState();
    device.ReleaseInternalRef();
    return left;
}

void Context::GetDevice(ID3D11Device** ppDevice)
{
    HandOut<ID3D11Device>(&mDevice, ppDevice);
}

void Context::InvalidateApplied()
{
    mDirty = kDirtyAll;
    mProgram = nullptr;
    for (StageBindings& stage : mStages)
        stage.dirtyConstantBuffers = ~0u;
    mUnitTextures.fill(~0u);
    mUnitSamplers.fill(~0u);
    mPatchVertices = 0;
    mPrimitiveRestart = false;
}

// --- Shader stages ---

template <typename Impl, typename Interface>
void Context::SetShader(hlsl::Stage stage, Interface* shader, ID3D11ClassInstance* const* instances, UINT count)
{
    StageBindings& bindings = StageOf(stage);
    const UINT held = instances ? std::min<UINT>(count, kMaxClassInstances) : 0;
    IUnknown* object = shader;
    if (bindings.shader == object && bindings.classInstanceCount == held &&
        std::equal(instances, instances + held, bindings.classInstances.begin()))
        return;
    for (UINT i = 0; i < held; ++i) {
        if (instances[i])
            instances[i]->AddRef();
    }
    ReleaseClassInstances(bindings);
    std::copy(instances, instances + held, bindings.classInstances.begin());
    bindings.classInstanceCount = held;
    if (shader)
        shader->AddRef();
    IUnknown* old = bindings.shader;
    bindings.shader = object;
    bindings.code = {};
    bindings.disabled = false;
    if (shader) {
        const Impl& impl = *static_cast<Impl*>(shader);
        std::vector<uint32_t> slots;
        bindings.disabled = !SelectClassInstances(impl.Code(), instances, count, slots);
        if (!bindings.disabled && slots.empty()) {
            bindings.code = impl.AsStageCode();
        } else if (!bindings.disabled) {
            const GlScope glScope(mDevice);
            bindings.code = impl.AsStageCode(slots);
            bindings.disabled = bindings.code.id == 0;
        }
    }
    if (old)
        old->Release();
    mDirty |= kDirtyProgram | kDirtyTextures | kDirtyBlend;
}

void Context::ReleaseClassInstances(StageBindings& bindings)
{
    for (UINT i = 0; i < bindings.classInstanceCount; ++i) {
        if (bindings.classInstances[i])
            bindings.classInstances[i]->Release();
        bindings.classInstances[i] = nullptr;
    }
    bindings.classInstanceCount = 0;
}

template <typename Interface>
void Context::GetShader(hlsl::Stage stage, Interface** shader, ID3D11ClassInstance** instances, UINT* count)
{
    const StageBindings& bindings = StageOf(stage);
    if (instances && count) {
        for (UINT i = 0; i < std::min(*count, bindings.classInstanceCount); ++i)
            HandOut(bindings.classInstances[i], &instances[i]);
    }
    if (count)
        *count = bindings.classInstanceCount;
    HandOut(static_cast<Interface*>(bindings.shader), shader);
}

// The compute stage's own file sets and gets its shader through these too.
template void Context::SetShader<ComputeShader, ID3D11ComputeShader>(hlsl::Stage, ID3D11ComputeShader*,
                                                                     ID3D11ClassInstance* const*, UINT);
template void Context::GetShader<ID3D11ComputeShader>(hlsl::Stage, ID3D11ComputeShader**, ID3D11ClassInstance**, UINT*);

void Context::VSSetShader(ID3D11VertexShader* pVertexShader, ID3D11ClassInstance* const* ppClassInstances,
                          UINT NumClassInstances)
{
    SetShader<VertexShader>(hlsl::Stage::Vertex, pVertexShader, ppClassInstances, NumClassInstances);
}

void Context::PSSetShader(ID3D11PixelShader* pPixelShader, ID3D11ClassInstance* const* ppClassInstances,
                          UINT NumClassInstances)
{
    SetShader<PixelShader>(hlsl::Stage::Pixel, pPixelShader, ppClassInstances, NumClassInstances);
}

void Context::GSSetShader(ID3D11GeometryShader* pShader, ID3D11ClassInstance* const* ppClassInstances,
                          UINT NumClassInstances)
{
    SetShader<GeometryShader>(hlsl::Stage::Geometry, pShader, ppClassInstances, NumClassInstances);
}

void Context::HSSetShader(ID3D11HullShader* pHullShader, ID3D11ClassInstance* const* ppClassInstances,
                          UINT NumClassInstances)
{
    SetShader<HullShader>(hlsl::Stage::Hull, pHullShader, ppClassInstances, NumClassInstances);
}

void Context::DSSetShader(ID3D11DomainShader* pDomainShader, ID3D11ClassInstance* const* ppClassInstances,
                          UINT NumClassInstances)
{
    SetShader<DomainShader>(hlsl::Stage::Domain, pDomainShader, ppClassInstances, NumClassInstances);
}

void Context::VSGetShader(ID3D11VertexShader** pp, ID3D11ClassInstance** ppClassInstances, UINT* pNum)
{
    GetShader(hlsl::Stage::Vertex, pp, ppClassInstances, pNum);
}

void Context::PSGetShader(ID3D11PixelShader** pp, ID3D11ClassInstance** ppClassInstances, UINT* pNum)
{
    GetShader(hlsl::Stage::Pixel, pp, ppClassInstances, pNum);
}

void Context::GSGetShader(ID3D11GeometryShader** pp, ID3D11ClassInstance** ppClassInstances, UINT* pNum)
{
    GetShader(hlsl::Stage::Geometry, pp, ppClassInstances, pNum);
}

void Context::HSGetShader(ID3D11HullShader** pp, ID3D11ClassInstance** ppClassInstances, UINT* pNum)
{
    GetShader(hlsl::Stage::Hull, pp, ppClassInstances, pNum);
}

void Context::DSGetShader(ID3D11DomainShader** pp, ID3D11ClassInstance** ppClassInstances, UINT* pNum)
{
    GetShader(hlsl::Stage::Domain, pp, ppClassInstances, pNum);
}

void Context::SetConstantBuffers(hlsl::Stage stage, UINT start, UINT count, ID3D11Buffer* const* buffers)
{
    StageBindings& bindings = StageOf(stage);
    if (!SlotsInRange("SetConstantBuffers", start, count, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT))
        return;
    for (UINT i = 0; i < count; ++i) {
        auto* buffer = static_cast<Buffer*>(buffers ? buffers[i] : nullptr);
        if (buffer && !(buffer->Desc().BindFlags & D3D11_BIND_CONSTANT_BUFFER)) {
            Report("SetConstantBuffers: the buffer for slot %u was not created with D3D11_BIND_CONSTANT_BUFFER",
                   start + i);
            buffer = nullptr;
        }
        if (Rebind(bindings.constantBuffers[start + i], buffer))
            bindings.dirtyConstantBuffers |= 1u << (start + i);
    }
}

void Context::GetConstantBuffers(hlsl::Stage stage, UINT start, UINT count, ID3D11Buffer** buffers)
{
    if (!buffers ||
        !SlotsInRange("GetConstantBuffers", start, count, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT))
        return;
    for (UINT i = 0; i < count; ++i)
        HandOut<ID3D11Buffer>(StageOf(stage).constantBuffers[start + i], &buffers[i]);
}

void Context::SetShaderResources(hlsl::Stage stage, UINT start, UINT count, ID3D11ShaderResourceView* const* views)
{
    StageBindings& bindings = StageOf(stage);
    if (!SlotsInRange("SetShaderResources", start, count, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT))
        return;
    for (UINT i = 0; i < count; ++i) {
        if (Rebind(bindings.resources[start + i], static_cast<ShaderResourceView*>(views ? views[i] : nullptr)))
            mDirty |= kDirtyTextures;
    }
}

void Context::SetSamplers(hlsl::Stage stage, UINT start, UINT count, ID3D11SamplerState* const* samplers)
{
    StageBindings& bindings = StageOf(stage);
    if (!SlotsInRange("SetSamplers", start, count, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT))
        return;
    for (UINT i = 0; i < count; ++i) {
        if (Rebind(bindings.samplers[start + i], static_cast<SamplerState*>(samplers ? samplers[i] : nullptr)))
            mDirty |= kDirtyTextures;
    }
}

void Context::GetSamplers(hlsl::Stage stage, UINT start, UINT count, ID3D11SamplerState** samplers)
{
    if (!samplers || !SlotsInRange("GetSamplers", start, count, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT))
        return;
    for (UINT i = 0; i < count; ++i)
        HandOut<ID3D11SamplerState>(StageOf(stage).samplers[start + i], &samplers[i]);
}

void Context::VSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* pp)
{
    SetConstantBuffers(hlsl::Stage::Vertex, s, n, pp);
}
void Context::PSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* pp)
{
    SetConstantBuffers(hlsl::Stage::Pixel, s, n, pp);
}
void Context::GSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* pp)
{
    SetConstantBuffers(hlsl::Stage::Geometry, s, n, pp);
}
void Context::HSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* pp)
{
    SetConstantBuffers(hlsl::Stage::Hull, s, n, pp);
}
void Context::DSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* pp)
{
    SetConstantBuffers(hlsl::Stage::Domain, s, n, pp);
}
void Context::VSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** pp)
{
    GetConstantBuffers(hlsl::Stage::Vertex, s, n, pp);
}
void Context::PSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** pp)
{
    GetConstantBuffers(hlsl::Stage::Pixel, s, n, pp);
}

void Context::VSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* pp)
{
    SetShaderResources(hlsl::Stage::Vertex, s, n, pp);
}
void Context::PSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* pp)
{
    SetShaderResources(hlsl::Stage::Pixel, s, n, pp);
}
void Context::GSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* pp)
{
    SetShaderResources(hlsl::Stage::Geometry, s, n, pp);
}
void Context::HSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* pp)
{
    SetShaderResources(hlsl::Stage::Hull, s, n, pp);
}
void Context::DSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* pp)
{
    SetShaderResources(hlsl::Stage::Domain, s, n, pp);
}

void Context::PSGetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView** views)
{
    if (!views || !SlotsInRange("PSGetShaderResources", start, count, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT))
        return;
    for (UINT i = 0; i < count; ++i)
        HandOut<ID3D11ShaderResourceView>(StageOf(hlsl::Stage::Pixel).resources[start + i], &views[i]);
}

void Context::VSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* pp)
{
    SetSamplers(hlsl::Stage::Vertex, s, n, pp);
}
void Context::PSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* pp)
{
    SetSamplers(hlsl::Stage::Pixel, s, n, pp);
}
void Context::GSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* pp)
{
    SetSamplers(hlsl::Stage::Geometry, s, n, pp);
}
void Context::HSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* pp)
{
    SetSamplers(hlsl::Stage::Hull, s, n, pp);
}
void Context::DSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* pp)
{
    SetSamplers(hlsl::Stage::Domain, s, n, pp);
}
void Context::PSGetSamplers(UINT s, UINT n, ID3D11SamplerState** pp)
{
    GetSamplers(hlsl::Stage::Pixel, s, n, pp);
}
void Context::DSGetSamplers(UINT s, UINT n, ID3D11SamplerState** pp)
{
    GetSamplers(hlsl::Stage::Domain, s, n, pp);
}

// --- Input assembler ---

void Context::IASetInputLayout(ID3D11InputLayout* pInputLayout)
{
    if (Rebind(mInputLayout, static_cast<InputLayout*>(pInputLayout)))
        mDirty |= kDirtyVertexInput;
}

void Context::IASetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppVertexBuffers,
                                 const UINT* pStrides, const UINT* pOffsets)
{
    if (!SlotsInRange("IASetVertexBuffers", StartSlot, NumBuffers, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT))
        return;
    for (UINT i = 0; i < NumBuffers; ++i) {
        const UINT slot = StartSlot + i;
        auto* buffer = static_cast<Buffer*>(ppVertexBuffers ? ppVertexBuffers[i] : nullptr);
        const gl::VertexBufferBinding binding {buffer ? buffer->Id() : 0, buffer ? buffer->Name() : 0,
                                               static_cast<GLsizei>(buffer && pStrides ? pStrides[i] : 0),
                                               static_cast<GLintptr>(buffer && pOffsets ? pOffsets[i] : 0)};
        const gl::VertexBufferBinding& old = mVertexBindings[slot];
        const bool same = old.id == binding.id && old.stride == binding.stride && old.offset == binding.offset;
        Rebind(mVertexBuffers[slot], buffer);
        if (!same) {
            mVertexBindings[slot] = binding;
            mDirty |= kDirtyVertexInput;
        }
    }
}

void Context::IASetIndexBuffer(ID3D11Buffer* pIndexBuffer, DXGI_FORMAT Format, UINT Offset)
{
    if (pIndexBuffer && Format != DXGI_FORMAT_R16_UINT && Format != DXGI_FORMAT_R32_UINT) {
        Report("IASetIndexBuffer: Format %d is not DXGI_FORMAT_R16_UINT or DXGI_FORMAT_R32_UINT",
               static_cast<int>(Format));
        return;
    }
    if (Rebind(mIndexBuffer, static_cast<Buffer*>(pIndexBuffer)))
        mDirty |= kDirtyVertexInput;
    mIndexFormat = Format;
    mIndexOffset = Offset;
}

void Context::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY Topology)
{
    mTopology = Topology;
}

void Context::IAGetInputLayout(ID3D11InputLayout** ppInputLayout)
{
    HandOut<ID3D11InputLayout>(mInputLayout, ppInputLayout);
}

void Context::IAGetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppVertexBuffers, UINT* pStrides,
                                 UINT* pOffsets)
{
    if (!SlotsInRange("IAGetVertexBuffers", StartSlot, NumBuffers, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT))
        return;
    for (UINT i = 0; i < NumBuffers; ++i) {
        const UINT slot = StartSlot + i;
        if (ppVertexBuffers)
            HandOut<ID3D11Buffer>(mVertexBuffers[slot], &ppVertexBuffers[i]);
        if (pStrides)
            pStrides[i] = static_cast<UINT>(mVertexBindings[slot].stride);
        if (pOffsets)
            pOffsets[i] = static_cast<UINT>(mVertexBindings[slot].offset);
    }
}

void Context::IAGetIndexBuffer(ID3D11Buffer** pIndexBuffer, DXGI_FORMAT* Format, UINT* Offset)
{
    HandOut<ID3D11Buffer>(mIndexBuffer, pIndexBuffer);
    if (Format)
        *Format = mIndexFormat;
    if (Offset)
        *Offset = mIndexOffset;
}

void Context::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* pTopology)
{
    if (pTopology)
        *pTopology = mTopology;
}

// --- Rasterizer ---

void Context::RSSetState(ID3D11RasterizerState* pRasterizerState)
{
    if (Rebind(mRasterizerState, static_cast<RasterizerState*>(pRasterizerState)))
        mDirty |= kDirtyRasterizer;
}

void Context::RSSetViewports(UINT NumViewports, const D3D11_VIEWPORT* pViewports)
{
    if (NumViewports > mViewports.size() || (NumViewports > 0 && !pViewports)) {
        Report("RSSetViewports: %u viewports are more than %zu", NumViewports, mViewports.size());
        return;
    }
    std::copy(pViewports, pViewports + NumViewports, mViewports.begin());
    mViewportCount = NumViewports;
    mDirty |= kDirtyViewports;
}

void Context::RSSetScissorRects(UINT NumRects, const D3D11_RECT* pRects)
{
    if (NumRects > mScissors.size() || (NumRects > 0 && !pRects)) {
        Report("RSSetScissorRects: %u rectangles are more than %zu", NumRects, mScissors.size());
        return;
    }
    std::copy(pRects, pRects + NumRects, mScissors.begin());
    mScissorCount = NumRects;
    mDirty |= kDirtyScissors;
}

void Context::RSGetState(ID3D11RasterizerState** ppRasterizerState)
{
    HandOut<ID3D11RasterizerState>(mRasterizerState, ppRasterizerState);
}

void Context::RSGetViewports(UINT* pNumViewports, D3D11_VIEWPORT* pViewports)
{
    if (!pNumViewports)
        return;
    if (!pViewports) {
        *pNumViewports = mViewportCount;
        return;
    }
    for (UINT i = 0; i < *pNumViewports; ++i)
        pViewports[i] = i < mViewportCount ? mViewports[i] : D3D11_VIEWPORT {};
}

// --- Output merger ---

void Context::OMSetRenderTargets(UINT NumViews, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                 ID3D11DepthStencilView* pDepthStencilView)
{
    if (NumViews > mRenderTargets.size()) {
        Report("OMSetRenderTargets: %u views are more than %zu", NumViews, mRenderTargets.size());
        return;
    }
    bool changed = false;
    for (UINT i = 0; i < mRenderTargets.size(); ++i) {
        auto* view = static_cast<RenderTargetView*>(i < NumViews && ppRenderTargetViews ? ppRenderTargetViews[i]
                                                                                        : nullptr);
        changed |= Rebind(mRenderTargets[i], view);
    }
    // A read-only depth-stencil view changes what the depth state may write.
    if (Rebind(mDepthStencilView, static_cast<DepthStencilView*>(pDepthStencilView)))
        mDirty |= kDirtyDepthStencil;
    else if (!changed)
        return;
    mDirty |= kDirtyFramebuffer;
}

void Context::OMSetBlendState(ID3D11BlendState* pBlendState, const FLOAT BlendFactor[4], UINT SampleMask)
{
    Rebind(mBlendState, static_cast<BlendState*>(pBlendState));
    if (BlendFactor)
        std::copy(BlendFactor, BlendFactor + 4, mBlendFactor.begin());
    else
        mBlendFactor.fill(1.0f);
    mSampleMask = SampleMask;
    mDirty |= kDirtyBlend;
}

void Context::OMSetDepthStencilState(ID3D11DepthStencilState* pDepthStencilState, UINT StencilRef)
{
    Rebind(mDepthStencilState, static_cast<DepthStencilState*>(pDepthStencilState));
    mStencilRef = StencilRef;
    mDirty |= kDirtyDepthStencil;
}

void Context::OMGetRenderTargets(UINT NumViews, ID3D11RenderTargetView** ppRenderTargetViews,
                                 ID3D11DepthStencilView** ppDepthStencilView)
{
    if (ppRenderTargetViews) {
        for (UINT i = 0; i < NumViews; ++i)
            HandOut<ID3D11RenderTargetView>(i < mRenderTargets.size() ? mRenderTargets[i] : nullptr,
                                            &ppRenderTargetViews[i]);
    }
    HandOut<ID3D11DepthStencilView>(mDepthStencilView, ppDepthStencilView);
}

void Context::OMGetBlendState(ID3D11BlendState** ppBlendState, FLOAT BlendFactor[4], UINT* pSampleMask)
{
    HandOut<ID3D11BlendState>(mBlendState, ppBlendState);
    if (BlendFactor)
        std::copy(mBlendFactor.begin(), mBlendFactor.end(), BlendFactor);
    if (pSampleMask)
        *pSampleMask = mSampleMask;
}

void Context::OMGetDepthStencilState(ID3D11DepthStencilState** ppDepthStencilState, UINT* pStencilRef)
{
    HandOut<ID3D11DepthStencilState>(mDepthStencilState, ppDepthStencilState);
    if (pStencilRef)
        *pStencilRef = mStencilRef;
}

// --- Reset ---

void Context::ClearState()
{
    for (size_t stage = 0; stage < mStages.size(); ++stage) {
        StageBindings& bindings = mStages[stage];
        IUnknown* shader = bindings.shader;
        bindings.shader = nullptr;
        bindings.code = {};
        bindings.disabled = false;
        ReleaseClassInstances(bindings);
        if (shader)
            shader->Release();
        for (Buffer*& buffer : bindings.constantBuffers)
            Rebind(buffer, static_cast<Buffer*>(nullptr));
        for (ShaderResourceView*& view : bindings.resources)
            Rebind(view, static_cast<ShaderResourceView*>(nullptr));
        for (SamplerState*& sampler : bindings.samplers)
            Rebind(sampler, static_cast<SamplerState*>(nullptr));
    }
    Rebind(mInputLayout, static_cast<InputLayout*>(nullptr));
    for (Buffer*& buffer : mVertexBuffers)
        Rebind(buffer, static_cast<Buffer*>(nullptr));
    mVertexBindings.fill({});
    Rebind(mIndexBuffer, static_cast<Buffer*>(nullptr));
    mIndexFormat = DXGI_FORMAT_UNKNOWN;
    mIndexOffset = 0;
    mTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    Rebind(mRasterizerState, static_cast<RasterizerState*>(nullptr));
    mViewportCount = 0;
    mScissorCount = 0;
    for (RenderTargetView*& view : mRenderTargets)
        Rebind(view, static_cast<RenderTargetView*>(nullptr));
    Rebind(mDepthStencilView, static_cast<DepthStencilView*>(nullptr));
    Rebind(mBlendState, static_cast<BlendState*>(nullptr));
    mBlendFactor.fill(1.0f);
    mSampleMask = D3D11_DEFAULT_SAMPLE_MASK;
    Rebind(mDepthStencilState, static_cast<DepthStencilState*>(nullptr));
    mStencilRef = 0;
    ReleaseUnorderedAccessViews();
    if (mCapture.feedback || mStreamOutputTargets != decltype(mStreamOutputTargets) {})
        SOSetTargets(0, nullptr, nullptr);
    if (mPredicate) // a deferred context's recorded state has none and must not touch GL
        SetPredication(nullptr, FALSE);
    InvalidateApplied();
}

} // namespace d3d11
