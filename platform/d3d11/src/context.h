// ID3D11DeviceContext, the immediate context: records Direct3D's pipeline bindings (holding a
// reference to each bound object) and, at a draw, brings GL up to date with what changed.
#pragma once

#include <d3d11.h>
#include <epoxy/gl.h>
#include <hlsl/bytecode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "com_object.h"
#include "private_data.h"
#include "gl/program_cache.h"
#include "gl/stream_output_cache.h"
#include "gl/vertex_array_cache.h"

namespace d3d11 {

class Buffer;
class Device;
class InputLayout;
class ShaderResourceView;
class RenderTargetView;
class DepthStencilView;
class RasterizerState;
class DepthStencilState;
class BlendState;
class SamplerState;
class UnorderedAccessView;
class Query;

class Context final : public com::ComObject<ID3D11DeviceContext, ID3D11DeviceChild> {
public:
    explicit Context(Device& device);
    ~Context() override;

    // The device owns the context; its references keep the device alive.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) override;

    // --- Shader stages ---
    void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* pVertexShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT NumClassInstances) override;
    void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* pPixelShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT NumClassInstances) override;
    void STDMETHODCALLTYPE GSSetShader(ID3D11GeometryShader* pShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT NumClassInstances) override;
    void STDMETHODCALLTYPE HSSetShader(ID3D11HullShader* pHullShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT NumClassInstances) override;
    void STDMETHODCALLTYPE DSSetShader(ID3D11DomainShader* pDomainShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT NumClassInstances) override;
    void STDMETHODCALLTYPE VSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE PSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE GSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE HSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE DSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE VSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE PSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE GSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE HSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE DSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE VSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE PSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE GSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE HSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE DSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;

    // --- Input assembler, rasterizer, output merger ---
    void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* pInputLayout) override;
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer* const* ppVertexBuffers,
                                              const UINT* pStrides, const UINT* pOffsets) override;
    void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* pIndexBuffer, DXGI_FORMAT Format, UINT Offset) override;
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY Topology) override;
    void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* pRasterizerState) override;
    void STDMETHODCALLTYPE RSSetViewports(UINT NumViewports, const D3D11_VIEWPORT* pViewports) override;
    void STDMETHODCALLTYPE RSSetScissorRects(UINT NumRects, const D3D11_RECT* pRects) override;
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT NumViews, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                              ID3D11DepthStencilView* pDepthStencilView) override;
    void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* pBlendState, const FLOAT BlendFactor[4],
                                           UINT SampleMask) override;
    void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* pDepthStencilState,
                                                  UINT StencilRef) override;

    // --- Getters (each returned object gets a reference) ---
    void STDMETHODCALLTYPE VSGetShader(ID3D11VertexShader** ppVertexShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE PSGetShader(ID3D11PixelShader** ppPixelShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE GSGetShader(ID3D11GeometryShader** ppGeometryShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE HSGetShader(ID3D11HullShader** ppHullShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE DSGetShader(ID3D11DomainShader** ppDomainShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE VSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE PSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE PSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE PSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE DSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE IAGetInputLayout(ID3D11InputLayout** ppInputLayout) override;
    void STDMETHODCALLTYPE IAGetVertexBuffers(UINT StartSlot, UINT NumBuffers, ID3D11Buffer** ppVertexBuffers,
                                              UINT* pStrides, UINT* pOffsets) override;
    void STDMETHODCALLTYPE IAGetIndexBuffer(ID3D11Buffer** pIndexBuffer, DXGI_FORMAT* Format, UINT* Offset) override;
    void STDMETHODCALLTYPE IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* pTopology) override;
    void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState** ppRasterizerState) override;
    void STDMETHODCALLTYPE RSGetViewports(UINT* pNumViewports, D3D11_VIEWPORT* pViewports) override;
    void STDMETHODCALLTYPE OMGetRenderTargets(UINT NumViews, ID3D11RenderTargetView** ppRenderTargetViews,
                                              ID3D11DepthStencilView** ppDepthStencilView) override;
    void STDMETHODCALLTYPE OMGetBlendState(ID3D11BlendState** ppBlendState, FLOAT BlendFactor[4],
                                           UINT* pSampleMask) override;
    void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState** ppDepthStencilState,
                                                  UINT* pStencilRef) override;

    // --- Drawing (context_draw.cpp) ---
    void STDMETHODCALLTYPE Draw(UINT VertexCount, UINT StartVertexLocation) override;
    void STDMETHODCALLTYPE DrawIndexed(UINT IndexCount, UINT StartIndexLocation, INT BaseVertexLocation) override;
    void STDMETHODCALLTYPE DrawInstanced(UINT VertexCountPerInstance, UINT InstanceCount, UINT StartVertexLocation,
                                         UINT StartInstanceLocation) override;
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT IndexCountPerInstance, UINT InstanceCount, UINT StartIndexLocation,
                                                INT BaseVertexLocation, UINT StartInstanceLocation) override;
    void STDMETHODCALLTYPE DrawInstancedIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs) override;
    void STDMETHODCALLTYPE DrawIndexedInstancedIndirect(ID3D11Buffer* pBufferForArgs,
                                                        UINT AlignedByteOffsetForArgs) override;

    // --- Resource transfers and clears (context_map_copy_clear.cpp) ---
    HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                                  D3D11_MAPPED_SUBRESOURCE* pMappedResource) override;
    void STDMETHODCALLTYPE Unmap(ID3D11Resource* pResource, UINT Subresource) override;
    void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource,
                                             const D3D11_BOX* pDstBox, const void* pSrcData, UINT SrcRowPitch,
                                             UINT SrcDepthPitch) override;
    void STDMETHODCALLTYPE CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) override;
    void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* pRenderTargetView,
                                                 const FLOAT ColorRGBA[4]) override;
    void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* pDepthStencilView, UINT ClearFlags,
                                                 FLOAT Depth, UINT8 Stencil) override;
    void STDMETHODCALLTYPE GenerateMips(ID3D11ShaderResourceView* pShaderResourceView) override;
    void STDMETHODCALLTYPE ClearState() override;
    void STDMETHODCALLTYPE Flush() override;

    // --- The other stages' getters, scissor rectangles, what the context is (context_getters.cpp) ---
    void STDMETHODCALLTYPE VSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE VSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE GSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE GSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE GSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE HSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE HSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE HSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE DSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE DSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE RSGetScissorRects(UINT* pNumRects, D3D11_RECT* pRects) override;
    D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() override { return D3D11_DEVICE_CONTEXT_IMMEDIATE; }
    UINT STDMETHODCALLTYPE GetContextFlags() override { return 0; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) override;

    // --- The compute stage and unordered access (context_compute.cpp) ---
    void STDMETHODCALLTYPE CSSetShader(ID3D11ComputeShader* pComputeShader,
                                       ID3D11ClassInstance* const* ppClassInstances, UINT NumClassInstances) override;
    void STDMETHODCALLTYPE CSSetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE CSSetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE CSSetSamplers(UINT StartSlot, UINT NumSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE CSSetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                                     ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                                     const UINT* pUAVInitialCounts) override;
    void STDMETHODCALLTYPE CSGetShader(ID3D11ComputeShader** ppComputeShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE CSGetConstantBuffers(UINT StartSlot, UINT NumBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE CSGetShaderResources(UINT StartSlot, UINT NumViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE CSGetSamplers(UINT StartSlot, UINT NumSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE CSGetUnorderedAccessViews(UINT StartSlot, UINT NumUAVs,
                                                     ID3D11UnorderedAccessView** ppUnorderedAccessViews) override;
    void STDMETHODCALLTYPE Dispatch(UINT ThreadGroupCountX, UINT ThreadGroupCountY, UINT ThreadGroupCountZ) override;
    void STDMETHODCALLTYPE DispatchIndirect(ID3D11Buffer* pBufferForArgs, UINT AlignedByteOffsetForArgs) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* pUnorderedAccessView,
                                                        const UINT Values[4]) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* pUnorderedAccessView,
                                                         const FLOAT Values[4]) override;
    void STDMETHODCALLTYPE CopyStructureCount(ID3D11Buffer* pDstBuffer, UINT DstAlignedByteOffset,
                                              ID3D11UnorderedAccessView* pSrcView) override;
    void STDMETHODCALLTYPE OMSetRenderTargetsAndUnorderedAccessViews(
        UINT NumRTVs, ID3D11RenderTargetView* const* ppRenderTargetViews, ID3D11DepthStencilView* pDepthStencilView,
        UINT UAVStartSlot, UINT NumUAVs, ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
        const UINT* pUAVInitialCounts) override;
    void STDMETHODCALLTYPE OMGetRenderTargetsAndUnorderedAccessViews(
        UINT NumRTVs, ID3D11RenderTargetView** ppRenderTargetViews, ID3D11DepthStencilView** ppDepthStencilView,
        UINT UAVStartSlot, UINT NumUAVs, ID3D11UnorderedAccessView** ppUnorderedAccessViews) override;

    // --- Copies of regions (context_copy_region.cpp) ---
    void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX,
                                                 UINT DstY, UINT DstZ, ID3D11Resource* pSrcResource,
                                                 UINT SrcSubresource, const D3D11_BOX* pSrcBox) override;

    // --- Multisample resolve (context_resolve.cpp) ---
    void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* pDstResource, UINT DstSubresource,
                                              ID3D11Resource* pSrcResource, UINT SrcSubresource,
                                              DXGI_FORMAT Format) override;

    // --- Queries and predication (context_query.cpp) ---
    void STDMETHODCALLTYPE Begin(ID3D11Asynchronous* pAsync) override;
    void STDMETHODCALLTYPE End(ID3D11Asynchronous* pAsync) override;
    HRESULT STDMETHODCALLTYPE GetData(ID3D11Asynchronous* pAsync, void* pData, UINT DataSize,
                                      UINT GetDataFlags) override;
    void STDMETHODCALLTYPE SetPredication(ID3D11Predicate* pPredicate, BOOL PredicateValue) override;
    void STDMETHODCALLTYPE GetPredication(ID3D11Predicate** ppPredicate, BOOL* pPredicateValue) override;

    // --- Stream output (context_stream_output.cpp) ---
    void STDMETHODCALLTYPE SOSetTargets(UINT NumBuffers, ID3D11Buffer* const* ppSOTargets,
                                        const UINT* pOffsets) override;
    void STDMETHODCALLTYPE SOGetTargets(UINT NumBuffers, ID3D11Buffer** ppSOTargets) override;
    void STDMETHODCALLTYPE DrawAuto() override;

    // --- Command lists (command_list.cpp) ---
    void STDMETHODCALLTYPE ExecuteCommandList(ID3D11CommandList* pCommandList, BOOL RestoreContextState) override;
    HRESULT STDMETHODCALLTYPE FinishCommandList(BOOL RestoreDeferredContextState,
                                                ID3D11CommandList** ppCommandList) override;

    // GL state was changed behind the context's back (or GL objects it used are gone):
    // everything is applied again at the next draw.
    void InvalidateApplied();

private:
    enum Dirty : uint32_t {
        kDirtyProgram = 1u << 0,
        kDirtyVertexInput = 1u << 1,
        kDirtyFramebuffer = 1u << 2,
        kDirtyViewports = 1u << 3,
        kDirtyScissors = 1u << 4,
        kDirtyRasterizer = 1u << 5,
        kDirtyDepthStencil = 1u << 6,
        kDirtyBlend = 1u << 7,
        kDirtyTextures = 1u << 8,
        kDirtyAll = 0x1FF,
    };

    static constexpr size_t kMaxClassInstances = 256; // per shader, as Direct3D documents

    struct StageBindings {
        IUnknown* shader = nullptr;
        gl::StageCode code;
        // The class instances bound with the shader, referenced; a shader whose interface slots
        // they do not fill is disabled, as Direct3D disables it: the stage runs no shader.
        std::array<ID3D11ClassInstance*, kMaxClassInstances> classInstances {};
        UINT classInstanceCount = 0;
        bool disabled = false;
        std::array<Buffer*, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> constantBuffers {};
        std::array<ShaderResourceView*, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> resources {};
        std::array<SamplerState*, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT> samplers {};
        uint32_t dirtyConstantBuffers = 0;
    };

    template <typename Impl, typename Interface>
    void SetShader(hlsl::Stage stage, Interface* shader, ID3D11ClassInstance* const* instances, UINT count);
    template <typename Interface>
    void GetShader(hlsl::Stage stage, Interface** shader, ID3D11ClassInstance** instances, UINT* count);
    void ReleaseClassInstances(StageBindings& bindings);
    bool Runs(hlsl::Stage stage) { return StageOf(stage).shader && !StageOf(stage).disabled; }
    void SetConstantBuffers(hlsl::Stage stage, UINT start, UINT count, ID3D11Buffer* const* buffers);
    void SetShaderResources(hlsl::Stage stage, UINT start, UINT count, ID3D11ShaderResourceView* const* views);
    void SetSamplers(hlsl::Stage stage, UINT start, UINT count, ID3D11SamplerState* const* samplers);
    void GetConstantBuffers(hlsl::Stage stage, UINT start, UINT count, ID3D11Buffer** buffers);
    void GetSamplers(hlsl::Stage stage, UINT start, UINT count, ID3D11SamplerState** samplers);
    void GetShaderResources(hlsl::Stage stage, UINT start, UINT count, ID3D11ShaderResourceView** views);
    StageBindings& StageOf(hlsl::Stage stage) { return mStages[static_cast<size_t>(stage)]; }
    void OnLastRelease() override {} // the device deletes its context

    // context_draw.cpp: brings GL up to date; false when nothing can be drawn.
    bool PrepareDraw(bool indexed);
    // After the draw call: ends the stream-output capture, the pixel-view writes and predication.
    void FinishDraw();
    // context_query.cpp: whether the set predicate skips a command, waiting for its result.
    bool SkippedByPredicate();
    // Around a draw or a render-target or depth-stencil clear: false when the predicate skips
    // it; else GL's conditional rendering may be on until EndPredicatedRendering.
    bool BeginPredicatedRendering();
    void EndPredicatedRendering();
    void ApplyProgram();
    void ApplyVertexInput();
    void CheckVertexInputLinkage();
    void ApplyFramebuffer();
    // The bound targets' layers for a geometry shader that writes SV_RenderTargetArrayIndex.
    void ApplyLayerRange();
    // Into the scratch arrays of the targets that render through them (before a draw), or back.
    void CopyScratchTargets(bool toScratch);
    // The W slices of the views at the u# of the program's volume images.
    void ApplyVolumeRanges(const std::array<UnorderedAccessView*, D3D11_PS_CS_UAV_REGISTER_COUNT>& views);
    void ApplyViewports();
    void ApplyScissors();
    void ApplyRasterizer();
    void ApplyDepthStencil();
    void ApplyBlend();
    void ApplyConstantBuffers();
    void ApplyFlattenedConstants();
    // context_class_data.cpp: the created class instances' data, from where each instance says.
    void ApplyClassInstanceData();
    void ApplyClassInstanceResources();
    void ApplyTextures();
    void RefreshViewCopies(); // the copies some views are read through (views.h, ReadsCopy)
    void ApplyTopology(bool indexed);

    // context_compute.cpp: brings GL up to date for a dispatch; false when nothing can run.
    bool PrepareDispatch(const char* call);
    void ReleaseUnorderedAccessViews();
    void SetInitialCounts(UINT count, ID3D11UnorderedAccessView* const* views, const UINT* initialCounts);
    // A draw binds the pixel shader's views; after it, their writes are made visible.
    void BindPixelViews();
    void FinishPixelViews();

    // context_stream_output.cpp: around each draw, the capture into the stream-output targets
    // and the counts Direct3D's stream-output queries read.
    void BeginStreamOutputDraw();
    void FinishStreamOutputDraw();
    bool StartCapture(GLenum primitive);
    void EndCapture();

    Device& mDevice;
    PrivateData mPrivateData;

    std::array<StageBindings, gl::kStageCount> mStages;
    std::array<UnorderedAccessView*, D3D11_PS_CS_UAV_REGISTER_COUNT> mComputeViews {};
    std::array<UnorderedAccessView*, D3D11_PS_CS_UAV_REGISTER_COUNT> mPixelViews {};
    bool mHasPixelViews = false;
    std::array<Buffer*, gl::kStreamOutputSlots> mStreamOutputTargets {};
    std::array<UINT, gl::kStreamOutputSlots> mStreamOutputOffsets {}; // where the next capture starts
    struct Capture {
        std::shared_ptr<gl::Feedback> feedback; // null while not capturing
        GLenum primitive = 0;
        GLuint program = 0;
        bool continues = false; // the next capture starts where the last one's writes ended
        bool counting = false; // the current draw is counted
        bool rasterizerDiscarded = false;
    } mCapture;
    Query* mPredicate = nullptr;
    BOOL mPredicateValue = FALSE;
    bool mConditionalRendering = false; // on for the one command being predicated
    InputLayout* mInputLayout = nullptr;
    std::array<Buffer*, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> mVertexBuffers {};
    std::array<gl::VertexBufferBinding, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> mVertexBindings {};
    Buffer* mIndexBuffer = nullptr;
    DXGI_FORMAT mIndexFormat = DXGI_FORMAT_UNKNOWN;
    UINT mIndexOffset = 0;
    D3D11_PRIMITIVE_TOPOLOGY mTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    RasterizerState* mRasterizerState = nullptr;
    std::array<D3D11_VIEWPORT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> mViewports {};
    UINT mViewportCount = 0;
    std::array<D3D11_RECT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> mScissors {};
    UINT mScissorCount = 0;
    std::array<RenderTargetView*, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> mRenderTargets {};
    DepthStencilView* mDepthStencilView = nullptr;
    BlendState* mBlendState = nullptr;
    std::array<FLOAT, 4> mBlendFactor {1.0f, 1.0f, 1.0f, 1.0f};
    UINT mSampleMask = D3D11_DEFAULT_SAMPLE_MASK;
    DepthStencilState* mDepthStencilState = nullptr;
    UINT mStencilRef = 0;

    // What GL has now.
    uint32_t mDirty = kDirtyAll;
    gl::Program* mProgram = nullptr;
    GLuint mFramebuffer = 0; // bound for drawing
    // Targets that view some of a volume level's W slices, and whether mFramebuffer attaches
    // them whole (for a geometry shader that picks the layer) or by their first W slice.
    bool mHasVolumeRangeTargets = false;
    bool mFramebufferLayered = false;
    // The layered targets' (first layer, layer count), and the slots of the targets rendering
    // through their scratch arrays (RenderTargetView::ScratchAttachment), one bit each.
    std::array<GLint, 2> mTargetLayers {0, 2048};
    uint32_t mScratchTargets = 0;
    std::array<GLuint, 64> mUnitTextures {};
    std::array<GLuint, 64> mUnitSamplers {};
    GLint mPatchVertices = 0;
    bool mPrimitiveRestart = false;
    // Copies of created class instances' data at offsets GL cannot bind a range at, one per
    // class-data binding (deleted with the context).
    std::vector<GLuint> mClassDataCopies;
    GLint mUniformOffsetAlignment = 0; // GL's, once asked
    bool mReportedNoVertexShader = false;
    // (input layout, vertex shader) pairs already checked against each other, so that each
    // mismatch is reported once.
    std::set<std::pair<uint64_t, uint64_t>> mCheckedLinkages;
};

} // namespace d3d11
