// ID3D11Device: creates every object on one GL context, owns the immediate context and the GL
// caches, and reports the objects still alive when its last reference goes. It is free-threaded:
// calls from threads other than the one that created it run on a second context that shares
// its objects, one such call's GL work at a time.
#pragma once

#include <d3d11.h>
#include <epoxy/gl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com_object.h"
#include "dxgi_device.h"
#include "gl/element_codec.h"
#include "gl/framebuffer_cache.h"
#include "gl/gl_context.h"
#include "gl/null_textures.h"
#include "gl/program_cache.h"
#include "gl/query_cache.h"
#include "gl/stream_output_cache.h"
#include "gl/vertex_array_cache.h"
#include "live_object.h"
#include "private_data.h"

namespace d3d11 {

class Adapter;
class Context;

class Device final : public com::ComObject<ID3D11Device> {
public:
    // window null: a device without a swap chain, on a hidden window of its own. The device
    // takes a reference to adapter, its DXGI parent.
    static HRESULT Create(SDL_Window* window, Adapter& adapter, D3D_FEATURE_LEVEL featureLevel, UINT flags,
                          Device** device);

    // Also answers IDXGIDevice and IDXGIDevice1 (its DXGI face); not ID3D11Device1.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;

    HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                           ID3D11Buffer** ppBuffer) override;
    HRESULT STDMETHODCALLTYPE CreateTexture1D(const D3D11_TEXTURE1D_DESC* pDesc,
                                              const D3D11_SUBRESOURCE_DATA* pInitialData,
                                              ID3D11Texture1D** ppTexture1D) override;
    HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc,
                                              const D3D11_SUBRESOURCE_DATA* pInitialData,
                                              ID3D11Texture2D** ppTexture2D) override;
    HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* pDesc,
                                              const D3D11_SUBRESOURCE_DATA* pInitialData,
                                              ID3D11Texture3D** ppTexture3D) override;
    HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* pResource,
                                                       const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc,
                                                       ID3D11ShaderResourceView** ppSRView) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* pResource,
                                                     const D3D11_RENDER_TARGET_VIEW_DESC* pDesc,
                                                     ID3D11RenderTargetView** ppRTView) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* pResource,
                                                     const D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc,
                                                     ID3D11DepthStencilView** ppDepthStencilView) override;
    HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pInputElementDescs, UINT NumElements,
                                                const void* pShaderBytecodeWithInputSignature, SIZE_T BytecodeLength,
                                                ID3D11InputLayout** ppInputLayout) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                 ID3D11ClassLinkage* pClassLinkage,
                                                 ID3D11VertexShader** ppVertexShader) override;
    HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                   ID3D11ClassLinkage* pClassLinkage,
                                                   ID3D11GeometryShader** ppGeometryShader) override;
    // stream_output_shader.cpp
    HRESULT STDMETHODCALLTYPE CreateGeometryShaderWithStreamOutput(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                                   const D3D11_SO_DECLARATION_ENTRY* pSODeclaration,
                                                                   UINT NumEntries, const UINT* pBufferStrides,
                                                                   UINT NumStrides, UINT RasterizedStream,
                                                                   ID3D11ClassLinkage* pClassLinkage,
                                                                   ID3D11GeometryShader** ppGeometryShader) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                ID3D11ClassLinkage* pClassLinkage,
                                                ID3D11PixelShader** ppPixelShader) override;
    HRESULT STDMETHODCALLTYPE CreateHullShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                               ID3D11ClassLinkage* pClassLinkage,
                                               ID3D11HullShader** ppHullShader) override;
    HRESULT STDMETHODCALLTYPE CreateDomainShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                 ID3D11ClassLinkage* pClassLinkage,
                                                 ID3D11DomainShader** ppDomainShader) override;
    HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* pBlendStateDesc,
                                               ID3D11BlendState** ppBlendState) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* pDepthStencilDesc,
                                                      ID3D11DepthStencilState** ppDepthStencilState) override;
    HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* pRasterizerDesc,
                                                    ID3D11RasterizerState** ppRasterizerState) override;
    HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* pSamplerDesc,
                                                 ID3D11SamplerState** ppSamplerState) override;
    D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override { return mFeatureLevel; }
    UINT STDMETHODCALLTYPE GetCreationFlags() override { return mFlags; }
    void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) override;

    // device_info.cpp: what the device supports and what the application attached to it.
    HRESULT STDMETHODCALLTYPE CreateClassLinkage(ID3D11ClassLinkage** ppLinkage) override;
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE Feature, void* pFeatureSupportData,
                                                  UINT FeatureSupportDataSize) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) override;
    HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT RaiseFlags) override;
    UINT STDMETHODCALLTYPE GetExceptionMode() override { return mExceptionMode; }

    Adapter& GetAdapter() const { return mDxgi.GetAdapterObject(); }

    // The compute stage and unordered access.
    HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D11Resource* pResource,
                                                        const D3D11_UNORDERED_ACCESS_VIEW_DESC* pDesc,
                                                        ID3D11UnorderedAccessView** ppUAView) override;
    HRESULT STDMETHODCALLTYPE CreateComputeShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                                  ID3D11ClassLinkage* pClassLinkage,
                                                  ID3D11ComputeShader** ppComputeShader) override;

    // What a format supports (format_support.cpp).
    HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT Format, UINT* pFormatSupport) override;
    HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT Format, UINT SampleCount,
                                                            UINT* pNumQualityLevels) override;

    // Queries and predicates.
    HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* pQueryDesc, ID3D11Query** ppQuery) override;
    HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* pPredicateDesc,
                                              ID3D11Predicate** ppPredicate) override;
    gl::QueryCache& Queries() { return mQueries; }

    // A deferred context (deferred_context.cpp).
    HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT ContextFlags,
                                                    ID3D11DeviceContext** ppDeferredContext) override;

    ULONG STDMETHODCALLTYPE AddRef() override;

    // GlScope's two halves: EnterGl answers whether the worker context was taken.
    bool EnterGl();
    void LeaveGl(bool worker);
    bool OnImmediateThread() const { return std::this_thread::get_id() == mImmediateThread; }
    gl::GlContext& Gl() { return *mGl; }
    Context& ImmediateContext() { return *mContext; }

    // Objects the device created keep it alive internally and are listed until they go.
    void Attach(uint64_t id, LiveObject& object);
    void Detach(uint64_t id);
    void AddInternalRef() { mLifeRefs.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseInternalRef();

    // GL objects built from an object (programs, vertex arrays, framebuffers) go with it. They
    // belong to the immediate context, so a release on another thread leaves them to its next call.
    void ForgetObject(uint64_t id);

    gl::ProgramCache& Programs() { return mPrograms; }
    gl::VertexArrayCache& VertexArrays() { return mVertexArrays; }
    gl::FramebufferCache& Framebuffers() { return mFramebuffers; }
    gl::StreamOutputCache& StreamOutput() { return mStreamOutput; }
    // What an empty shader-resource slot samples, (0, 0, 0, 0), per GL sampler type.
    gl::NullTextures& NullTextures() { return mNullTextures; }
    // Decodes typed buffer views of the formats GL buffer textures lack; the immediate context's.
    gl::ElementCodec& ElementCodec() { return mElementCodec; }
    // The sampler state Direct3D uses when no sampler is bound.
    GLuint DefaultSampler() const { return mDefaultSampler; }
    // For reads without a sampler (Load): point filtering, without which GL takes an integer
    // texture for incomplete.
    GLuint LoadSampler() const { return mLoadSampler; }

private:
    Device(std::unique_ptr<gl::GlContext> gl, std::unique_ptr<gl::GlContext> workerGl, Adapter& adapter,
           D3D_FEATURE_LEVEL featureLevel, UINT flags);
    ~Device() override;
    void OnLastRelease() override;
    void ReportLiveObjects();
    void SetUpGlConventions();
    void ForgetNow(uint64_t id);
    void ForgetReleasedElsewhere();

    std::unique_ptr<gl::GlContext> mGl;
    std::unique_ptr<gl::GlContext> mWorkerGl;
    std::thread::id mImmediateThread;
    std::recursive_mutex mWorkerMutex; // held by the one worker-thread call using mWorkerGl
    int mWorkerDepth = 0; // nested scopes of that call
    D3D_FEATURE_LEVEL mFeatureLevel;
    UINT mFlags;
    UINT mExceptionMode = 0;
    DxgiDevice mDxgi;
    PrivateData mPrivateData;
    std::unique_ptr<Context> mContext;
    std::mutex mObjectsMutex; // guards mLiveObjects and mReleasedElsewhere
    std::map<uint64_t, LiveObject*> mLiveObjects;
    std::vector<uint64_t> mReleasedElsewhere;
    // Internal references, plus one while any public reference exists; the device goes at zero.
    std::atomic<ULONG> mLifeRefs {1};
    gl::ProgramCache mPrograms;
    gl::VertexArrayCache mVertexArrays;
    gl::FramebufferCache mFramebuffers;
    gl::QueryCache mQueries;
    gl::StreamOutputCache mStreamOutput;
    gl::NullTextures mNullTextures;
    gl::ElementCodec mElementCodec;
    GLuint mDefaultSampler = 0;
    GLuint mLoadSampler = 0;
};

} // namespace d3d11
