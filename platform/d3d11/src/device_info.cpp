// What the device supports (CheckFeatureSupport), its exception mode, its class linkages and
// the private data an application attaches to it.
#include <new>

#include "class_linkage.h"
#include "debug_message.h"
#include "device.h"

namespace d3d11 {

namespace {

template <typename Data>
Data* FeatureData(const char* feature, void* data, UINT size)
{
    if (!data || size != sizeof(Data)) {
        Report("CheckFeatureSupport: FeatureSupportDataSize %u is not the size of %s (%zu) or the data is null", size,
               feature, sizeof(Data));
        return nullptr;
    }
    return static_cast<Data*>(data);
}

} // namespace

HRESULT Device::CheckFeatureSupport(D3D11_FEATURE Feature, void* pFeatureSupportData, UINT FeatureSupportDataSize)
{
    switch (Feature) {
    case D3D11_FEATURE_THREADING: {
        auto* data = FeatureData<D3D11_FEATURE_DATA_THREADING>("D3D11_FEATURE_DATA_THREADING", pFeatureSupportData,
                                                               FeatureSupportDataSize);
        if (!data)
            return E_INVALIDARG;
        // Objects made on other threads go through the device's own worker context while the
        // immediate context draws (docs/ARCHITECTURE.md, Threads). Command lists are emulated, as
        // Direct3D's runtime does for drivers without them: DriverCommandLists stays FALSE.
        *data = {TRUE, FALSE};
        return S_OK;
    }
    case D3D11_FEATURE_DOUBLES: {
        auto* data = FeatureData<D3D11_FEATURE_DATA_DOUBLES>("D3D11_FEATURE_DATA_DOUBLES", pFeatureSupportData,
                                                             FeatureSupportDataSize);
        if (!data)
            return E_INVALIDARG;
        // GL 4.5 has double precision in every shader stage.
        data->DoublePrecisionFloatShaderOps = TRUE;
        return S_OK;
    }
    case D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS: {
        auto* data = FeatureData<D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS>(
            "D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS", pFeatureSupportData, FeatureSupportDataSize);
        if (!data)
            return E_INVALIDARG;
        data->ComputeShaders_Plus_RawAndStructuredBuffers_Via_Shader_4_x = mFeatureLevel >= D3D_FEATURE_LEVEL_11_0;
        return S_OK;
    }
    default:
        Report("CheckFeatureSupport: Feature %d is not a D3D11_FEATURE this device answers", static_cast<int>(Feature));
        return E_INVALIDARG;
    }
}

HRESULT Device::CreateClassLinkage(ID3D11ClassLinkage** ppLinkage)
{
    if (!ppLinkage) {
        Report("CreateClassLinkage: ppLinkage is null");
        return E_INVALIDARG;
    }
    try {
        *ppLinkage = new ClassLinkage(*this);
    } catch (const std::bad_alloc&) {
        *ppLinkage = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT Device::SetExceptionMode(UINT RaiseFlags)
{
    if (RaiseFlags & ~UINT {D3D11_RAISE_FLAG_DRIVER_INTERNAL_ERROR}) {
        Report("SetExceptionMode: RaiseFlags 0x%X has unknown flags", RaiseFlags);
        return E_INVALIDARG;
    }
    mExceptionMode = RaiseFlags;
    return S_OK;
}

HRESULT Device::GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData)
{
    return mPrivateData.Get("ID3D11Device::GetPrivateData", guid, pDataSize, pData);
}

HRESULT Device::SetPrivateData(REFGUID guid, UINT DataSize, const void* pData)
{
    return mPrivateData.Set("ID3D11Device::SetPrivateData", guid, DataSize, pData);
}

HRESULT Device::SetPrivateDataInterface(REFGUID guid, const IUnknown* pData)
{
    return mPrivateData.SetInterface("ID3D11Device::SetPrivateDataInterface", guid, pData);
}

} // namespace d3d11
