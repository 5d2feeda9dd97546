// What the four view kinds share: the description they were made with, a reference that keeps
// the viewed resource alive, and leaving the device's bindings when the last reference goes.
#pragma once

#include "device_child.h"

namespace d3d11 {

class Texture;

// Out of line so that view headers need not see the device's.
void ForgetView(Device& device, uint64_t id);

// The checks every view description of a texture makes, each reporting under call.
bool CheckMipSlice(const char* call, UINT mipSlice, const Texture& texture);
// first + count within the texture's total (of what, e.g. "levels"); count UINT(-1) means every
// one from first and is resolved. The message names the fields.
struct RangeFields {
    const char* first;
    const char* count;
    const char* what;
};
bool CheckRange(const char* call, const RangeFields& fields, UINT first, UINT& count, UINT total);
inline constexpr RangeFields kMipRange {"MostDetailedMip", "MipLevels", "levels"};
inline constexpr RangeFields kSliceRange {"FirstArraySlice", "ArraySize", "array slices"};
inline constexpr RangeFields kCubeRange {"First2DArrayFace", "NumCubes * 6", "array slices"};
inline constexpr RangeFields kWSliceRange {"FirstWSlice", "WSize", "W slices"};

template <typename Interface, typename Desc>
class View : public DeviceChild<Interface, ID3D11View> {
public:
    void STDMETHODCALLTYPE GetResource(ID3D11Resource** ppResource) override
    {
        if (!ppResource)
            return;
        mResource.AddRef();
        *ppResource = &mResource;
    }
    void STDMETHODCALLTYPE GetDesc(Desc* pDesc) override
    {
        if (pDesc)
            *pDesc = mDesc;
    }

protected:
    View(Device& device, const char* interfaceName, ID3D11Resource& resource, const Desc& desc)
        : DeviceChild<Interface, ID3D11View>(device, interfaceName), mDesc(desc), mResource(resource)
    {
        mResource.AddRef();
    }
    ~View() override
    {
        ForgetView(this->mDevice, this->Id());
        mResource.Release();
    }

    const Desc mDesc;

private:
    ID3D11Resource& mResource;
};

} // namespace d3d11
