// The base of every object a device creates: it keeps the device alive internally, appears in
// the device's live-object report while it exists, and answers GetDevice.
#pragma once

#include <d3d11.h>

#include "com_object.h"
#include "live_object.h"
#include "private_data.h"

namespace d3d11 {

class Device;

// Out of line so that object headers need not see the device's.
void AttachToDevice(Device& device, uint64_t id, LiveObject& object);
void DetachFromDevice(Device& device, uint64_t id);
ID3D11Device* DeviceInterface(Device& device);

template <typename Primary, typename... Bases>
class DeviceChild : public com::ComObject<Primary, Bases..., ID3D11DeviceChild>, public LiveObject {
public:
    void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) override
    {
        if (!ppDevice)
            return;
        *ppDevice = DeviceInterface(mDevice);
        (*ppDevice)->AddRef();
    }

    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* pDataSize, void* pData) override
    {
        return mPrivateData.Get("GetPrivateData", guid, pDataSize, pData);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT DataSize, const void* pData) override
    {
        return mPrivateData.Set("SetPrivateData", guid, DataSize, pData);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* pData) override
    {
        return mPrivateData.SetInterface("SetPrivateDataInterface", guid, pData);
    }

    const char* InterfaceName() const override { return mInterfaceName; }
    ULONG PublicRefCount() const override { return this->RefCount(); }
    std::string DebugName() const override { return mPrivateData.DebugName(); }
    // " 'name'" when the application named the object: for messages about it.
    std::string Named() const { return NameSuffix(mPrivateData); }

    Device& Owner() const { return mDevice; }
    uint64_t Id() const { return mId; }

protected:
    DeviceChild(Device& device, const char* interfaceName)
        : mDevice(device), mId(NextObjectId()), mInterfaceName(interfaceName)
    {
        AttachToDevice(mDevice, mId, *this);
    }
    ~DeviceChild() override { DetachFromDevice(mDevice, mId); }

    Device& mDevice;

private:
    uint64_t mId;
    const char* mInterfaceName;
    PrivateData mPrivateData;
};

} // namespace d3d11
