#include "dxgi_factory.h"

#include <d3d11.h>
#include <win32_sdl.h>

#include <new>

#include "debug_message.h"
#include "device.h"
#include "dxgi_adapter.h"
#include "swap_chain.h"

namespace d3d11 {

Factory* Factory::Create()
{
    return new (std::nothrow) Factory();
}

HRESULT Factory::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData)
{
    return mPrivateData.Set("IDXGIFactory::SetPrivateData", Name, DataSize, pData);
}

HRESULT Factory::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown)
{
    return mPrivateData.SetInterface("IDXGIFactory::SetPrivateDataInterface", Name, pUnknown);
}

HRESULT Factory::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData)
{
    return mPrivateData.Get("IDXGIFactory::GetPrivateData", Name, pDataSize, pData);
}

HRESULT Factory::GetParent(REFIID, void** ppParent)
{
    // The factory is the top of DXGI's object tree.
    if (ppParent)
        *ppParent = nullptr;
    return E_NOINTERFACE;
}

Adapter* Factory::DefaultAdapter()
{
    return new (std::nothrow) Adapter(*this);
}

HRESULT Factory::EnumAdapters(UINT Adapter, IDXGIAdapter** ppAdapter)
{
    if (!ppAdapter) {
        Report("IDXGIFactory::EnumAdapters: ppAdapter is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    *ppAdapter = nullptr;
    if (Adapter != 0)
        return DXGI_ERROR_NOT_FOUND;
    *ppAdapter = DefaultAdapter();
    return *ppAdapter ? S_OK : E_OUTOFMEMORY;
}

HRESULT Factory::EnumAdapters1(UINT Adapter, IDXGIAdapter1** ppAdapter)
{
    if (!ppAdapter) {
        Report("IDXGIFactory1::EnumAdapters1: ppAdapter is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    *ppAdapter = nullptr;
    if (Adapter != 0)
        return DXGI_ERROR_NOT_FOUND;
    *ppAdapter = DefaultAdapter();
    return *ppAdapter ? S_OK : E_OUTOFMEMORY;
}

HRESULT Factory::MakeWindowAssociation(HWND WindowHandle, UINT Flags)
{
    if (Flags & ~DXGI_MWA_VALID) {
        Report("IDXGIFactory::MakeWindowAssociation: Flags 0x%X has flags beyond DXGI_MWA_VALID", Flags);
        return DXGI_ERROR_INVALID_CALL;
    }
    if (WindowHandle && !win32::SdlWindowOf(WindowHandle)) {
        Report("IDXGIFactory::MakeWindowAssociation: WindowHandle is not a window");
        return DXGI_ERROR_INVALID_CALL;
    }
    mAssociatedWindow = WindowHandle;
    mAssociationFlags = WindowHandle ? Flags : 0;
    return S_OK;
}

bool Factory::SwitchesOnAltEnter(HWND window) const
{
    return window != mAssociatedWindow || !(mAssociationFlags & (DXGI_MWA_NO_ALT_ENTER | DXGI_MWA_NO_WINDOW_CHANGES));
}

HRESULT Factory::GetWindowAssociation(HWND* pWindowHandle)
{
    if (!pWindowHandle) {
        Report("IDXGIFactory::GetWindowAssociation: pWindowHandle is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    *pWindowHandle = mAssociatedWindow;
    return S_OK;
}

HRESULT Factory::CreateSwapChain(IUnknown* pDevice, DXGI_SWAP_CHAIN_DESC* pDesc, IDXGISwapChain** ppSwapChain)
{
    if (ppSwapChain)
        *ppSwapChain = nullptr;
    if (!pDevice || !pDesc || !ppSwapChain) {
        Report("IDXGIFactory::CreateSwapChain: pDevice, pDesc and ppSwapChain must not be null");
        return DXGI_ERROR_INVALID_CALL;
    }
    ID3D11Device* d3dDevice = nullptr;
    if (FAILED(pDevice->QueryInterface(__uuidof(ID3D11Device), reinterpret_cast<void**>(&d3dDevice)))) {
        Report("IDXGIFactory::CreateSwapChain: pDevice is not a Direct3D 11 device");
        return DXGI_ERROR_INVALID_CALL;
    }
    auto* device = static_cast<Device*>(d3dDevice);
    SwapChain* swapChain = nullptr;
    const HRESULT result = SwapChain::Create(*device, *this, *pDesc, &swapChain);
    d3dDevice->Release();
    if (FAILED(result))
        return result;
    *ppSwapChain = swapChain;
    return result;
}

HRESULT Factory::CreateSoftwareAdapter(HMODULE Module, IDXGIAdapter** ppAdapter)
{
    if (ppAdapter)
        *ppAdapter = nullptr;
    if (!Module || !ppAdapter) {
        Report("IDXGIFactory::CreateSoftwareAdapter: Module and ppAdapter must not be null");
        return DXGI_ERROR_INVALID_CALL;
    }
    Report("IDXGIFactory::CreateSoftwareAdapter: software rasterizer modules cannot be loaded here");
    return DXGI_ERROR_UNSUPPORTED;
}

} // namespace d3d11

namespace {

HRESULT CreateFactory(const char* call, REFIID riid, void** ppFactory)
{
    if (!ppFactory) {
        d3d11::Report("%s: ppFactory is null", call);
        return DXGI_ERROR_INVALID_CALL;
    }
    *ppFactory = nullptr;
    d3d11::Factory* factory = d3d11::Factory::Create();
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(riid, ppFactory);
    factory->Release();
    return result;
}

} // namespace

HRESULT WINAPI CreateDXGIFactory(REFIID riid, void** ppFactory)
{
    return CreateFactory("CreateDXGIFactory", riid, ppFactory);
}

HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** ppFactory)
{
    return CreateFactory("CreateDXGIFactory1", riid, ppFactory);
}
