#include "texture.h"

#include <algorithm>
#include <cstring>

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"
#include "multisample.h"
#include "resource_usage.h"

namespace d3d11 {

namespace {

constexpr UINT kTextureBindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL |
                                   D3D11_BIND_UNORDERED_ACCESS;
constexpr UINT kTextureMiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS | D3D11_RESOURCE_MISC_SHARED |
                                   D3D11_RESOURCE_MISC_RESOURCE_CLAMP;
constexpr uint64_t kMaxTextureBytes = uint64_t {1} << 31;

bool DepthFamily(const gl::FormatInfo& format)
{
    return format.depth || format.format == DXGI_FORMAT_R32_TYPELESS || format.format == DXGI_FORMAT_R24G8_TYPELESS;
}

uint64_t TotalBytes(const gl::FormatInfo& format, const D3D11_TEXTURE2D_DESC& desc, UINT mipLevels)
{
    uint64_t total = 0;
    for (UINT level = 0; level < mipLevels; ++level)
        total += gl::LayoutOfLevel(format, desc.Width, desc.Height, level).size;
    return total * desc.ArraySize;
}

// Rows of a subresource copied to a tightly packed block.
std::vector<uint8_t> Repack(const void* data, UINT sourcePitch, UINT rowBytes, UINT rows)
{
    if (sourcePitch == 0)
        sourcePitch = rowBytes;
    std::vector<uint8_t> packed(size_t {rowBytes} * rows);
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(packed.data() + size_t {row} * rowBytes,
                    static_cast<const uint8_t*>(data) + size_t {row} * sourcePitch, rowBytes);
    return packed;
}

// Direct3D keeps D24S8 depth in the low 24 bits and stencil in the high 8; GL's
// UNSIGNED_INT_24_8 the other way round.
bool PackedDepthStencil(const gl::FormatInfo& format)
{
    return format.family == DXGI_FORMAT_R24G8_TYPELESS;
}

void GlToDirect3DDepthStencil(uint8_t* data, uint64_t size)
{
    for (uint64_t offset = 0; offset + 4 <= size; offset += 4) {
        uint32_t value;
        std::memcpy(&value, data + offset, 4);
        value = (value >> 8) | (value << 24);
        std::memcpy(data + offset, &value, 4);
    }
}

std::vector<uint8_t> Direct3DToGlDepthStencil(const void* data, uint64_t size)
{
    std::vector<uint8_t> converted(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    for (uint64_t offset = 0; offset + 4 <= size; offset += 4) {
        uint32_t value;
        std::memcpy(&value, converted.data() + offset, 4);
        value = (value << 8) | (value >> 24);
        std::memcpy(converted.data() + offset, &value, 4);
    }
    return converted;
}

} // namespace

UINT FullMipCount(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

HRESULT Texture2D::Validate(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData)
{
    if (desc.Width == 0 || desc.Height == 0 || desc.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
        desc.Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION) {
        Report("CreateTexture2D: Width %u and Height %u must each be 1 to %u", desc.Width, desc.Height,
               D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION);
        return E_INVALIDARG;
    }
    if (desc.ArraySize != 1) {
        Report("CreateTexture2D: ArraySize %u is not supported (only 1)", desc.ArraySize);
        return E_INVALIDARG;
    }
    const gl::FormatInfo* format = gl::FindFormat(desc.Format);
    if (!format || format->internalFormat == 0) {
        Report("CreateTexture2D: Format %d is not supported for a 2D texture", static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if (!CheckMultisampleDesc(desc, *format, initialData != nullptr))
        return E_INVALIDARG;
    const UINT fullChain = FullMipCount(desc.Width, desc.Height);
    if (desc.MipLevels > fullChain) {
        Report("CreateTexture2D: MipLevels %u exceeds the %u levels of a %u x %u texture", desc.MipLevels, fullChain,
               desc.Width, desc.Height);
        return E_INVALIDARG;
    }
    if (format->compressed && (desc.Width % 4 != 0 || desc.Height % 4 != 0)) {
        Report("CreateTexture2D: a block-compressed texture needs a size in multiples of 4, not %u x %u", desc.Width,
               desc.Height);
        return E_INVALIDARG;
    }
    const ResourceUsage usage {desc.Usage, desc.BindFlags, desc.CPUAccessFlags, initialData != nullptr};
    if (!CheckUsageAndFlags("CreateTexture2D", "texture", usage, kTextureBindFlags))
        return E_INVALIDARG;
    if (desc.MiscFlags & ~kTextureMiscFlags) {
        Report("CreateTexture2D: MiscFlags 0x%X is not supported", desc.MiscFlags);
        return E_INVALIDARG;
    }
    const bool depthBinding = desc.BindFlags & D3D11_BIND_DEPTH_STENCIL;
    if (depthBinding && (!DepthFamily(*format) || (desc.BindFlags & D3D11_BIND_RENDER_TARGET))) {
        Report("CreateTexture2D: BindFlags 0x%X: Format %d cannot be bound as a depth-stencil", desc.BindFlags,
               static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if (format->depth && (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE)) {
        Report("CreateTexture2D: BindFlags 0x%X: a depth Format (%d) cannot be bound as a shader resource; use its "
               "typeless format",
               desc.BindFlags, static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if ((desc.BindFlags & D3D11_BIND_RENDER_TARGET) && !format->renderable &&
        !(format->typeless && !format->compressed && !DepthFamily(*format))) {
        Report("CreateTexture2D: BindFlags 0x%X: Format %d cannot be bound as a render target", desc.BindFlags,
               static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if ((desc.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) &&
        (desc.BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE)) !=
            (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE)) {
        Report("CreateTexture2D: D3D11_RESOURCE_MISC_GENERATE_MIPS needs render-target and shader-resource binding");
        return E_INVALIDARG;
    }
    // A dynamic texture is also limited to one level and shader-resource binding.
    if (desc.Usage == D3D11_USAGE_DYNAMIC && (desc.CPUAccessFlags != D3D11_CPU_ACCESS_WRITE || desc.MipLevels != 1 ||
                                              (desc.BindFlags & ~static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE)))) {
        Report("CreateTexture2D: CPUAccessFlags 0x%X, MipLevels %u, BindFlags 0x%X: a D3D11_USAGE_DYNAMIC "
               "texture needs CPU write access, one mip level and only shader-resource binding",
               desc.CPUAccessFlags, desc.MipLevels, desc.BindFlags);
        return E_INVALIDARG;
    }
    if (!CheckUsageRules("CreateTexture2D", "texture", usage))
        return E_INVALIDARG;
    const UINT mipLevels = desc.MipLevels == 0 ? fullChain : desc.MipLevels;
    if (initialData) {
        for (UINT i = 0; i < mipLevels * desc.ArraySize; ++i) {
            if (!initialData[i].pSysMem) {
                Report("CreateTexture2D: pInitialData[%u].pSysMem is null", i);
                return E_INVALIDARG;
            }
        }
    }
    if (TotalBytes(*format, desc, mipLevels) > kMaxTextureBytes) {
        Report("CreateTexture2D: %u x %u with %u levels is more than can be allocated", desc.Width, desc.Height,
               mipLevels);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

Texture2D::Texture2D(Device& device, const D3D11_TEXTURE2D_DESC& desc, const gl::FormatInfo& format)
    : DeviceChild(device, "ID3D11Texture2D"), mDesc(desc), mFormat(&format), mMapped(desc.MipLevels * desc.ArraySize)
{
}

HRESULT Texture2D::Create(Device& device, const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                          Texture2D** texture)
{
    HRESULT valid = Validate(desc, initialData);
    if (SUCCEEDED(valid))
        valid = CheckSampleDescOffered(device, desc, *gl::FindFormat(desc.Format));
    if (FAILED(valid))
        return valid;
    D3D11_TEXTURE2D_DESC resolved = desc;
    if (resolved.MipLevels == 0)
        resolved.MipLevels = FullMipCount(desc.Width, desc.Height);
    Texture2D* created = new Texture2D(device, resolved, *gl::FindFormat(desc.Format));
    const HRESULT allocated = created->AllocateStorage(initialData);
    if (FAILED(allocated)) {
        created->Release();
        return allocated;
    }
    *texture = created;
    return S_OK;
}

HRESULT Texture2D::AllocateStorage(const D3D11_SUBRESOURCE_DATA* initialData)
{
    const GlScope glScope(mDevice);
    while (glGetError() != GL_NO_ERROR) {}
    if (IsStaging()) {
        glCreateBuffers(1, &mStagingBuffer);
        glNamedBufferData(mStagingBuffer, static_cast<GLsizeiptr>(StagingSize()), nullptr, GL_STREAM_READ);
        if (initialData) {
            for (UINT sub = 0; sub < SubresourceCount(); ++sub) {
                const gl::SubresourceLayout layout = LayoutOf(sub);
                const auto packed = Repack(initialData[sub].pSysMem, initialData[sub].SysMemPitch, layout.rowPitch,
                                           layout.rowCount);
                glNamedBufferSubData(mStagingBuffer, static_cast<GLintptr>(StagingOffset(sub)),
                                     static_cast<GLsizeiptr>(packed.size()), packed.data());
            }
        }
    } else {
        mStorageFormat = gl::StorageFormat(*mFormat, mDesc.BindFlags & D3D11_BIND_DEPTH_STENCIL);
        glCreateTextures(Target(), 1, &mName);
        if (IsMultisampled())
            AllocateMultisampleStorage(mName, mDesc, mStorageFormat);
        else
            glTextureStorage2D(mName, static_cast<GLsizei>(mDesc.MipLevels), mStorageFormat,
                               static_cast<GLsizei>(mDesc.Width), static_cast<GLsizei>(mDesc.Height));
        if (initialData) {
            for (UINT level = 0; level < mDesc.MipLevels; ++level) {
                const gl::SubresourceLayout layout = LayoutOf(level);
                UploadLevel(level, 0, 0, layout.width, layout.height, initialData[level].pSysMem,
                            initialData[level].SysMemPitch);
            }
        }
    }
    if (glGetError() == GL_OUT_OF_MEMORY) {
        Report("CreateTexture2D: %u x %u is more than can be allocated", mDesc.Width, mDesc.Height);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

Texture2D::~Texture2D()
{
    const GlScope glScope(mDevice);
    mDevice.ForgetObject(Id());
    if (mStagingMapping)
        glUnmapNamedBuffer(mStagingBuffer);
    glDeleteBuffers(1, &mStagingBuffer);
    glDeleteTextures(1, &mName);
    mPendingCopy.Clear();
}

void Texture2D::GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension)
{
    if (pResourceDimension)
        *pResourceDimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
}

void Texture2D::GetDesc(D3D11_TEXTURE2D_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

gl::SubresourceLayout Texture2D::LayoutOf(UINT subresource) const
{
    return gl::LayoutOfLevel(*mFormat, mDesc.Width, mDesc.Height, subresource % mDesc.MipLevels);
}

uint64_t Texture2D::StagingOffset(UINT subresource) const
{
    uint64_t offset = 0;
    for (UINT sub = 0; sub < subresource; ++sub)
        offset += LayoutOf(sub).size;
    return offset;
}

void Texture2D::UploadLevel(UINT level, UINT x, UINT y, UINT width, UINT height, const void* data, UINT rowPitch)
{
    const GLint glLevel = static_cast<GLint>(level);
    if (mFormat->compressed) {
        const UINT rowBytes = ((width + 3) / 4) * mFormat->bytes;
        const UINT rows = (height + 3) / 4;
        std::vector<uint8_t> packed;
        if (rowPitch != rowBytes && rows > 1) {
            packed = Repack(data, rowPitch, rowBytes, rows);
            data = packed.data();
        }
        glCompressedTextureSubImage2D(mName, glLevel, static_cast<GLint>(x), static_cast<GLint>(y),
                                      static_cast<GLsizei>(width), static_cast<GLsizei>(height), mStorageFormat,
                                      static_cast<GLsizei>(rowBytes * rows), data);
        return;
    }
    std::vector<uint8_t> packed;
    if ((rowPitch != 0 && rowPitch % mFormat->bytes != 0) || PackedDepthStencil(*mFormat)) {
        packed = Repack(data, rowPitch, width * mFormat->bytes, height);
        if (PackedDepthStencil(*mFormat))
            packed = Direct3DToGlDepthStencil(packed.data(), packed.size());
        data = packed.data();
        rowPitch = 0;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / mFormat->bytes));
    glTextureSubImage2D(mName, glLevel, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height), mFormat->pixelFormat, mFormat->pixelType, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

HRESULT Texture2D::ValidateMap(UINT subresource, D3D11_MAP type, UINT flags) const
{
    if (subresource >= SubresourceCount()) {
        Report("Map: Subresource %u is beyond the %u of the texture", subresource, SubresourceCount());
        return E_INVALIDARG;
    }
    if (flags & ~static_cast<UINT>(D3D11_MAP_FLAG_DO_NOT_WAIT)) {
        Report("Map: MapFlags 0x%X is invalid", flags);
        return E_INVALIDARG;
    }
    if (mMapped[subresource]) {
        Report("Map: subresource %u is already mapped", subresource);
        return E_INVALIDARG;
    }
    const bool read = type == D3D11_MAP_READ || type == D3D11_MAP_READ_WRITE;
    const bool write = type == D3D11_MAP_WRITE || type == D3D11_MAP_READ_WRITE;
    switch (mDesc.Usage) {
    case D3D11_USAGE_DYNAMIC:
        if (type == D3D11_MAP_WRITE_DISCARD)
            return S_OK;
        Report("Map: a D3D11_USAGE_DYNAMIC texture maps only with D3D11_MAP_WRITE_DISCARD, not %d",
               static_cast<int>(type));
        return E_INVALIDARG;
    case D3D11_USAGE_STAGING:
        if ((!read && !write) || (read && !(mDesc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)) ||
            (write && !(mDesc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE))) {
            Report("Map: map type %d does not fit this staging texture's CPU access 0x%X", static_cast<int>(type),
                   mDesc.CPUAccessFlags);
            return E_INVALIDARG;
        }
        return S_OK;
    default: Report("Map: a texture without CPU access cannot be mapped"); return E_INVALIDARG;
    }
}

HRESULT Texture2D::Map(UINT subresource, D3D11_MAP /*type*/, UINT flags, D3D11_MAPPED_SUBRESOURCE& mapped)
{
    const GlScope glScope(mDevice);
    const gl::SubresourceLayout layout = LayoutOf(subresource);
    if (mDesc.Usage == D3D11_USAGE_DYNAMIC) {
        mDynamicScratch.resize(layout.size);
        mapped.pData = mDynamicScratch.data();
    } else {
        if ((flags & D3D11_MAP_FLAG_DO_NOT_WAIT) && mPendingCopy.Busy())
            return DXGI_ERROR_WAS_STILL_DRAWING;
        if (!mStagingMapping) {
            GLbitfield access = 0;
            if (mDesc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)
                access |= GL_MAP_READ_BIT;
            if ((mDesc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE) || mHoldsGlDepthStencil)
                access |= GL_MAP_WRITE_BIT;
            mStagingMapping = static_cast<uint8_t*>(
                glMapNamedBufferRange(mStagingBuffer, 0, static_cast<GLsizeiptr>(StagingSize()), access));
            if (!mStagingMapping) {
                Report("Map: the staging texture could not be mapped");
                return E_OUTOFMEMORY;
            }
            if (mHoldsGlDepthStencil) {
                GlToDirect3DDepthStencil(mStagingMapping, StagingSize());
                mHoldsGlDepthStencil = false;
            }
        }
        mapped.pData = mStagingMapping + StagingOffset(subresource);
    }
    mapped.RowPitch = layout.rowPitch;
    mapped.DepthPitch = static_cast<UINT>(layout.size);
    mMapped[subresource] = true;
    return S_OK;
}

void Texture2D::Unmap(UINT subresource)
{
    if (subresource >= SubresourceCount() || !mMapped[subresource]) {
        Report("Unmap: subresource %u is not mapped", subresource);
        return;
    }
    const GlScope glScope(mDevice);
    mMapped[subresource] = false;
    if (mDesc.Usage == D3D11_USAGE_DYNAMIC) {
        const gl::SubresourceLayout layout = LayoutOf(subresource);
        UploadLevel(0, 0, 0, layout.width, layout.height, mDynamicScratch.data(), layout.rowPitch);
        return;
    }
    if (std::none_of(mMapped.begin(), mMapped.end(), [](bool mappedNow) { return mappedNow; })) {
        glUnmapNamedBuffer(mStagingBuffer);
        mStagingMapping = nullptr;
    }
}

void Texture2D::Update(UINT subresource, const D3D11_BOX* box, const void* data, UINT rowPitch)
{
    if (subresource >= SubresourceCount()) {
        Report("UpdateSubresource: DstSubresource %u is beyond the %u of the texture", subresource, SubresourceCount());
        return;
    }
    const gl::SubresourceLayout layout = LayoutOf(subresource);
    D3D11_BOX region {0, 0, 0, layout.width, layout.height, 1};
    if (box)
        region = *box;
    if (region.left >= region.right || region.top >= region.bottom || region.right > layout.width ||
        region.bottom > layout.height) {
        Report("UpdateSubresource: the box is empty or outside subresource %u", subresource);
        return;
    }
    const GlScope glScope(mDevice);
    const UINT width = region.right - region.left;
    const UINT height = region.bottom - region.top;
    if (IsStaging()) {
        const UINT rowBytes = width * mFormat->bytes;
        for (UINT row = 0; row < height; ++row) {
            const uint64_t offset = StagingOffset(subresource) + uint64_t {region.top + row} * layout.rowPitch +
                                    uint64_t {region.left} * mFormat->bytes;
            glNamedBufferSubData(mStagingBuffer, static_cast<GLintptr>(offset), rowBytes,
                                 static_cast<const uint8_t*>(data) + size_t {row} * rowPitch);
        }
        return;
    }
    UploadLevel(subresource % mDesc.MipLevels, region.left, region.top, width, height, data, rowPitch);
}

void Texture2D::CopyFrom(Texture2D& source)
{
    const GlScope glScope(mDevice);
    if (source.IsStaging() && IsStaging()) {
        glCopyNamedBufferSubData(source.mStagingBuffer, mStagingBuffer, 0, 0, static_cast<GLsizeiptr>(StagingSize()));
        mPendingCopy.Mark();
        mHoldsGlDepthStencil = source.mHoldsGlDepthStencil;
        return;
    }
    for (UINT level = 0; level < mDesc.MipLevels; ++level) {
        const gl::SubresourceLayout layout = LayoutOf(level);
        const auto offset = reinterpret_cast<void*>(static_cast<uintptr_t>(StagingOffset(level)));
        const auto sourceOffset = reinterpret_cast<void*>(static_cast<uintptr_t>(source.StagingOffset(level)));
        const auto size = static_cast<GLsizei>(layout.size);
        const auto width = static_cast<GLsizei>(layout.width);
        const auto height = static_cast<GLsizei>(layout.height);
        const GLint glLevel = static_cast<GLint>(level);
        if (IsStaging()) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, mStagingBuffer);
            if (mFormat->compressed)
                glGetCompressedTextureImage(source.mName, glLevel, size, offset);
            else
                glGetTextureImage(source.mName, glLevel, source.mFormat->pixelFormat, source.mFormat->pixelType, size,
                                  offset);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        } else if (source.IsStaging() && PackedDepthStencil(*mFormat)) {
            std::vector<uint8_t> texels(layout.size);
            glGetNamedBufferSubData(source.mStagingBuffer, static_cast<GLintptr>(source.StagingOffset(level)),
                                    static_cast<GLsizeiptr>(layout.size), texels.data());
            UploadLevel(level, 0, 0, layout.width, layout.height, texels.data(), layout.rowPitch);
        } else if (source.IsStaging()) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, source.mStagingBuffer);
            if (mFormat->compressed)
                glCompressedTextureSubImage2D(mName, glLevel, 0, 0, width, height, mStorageFormat, size, sourceOffset);
            else
                glTextureSubImage2D(mName, glLevel, 0, 0, width, height, mFormat->pixelFormat, mFormat->pixelType,
                                    sourceOffset);
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        } else {
            glCopyImageSubData(source.mName, source.Target(), glLevel, 0, 0, 0, mName, Target(), glLevel, 0, 0, 0,
                               width, height, 1);
        }
    }
    if (IsStaging()) {
        mPendingCopy.Mark();
        mHoldsGlDepthStencil = PackedDepthStencil(*mFormat);
    }
}

} // namespace d3d11
