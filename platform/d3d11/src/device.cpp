#include "device.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "buffer.h"
#include "context.h"
#include "debug_message.h"
#include "gl_scope.h"
#include "input_layout.h"
#include "query.h"
#include "shaders.h"
#include "states.h"
#include "texture.h"
#include "unordered_access_view.h"
#include "views.h"

namespace d3d11 {

uint64_t NextObjectId()
{
    static std::atomic<uint64_t> next {1};
    return next++;
}

void AttachToDevice(Device& device, uint64_t id, LiveObject& object)
{
    device.Attach(id, object);
}

void DetachFromDevice(Device& device, uint64_t id)
{
    device.Detach(id);
}

ID3D11Device* DeviceInterface(Device& device)
{
    return &device;
}

namespace {

// SDL keeps a record for each thread that makes a GL context current, and frees it only for
// threads it made itself: a worker thread of the program frees its own when it ends.
void FreeSdlRecordAtThreadExit()
{
    struct SdlThreadRecord {
        ~SdlThreadRecord() { SDL_TLSCleanup(); }
    };
    static thread_local SdlThreadRecord record;
}

// A creation call without an out-parameter only validates, answering S_FALSE when valid.
template <typename Interface, typename Impl>
HRESULT HandOver(HRESULT result, Impl* created, Interface** out)
{
    if (!created) // creation failed with result
        return result;
    if (!out) {
        created->Release();
        return S_FALSE;
    }
    *out = created;
    return S_OK;
}

} // namespace

Device::Device(std::unique_ptr<gl::GlContext> gl, std::unique_ptr<gl::GlContext> workerGl, Adapter& adapter,
               D3D_FEATURE_LEVEL featureLevel, UINT flags)
    : mGl(std::move(gl)), mWorkerGl(std::move(workerGl)), mImmediateThread(std::this_thread::get_id()),
      mFeatureLevel(featureLevel), mFlags(flags), mDxgi(*this, adapter)
{
    mContext = std::make_unique<Context>(*this);
    AddInternalRef(); // for the context's first reference
    SetUpGlConventions();
}

HRESULT Device::Create(SDL_Window* window, Adapter& adapter, D3D_FEATURE_LEVEL featureLevel, UINT flags,
                       Device** device)
{
    std::string error;
    std::unique_ptr<gl::GlContext> gl = gl::GlContext::Create(window, error);
    std::unique_ptr<gl::GlContext> workerGl = gl ? gl->CreateShared(error) : nullptr;
    if (!workerGl) {
        Report("D3D11CreateDevice: no OpenGL 4.5 device could be created: %s", error.c_str());
        return DXGI_ERROR_UNSUPPORTED;
    }
    // Both contexts get the same pixel-transfer conventions; the worker one is then let go.
    for (gl::GlContext* context : {workerGl.get(), gl.get()}) {
        context->MakeCurrent();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    *device = new Device(std::move(gl), std::move(workerGl), adapter, featureLevel, flags);
    return S_OK;
}

HRESULT Device::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject &&
        (riid == __uuidof(IDXGIDevice1) || riid == __uuidof(IDXGIDevice) || riid == __uuidof(IDXGIObject))) {
        *ppvObject = static_cast<IDXGIDevice1*>(&mDxgi);
        AddRef();
        return S_OK;
    }
    return ComObject::QueryInterface(riid, ppvObject);
}

void Device::SetUpGlConventions()
{
    const GlScope glScope(*this);
    // Direct3D's depth range 0..1. Under the lower-left origin, with the last pre-rasterisation
    // stage turning clip space upside down (gl/shader_object.cpp), row 0 of every render target is
    // Direct3D's top row and GL's fill rule is Direct3D's top-left rule.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glDisable(GL_MULTISAMPLE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

    mDefaultSampler = SamplerState::CreateGlSampler(SamplerState::Defaults());
    D3D11_SAMPLER_DESC point = SamplerState::Defaults();
    point.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    mLoadSampler = SamplerState::CreateGlSampler(point);
}

Device::~Device()
{
    mGl->MakeCurrent();
    mContext.reset();
    mPrograms.Clear();
    mVertexArrays.Clear();
    mFramebuffers.Clear();
    mQueries.Clear();
    mStreamOutput.Clear();
    mNullTextures.Clear();
    mElementCodec.Clear();
    glDeleteSamplers(1, &mDefaultSampler);
    glDeleteSamplers(1, &mLoadSampler);
    mWorkerGl.reset();
}

bool Device::EnterGl()
{
    if (OnImmediateThread()) {
        mGl->MakeCurrent();
        ForgetReleasedElsewhere();
        return false;
    }
    FreeSdlRecordAtThreadExit();
    mWorkerMutex.lock();
    if (mWorkerDepth++ == 0)
        mWorkerGl->MakeCurrent();
    return true;
}

void Device::LeaveGl(bool worker)
{
    if (!worker)
        return;
    if (--mWorkerDepth == 0) {
        // The immediate context may use what this call made as soon as the call returns.
        glFinish();
        mWorkerGl->ReleaseCurrent();
    }
    mWorkerMutex.unlock();
}

ULONG Device::AddRef()
{
    const ULONG count = ComObject::AddRef();
    if (count == 1) // a child's GetDevice after the last public release brings the device back
        mLifeRefs.fetch_add(1, std::memory_order_relaxed);
    return count;
}

void Device::Attach(uint64_t id, LiveObject& object)
{
    {
        const std::lock_guard lock(mObjectsMutex);
        mLiveObjects.emplace(id, &object);
    }
    AddInternalRef();
}

void Device::Detach(uint64_t id)
{
    {
        const std::lock_guard lock(mObjectsMutex);
        mLiveObjects.erase(id);
    }
    ReleaseInternalRef();
}

void Device::ReleaseInternalRef()
{
    if (mLifeRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void Device::OnLastRelease()
{
    // Nobody can reach the bindings of a context that is no longer referenced.
    if (mContext->RefCount() == 0)
        mContext->ClearState();
    ReportLiveObjects();
    ReleaseInternalRef(); // the reference that stood for the public ones
}

void Device::ReportLiveObjects()
{
    const std::lock_guard lock(mObjectsMutex);
    const bool contextAlive = mContext->RefCount() > 0;
    if (mLiveObjects.empty() && !contextAlive)
        return;
    auto line = [](const std::string& text) {
        const std::wstring wide(text.begin(), text.end());
        OutputDebugStringW(wide.c_str());
    };
    char entry[512];
    std::snprintf(entry, sizeof(entry), "D3D11 WARNING: Live ID3D11Device at %p: %zu objects outlive it\n",
                  static_cast<const void*>(this), mLiveObjects.size() + (contextAlive ? 1 : 0));
    line(entry);
    if (contextAlive) {
        std::snprintf(entry, sizeof(entry), "D3D11 WARNING: Live ID3D11DeviceContext at %p, Refcount: %u\n",
                      static_cast<const void*>(mContext.get()), mContext->RefCount());
        line(entry);
    }
    for (const auto& [id, object] : mLiveObjects) {
        const std::string name = object->DebugName();
        std::snprintf(entry, sizeof(entry), "D3D11 WARNING: Live %s at %p%s%s%s, Refcount: %u\n",
                      object->InterfaceName(), static_cast<const void*>(object), name.empty() ? "" : ", Name: '",
                      name.c_str(), name.empty() ? "" : "'", object->PublicRefCount());
        line(entry);
    }
}

void Device::ForgetObject(uint64_t id)
{
    if (!OnImmediateThread()) {
        const std::lock_guard lock(mObjectsMutex);
        mReleasedElsewhere.push_back(id);
        return;
    }
    const GlScope glScope(*this);
    ForgetNow(id);
}

void Device::ForgetNow(uint64_t id)
{
    mPrograms.Forget(id);
    mVertexArrays.Forget(id);
    mFramebuffers.Forget(id);
    mQueries.Forget(id);
    mStreamOutput.Forget(id);
    mContext->InvalidateApplied();
}

void Device::ForgetReleasedElsewhere()
{
    std::vector<uint64_t> ids;
    {
        const std::lock_guard lock(mObjectsMutex);
        ids.swap(mReleasedElsewhere);
    }
    for (uint64_t id : ids)
        ForgetNow(id);
}

void Device::GetImmediateContext(ID3D11DeviceContext** ppImmediateContext)
{
    if (!ppImmediateContext)
        return;
    mContext->AddRef();
    *ppImmediateContext = mContext.get();
}

// --- Creation: each object kind validates and builds itself ---

HRESULT Device::CreateBuffer(const D3D11_BUFFER_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                             ID3D11Buffer** ppBuffer)
{
    if (!pDesc) {
        Report("CreateBuffer: pDesc is null");
        return E_INVALIDARG;
    }
    Buffer* buffer = nullptr;
    const HRESULT result = Buffer::Create(*this, *pDesc, pInitialData, &buffer);
    return HandOver(result, buffer, ppBuffer);
}

HRESULT Device::CreateTexture1D(const D3D11_TEXTURE1D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                ID3D11Texture1D** ppTexture1D)
{
    if (!pDesc) {
        Report("CreateTexture1D: pDesc is null");
        return E_INVALIDARG;
    }
    Texture1D* texture = nullptr;
    const HRESULT result = Texture1D::Create(*this, *pDesc, pInitialData, &texture);
    return HandOver(result, texture, ppTexture1D);
}

HRESULT Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                ID3D11Texture2D** ppTexture2D)
{
    if (!pDesc) {
        Report("CreateTexture2D: pDesc is null");
        return E_INVALIDARG;
    }
    Texture2D* texture = nullptr;
    const HRESULT result = Texture2D::Create(*this, *pDesc, pInitialData, &texture);
    return HandOver(result, texture, ppTexture2D);
}

HRESULT Device::CreateTexture3D(const D3D11_TEXTURE3D_DESC* pDesc, const D3D11_SUBRESOURCE_DATA* pInitialData,
                                ID3D11Texture3D** ppTexture3D)
{
    if (!pDesc) {
        Report("CreateTexture3D: pDesc is null");
        return E_INVALIDARG;
    }
    Texture3D* texture = nullptr;
    const HRESULT result = Texture3D::Create(*this, *pDesc, pInitialData, &texture);
    return HandOver(result, texture, ppTexture3D);
}

HRESULT Device::CreateShaderResourceView(ID3D11Resource* pResource, const D3D11_SHADER_RESOURCE_VIEW_DESC* pDesc,
                                         ID3D11ShaderResourceView** ppSRView)
{
    ShaderResourceView* view = nullptr;
    const HRESULT result = ShaderResourceView::Create(*this, pResource, pDesc, &view);
    return HandOver(result, view, ppSRView);
}

HRESULT Device::CreateRenderTargetView(ID3D11Resource* pResource, const D3D11_RENDER_TARGET_VIEW_DESC* pDesc,
                                       ID3D11RenderTargetView** ppRTView)
{
    RenderTargetView* view = nullptr;
    const HRESULT result = RenderTargetView::Create(*this, pResource, pDesc, &view);
    return HandOver(result, view, ppRTView);
}

HRESULT Device::CreateDepthStencilView(ID3D11Resource* pResource, const D3D11_DEPTH_STENCIL_VIEW_DESC* pDesc,
                                       ID3D11DepthStencilView** ppDepthStencilView)
{
    DepthStencilView* view = nullptr;
    const HRESULT result = DepthStencilView::Create(*this, pResource, pDesc, &view);
    return HandOver(result, view, ppDepthStencilView);
}

HRESULT Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* pInputElementDescs, UINT NumElements,
                                  const void* pShaderBytecodeWithInputSignature, SIZE_T BytecodeLength,
                                  ID3D11InputLayout** ppInputLayout)
{
    InputLayout* layout = nullptr;
    const HRESULT result = InputLayout::Create(*this, pInputElementDescs, NumElements,
                                               pShaderBytecodeWithInputSignature, BytecodeLength, &layout);
    return HandOver(result, layout, ppInputLayout);
}

HRESULT Device::CreateVertexShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                   ID3D11ClassLinkage* pClassLinkage, ID3D11VertexShader** ppVertexShader)
{
    VertexShader* shader = nullptr;
    const HRESULT result = VertexShader::Create(*this, "CreateVertexShader", "ID3D11VertexShader", pShaderBytecode,
                                                BytecodeLength, pClassLinkage, &shader);
    return HandOver(result, shader, ppVertexShader);
}

HRESULT Device::CreateGeometryShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                     ID3D11ClassLinkage* pClassLinkage, ID3D11GeometryShader** ppGeometryShader)
{
    GeometryShader* shader = nullptr;
    const HRESULT result = GeometryShader::Create(*this, "CreateGeometryShader", "ID3D11GeometryShader",
                                                  pShaderBytecode, BytecodeLength, pClassLinkage, &shader);
    return HandOver(result, shader, ppGeometryShader);
}

HRESULT Device::CreatePixelShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage* pClassLinkage,
                                  ID3D11PixelShader** ppPixelShader)
{
    PixelShader* shader = nullptr;
    const HRESULT result = PixelShader::Create(*this, "CreatePixelShader", "ID3D11PixelShader", pShaderBytecode,
                                               BytecodeLength, pClassLinkage, &shader);
    return HandOver(result, shader, ppPixelShader);
}

HRESULT Device::CreateHullShader(const void* pShaderBytecode, SIZE_T BytecodeLength, ID3D11ClassLinkage* pClassLinkage,
                                 ID3D11HullShader** ppHullShader)
{
    HullShader* shader = nullptr;
    const HRESULT result = HullShader::Create(*this, "CreateHullShader", "ID3D11HullShader", pShaderBytecode,
                                              BytecodeLength, pClassLinkage, &shader);
    return HandOver(result, shader, ppHullShader);
}

HRESULT Device::CreateDomainShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                   ID3D11ClassLinkage* pClassLinkage, ID3D11DomainShader** ppDomainShader)
{
    DomainShader* shader = nullptr;
    const HRESULT result = DomainShader::Create(*this, "CreateDomainShader", "ID3D11DomainShader", pShaderBytecode,
                                                BytecodeLength, pClassLinkage, &shader);
    return HandOver(result, shader, ppDomainShader);
}

HRESULT Device::CreateBlendState(const D3D11_BLEND_DESC* pBlendStateDesc, ID3D11BlendState** ppBlendState)
{
    if (!pBlendStateDesc) {
        Report("CreateBlendState: pBlendStateDesc is null");
        return E_INVALIDARG;
    }
    BlendState* state = nullptr;
    const HRESULT result = BlendState::Create(*this, *pBlendStateDesc, &state);
    return HandOver(result, state, ppBlendState);
}

HRESULT Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* pDepthStencilDesc,
                                        ID3D11DepthStencilState** ppDepthStencilState)
{
    if (!pDepthStencilDesc) {
        Report("CreateDepthStencilState: pDepthStencilDesc is null");
        return E_INVALIDARG;
    }
    DepthStencilState* state = nullptr;
    const HRESULT result = DepthStencilState::Create(*this, *pDepthStencilDesc, &state);
    return HandOver(result, state, ppDepthStencilState);
}

HRESULT Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* pRasterizerDesc,
                                      ID3D11RasterizerState** ppRasterizerState)
{
    if (!pRasterizerDesc) {
        Report("CreateRasterizerState: pRasterizerDesc is null");
        return E_INVALIDARG;
    }
    RasterizerState* state = nullptr;
    const HRESULT result = RasterizerState::Create(*this, *pRasterizerDesc, &state);
    return HandOver(result, state, ppRasterizerState);
}

HRESULT Device::CreateSamplerState(const D3D11_SAMPLER_DESC* pSamplerDesc, ID3D11SamplerState** ppSamplerState)
{
    if (!pSamplerDesc) {
        Report("CreateSamplerState: pSamplerDesc is null");
        return E_INVALIDARG;
    }
    SamplerState* state = nullptr;
    const HRESULT result = SamplerState::Create(*this, *pSamplerDesc, &state);
    return HandOver(result, state, ppSamplerState);
}

// --- The compute stage and unordered access ---

HRESULT Device::CreateUnorderedAccessView(ID3D11Resource* pResource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* pDesc,
                                          ID3D11UnorderedAccessView** ppUAView)
{
    UnorderedAccessView* view = nullptr;
    const HRESULT result = UnorderedAccessView::Create(*this, pResource, pDesc, &view);
    return HandOver(result, view, ppUAView);
}

HRESULT Device::CreateComputeShader(const void* pShaderBytecode, SIZE_T BytecodeLength,
                                    ID3D11ClassLinkage* pClassLinkage, ID3D11ComputeShader** ppComputeShader)
{
    ComputeShader* shader = nullptr;
    const HRESULT result = ComputeShader::Create(*this, "CreateComputeShader", "ID3D11ComputeShader", pShaderBytecode,
                                                 BytecodeLength, pClassLinkage, &shader);
    return HandOver(result, shader, ppComputeShader);
}

// --- Queries and predicates ---

HRESULT Device::CreateQuery(const D3D11_QUERY_DESC* pQueryDesc, ID3D11Query** ppQuery)
{
    if (!pQueryDesc) {
        Report("CreateQuery: pQueryDesc is null");
        return E_INVALIDARG;
    }
    Query* query = nullptr;
    const HRESULT result = Query::Create(*this, "CreateQuery", *pQueryDesc, false, &query);
    return HandOver<ID3D11Query>(result, query, ppQuery);
}

HRESULT Device::CreatePredicate(const D3D11_QUERY_DESC* pPredicateDesc, ID3D11Predicate** ppPredicate)
{
    if (!pPredicateDesc) {
        Report("CreatePredicate: pPredicateDesc is null");
        return E_INVALIDARG;
    }
    Query* query = nullptr;
    const HRESULT result = Query::Create(*this, "CreatePredicate", *pPredicateDesc, true, &query);
    return HandOver<ID3D11Predicate>(result, query, ppPredicate);
}

} // namespace d3d11
