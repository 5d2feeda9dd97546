// IDXGIDevice1, the DXGI face of the Direct3D device: one object with it, sharing its reference
// count, so that QueryInterface leads from either face to the other.
#pragma once

#include <d3d11.h>

#include "com_face.h"

namespace d3d11 {

class Adapter;
class Device;

class DxgiDevice final : public com::ComFace<IDXGIDevice1> {
public:
    // Holds a reference to the adapter, the device's parent.
    DxgiDevice(Device& device, Adapter& adapter);
    ~DxgiDevice();

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
    HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** pAdapter) override;
    HRESULT STDMETHODCALLTYPE CreateSurface(const DXGI_SURFACE_DESC* pDesc, UINT NumSurfaces, DXGI_USAGE Usage,
                                            const DXGI_SHARED_RESOURCE* pSharedResource,
                                            IDXGISurface** ppSurface) override;
    HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const* ppResources, DXGI_RESIDENCY* pResidencyStatus,
                                                     UINT NumResources) override;
    HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT Priority) override;
    HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT* pPriority) override;
    HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT MaxLatency) override;
    HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* pMaxLatency) override;

    Adapter& GetAdapterObject() const { return mAdapter; }

private:
    Device& mDevice;
    Adapter& mAdapter;
    INT mGpuThreadPriority = 0;
    UINT mMaximumFrameLatency = 3; // DXGI's default
};

} // namespace d3d11
