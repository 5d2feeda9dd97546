#include "buffer.h"

#include <algorithm>
#include <cstring>

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "resource_usage.h"

namespace d3d11 {

namespace {

constexpr UINT kKnownBindFlags = D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER |
                                 D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_RENDER_TARGET |
                                 D3D11_BIND_UNORDERED_ACCESS;
constexpr UINT kKnownMiscFlags = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS |
                                 D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS | D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
// Larger requests are answered as the runtime answers what it cannot allocate.
constexpr uint64_t kMaxBufferBytes = uint64_t {1} << 31;

GLenum UsageHint(D3D11_USAGE usage)
{
    switch (usage) {
    case D3D11_USAGE_DYNAMIC: return GL_STREAM_DRAW;
    case D3D11_USAGE_STAGING: return GL_STREAM_READ;
    default: return GL_STATIC_DRAW;
    }
}

} // namespace

HRESULT Buffer::Validate(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData)
{
    if (desc.ByteWidth == 0) {
        Report("CreateBuffer: ByteWidth 0 is invalid");
        return E_INVALIDARG;
    }
    const ResourceUsage usage {desc.Usage, desc.BindFlags, desc.CPUAccessFlags, initialData != nullptr};
    if (!CheckUsageAndFlags("CreateBuffer", "buffer", usage, kKnownBindFlags))
        return E_INVALIDARG;
    if (desc.MiscFlags & ~kKnownMiscFlags) {
        Report("CreateBuffer: MiscFlags 0x%X is invalid for a buffer", desc.MiscFlags);
        return E_INVALIDARG;
    }
    if (desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
        if (desc.ByteWidth % 16 != 0) {
            Report("CreateBuffer: ByteWidth %u is not a multiple of 16 for a constant buffer", desc.ByteWidth);
            return E_INVALIDARG;
        }
        if (desc.BindFlags != D3D11_BIND_CONSTANT_BUFFER) {
            Report("CreateBuffer: D3D11_BIND_CONSTANT_BUFFER cannot be combined with other bind flags (0x%X)",
                   desc.BindFlags);
            return E_INVALIDARG;
        }
    }
    if ((desc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) &&
        (desc.StructureByteStride == 0 || desc.ByteWidth % desc.StructureByteStride != 0)) {
        Report("CreateBuffer: StructureByteStride %u does not divide ByteWidth %u of a structured buffer",
               desc.StructureByteStride, desc.ByteWidth);
        return E_INVALIDARG;
    }
    if (!CheckUsageRules("CreateBuffer", "buffer", usage))
        return E_INVALIDARG;
    if (initialData && !initialData->pSysMem) {
        Report("CreateBuffer: pInitialData->pSysMem is null");
        return E_INVALIDARG;
    }
    if (desc.ByteWidth > kMaxBufferBytes) {
        Report("CreateBuffer: ByteWidth %u is more than can be allocated", desc.ByteWidth);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

Buffer::Buffer(Device& device, const D3D11_BUFFER_DESC& desc) : DeviceChild(device, "ID3D11Buffer"), mDesc(desc)
{
}

HRESULT Buffer::Create(Device& device, const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                       Buffer** buffer)
{
    const HRESULT valid = Validate(desc, initialData);
    if (FAILED(valid))
        return valid;
    const GlScope glScope(device);
    std::vector<uint8_t> shadow;
    if (desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
        shadow.assign(desc.ByteWidth, 0);
        if (initialData)
            std::memcpy(shadow.data(), initialData->pSysMem, desc.ByteWidth);
    }
    while (glGetError() != GL_NO_ERROR) {}
    GLuint name = 0;
    glCreateBuffers(1, &name);
    glNamedBufferData(name, desc.ByteWidth, initialData ? initialData->pSysMem : nullptr, UsageHint(desc.Usage));
    if (glGetError() == GL_OUT_OF_MEMORY) {
        glDeleteBuffers(1, &name);
        Report("CreateBuffer: ByteWidth %u is more than can be allocated", desc.ByteWidth);
        return E_OUTOFMEMORY;
    }
    Buffer* created = new Buffer(device, desc);
    created->mName = name;
    created->mShadow = std::move(shadow);
    *buffer = created;
    return S_OK;
}

Buffer::~Buffer()
{
    const GlScope glScope(mDevice);
    if (mMapped && !mMappedToShadow)
        glUnmapNamedBuffer(mName);
    mDevice.ForgetObject(Id());
    glDeleteBuffers(1, &mName);
    mPendingCopy.Clear();
}

void Buffer::GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension)
{
    if (pResourceDimension)
        *pResourceDimension = D3D11_RESOURCE_DIMENSION_BUFFER;
}

void Buffer::GetDesc(D3D11_BUFFER_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

HRESULT Buffer::ValidateMap(D3D11_MAP type, UINT flags) const
{
    if (flags & ~static_cast<UINT>(D3D11_MAP_FLAG_DO_NOT_WAIT)) {
        Report("Map: MapFlags 0x%X is invalid", flags);
        return E_INVALIDARG;
    }
    if (mMapped) {
        Report("Map: the buffer is already mapped");
        return E_INVALIDARG;
    }
    const bool read = type == D3D11_MAP_READ || type == D3D11_MAP_READ_WRITE;
    const bool write = type == D3D11_MAP_WRITE || type == D3D11_MAP_READ_WRITE;
    switch (mDesc.Usage) {
    case D3D11_USAGE_DYNAMIC:
        if (type == D3D11_MAP_WRITE_DISCARD)
            return S_OK;
        if (type == D3D11_MAP_WRITE_NO_OVERWRITE && !(mDesc.BindFlags & D3D11_BIND_CONSTANT_BUFFER))
            return S_OK;
        Report("Map: map type %d is not allowed on this D3D11_USAGE_DYNAMIC buffer", static_cast<int>(type));
        return E_INVALIDARG;
    case D3D11_USAGE_STAGING:
        if (!read && !write) {
            Report("Map: map type %d is not allowed on a D3D11_USAGE_STAGING buffer", static_cast<int>(type));
            return E_INVALIDARG;
        }
        if ((read && !(mDesc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)) ||
            (write && !(mDesc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))) {
            Report("Map: map type %d needs CPU access the buffer was not created with (0x%X)", static_cast<int>(type),
                   mDesc.CPUAccessFlags);
            return E_INVALIDARG;
        }
        return S_OK;
    default: Report("Map: a buffer without CPU access cannot be mapped"); return E_INVALIDARG;
    }
}

HRESULT Buffer::Map(D3D11_MAP type, UINT flags, D3D11_MAPPED_SUBRESOURCE& mapped)
{
    const GlScope glScope(mDevice);
    void* data = nullptr;
    if (mDesc.Usage == D3D11_USAGE_STAGING) {
        if ((flags & D3D11_MAP_FLAG_DO_NOT_WAIT) && mPendingCopy.Busy())
            return DXGI_ERROR_WAS_STILL_DRAWING;
        GLbitfield access = 0;
        if (type != D3D11_MAP_WRITE)
            access |= GL_MAP_READ_BIT;
        if (type != D3D11_MAP_READ)
            access |= GL_MAP_WRITE_BIT;
        data = glMapNamedBufferRange(mName, 0, mDesc.ByteWidth, access);
    } else if (HasShadow()) {
        data = mShadow.data();
        mMappedToShadow = true;
    } else if (type == D3D11_MAP_WRITE_DISCARD) {
        // Fresh storage: the GPU may still read the old one, and nothing waits for it.
        glNamedBufferData(mName, mDesc.ByteWidth, nullptr, GL_STREAM_DRAW);
        data = glMapNamedBufferRange(mName, 0, mDesc.ByteWidth, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    } else {
        data = glMapNamedBufferRange(mName, 0, mDesc.ByteWidth, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    }
    if (!data) {
        mMappedToShadow = false;
        Report("Map: the buffer could not be mapped");
        return E_OUTOFMEMORY;
    }
    mMapped = true;
    mapped.pData = data;
    mapped.RowPitch = mDesc.ByteWidth;
    mapped.DepthPitch = mDesc.ByteWidth;
    return S_OK;
}

void Buffer::Unmap()
{
    if (!mMapped) {
        Report("Unmap: the buffer is not mapped");
        return;
    }
    const GlScope glScope(mDevice);
    if (mMappedToShadow)
        UploadShadow();
    else
        glUnmapNamedBuffer(mName);
    mMapped = false;
    mMappedToShadow = false;
    MarkWritten();
}

void Buffer::Update(const D3D11_BOX* box, const void* data)
{
    UINT begin = 0;
    UINT end = mDesc.ByteWidth;
    if (box) {
        if (HasShadow()) {
            Report("UpdateSubresource: a constant buffer is updated whole; pDstBox must be null");
            return;
        }
        if (box->left >= box->right || box->right > mDesc.ByteWidth) {
            Report("UpdateSubresource: box [%u, %u) is outside the buffer of %u bytes", box->left, box->right,
                   mDesc.ByteWidth);
            return;
        }
        begin = box->left;
        end = box->right;
    }
    const GlScope glScope(mDevice);
    if (HasShadow()) {
        std::memcpy(mShadow.data(), data, mDesc.ByteWidth);
        UploadShadow();
    } else {
        glNamedBufferSubData(mName, begin, end - begin, data);
    }
    MarkWritten();
}

void Buffer::CopyFrom(Buffer& source)
{
    const GlScope glScope(mDevice);
    const UINT size = std::min(mDesc.ByteWidth, source.mDesc.ByteWidth);
    glCopyNamedBufferSubData(source.mName, mName, 0, 0, size);
    if (HasShadow()) {
        if (source.HasShadow())
            std::memcpy(mShadow.data(), source.mShadow.data(), size);
        else
            glGetNamedBufferSubData(mName, 0, size, mShadow.data());
    }
    if (mDesc.Usage == D3D11_USAGE_STAGING)
        mPendingCopy.Mark();
    MarkWritten();
}

void Buffer::CopyRegionFrom(Buffer& source, UINT sourceOffset, UINT offset, UINT size)
{
    CopyRegionFromGl(source.mName, sourceOffset, offset, size);
}

void Buffer::CopyRegionFromGl(GLuint source, UINT sourceOffset, UINT offset, UINT size)
{
    const GlScope glScope(mDevice);
    glCopyNamedBufferSubData(source, mName, sourceOffset, offset, size);
    if (HasShadow())
        glGetNamedBufferSubData(mName, offset, size, mShadow.data() + offset);
    if (mDesc.Usage == D3D11_USAGE_STAGING)
        mPendingCopy.Mark();
    MarkWritten();
}

void Buffer::UploadShadow()
{
    // Fresh storage first: writing the old one would wait for the draws still reading it.
    glNamedBufferData(mName, mDesc.ByteWidth, nullptr, GL_STREAM_DRAW);
    glNamedBufferSubData(mName, 0, mDesc.ByteWidth, mShadow.data());
}

void Buffer::MarkWritten()
{
    ++mVersion;
}

Buffer* AsBuffer(ID3D11Resource* resource)
{
    if (!resource || DimensionOf(resource) != D3D11_RESOURCE_DIMENSION_BUFFER)
        return nullptr;
    return static_cast<Buffer*>(static_cast<ID3D11Buffer*>(resource));
}

} // namespace d3d11
