// ID3D11Texture2D: immutable GL texture storage with every mip level; a staging texture is a GL
// buffer instead, holding its subresources one after the other as the CPU reads them.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "device_child.h"
#include "gl/fence.h"
#include "gl/formats.h"

namespace d3d11 {

class Texture2D final : public DeviceChild<ID3D11Texture2D, ID3D11Resource> {
public:
    static HRESULT Validate(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData);
    static HRESULT Create(Device& device, const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                          Texture2D** texture);

    void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) override;
    void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* pDesc) override;

    const D3D11_TEXTURE2D_DESC& Desc() const { return mDesc; } // MipLevels resolved
    const gl::FormatInfo& Format() const { return *mFormat; }
    GLuint Name() const { return mName; } // 0 for staging textures
    GLenum StorageFormat() const { return mStorageFormat; }
    bool IsStaging() const { return mDesc.Usage == D3D11_USAGE_STAGING; }
    bool IsMultisampled() const { return mDesc.SampleDesc.Count > 1; }
    GLenum Target() const { return IsMultisampled() ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D; }
    UINT SubresourceCount() const { return mDesc.MipLevels * mDesc.ArraySize; }
    gl::SubresourceLayout LayoutOf(UINT subresource) const;

    HRESULT ValidateMap(UINT subresource, D3D11_MAP type, UINT flags) const;
    HRESULT Map(UINT subresource, D3D11_MAP type, UINT flags, D3D11_MAPPED_SUBRESOURCE& mapped);
    void Unmap(UINT subresource);
    void Update(UINT subresource, const D3D11_BOX* box, const void* data, UINT rowPitch);
    void CopyFrom(Texture2D& source);
    // A box of source's level copied to (x, y) of level (texture_copy_region.cpp); both are checked.
    void CopyRegionFrom(Texture2D& source, UINT sourceLevel, const D3D11_BOX& box, UINT level, UINT x, UINT y);

private:
    Texture2D(Device& device, const D3D11_TEXTURE2D_DESC& desc, const gl::FormatInfo& format);
    ~Texture2D() override;
    HRESULT AllocateStorage(const D3D11_SUBRESOURCE_DATA* initialData);
    uint64_t StagingOffset(UINT subresource) const;
    uint64_t StagingSize() const { return StagingOffset(SubresourceCount()); }
    void UploadLevel(UINT level, UINT x, UINT y, UINT width, UINT height, const void* data, UINT rowPitch);

    D3D11_TEXTURE2D_DESC mDesc;
    const gl::FormatInfo* mFormat;
    GLenum mStorageFormat = 0;
    GLuint mName = 0;
    GLuint mStagingBuffer = 0;
    uint8_t* mStagingMapping = nullptr;
    std::vector<bool> mMapped;
    std::vector<uint8_t> mDynamicScratch; // what a dynamic texture's Map hands out
    bool mHoldsGlDepthStencil = false; // staging D24S8 texels still in GL's bit order
    gl::Fence mPendingCopy;
};

// Levels of a full mip chain for a width and height.
UINT FullMipCount(UINT width, UINT height);

} // namespace d3d11
