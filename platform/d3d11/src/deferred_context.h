// A deferred context: every call Direct3D allows on one is recorded as a command for a command
// list, and the pipeline state it sets is kept in a Context of its own that only records
// bindings (it never draws), so that its getters answer from the deferred context's own state.
// Recording touches no GL: the context is used from any one thread at a time, while the
// immediate context draws; only ExecuteCommandList, on the immediate context, runs the commands.
#pragma once

#include <d3d11.h>

#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "command_list.h"
#include "context.h"
#include "device_child.h"
#include "recorded_arguments.h"

namespace d3d11 {

// Calls take one of three paths. Those that set state go through Set, which applies them to mState
// and appends a command; those that do work go through Record, which only appends; getters read
// mState and append nothing. Arguments are stored with Hold for interface pointers and Copy for
// plain arrays, because the caller's arrays need not outlive the call, and Pass turns them back
// into call arguments. FinishCommandList hands the commands to a CommandList and starts the next
// recording. There is no locking here, so callers must not use one context from two threads at
// once.
class DeferredContext final : public DeviceChild<ID3D11DeviceContext> {
    using Dc = ID3D11DeviceContext;
    // These limits size the storage that Hold and Copy are instantiated with, one per kind of
    // slot, and follow Direct3D's own slot counts. This one is the 14 constant buffer slots a
    // program can bind per stage.
    static constexpr size_t kBuffers = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    static constexpr size_t kResources = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
    static constexpr size_t kSamplers = D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT;
    static constexpr size_t kVertexBuffers = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
    // Render targets only; the depth-stencil view is held separately as a single object.
    static constexpr size_t kTargets = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
    // The 8 slots of Direct3D 11.0, shared by the compute and output merger calls below.
    static constexpr size_t kViews = D3D11_PS_CS_UAV_REGISTER_COUNT;
    // Serves viewports and scissor rectangles alike, which have the same limit of 16.
    static constexpr size_t kRectangles = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    static constexpr size_t kStreamOutputTargets = D3D11_SO_BUFFER_SLOT_COUNT;
    static constexpr size_t kClassInstances = 256; // the most a shader can have

public:
    // Null when memory runs out.
    static DeferredContext* Create(Device& device);
    ~DeferredContext() override;

    // --- Shader stages: recorded and applied to the recorded state ---
    void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* p, ID3D11ClassInstance* const* c, UINT n) override
    {
        // n is passed twice: to Hold as the length of the array, and to the call as its own
        // argument. The two have to agree, or playback would announce a different number of
        // instances than was stored.
        Set(&Dc::VSSetShader, Hold(p), Hold<kClassInstances>(c, n), n);
    }
    void STDMETHODCALLTYPE HSSetShader(ID3D11HullShader* p, ID3D11ClassInstance* const* c, UINT n) override
    {
        Set(&Dc::HSSetShader, Hold(p), Hold<kClassInstances>(c, n), n);
    }
    void STDMETHODCALLTYPE DSSetShader(ID3D11DomainShader* p, ID3D11ClassInstance* const* c, UINT n) override
    {
        Set(&Dc::DSSetShader, Hold(p), Hold<kClassInstances>(c, n), n);
    }
    void STDMETHODCALLTYPE GSSetShader(ID3D11GeometryShader* p, ID3D11ClassInstance* const* c, UINT n) override
    {
        Set(&Dc::GSSetShader, Hold(p), Hold<kClassInstances>(c, n), n);
    }
    void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* p, ID3D11ClassInstance* const* c, UINT n) override
    {
        Set(&Dc::PSSetShader, Hold(p), Hold<kClassInstances>(c, n), n);
    }
    void STDMETHODCALLTYPE CSSetShader(ID3D11ComputeShader* p, ID3D11ClassInstance* const* c, UINT n) override
    {
        Set(&Dc::CSSetShader, Hold(p), Hold<kClassInstances>(c, n), n);
    }
    void STDMETHODCALLTYPE VSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* p) override
    {
        // The constant buffer setters of all six stages have the same signature, so naming the
        // wrong stage in the method pointer would still compile and bind to another stage. The
        // same goes for the shader resource and sampler setters below.
        Set(&Dc::VSSetConstantBuffers, s, n, Hold<kBuffers>(p, n));
    }
    void STDMETHODCALLTYPE HSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* p) override
    {
        Set(&Dc::HSSetConstantBuffers, s, n, Hold<kBuffers>(p, n));
    }
    void STDMETHODCALLTYPE DSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* p) override
    {
        Set(&Dc::DSSetConstantBuffers, s, n, Hold<kBuffers>(p, n));
    }
    void STDMETHODCALLTYPE GSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* p) override
    {
        Set(&Dc::GSSetConstantBuffers, s, n, Hold<kBuffers>(p, n));
    }
    void STDMETHODCALLTYPE PSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* p) override
    {
        Set(&Dc::PSSetConstantBuffers, s, n, Hold<kBuffers>(p, n));
    }
    void STDMETHODCALLTYPE CSSetConstantBuffers(UINT s, UINT n, ID3D11Buffer* const* p) override
    {
        Set(&Dc::CSSetConstantBuffers, s, n, Hold<kBuffers>(p, n));
    }
    void STDMETHODCALLTYPE VSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* p) override
    {
        // Only the array is limited by kResources; the start slot s is replayed as given, so slot
        // ranges are left to the receiving context to judge.
        Set(&Dc::VSSetShaderResources, s, n, Hold<kResources>(p, n));
    }
    void STDMETHODCALLTYPE HSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* p) override
    {
        Set(&Dc::HSSetShaderResources, s, n, Hold<kResources>(p, n));
    }
    void STDMETHODCALLTYPE DSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* p) override
    {
        Set(&Dc::DSSetShaderResources, s, n, Hold<kResources>(p, n));
    }
    void STDMETHODCALLTYPE GSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* p) override
    {
        Set(&Dc::GSSetShaderResources, s, n, Hold<kResources>(p, n));
    }
    void STDMETHODCALLTYPE PSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* p) override
    {
        Set(&Dc::PSSetShaderResources, s, n, Hold<kResources>(p, n));
    }
    void STDMETHODCALLTYPE CSSetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView* const* p) override
    {
        Set(&Dc::CSSetShaderResources, s, n, Hold<kResources>(p, n));
    }
    void STDMETHODCALLTYPE VSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* p) override
    {
        // Samplers are objects too, so they are held and not copied.
        Set(&Dc::VSSetSamplers, s, n, Hold<kSamplers>(p, n));
    }
    void STDMETHODCALLTYPE HSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* p) override
    {
        Set(&Dc::HSSetSamplers, s, n, Hold<kSamplers>(p, n));
    }
    void STDMETHODCALLTYPE DSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* p) override
    {
        Set(&Dc::DSSetSamplers, s, n, Hold<kSamplers>(p, n));
    }
    void STDMETHODCALLTYPE GSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* p) override
    {
        Set(&Dc::GSSetSamplers, s, n, Hold<kSamplers>(p, n));
    }
    void STDMETHODCALLTYPE PSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* p) override
    {
        Set(&Dc::PSSetSamplers, s, n, Hold<kSamplers>(p, n));
    }
    void STDMETHODCALLTYPE CSSetSamplers(UINT s, UINT n, ID3D11SamplerState* const* p) override
    {
        Set(&Dc::CSSetSamplers, s, n, Hold<kSamplers>(p, n));
    }
    void STDMETHODCALLTYPE CSSetUnorderedAccessViews(UINT s, UINT n, ID3D11UnorderedAccessView* const* p,
                                                     const UINT* c) override
    {
        // The views are held as objects while the counts beside them are plain numbers and are
        // copied. Both arrays are read for the same n entries.
        Set(&Dc::CSSetUnorderedAccessViews, s, n, Hold<kViews>(p, n), Copy<kViews>(c, n));
    }

    // --- Input assembler, rasterizer, output merger ---
    void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* p) override { Set(&Dc::IASetInputLayout, Hold(p)); }
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT s, UINT n, ID3D11Buffer* const* p, const UINT* strides,
                                              const UINT* offsets) override
    {
        // Three parallel arrays, each read for n entries: entry i of the buffers, strides and
        // offsets belongs to slot s + i.
        Set(&Dc::IASetVertexBuffers, s, n, Hold<kVertexBuffers>(p, n), Copy<kVertexBuffers>(strides, n),
            Copy<kVertexBuffers>(offsets, n));
    }
    void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* p, DXGI_FORMAT format, UINT offset) override
    {
        // Format and offset are plain values and travel in the command by themselves; only the
        // buffer needs holding.
        Set(&Dc::IASetIndexBuffer, Hold(p), format, offset);
    }
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override
    {
        Set(&Dc::IASetPrimitiveTopology, topology);
    }
    void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* p) override { Set(&Dc::RSSetState, Hold(p)); }
    void STDMETHODCALLTYPE RSSetViewports(UINT n, const D3D11_VIEWPORT* p) override
    {
        // There is no start slot here: the call describes the whole set of viewports, so it is
        // stored with its count alone.
        Set(&Dc::RSSetViewports, n, Copy<kRectangles>(p, n));
    }
    void STDMETHODCALLTYPE RSSetScissorRects(UINT n, const D3D11_RECT* p) override
    {
        Set(&Dc::RSSetScissorRects, n, Copy<kRectangles>(p, n));
    }
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT n, ID3D11RenderTargetView* const* p,
                                              ID3D11DepthStencilView* d) override
    {
        Set(&Dc::OMSetRenderTargets, n, Hold<kTargets>(p, n), Hold(d));
    }
    void STDMETHODCALLTYPE OMSetRenderTargetsAndUnorderedAccessViews(UINT n, ID3D11RenderTargetView* const* p,
                                                                     ID3D11DepthStencilView* d, UINT s, UINT m,
                                                                     ID3D11UnorderedAccessView* const* v,
                                                                     const UINT* c) override
    {
        // n and m are recorded as given, but the arrays are read through Listed. With m equal to
        // D3D11_KEEP_UNORDERED_ACCESS_VIEWS (0xFFFFFFFF) no views or counts are read, and the call
        // still replays with that value, so the target keeps its views. Without Listed the value
        // would be taken for an array length. The constant that keeps the render targets has the
        // same value, so the one test serves n as well.
        Set(&Dc::OMSetRenderTargetsAndUnorderedAccessViews, n, Hold<kTargets>(p, Listed(n)), Hold(d), s, m,
            Hold<kViews>(v, Listed(m)), Copy<kViews>(c, Listed(m)));
    }
    void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* p, const FLOAT factor[4], UINT mask) override
    {
        // An array parameter is only a pointer in C++, so the length 4 has to be stated for the
        // copy.
        Set(&Dc::OMSetBlendState, Hold(p), Copy<4>(factor, 4), mask);
    }
    void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* p, UINT ref) override
    {
        Set(&Dc::OMSetDepthStencilState, Hold(p), ref);
    }
    // Defined apart from the setters above, because it keeps the predicate in mPredicate instead
    // of applying the call to mState.
    void STDMETHODCALLTYPE SetPredication(ID3D11Predicate* p, BOOL value) override;

    // --- Work: recorded for playback ---
    void STDMETHODCALLTYPE Draw(UINT n, UINT s) override { Record(&Dc::Draw, n, s); }
    void STDMETHODCALLTYPE DrawIndexed(UINT n, UINT s, INT base) override { Record(&Dc::DrawIndexed, n, s, base); }
    void STDMETHODCALLTYPE DrawInstanced(UINT n, UINT i, UINT s, UINT si) override
    {
        Record(&Dc::DrawInstanced, n, i, s, si);
    }
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT n, UINT i, UINT s, INT base, UINT si) override
    {
        Record(&Dc::DrawIndexedInstanced, n, i, s, base, si);
    }
    void STDMETHODCALLTYPE DrawInstancedIndirect(ID3D11Buffer* p, UINT offset) override
    {
        // Only the buffer and the offset are recorded. The draw's arguments are read from the
        // buffer at playback, so they are what the buffer holds then and not what it held at
        // recording.
        Record(&Dc::DrawInstancedIndirect, Hold(p), offset);
    }
    void STDMETHODCALLTYPE DrawIndexedInstancedIndirect(ID3D11Buffer* p, UINT offset) override
    {
        Record(&Dc::DrawIndexedInstancedIndirect, Hold(p), offset);
    }
    // --- Stream output ---
    void STDMETHODCALLTYPE SOSetTargets(UINT n, ID3D11Buffer* const* p, const UINT* offsets) override
    {
        // Binding stream output targets is state, so it goes through Set, unlike the draws around
        // it, and SOGetTargets can answer from mState.
        Set(&Dc::SOSetTargets, n, Hold<kStreamOutputTargets>(p, n), Copy<kStreamOutputTargets>(offsets, n));
    }
    void STDMETHODCALLTYPE SOGetTargets(UINT n, ID3D11Buffer** p) override { State().SOGetTargets(n, p); }
    // Takes no arguments, so the command keeps just the method pointer.
    void STDMETHODCALLTYPE DrawAuto() override { Record(&Dc::DrawAuto); }

    void STDMETHODCALLTYPE Dispatch(UINT x, UINT y, UINT z) override { Record(&Dc::Dispatch, x, y, z); }
    void STDMETHODCALLTYPE DispatchIndirect(ID3D11Buffer* p, UINT offset) override
    {
        // As with the indirect draws, the group counts come from the buffer at playback.
        Record(&Dc::DispatchIndirect, Hold(p), offset);
    }
    void STDMETHODCALLTYPE CopyResource(ID3D11Resource* d, ID3D11Resource* s) override
    {
        // No data is copied at recording: playback copies what the source contains at that point
        // of the list, including what earlier commands wrote to it.
        Record(&Dc::CopyResource, Hold(d), Hold(s));
    }
    void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* d, UINT ds, UINT x, UINT y, UINT z, ID3D11Resource* s,
                                                 UINT ss, const D3D11_BOX* box) override
    {
        // The box is copied because the caller's structure may be gone by playback. Unlike
        // UpdateSubresource, the call has no caller memory to save besides it.
        Record(&Dc::CopySubresourceRegion, Hold(d), ds, x, y, z, Hold(s), ss, Copy<1>(box, 1));
    }
    void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* d, UINT ds, ID3D11Resource* s, UINT ss,
                                              DXGI_FORMAT format) override
    {
        Record(&Dc::ResolveSubresource, Hold(d), ds, Hold(s), ss, format);
    }
    void STDMETHODCALLTYPE CopyStructureCount(ID3D11Buffer* d, UINT offset, ID3D11UnorderedAccessView* v) override
    {
        Record(&Dc::CopyStructureCount, Hold(d), offset, Hold(v));
    }
    void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* p, const FLOAT colour[4]) override
    {
        // The four components are copied, so the caller may change the colour array straight after
        // the call.
        Record(&Dc::ClearRenderTargetView, Hold(p), Copy<4>(colour, 4));
    }
    void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* p, UINT flags, FLOAT depth,
                                                 UINT8 stencil) override
    {
        Record(&Dc::ClearDepthStencilView, Hold(p), flags, depth, stencil);
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* p, const UINT values[4]) override
    {
        Record(&Dc::ClearUnorderedAccessViewUint, Hold(p), Copy<4>(values, 4));
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* p, const FLOAT values[4]) override
    {
        Record(&Dc::ClearUnorderedAccessViewFloat, Hold(p), Copy<4>(values, 4));
    }
    void STDMETHODCALLTYPE GenerateMips(ID3D11ShaderResourceView* p) override { Record(&Dc::GenerateMips, Hold(p)); }
    // Begin and End are recorded so that a query encloses the commands between them at playback.
    // Its result cannot be read here, since GetData refuses every call.
    void STDMETHODCALLTYPE Begin(ID3D11Asynchronous* p) override { Record(&Dc::Begin, Hold(p)); }
    void STDMETHODCALLTYPE End(ID3D11Asynchronous* p) override { Record(&Dc::End, Hold(p)); }

    // --- Getters: the recorded state ---
    void STDMETHODCALLTYPE VSGetShader(ID3D11VertexShader** p, ID3D11ClassInstance** c, UINT* n) override
    {
        // Getters pass the caller's pointers straight to mState. They show what Set has applied
        // since the last reset, even for a call whose command could not be kept for lack of
        // memory.
        State().VSGetShader(p, c, n);
    }
    void STDMETHODCALLTYPE HSGetShader(ID3D11HullShader** p, ID3D11ClassInstance** c, UINT* n) override
    {
        State().HSGetShader(p, c, n);
    }
    void STDMETHODCALLTYPE DSGetShader(ID3D11DomainShader** p, ID3D11ClassInstance** c, UINT* n) override
    {
        State().DSGetShader(p, c, n);
    }
    void STDMETHODCALLTYPE GSGetShader(ID3D11GeometryShader** p, ID3D11ClassInstance** c, UINT* n) override
    {
        State().GSGetShader(p, c, n);
    }
    void STDMETHODCALLTYPE PSGetShader(ID3D11PixelShader** p, ID3D11ClassInstance** c, UINT* n) override
    {
        State().PSGetShader(p, c, n);
    }
    void STDMETHODCALLTYPE CSGetShader(ID3D11ComputeShader** p, ID3D11ClassInstance** c, UINT* n) override
    {
        State().CSGetShader(p, c, n);
    }
    void STDMETHODCALLTYPE VSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** p) override
    {
        // As with the setters, the stages share one signature, so a wrong stage name here would
        // compile and answer with another stage's buffers.
        State().VSGetConstantBuffers(s, n, p);
    }
    void STDMETHODCALLTYPE HSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** p) override
    {
        State().HSGetConstantBuffers(s, n, p);
    }
    void STDMETHODCALLTYPE DSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** p) override
    {
        State().DSGetConstantBuffers(s, n, p);
    }
    void STDMETHODCALLTYPE GSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** p) override
    {
        State().GSGetConstantBuffers(s, n, p);
    }
    void STDMETHODCALLTYPE PSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** p) override
    {
        State().PSGetConstantBuffers(s, n, p);
    }
    void STDMETHODCALLTYPE CSGetConstantBuffers(UINT s, UINT n, ID3D11Buffer** p) override
    {
        State().CSGetConstantBuffers(s, n, p);
    }
    void STDMETHODCALLTYPE VSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** p) override
    {
        // Reads only the bindings made on this context. What the immediate context has bound plays
        // no part.
        State().VSGetShaderResources(s, n, p);
    }
    void STDMETHODCALLTYPE HSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** p) override
    {
        State().HSGetShaderResources(s, n, p);
    }
    void STDMETHODCALLTYPE DSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** p) override
    {
        State().DSGetShaderResources(s, n, p);
    }
    void STDMETHODCALLTYPE GSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** p) override
    {
        State().GSGetShaderResources(s, n, p);
    }
    void STDMETHODCALLTYPE PSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** p) override
    {
        State().PSGetShaderResources(s, n, p);
    }
    void STDMETHODCALLTYPE CSGetShaderResources(UINT s, UINT n, ID3D11ShaderResourceView** p) override
    {
        State().CSGetShaderResources(s, n, p);
    }
    void STDMETHODCALLTYPE VSGetSamplers(UINT s, UINT n, ID3D11SamplerState** p) override
    {
        State().VSGetSamplers(s, n, p);
    }
    void STDMETHODCALLTYPE HSGetSamplers(UINT s, UINT n, ID3D11SamplerState** p) override
    {
        State().HSGetSamplers(s, n, p);
    }
    void STDMETHODCALLTYPE DSGetSamplers(UINT s, UINT n, ID3D11SamplerState** p) override
    {
        State().DSGetSamplers(s, n, p);
    }
    void STDMETHODCALLTYPE GSGetSamplers(UINT s, UINT n, ID3D11SamplerState** p) override
    {
        State().GSGetSamplers(s, n, p);
    }
    void STDMETHODCALLTYPE PSGetSamplers(UINT s, UINT n, ID3D11SamplerState** p) override
    {
        State().PSGetSamplers(s, n, p);
    }
    void STDMETHODCALLTYPE CSGetSamplers(UINT s, UINT n, ID3D11SamplerState** p) override
    {
        State().CSGetSamplers(s, n, p);
    }
    void STDMETHODCALLTYPE CSGetUnorderedAccessViews(UINT s, UINT n, ID3D11UnorderedAccessView** p) override
    {
        // Answers with the views alone; the counts given to CSSetUnorderedAccessViews exist only
        // in the recorded command and in what mState made of them.
        State().CSGetUnorderedAccessViews(s, n, p);
    }
    void STDMETHODCALLTYPE IAGetInputLayout(ID3D11InputLayout** p) override { State().IAGetInputLayout(p); }
    void STDMETHODCALLTYPE IAGetVertexBuffers(UINT s, UINT n, ID3D11Buffer** p, UINT* strides, UINT* offsets) override
    {
        State().IAGetVertexBuffers(s, n, p, strides, offsets);
    }
    void STDMETHODCALLTYPE IAGetIndexBuffer(ID3D11Buffer** p, DXGI_FORMAT* format, UINT* offset) override
    {
        State().IAGetIndexBuffer(p, format, offset);
    }
    void STDMETHODCALLTYPE IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* p) override
    {
        State().IAGetPrimitiveTopology(p);
    }
    void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState** p) override { State().RSGetState(p); }
    void STDMETHODCALLTYPE RSGetViewports(UINT* n, D3D11_VIEWPORT* p) override { State().RSGetViewports(n, p); }
    void STDMETHODCALLTYPE RSGetScissorRects(UINT* n, D3D11_RECT* p) override { State().RSGetScissorRects(n, p); }
    void STDMETHODCALLTYPE OMGetRenderTargets(UINT n, ID3D11RenderTargetView** p, ID3D11DepthStencilView** d) override
    {
        State().OMGetRenderTargets(n, p, d);
    }
    void STDMETHODCALLTYPE OMGetRenderTargetsAndUnorderedAccessViews(UINT n, ID3D11RenderTargetView** p,
                                                                     ID3D11DepthStencilView** d, UINT s, UINT m,
                                                                     ID3D11UnorderedAccessView** v) override
    {
        // The counts go through unchanged, without Listed: nothing is stored for later, so no
        // array length has to be worked out here.
        State().OMGetRenderTargetsAndUnorderedAccessViews(n, p, d, s, m, v);
    }
    void STDMETHODCALLTYPE OMGetBlendState(ID3D11BlendState** p, FLOAT factor[4], UINT* mask) override
    {
        State().OMGetBlendState(p, factor, mask);
    }
    void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState** p, UINT* ref) override
    {
        State().OMGetDepthStencilState(p, ref);
    }
    // Answered from mPredicate and mPredicateValue, because SetPredication does not pass the
    // predicate to mState.
    void STDMETHODCALLTYPE GetPredication(ID3D11Predicate** p, BOOL* value) override;

    // --- What differs on a deferred context (deferred_context.cpp) ---
    HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                                  D3D11_MAPPED_SUBRESOURCE* pMappedResource) override;
    // The upload is recorded here and not in Map, since the program has finished writing the data
    // only now. Its place in the command list is therefore that of Unmap.
    void STDMETHODCALLTYPE Unmap(ID3D11Resource* pResource, UINT Subresource) override;
    // Copies the source data during the call; playback uses the copy and never the caller's
    // pointer.
    void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource,
                                             const D3D11_BOX* pDstBox, const void* pSrcData, UINT SrcRowPitch,
                                             UINT SrcDepthPitch) override;
    // Resets both the recorded state and, through a recorded command, the target's.
    void STDMETHODCALLTYPE ClearState() override;
    void STDMETHODCALLTYPE Flush() override {} // nothing is submitted from a deferred context
    // Fails on each call without touching pData.
    HRESULT STDMETHODCALLTYPE GetData(ID3D11Asynchronous* pAsync, void* pData, UINT DataSize,
                                      UINT GetDataFlags) override;
    D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() override { return D3D11_DEVICE_CONTEXT_DEFERRED; }
    // CreateDeferredContext accepts no flags other than 0, so there are none to remember.
    UINT STDMETHODCALLTYPE GetContextFlags() override { return 0; }
    // On this context the given list is not run but recorded as one command, which runs it when
    // the outer list is played.
    void STDMETHODCALLTYPE ExecuteCommandList(ID3D11CommandList* pCommandList, BOOL RestoreContextState) override;
    // Each mapping has to be closed first. Whether it succeeds or runs out of memory, the
    // recording is reset; with open mappings it is left as it was.
    HRESULT STDMETHODCALLTYPE FinishCommandList(BOOL RestoreDeferredContextState,
                                                ID3D11CommandList** ppCommandList) override;

private:
    // Private, so that contexts are made by Create, which turns a failed allocation into null.
    DeferredContext(Device& device, std::unique_ptr<Context> state);
    // Returned as the interface, so that Set can call it through the same pointers to members that
    // playback uses.
    Dc& State() { return *mState; }
    // OMSetRenderTargetsAndUnorderedAccessViews' counts, which may say "keep what is bound".
    static UINT Listed(UINT count) { return count == D3D11_KEEP_UNORDERED_ACCESS_VIEWS ? 0 : count; }

    // A call that sets state: applied to the recorded state at once, and recorded.
    template <typename... Params, typename... Stored>
    void Set(void (STDMETHODCALLTYPE Dc::*method)(Params...), Stored... stored)
    {
        (State().*method)(Pass(stored)...);
        // Has to come last: it moves the stored arguments away, and the call above still reads
        // them.
        Record(method, std::move(stored)...);
    }
    // Params is deduced from the method and Stored from the arguments, so the two may differ in
    // type, as a held object does from the pointer the method takes. Passing a method that returns
    // something other than void does not compile.
    template <typename... Params, typename... Stored>
    void Record(void (STDMETHODCALLTYPE Dc::*method)(Params...), Stored... stored)
    {
        // The arguments are owned by the lambda. It is not mutable, so playback sees them as const
        // and the same command can run more than once. The interface's methods are virtual, so the
        // call reaches whichever context is the target.
        Append([method, ... kept = std::move(stored)](Dc& target) { (target.*method)(Pass(kept)...); });
    }
    // A command that cannot be kept (out of memory) fails the command list at FinishCommandList.
    template <typename F>
    void Append(F&& command)
    {
        // A failed emplace_back at the end leaves the earlier commands intact, and the exception
        // does not escape through the COM method that made the call.
        try {
            mCommands.emplace_back(std::forward<F>(command));
        } catch (const std::bad_alloc&) {
            // Stays set until StartCommandList. Later commands may still be appended, but
            // FinishCommandList discards them all, so a list with a gap is never handed out.
            mOutOfMemory = true;
        }
    }
    // Forgets the recording and, unless keepState, the recorded state.
    void StartCommandList(bool keepState);
    // The recorded state back to Direct3D's default.
    void ForgetState();

    // A subresource mapped with WRITE_DISCARD or WRITE_NO_OVERWRITE: the memory the command list
    // uploads from at playback, in the layout Map handed out.
    struct Mapping {
        // Shared by mWritten and the recorded command after Unmap, which is why a later mapping
        // copies these bytes instead of writing into them.
        std::shared_ptr<std::vector<uint8_t>> data;
        // Used again at playback as the type of the target's Map.
        D3D11_MAP type;
        // Also the number of bytes in a row, and so the most that playback copies from each one.
        UINT rowPitch;
        // Rows of 4x4 blocks for compressed formats, 1 for a buffer.
        UINT rowCount;
        // From one slice to the next; multiplied by sliceCount it is the size of data.
        UINT depthPitch;
        UINT sliceCount;
    };
    using SubresourceKey = std::pair<ID3D11Resource*, UINT>;

    // Exists from Create to the destructor, so the getters use it without a null test.
    std::unique_ptr<Context> mState;
    // Kept with mPredicateValue outside mState, so ForgetState has to reset the pair itself.
    HeldObject<ID3D11Predicate> mPredicate {nullptr};
    BOOL mPredicateValue = FALSE;
    // In call order, which is the order playback needs. FinishCommandList moves the whole vector
    // into the CommandList.
    std::vector<Command> mCommands;
    // Set wherever a command or its data could not be stored, and read only by FinishCommandList,
    // since the recording methods that return void cannot report it.
    bool mOutOfMemory = false;
    // Entries live from Map to Unmap. FinishCommandList refuses to end the list while there are
    // any, so StartCommandList has none to clear.
    std::map<SubresourceKey, Mapping> mOpenMappings;
    // The last data each subresource was given in this command list, which WRITE_NO_OVERWRITE
    // maps again.
    std::map<SubresourceKey, Mapping> mWritten;
};

} // namespace d3d11
