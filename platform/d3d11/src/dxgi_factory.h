// IDXGIFactory1: enumerates the one adapter, makes swap chains for devices, and keeps the window
// association (MakeWindowAssociation) that DXGI's keyboard handling would follow.
#pragma once

#include <dxgi.h>

#include "com_object.h"
#include "private_data.h"

namespace d3d11 {

class Adapter;

class Factory final : public com::ComObject<IDXGIFactory1, IDXGIFactory, IDXGIObject> {
public:
    static Factory* Create(); // null without memory

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
    HRESULT STDMETHODCALLTYPE EnumAdapters(UINT Adapter, IDXGIAdapter** ppAdapter) override;
    HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND WindowHandle, UINT Flags) override;
    HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* pWindowHandle) override;
    HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* pDevice, DXGI_SWAP_CHAIN_DESC* pDesc,
                                              IDXGISwapChain** ppSwapChain) override;
    HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE Module, IDXGIAdapter** ppAdapter) override;
    HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT Adapter, IDXGIAdapter1** ppAdapter) override;
    BOOL STDMETHODCALLTYPE IsCurrent() override { return TRUE; }

    // A new reference to adapter 0; null without memory.
    Adapter* DefaultAdapter();
    // Whether Alt+Enter in window switches its swap chain: unless MakeWindowAssociation said
    // DXGI_MWA_NO_ALT_ENTER or DXGI_MWA_NO_WINDOW_CHANGES for it.
    bool SwitchesOnAltEnter(HWND window) const;

private:
    Factory() = default;

    PrivateData mPrivateData;
    HWND mAssociatedWindow = nullptr;
    UINT mAssociationFlags = 0;
};

} // namespace d3d11
