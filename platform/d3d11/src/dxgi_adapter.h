// IDXGIAdapter1: the one adapter, the GL driver, with its outputs (one per SDL display).
#pragma once

#include <dxgi.h>

#include "com_object.h"
#include "private_data.h"

namespace d3d11 {

class Factory;

// What the driver says of itself, read once per process.
struct AdapterFacts {
    std::wstring description;
    UINT vendorId = 0;
    SIZE_T dedicatedVideoMemory = 0;
    SIZE_T sharedSystemMemory = 0;
};
const AdapterFacts& ReadAdapterFacts();

class Adapter final : public com::ComObject<IDXGIAdapter1, IDXGIAdapter, IDXGIObject> {
public:
    // Holds a reference to the factory, its parent.
    explicit Adapter(Factory& factory);

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
    HRESULT STDMETHODCALLTYPE EnumOutputs(UINT Output, IDXGIOutput** ppOutput) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID InterfaceName, LARGE_INTEGER* pUMDVersion) override;
    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* pDesc) override;

    Factory& Parent() const { return mFactory; }

private:
    ~Adapter() override;

    Factory& mFactory;
    PrivateData mPrivateData;
};

} // namespace d3d11
