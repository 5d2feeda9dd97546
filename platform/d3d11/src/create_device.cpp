// D3D11CreateDevice and D3D11CreateDeviceAndSwapChain: argument checks as the runtime makes
// them, then a device on a GL 4.5 context (feature level 11_0 at most).
#include <d3d11.h>

#include <win32_sdl.h>

#include "context.h"
#include "debug_message.h"
#include "device.h"
#include "dxgi_adapter.h"
#include "dxgi_factory.h"
#include "swap_chain.h"

namespace {

constexpr UINT kKnownFlags = D3D11_CREATE_DEVICE_SINGLETHREADED | D3D11_CREATE_DEVICE_DEBUG |
                             D3D11_CREATE_DEVICE_SWITCH_TO_REF |
                             D3D11_CREATE_DEVICE_PREVENT_INTERNAL_THREADING_OPTIMIZATIONS |
                             D3D11_CREATE_DEVICE_BGRA_SUPPORT;

constexpr D3D_FEATURE_LEVEL kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
                                                D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1};

bool KnownFeatureLevel(D3D_FEATURE_LEVEL level)
{
    switch (level) {
    case D3D_FEATURE_LEVEL_9_1:
    case D3D_FEATURE_LEVEL_9_2:
    case D3D_FEATURE_LEVEL_9_3:
    case D3D_FEATURE_LEVEL_10_0:
    case D3D_FEATURE_LEVEL_10_1:
    case D3D_FEATURE_LEVEL_11_0:
    case D3D_FEATURE_LEVEL_11_1: return true;
    }
    return false;
}

// The level the device gets: the first requested one that GL 4.5 provides.
HRESULT ChooseFeatureLevel(const D3D_FEATURE_LEVEL* levels, UINT count, D3D_FEATURE_LEVEL& chosen)
{
    if (!levels && count > 0) {
        d3d11::Report("D3D11CreateDevice: pFeatureLevels is null but FeatureLevels is %u", count);
        return E_INVALIDARG;
    }
    if (!levels) {
        levels = kDefaultLevels;
        count = static_cast<UINT>(std::size(kDefaultLevels));
    }
    for (UINT i = 0; i < count; ++i) {
        if (!KnownFeatureLevel(levels[i])) {
            d3d11::Report("D3D11CreateDevice: 0x%X is not a D3D_FEATURE_LEVEL", static_cast<unsigned>(levels[i]));
            return E_INVALIDARG;
        }
    }
    for (UINT i = 0; i < count; ++i) {
        if (levels[i] <= D3D_FEATURE_LEVEL_11_0) {
            chosen = levels[i];
            return S_OK;
        }
    }
    d3d11::Report("D3D11CreateDevice: none of the requested feature levels is supported (11_0 at most)");
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT CheckArguments(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, UINT flags, UINT sdkVersion)
{
    if (sdkVersion != D3D11_SDK_VERSION) {
        d3d11::Report("D3D11CreateDevice: SDKVersion %u is not D3D11_SDK_VERSION (%d)", sdkVersion, D3D11_SDK_VERSION);
        return E_INVALIDARG;
    }
    if (adapter) {
        if (!dynamic_cast<d3d11::Adapter*>(adapter)) {
            d3d11::Report("D3D11CreateDevice: pAdapter is not an adapter of a DXGI factory");
            return E_INVALIDARG;
        }
        if (driverType != D3D_DRIVER_TYPE_UNKNOWN) {
            d3d11::Report("D3D11CreateDevice: with pAdapter, DriverType must be D3D_DRIVER_TYPE_UNKNOWN, not %d",
                          static_cast<int>(driverType));
            return E_INVALIDARG;
        }
    } else {
        switch (driverType) {
        case D3D_DRIVER_TYPE_HARDWARE:
        case D3D_DRIVER_TYPE_WARP:
        case D3D_DRIVER_TYPE_REFERENCE: break;
        case D3D_DRIVER_TYPE_UNKNOWN:
        case D3D_DRIVER_TYPE_SOFTWARE:
            d3d11::Report("D3D11CreateDevice: driver type %d needs an adapter or a software module",
                          static_cast<int>(driverType));
            return E_INVALIDARG;
        default:
            d3d11::Report("D3D11CreateDevice: driver type %d is not supported", static_cast<int>(driverType));
            return DXGI_ERROR_UNSUPPORTED;
        }
    }
    if (flags & ~kKnownFlags) {
        d3d11::Report("D3D11CreateDevice: Flags 0x%X has unknown flags", flags);
        return E_INVALIDARG;
    }
    return S_OK;
}

// The device on the given adapter, or on the default adapter of a factory of its own.
HRESULT CreateDeviceOn(SDL_Window* window, IDXGIAdapter* adapter, D3D_FEATURE_LEVEL level, UINT flags,
                       d3d11::Device** device)
{
    d3d11::Adapter* chosen = nullptr;
    if (adapter) {
        chosen = static_cast<d3d11::Adapter*>(adapter);
        chosen->AddRef();
    } else {
        d3d11::Factory* factory = d3d11::Factory::Create();
        chosen = factory ? factory->DefaultAdapter() : nullptr;
        if (factory)
            factory->Release(); // the adapter holds its factory
        if (!chosen)
            return E_OUTOFMEMORY;
    }
    const HRESULT result = d3d11::Device::Create(window, *chosen, level, flags, device);
    chosen->Release();
    return result;
}

void HandOverDevice(d3d11::Device* device, ID3D11Device** ppDevice, ID3D11DeviceContext** ppImmediateContext)
{
    // The context's first reference came with the device.
    d3d11::Context& context = device->ImmediateContext();
    if (ppImmediateContext)
        *ppImmediateContext = &context;
    else
        context.Release();
    if (ppDevice)
        *ppDevice = device;
    else
        device->Release();
}

} // namespace

HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE, UINT Flags,
                                 const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels, UINT SDKVersion,
                                 ID3D11Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel,
                                 ID3D11DeviceContext** ppImmediateContext)
{
    if (ppDevice)
        *ppDevice = nullptr;
    if (ppImmediateContext)
        *ppImmediateContext = nullptr;
    HRESULT result = CheckArguments(pAdapter, DriverType, Flags, SDKVersion);
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    if (SUCCEEDED(result))
        result = ChooseFeatureLevel(pFeatureLevels, FeatureLevels, level);
    if (FAILED(result))
        return result;
    if (pFeatureLevel)
        *pFeatureLevel = level;
    if (!ppDevice && !ppImmediateContext)
        return S_FALSE;
    d3d11::Device* device = nullptr;
    result = CreateDeviceOn(nullptr, pAdapter, level, Flags, &device);
    if (FAILED(result))
        return result;
    HandOverDevice(device, ppDevice, ppImmediateContext);
    return S_OK;
}

HRESULT WINAPI D3D11CreateDeviceAndSwapChain(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE, UINT Flags,
                                             const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels,
                                             UINT SDKVersion, const DXGI_SWAP_CHAIN_DESC* pSwapChainDesc,
                                             IDXGISwapChain** ppSwapChain, ID3D11Device** ppDevice,
                                             D3D_FEATURE_LEVEL* pFeatureLevel, ID3D11DeviceContext** ppImmediateContext)
{
    if (ppSwapChain)
        *ppSwapChain = nullptr;
    if (ppDevice)
        *ppDevice = nullptr;
    if (ppImmediateContext)
        *ppImmediateContext = nullptr;
    if (!pSwapChainDesc || !ppSwapChain) {
        d3d11::Report("D3D11CreateDeviceAndSwapChain: pSwapChainDesc and ppSwapChain must not be null");
        return E_INVALIDARG;
    }
    HRESULT result = CheckArguments(pAdapter, DriverType, Flags, SDKVersion);
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    if (SUCCEEDED(result))
        result = ChooseFeatureLevel(pFeatureLevels, FeatureLevels, level);
    if (SUCCEEDED(result))
        result = d3d11::SwapChain::Validate(*pSwapChainDesc);
    if (FAILED(result))
        return result;
    d3d11::Device* device = nullptr;
    result = CreateDeviceOn(win32::SdlWindowOf(pSwapChainDesc->OutputWindow), pAdapter, level, Flags, &device);
    if (FAILED(result))
        return result;
    d3d11::SwapChain* swapChain = nullptr;
    result = d3d11::SwapChain::Create(*device, device->GetAdapter().Parent(), *pSwapChainDesc, &swapChain);
    if (FAILED(result)) {
        HandOverDevice(device, nullptr, nullptr);
        return result;
    }
    if (pFeatureLevel)
        *pFeatureLevel = level;
    *ppSwapChain = swapChain;
    HandOverDevice(device, ppDevice, ppImmediateContext);
    return result;
}
