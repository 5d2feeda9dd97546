#include "dxgi_adapter.h"

#include <epoxy/gl.h>
#include <win32_sdl.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "debug_message.h"
#include "dxgi_factory.h"
#include "dxgi_output.h"
#include "gl/gl_context.h"

namespace d3d11 {

namespace {

// GL_NVX_gpu_memory_info and GL_ATI_meminfo report kibibytes.
constexpr GLenum kNvxDedicatedVideoMemory = 0x9047;
constexpr GLenum kAtiTextureFreeMemory = 0x87FC;

UINT VendorIdOf(const std::string& vendor)
{
    if (vendor.find("NVIDIA") != std::string::npos)
        return 0x10DE;
    if (vendor.find("AMD") != std::string::npos || vendor.find("ATI") != std::string::npos)
        return 0x1002;
    if (vendor.find("Intel") != std::string::npos)
        return 0x8086;
    return 0; // a driver without a PCI vendor, such as a software rasterizer
}

SIZE_T DedicatedVideoMemory()
{
    GLint kibibytes[4] = {};
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
        glGetIntegerv(kNvxDedicatedVideoMemory, kibibytes);
    else if (epoxy_has_gl_extension("GL_ATI_meminfo"))
        glGetIntegerv(kAtiTextureFreeMemory, kibibytes);
    return static_cast<SIZE_T>(std::max(kibibytes[0], 0)) * 1024;
}

AdapterFacts QueryDriver()
{
    AdapterFacts facts;
    // DXGI counts half the system memory as shareable with the adapter.
    facts.sharedSystemMemory = static_cast<SIZE_T>(SDL_GetSystemRAM()) * 1024 * 1024 / 2;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    std::string error;
    std::unique_ptr<gl::GlContext> probe = gl::GlContext::Create(nullptr, error);
    if (!probe) {
        Report("IDXGIAdapter: the OpenGL driver cannot be asked for its name: %s", error.c_str());
        facts.description = L"OpenGL 4.5 (unavailable)";
        return facts;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const std::string name = renderer ? renderer : "OpenGL 4.5";
    facts.description.assign(name.begin(), name.end());
    facts.vendorId = VendorIdOf(vendor ? vendor : "");
    facts.dedicatedVideoMemory = DedicatedVideoMemory();
    probe.reset();
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    return facts;
}

constexpr LUID kAdapterLuid {0x00010001, 0};

} // namespace

const AdapterFacts& ReadAdapterFacts()
{
    static const AdapterFacts facts = QueryDriver();
    return facts;
}

Adapter::Adapter(Factory& factory) : mFactory(factory)
{
    mFactory.AddRef();
}

Adapter::~Adapter()
{
    mFactory.Release();
}

HRESULT Adapter::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData)
{
    return mPrivateData.Set("IDXGIAdapter::SetPrivateData", Name, DataSize, pData);
}

HRESULT Adapter::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown)
{
    return mPrivateData.SetInterface("IDXGIAdapter::SetPrivateDataInterface", Name, pUnknown);
}

HRESULT Adapter::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData)
{
    return mPrivateData.Get("IDXGIAdapter::GetPrivateData", Name, pDataSize, pData);
}

HRESULT Adapter::GetParent(REFIID riid, void** ppParent)
{
    return mFactory.QueryInterface(riid, ppParent);
}

HRESULT Adapter::EnumOutputs(UINT Output, IDXGIOutput** ppOutput)
{
    if (!ppOutput) {
        Report("IDXGIAdapter::EnumOutputs: ppOutput is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    *ppOutput = nullptr;
    if (!win32::EnsureVideo())
        return DXGI_ERROR_NOT_FOUND;
    const int displays = SDL_GetNumVideoDisplays();
    if (displays < 0 || Output >= static_cast<UINT>(displays))
        return DXGI_ERROR_NOT_FOUND;
    *ppOutput = new (std::nothrow) d3d11::Output(*this, static_cast<int>(Output));
    return *ppOutput ? S_OK : E_OUTOFMEMORY;
}

HRESULT Adapter::GetDesc(DXGI_ADAPTER_DESC* pDesc)
{
    if (!pDesc) {
        Report("IDXGIAdapter::GetDesc: pDesc is null");
        return E_INVALIDARG;
    }
    DXGI_ADAPTER_DESC1 desc;
    GetDesc1(&desc);
    std::memcpy(pDesc, &desc, sizeof(*pDesc));
    return S_OK;
}

HRESULT Adapter::GetDesc1(DXGI_ADAPTER_DESC1* pDesc)
{
    if (!pDesc) {
        Report("IDXGIAdapter1::GetDesc1: pDesc is null");
        return E_INVALIDARG;
    }
    const AdapterFacts& facts = ReadAdapterFacts();
    *pDesc = {};
    const size_t length = std::min(facts.description.size(), std::size(pDesc->Description) - 1);
    std::copy_n(facts.description.begin(), length, pDesc->Description);
    pDesc->VendorId = facts.vendorId;
    pDesc->DedicatedVideoMemory = facts.dedicatedVideoMemory;
    pDesc->SharedSystemMemory = facts.sharedSystemMemory;
    pDesc->AdapterLuid = kAdapterLuid;
    // Not DXGI_ADAPTER_FLAG_SOFTWARE even on a software rasterizer: programs that skip software
    // adapters would otherwise find none at all.
    pDesc->Flags = DXGI_ADAPTER_FLAG_NONE;
    return S_OK;
}

HRESULT Adapter::CheckInterfaceSupport(REFGUID, LARGE_INTEGER* pUMDVersion)
{
    // Only Direct3D 10's device interfaces are asked about this way; this adapter drives 11.
    if (pUMDVersion)
        pUMDVersion->QuadPart = 0;
    return DXGI_ERROR_UNSUPPORTED;
}

} // namespace d3d11
