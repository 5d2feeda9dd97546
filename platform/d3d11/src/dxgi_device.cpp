#include "dxgi_device.h"

#include "debug_message.h"
#include "device.h"
#include "dxgi_adapter.h"

namespace d3d11 {

namespace {

constexpr UINT kDefaultFrameLatency = 3;
constexpr UINT kMaxFrameLatency = 16;

} // namespace

DxgiDevice::DxgiDevice(Device& device, Adapter& adapter) : ComFace(device), mDevice(device), mAdapter(adapter)
{
    mAdapter.AddRef();
}

DxgiDevice::~DxgiDevice()
{
    mAdapter.Release();
}

HRESULT DxgiDevice::SetPrivateData(REFGUID Name, UINT DataSize, const void* pData)
{
    return mDevice.SetPrivateData(Name, DataSize, pData);
}

HRESULT DxgiDevice::SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown)
{
    return mDevice.SetPrivateDataInterface(Name, pUnknown);
}

HRESULT DxgiDevice::GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData)
{
    return mDevice.GetPrivateData(Name, pDataSize, pData);
}

HRESULT DxgiDevice::GetParent(REFIID riid, void** ppParent)
{
    return mAdapter.QueryInterface(riid, ppParent);
}

HRESULT DxgiDevice::GetAdapter(IDXGIAdapter** pAdapter)
{
    if (!pAdapter) {
        Report("IDXGIDevice::GetAdapter: pAdapter is null");
        return E_INVALIDARG;
    }
    *pAdapter = &mAdapter;
    mAdapter.AddRef();
    return S_OK;
}

HRESULT DxgiDevice::CreateSurface(const DXGI_SURFACE_DESC*, UINT, DXGI_USAGE, const DXGI_SHARED_RESOURCE*,
                                  IDXGISurface** ppSurface)
{
    // The runtime's own call, not the application's: textures come from CreateTexture2D.
    if (ppSurface)
        *ppSurface = nullptr;
    Report("IDXGIDevice::CreateSurface: not available; create textures with ID3D11Device::CreateTexture2D");
    return E_NOTIMPL;
}

HRESULT DxgiDevice::QueryResourceResidency(IUnknown* const* ppResources, DXGI_RESIDENCY* pResidencyStatus,
                                           UINT NumResources)
{
    if (NumResources > 0 && (!ppResources || !pResidencyStatus)) {
        Report("IDXGIDevice::QueryResourceResidency: ppResources and pResidencyStatus must not be null");
        return E_INVALIDARG;
    }
    for (UINT i = 0; i < NumResources; ++i)
        pResidencyStatus[i] = DXGI_RESIDENCY_FULLY_RESIDENT;
    return S_OK;
}

HRESULT DxgiDevice::SetGPUThreadPriority(INT Priority)
{
    if (Priority < -7 || Priority > 7) {
        Report("IDXGIDevice::SetGPUThreadPriority: Priority %d is not between -7 and 7", Priority);
        return E_INVALIDARG;
    }
    mGpuThreadPriority = Priority;
    return S_OK;
}

HRESULT DxgiDevice::GetGPUThreadPriority(INT* pPriority)
{
    if (!pPriority) {
        Report("IDXGIDevice::GetGPUThreadPriority: pPriority is null");
        return E_INVALIDARG;
    }
    *pPriority = mGpuThreadPriority;
    return S_OK;
}

HRESULT DxgiDevice::SetMaximumFrameLatency(UINT MaxLatency)
{
    if (MaxLatency > kMaxFrameLatency) {
        Report("IDXGIDevice1::SetMaximumFrameLatency: MaxLatency %u is more than %u", MaxLatency, kMaxFrameLatency);
        return DXGI_ERROR_INVALID_CALL;
    }
    mMaximumFrameLatency = MaxLatency == 0 ? kDefaultFrameLatency : MaxLatency;
    return S_OK;
}

HRESULT DxgiDevice::GetMaximumFrameLatency(UINT* pMaxLatency)
{
    if (!pMaxLatency) {
        Report("IDXGIDevice1::GetMaximumFrameLatency: pMaxLatency is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    *pMaxLatency = mMaximumFrameLatency;
    return S_OK;
}

} // namespace d3d11
