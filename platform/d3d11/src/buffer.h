// ID3D11Buffer: a GL buffer object; constant buffers also keep a CPU copy, from which blocks
// that std140 cannot express are uploaded as uniforms.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "device_child.h"
#include "gl/fence.h"
#include "resource_dimension.h"

namespace d3d11 {

class Buffer final : public DeviceChild<ID3D11Buffer, ID3D11Resource> {
public:
    static HRESULT Validate(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData);
    static HRESULT Create(Device& device, const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                          Buffer** buffer);

    void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) override;
    void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* pDesc) override;

    const D3D11_BUFFER_DESC& Desc() const { return mDesc; }
    GLuint Name() const { return mName; }
    bool HasShadow() const { return !mShadow.empty(); }
    const uint8_t* Shadow() const { return mShadow.data(); }
    // Changes whenever the contents change, so that uploads of the CPU copy happen only then.
    uint64_t Version() const { return mVersion; }

    HRESULT ValidateMap(D3D11_MAP type, UINT flags) const;
    HRESULT Map(D3D11_MAP type, UINT flags, D3D11_MAPPED_SUBRESOURCE& mapped);
    void Unmap();
    void Update(const D3D11_BOX* box, const void* data);
    void CopyFrom(Buffer& source);
    // size bytes of source from sourceOffset to offset; both ranges are checked.
    void CopyRegionFrom(Buffer& source, UINT sourceOffset, UINT offset, UINT size);
    // The same from a GL buffer of the device's own (a view's hidden counter).
    void CopyRegionFromGl(GLuint source, UINT sourceOffset, UINT offset, UINT size);

private:
    Buffer(Device& device, const D3D11_BUFFER_DESC& desc);
    ~Buffer() override;
    void UploadShadow();
    void MarkWritten();

    D3D11_BUFFER_DESC mDesc;
    GLuint mName = 0;
    std::vector<uint8_t> mShadow;
    uint64_t mVersion = 0;
    bool mMapped = false;
    bool mMappedToShadow = false;
    gl::Fence mPendingCopy;
};

// The buffer behind a resource; null for textures and null.
Buffer* AsBuffer(ID3D11Resource* resource);

} // namespace d3d11
