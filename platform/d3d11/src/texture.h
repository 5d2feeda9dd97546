// ID3D11Texture1D, ID3D11Texture2D and ID3D11Texture3D: one backend for the three, immutable GL
// texture storage with every mip level and array slice (a 1D array, 2D array or cube map is one
// GL array texture; cube views are GL texture views of it). A staging texture is a GL buffer
// instead, holding its subresources one after the other in Direct3D's order (mip + slice * levels)
// as the CPU reads them. A block-compressed 3D texture is a gl::BlockVolume: its blocks as stored,
// and the decoded textures its views sample.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "device_child.h"
#include "gl/block_volume.h"
#include "gl/fence.h"
#include "gl/formats.h"
#include "texture_surface.h"

namespace d3d11 {

// The three descriptions in one; Height and ArraySize are 1 for what a dimension lacks, Depth
// is 1 unless the texture is 3D.
struct TextureDesc {
    D3D11_RESOURCE_DIMENSION Dimension;
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

TextureDesc Unified(const D3D11_TEXTURE1D_DESC& desc);
TextureDesc Unified(const D3D11_TEXTURE2D_DESC& desc);
TextureDesc Unified(const D3D11_TEXTURE3D_DESC& desc);
void ToApiDesc(const TextureDesc& desc, D3D11_TEXTURE1D_DESC& out);
void ToApiDesc(const TextureDesc& desc, D3D11_TEXTURE2D_DESC& out);
void ToApiDesc(const TextureDesc& desc, D3D11_TEXTURE3D_DESC& out);

// Where a region of one subresource lies in GL's terms: array slices are GL's y (1D arrays) or
// z (2D arrays), the depth slices of a 3D texture its z.
struct GlBox {
    GLint x, y, z;
    GLsizei width, height, depth;
};

class Texture {
public:
    static HRESULT Validate(const TextureDesc& desc, const D3D11_SUBRESOURCE_DATA* initialData);

    virtual Device& Owner() const = 0;

    const TextureDesc& Desc() const { return mDesc; } // MipLevels resolved
    const gl::FormatInfo& Format() const { return *mFormat; }
    GLuint Name() const { return mName; } // 0 for staging textures and block-compressed volumes
    GLenum GlTarget() const { return mTarget; }
    GLenum StorageFormat() const { return mStorageFormat; }
    bool IsStaging() const { return mDesc.Usage == D3D11_USAGE_STAGING; }
    bool IsMultisampled() const { return mDesc.SampleDesc.Count > 1; }
    // Changes whenever the context writes the texels (uploads, copies, draws into it, clears,
    // unordered-access writes, resolves, mip generation), so that copies derived from them are
    // made again only then.
    uint64_t ContentVersion() const { return mContentVersion; }
    void MarkWritten() { ++mContentVersion; }
    UINT SubresourceCount() const { return mDesc.MipLevels * mDesc.ArraySize; }
    UINT LevelOf(UINT subresource) const { return subresource % mDesc.MipLevels; }
    UINT SliceOf(UINT subresource) const { return subresource / mDesc.MipLevels; }
    // One 2D slice of the subresource's level, and how many depth slices the level has.
    gl::SubresourceLayout LayoutOf(UINT subresource) const;
    UINT DepthOf(UINT subresource) const;
    GlBox GlBoxOf(UINT slice, const D3D11_BOX& box) const;
    // The GL texture a shader-resource view of viewFormat reads, and the format it views it in.
    gl::DecodedView SampledAs(DXGI_FORMAT viewFormat) const;

    HRESULT ValidateMap(UINT subresource, D3D11_MAP type, UINT flags) const;
    HRESULT Map(UINT subresource, D3D11_MAP type, UINT flags, D3D11_MAPPED_SUBRESOURCE& mapped);
    bool IsMapped(UINT subresource) const { return mMapped[subresource]; }
    void Unmap(UINT subresource);
    void Update(UINT subresource, const D3D11_BOX* box, const void* data, UINT rowPitch, UINT depthPitch);
    void CopyFrom(Texture& source);
    // A box of a source subresource copied to (x, y, z) of subresource (texture_copy_region.cpp);
    // both are checked.
    void CopyRegionFrom(Texture& source, UINT sourceSubresource, const D3D11_BOX& box, UINT subresource, UINT x, UINT y,
                        UINT z);

protected:
    Texture(const TextureDesc& desc, const gl::FormatInfo& format);
    virtual ~Texture();
    HRESULT AllocateStorage(const D3D11_SUBRESOURCE_DATA* initialData);
    void DeleteGlObjects(); // with the GL context current

private:
    uint64_t StagingOffset(UINT subresource) const;
    uint64_t StagingSize() const { return StagingOffset(SubresourceCount()); }
    D3D11_BOX WholeBox(UINT subresource) const;
    // Rows of a CPU region written to a GPU texture, one depth slice at a time.
    void Upload(UINT subresource, const D3D11_BOX& box, const void* data, UINT rowPitch, UINT depthPitch);
    void UploadSlice(UINT level, const GlBox& box, const void* data, UINT rowPitch);
    // GL's texture image calls for the box, with data a pointer or an offset into the bound buffer.
    void SubImage(UINT level, const GlBox& box, const void* data, GLsizei compressedSize);
    void GetSubImage(const Texture& source, UINT level, const GlBox& box, GLsizei bufferSize, void* offset) const;
    // A compressed region to or from a staging texture, one row of blocks at a time.
    void CopyBlockRegionFrom(Texture& source, UINT sourceSubresource, const D3D11_BOX& box, UINT subresource, UINT x,
                             UINT y, UINT z);

    TextureDesc mDesc;
    const gl::FormatInfo* mFormat;
    GLenum mTarget = 0;
    GLenum mStorageFormat = 0;
    GLuint mName = 0;
    GLuint mStagingBuffer = 0;
    std::unique_ptr<gl::BlockVolume> mBlockVolume;
    uint8_t* mStagingMapping = nullptr;
    std::vector<bool> mMapped;
    std::vector<std::vector<uint8_t>> mDynamicScratch; // what a dynamic texture's Map hands out, per subresource
    bool mHoldsGlDepthStencil = false; // staging D24S8 texels still in GL's bit order
    gl::Fence mPendingCopy;
    uint64_t mContentVersion = 1;
};

// The COM face of one dimension over the shared backend.
template <typename Interface, typename ApiDesc, D3D11_RESOURCE_DIMENSION kDimension>
class TextureOf final : public DeviceChild<Interface, ID3D11Resource>, public Texture {
public:
    static HRESULT Create(Device& device, const ApiDesc& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                          TextureOf** texture);

    Device& Owner() const override { return this->mDevice; }

    // Also answers the DXGI surface interfaces where the texture has the face.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;

    void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) override
    {
        if (pResourceDimension)
            *pResourceDimension = kDimension;
    }
    void STDMETHODCALLTYPE GetDesc(ApiDesc* pDesc) override
    {
        if (pDesc)
            ToApiDesc(Desc(), *pDesc);
    }

private:
    TextureOf(Device& device, const char* interfaceName, const TextureDesc& desc, const gl::FormatInfo& format);
    ~TextureOf() override;

    std::optional<TextureSurface> mSurface; // engaged where TextureSurface::Offered
};

using Texture1D = TextureOf<ID3D11Texture1D, D3D11_TEXTURE1D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE1D>;
using Texture2D = TextureOf<ID3D11Texture2D, D3D11_TEXTURE2D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE2D>;
using Texture3D = TextureOf<ID3D11Texture3D, D3D11_TEXTURE3D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE3D>;

// The texture behind a resource of any texture dimension; null for buffers and null.
Texture* AsTexture(ID3D11Resource* resource);

// Levels of a full mip chain for a size.
UINT FullMipCount(UINT width, UINT height, UINT depth = 1);

} // namespace d3d11
