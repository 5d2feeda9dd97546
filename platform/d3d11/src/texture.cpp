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
                                   D3D11_RESOURCE_MISC_TEXTURECUBE | D3D11_RESOURCE_MISC_RESOURCE_CLAMP;
constexpr uint64_t kMaxTextureBytes = uint64_t {1} << 31;

const char* CreateCall(D3D11_RESOURCE_DIMENSION dimension)
{
    switch (dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D: return "CreateTexture1D";
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D: return "CreateTexture3D";
    default: return "CreateTexture2D";
    }
}

bool DepthFamily(const gl::FormatInfo& format)
{
    return format.depth || format.format == DXGI_FORMAT_R32_TYPELESS || format.format == DXGI_FORMAT_R24G8_TYPELESS ||
           format.format == DXGI_FORMAT_R16_TYPELESS;
}

UINT LevelDepth(const TextureDesc& desc, UINT level)
{
    return std::max(1u, desc.Depth >> level);
}

bool BlockVolumeOf(const gl::FormatInfo& format, const TextureDesc& desc)
{
    return format.compressed && desc.Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D &&
           desc.Usage != D3D11_USAGE_STAGING;
}

// With the decoded texels a block-compressed volume keeps beside its blocks.
uint64_t TotalBytes(const gl::FormatInfo& format, const TextureDesc& desc, UINT mipLevels)
{
    const uint64_t decodedTexelBytes = BlockVolumeOf(format, desc) ? gl::BlockVolume::DecodedBytesPerTexel(format) : 0;
    uint64_t total = 0;
    for (UINT level = 0; level < mipLevels; ++level) {
        const gl::SubresourceLayout layout = gl::LayoutOfLevel(format, desc.Width, desc.Height, level);
        total += (layout.size + decodedTexelBytes * layout.width * layout.height) * LevelDepth(desc, level);
    }
    return total * desc.ArraySize;
}

gl::VolumeRegion RegionOf(const GlBox& box)
{
    return {box.x, box.y, box.z, box.width, box.height, box.depth};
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

GLenum GlTargetOf(const TextureDesc& desc)
{
    switch (desc.Dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D: return desc.ArraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D: return GL_TEXTURE_3D;
    default:
        if (desc.SampleDesc.Count > 1)
            return desc.ArraySize > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
        return desc.ArraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    }
}

// The size limits of each dimension (Direct3D's D3D11_REQ_* values).
bool CheckSize(const char* call, const TextureDesc& desc)
{
    const bool is3D = desc.Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D;
    const UINT limit = is3D ? D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION : D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    if (desc.Width == 0 || desc.Height == 0 || desc.Depth == 0 || desc.Width > limit || desc.Height > limit ||
        desc.Depth > limit) {
        Report("%s: Width %u, Height %u and Depth %u must each be 1 to %u", call, desc.Width, desc.Height, desc.Depth,
               limit);
        return false;
    }
    if (desc.ArraySize == 0 || desc.ArraySize > D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION) {
        Report("%s: ArraySize %u must be 1 to %u", call, desc.ArraySize, D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION);
        return false;
    }
    if (desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) {
        if (desc.Dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || desc.ArraySize % 6 != 0 ||
            desc.Width != desc.Height) {
            Report("%s: D3D11_RESOURCE_MISC_TEXTURECUBE needs a square 2D texture with an ArraySize that is a "
                   "multiple of 6, not %u x %u with ArraySize %u",
                   call, desc.Width, desc.Height, desc.ArraySize);
            return false;
        }
    }
    return true;
}

} // namespace

TextureDesc Unified(const D3D11_TEXTURE1D_DESC& desc)
{
    return {D3D11_RESOURCE_DIMENSION_TEXTURE1D,
            desc.Width,
            1,
            1,
            desc.MipLevels,
            desc.ArraySize,
            desc.Format,
            {1, 0},
            desc.Usage,
            desc.BindFlags,
            desc.CPUAccessFlags,
            desc.MiscFlags};
}

TextureDesc Unified(const D3D11_TEXTURE2D_DESC& desc)
{
    return {D3D11_RESOURCE_DIMENSION_TEXTURE2D,
            desc.Width,
            desc.Height,
            1,
            desc.MipLevels,
            desc.ArraySize,
            desc.Format,
            desc.SampleDesc,
            desc.Usage,
            desc.BindFlags,
            desc.CPUAccessFlags,
            desc.MiscFlags};
}

TextureDesc Unified(const D3D11_TEXTURE3D_DESC& desc)
{
    return {D3D11_RESOURCE_DIMENSION_TEXTURE3D,
            desc.Width,
            desc.Height,
            desc.Depth,
            desc.MipLevels,
            1,
            desc.Format,
            {1, 0},
            desc.Usage,
            desc.BindFlags,
            desc.CPUAccessFlags,
            desc.MiscFlags};
}

void ToApiDesc(const TextureDesc& desc, D3D11_TEXTURE1D_DESC& out)
{
    out = {desc.Width, desc.MipLevels, desc.ArraySize,      desc.Format,
           desc.Usage, desc.BindFlags, desc.CPUAccessFlags, desc.MiscFlags};
}

void ToApiDesc(const TextureDesc& desc, D3D11_TEXTURE2D_DESC& out)
{
    out = {desc.Width,      desc.Height, desc.MipLevels, desc.ArraySize,      desc.Format,
           desc.SampleDesc, desc.Usage,  desc.BindFlags, desc.CPUAccessFlags, desc.MiscFlags};
}

void ToApiDesc(const TextureDesc& desc, D3D11_TEXTURE3D_DESC& out)
{
    out = {desc.Width, desc.Height,    desc.Depth,          desc.MipLevels, desc.Format,
           desc.Usage, desc.BindFlags, desc.CPUAccessFlags, desc.MiscFlags};
}

UINT FullMipCount(UINT width, UINT height, UINT depth)
{
    UINT levels = 1;
    for (UINT size = std::max({width, height, depth}); size > 1; size /= 2)
        ++levels;
    return levels;
}

Texture* AsTexture(ID3D11Resource* resource)
{
    if (!resource)
        return nullptr;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    switch (dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D: return static_cast<Texture1D*>(static_cast<ID3D11Texture1D*>(resource));
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D: return static_cast<Texture2D*>(static_cast<ID3D11Texture2D*>(resource));
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D: return static_cast<Texture3D*>(static_cast<ID3D11Texture3D*>(resource));
    default: return nullptr;
    }
}

HRESULT Texture::Validate(const TextureDesc& desc, const D3D11_SUBRESOURCE_DATA* initialData)
{
    const char* call = CreateCall(desc.Dimension);
    if (!CheckSize(call, desc))
        return E_INVALIDARG;
    const gl::FormatInfo* format = gl::FindFormat(desc.Format);
    if (!format || format->internalFormat == 0) {
        Report("%s: Format %d is not supported for a texture", call, static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if (!CheckMultisampleDesc(desc, *format, initialData != nullptr))
        return E_INVALIDARG;
    const UINT fullChain = FullMipCount(desc.Width, desc.Height, desc.Depth);
    if (desc.MipLevels > fullChain) {
        Report("%s: MipLevels %u exceeds the %u levels of a %u x %u x %u texture", call, desc.MipLevels, fullChain,
               desc.Width, desc.Height, desc.Depth);
        return E_INVALIDARG;
    }
    if (format->compressed && desc.Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE1D) {
        Report("%s: block-compressed Format %d has no 1D textures", call, static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if (format->compressed && (desc.Width % 4 != 0 || desc.Height % 4 != 0)) {
        Report("%s: a block-compressed texture needs a size in multiples of 4, not %u x %u", call, desc.Width,
               desc.Height);
        return E_INVALIDARG;
    }
    const ResourceUsage usage {desc.Usage, desc.BindFlags, desc.CPUAccessFlags, initialData != nullptr};
    if (!CheckUsageAndFlags(call, "texture", usage, kTextureBindFlags))
        return E_INVALIDARG;
    if (desc.MiscFlags & ~kTextureMiscFlags) {
        Report("%s: MiscFlags 0x%X is not supported", call, desc.MiscFlags);
        return E_INVALIDARG;
    }
    const bool depthBinding = desc.BindFlags & D3D11_BIND_DEPTH_STENCIL;
    if (depthBinding && (!DepthFamily(*format) || (desc.BindFlags & D3D11_BIND_RENDER_TARGET) ||
                         desc.Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D)) {
        Report("%s: BindFlags 0x%X: Format %d cannot be bound as a depth-stencil of this texture", call, desc.BindFlags,
               static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if (format->depth && (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE)) {
        Report("%s: BindFlags 0x%X: a depth Format (%d) cannot be bound as a shader resource; use its "
               "typeless format",
               call, desc.BindFlags, static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if ((desc.BindFlags & D3D11_BIND_RENDER_TARGET) && !format->renderable &&
        !(format->typeless && !format->compressed && !DepthFamily(*format))) {
        Report("%s: BindFlags 0x%X: Format %d cannot be bound as a render target", call, desc.BindFlags,
               static_cast<int>(desc.Format));
        return E_INVALIDARG;
    }
    if ((desc.MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) &&
        (desc.BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE)) !=
            (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE)) {
        Report("%s: D3D11_RESOURCE_MISC_GENERATE_MIPS needs render-target and shader-resource binding", call);
        return E_INVALIDARG;
    }
    // A dynamic texture is also limited to one level and shader-resource binding.
    if (desc.Usage == D3D11_USAGE_DYNAMIC && (desc.CPUAccessFlags != D3D11_CPU_ACCESS_WRITE || desc.MipLevels != 1 ||
                                              (desc.BindFlags & ~static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE)))) {
        Report("%s: CPUAccessFlags 0x%X, MipLevels %u, BindFlags 0x%X: a D3D11_USAGE_DYNAMIC "
               "texture needs CPU write access, one mip level and only shader-resource binding",
               call, desc.CPUAccessFlags, desc.MipLevels, desc.BindFlags);
        return E_INVALIDARG;
    }
    if (!CheckUsageRules(call, "texture", usage))
        return E_INVALIDARG;
    const UINT mipLevels = desc.MipLevels == 0 ? fullChain : desc.MipLevels;
    if (initialData) {
        for (UINT i = 0; i < mipLevels * desc.ArraySize; ++i) {
            if (!initialData[i].pSysMem) {
                Report("%s: pInitialData[%u].pSysMem is null", call, i);
                return E_INVALIDARG;
            }
        }
    }
    if (TotalBytes(*format, desc, mipLevels) > kMaxTextureBytes) {
        Report("%s: %u x %u x %u with %u levels and %u slices is more than can be allocated", call, desc.Width,
               desc.Height, desc.Depth, mipLevels, desc.ArraySize);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

Texture::Texture(const TextureDesc& desc, const gl::FormatInfo& format)
    : mDesc(desc), mFormat(&format), mTarget(GlTargetOf(desc)), mMapped(desc.MipLevels * desc.ArraySize)
{
    if (desc.Usage == D3D11_USAGE_DYNAMIC)
        mDynamicScratch.resize(desc.MipLevels * desc.ArraySize);
}

Texture::~Texture() = default;

template <typename Interface, typename ApiDesc, D3D11_RESOURCE_DIMENSION kDimension>
TextureOf<Interface, ApiDesc, kDimension>::TextureOf(Device& device, const char* interfaceName, const TextureDesc& desc,
                                                     const gl::FormatInfo& format)
    : DeviceChild<Interface, ID3D11Resource>(device, interfaceName), Texture(desc, format)
{
    if constexpr (kDimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
        if (TextureSurface::Offered(*this))
            mSurface.emplace(*this, *this);
    }
}

template <typename Interface, typename ApiDesc, D3D11_RESOURCE_DIMENSION kDimension>
HRESULT TextureOf<Interface, ApiDesc, kDimension>::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject && mSurface &&
        (riid == __uuidof(IDXGISurface) || riid == __uuidof(IDXGIDeviceSubObject) || riid == __uuidof(IDXGIObject))) {
        *ppvObject = static_cast<IDXGISurface*>(&*mSurface);
        this->AddRef();
        return S_OK;
    }
    return DeviceChild<Interface, ID3D11Resource>::QueryInterface(riid, ppvObject);
}

template <typename Interface, typename ApiDesc, D3D11_RESOURCE_DIMENSION kDimension>
TextureOf<Interface, ApiDesc, kDimension>::~TextureOf()
{
    const GlScope glScope(this->mDevice);
    this->mDevice.ForgetObject(this->Id());
    DeleteGlObjects();
}

template <typename Interface, typename ApiDesc, D3D11_RESOURCE_DIMENSION kDimension>
HRESULT TextureOf<Interface, ApiDesc, kDimension>::Create(Device& device, const ApiDesc& desc,
                                                          const D3D11_SUBRESOURCE_DATA* initialData,
                                                          TextureOf** texture)
{
    TextureDesc unified = Unified(desc);
    HRESULT valid = Validate(unified, initialData);
    if (SUCCEEDED(valid))
        valid = CheckSampleDescOffered(device, unified, *gl::FindFormat(unified.Format));
    if (FAILED(valid))
        return valid;
    if (unified.MipLevels == 0)
        unified.MipLevels = FullMipCount(unified.Width, unified.Height, unified.Depth);
    constexpr const char* kNames[] = {"ID3D11Texture1D", "ID3D11Texture2D", "ID3D11Texture3D"};
    auto* created = new TextureOf(device, kNames[kDimension - D3D11_RESOURCE_DIMENSION_TEXTURE1D], unified,
                                  *gl::FindFormat(unified.Format));
    const HRESULT allocated = created->AllocateStorage(initialData);
    if (FAILED(allocated)) {
        created->Release();
        return allocated;
    }
    *texture = created;
    return S_OK;
}

template class TextureOf<ID3D11Texture1D, D3D11_TEXTURE1D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE1D>;
template class TextureOf<ID3D11Texture2D, D3D11_TEXTURE2D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE2D>;
template class TextureOf<ID3D11Texture3D, D3D11_TEXTURE3D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE3D>;

HRESULT Texture::AllocateStorage(const D3D11_SUBRESOURCE_DATA* initialData)
{
    const GlScope glScope(Owner());
    while (glGetError() != GL_NO_ERROR) {}
    if (IsStaging()) {
        glCreateBuffers(1, &mStagingBuffer);
        glNamedBufferData(mStagingBuffer, static_cast<GLsizeiptr>(StagingSize()), nullptr, GL_STREAM_READ);
        if (initialData) {
            for (UINT sub = 0; sub < SubresourceCount(); ++sub) {
                const gl::SubresourceLayout layout = LayoutOf(sub);
                const UINT slicePitch = initialData[sub].SysMemSlicePitch;
                for (UINT z = 0; z < DepthOf(sub); ++z) {
                    const auto packed = Repack(static_cast<const uint8_t*>(initialData[sub].pSysMem) +
                                                   size_t {z} * slicePitch,
                                               initialData[sub].SysMemPitch, layout.rowPitch, layout.rowCount);
                    glNamedBufferSubData(mStagingBuffer, static_cast<GLintptr>(StagingOffset(sub) + z * layout.size),
                                         static_cast<GLsizeiptr>(packed.size()), packed.data());
                }
            }
        }
    } else if (BlockVolumeOf(*mFormat, mDesc)) {
        mStorageFormat = mFormat->internalFormat;
        mBlockVolume = std::make_unique<gl::BlockVolume>(
            *mFormat, static_cast<GLsizei>(mDesc.Width), static_cast<GLsizei>(mDesc.Height),
            static_cast<GLsizei>(mDesc.Depth), static_cast<GLsizei>(mDesc.MipLevels));
        if (initialData) {
            for (UINT sub = 0; sub < SubresourceCount(); ++sub)
                Upload(sub, WholeBox(sub), initialData[sub].pSysMem, initialData[sub].SysMemPitch,
                       initialData[sub].SysMemSlicePitch);
        }
    } else {
        mStorageFormat = gl::StorageFormat(*mFormat, mDesc.BindFlags & D3D11_BIND_DEPTH_STENCIL);
        glCreateTextures(mTarget, 1, &mName);
        const auto levels = static_cast<GLsizei>(mDesc.MipLevels);
        const auto width = static_cast<GLsizei>(mDesc.Width);
        const auto height = static_cast<GLsizei>(mDesc.Height);
        const auto slices = static_cast<GLsizei>(mDesc.ArraySize);
        switch (mTarget) {
        case GL_TEXTURE_1D: glTextureStorage1D(mName, levels, mStorageFormat, width); break;
        case GL_TEXTURE_1D_ARRAY: glTextureStorage2D(mName, levels, mStorageFormat, width, slices); break;
        case GL_TEXTURE_2D: glTextureStorage2D(mName, levels, mStorageFormat, width, height); break;
        case GL_TEXTURE_2D_ARRAY: glTextureStorage3D(mName, levels, mStorageFormat, width, height, slices); break;
        case GL_TEXTURE_2D_MULTISAMPLE:
        case GL_TEXTURE_2D_MULTISAMPLE_ARRAY: AllocateMultisampleStorage(mName, mTarget, mDesc, mStorageFormat); break;
        default:
            glTextureStorage3D(mName, levels, mStorageFormat, width, height, static_cast<GLsizei>(mDesc.Depth));
            break;
        }
        if (initialData) {
            for (UINT sub = 0; sub < SubresourceCount(); ++sub)
                Upload(sub, WholeBox(sub), initialData[sub].pSysMem, initialData[sub].SysMemPitch,
                       initialData[sub].SysMemSlicePitch);
        }
    }
    if (glGetError() == GL_OUT_OF_MEMORY) {
        Report("%s: %u x %u x %u with %u slices is more than can be allocated", CreateCall(mDesc.Dimension),
               mDesc.Width, mDesc.Height, mDesc.Depth, mDesc.ArraySize);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void Texture::DeleteGlObjects()
{
    if (mStagingMapping)
        glUnmapNamedBuffer(mStagingBuffer);
    glDeleteBuffers(1, &mStagingBuffer);
    glDeleteTextures(1, &mName);
    mBlockVolume.reset();
    mPendingCopy.Clear();
}

gl::SubresourceLayout Texture::LayoutOf(UINT subresource) const
{
    return gl::LayoutOfLevel(*mFormat, mDesc.Width, mDesc.Height, LevelOf(subresource));
}

UINT Texture::DepthOf(UINT subresource) const
{
    return LevelDepth(mDesc, LevelOf(subresource));
}

D3D11_BOX Texture::WholeBox(UINT subresource) const
{
    const gl::SubresourceLayout layout = LayoutOf(subresource);
    return {0, 0, 0, layout.width, layout.height, DepthOf(subresource)};
}

GlBox Texture::GlBoxOf(UINT slice, const D3D11_BOX& box) const
{
    const auto x = static_cast<GLint>(box.left);
    const auto y = static_cast<GLint>(box.top);
    const auto z = static_cast<GLint>(box.front);
    const auto width = static_cast<GLsizei>(box.right - box.left);
    const auto height = static_cast<GLsizei>(box.bottom - box.top);
    const auto depth = static_cast<GLsizei>(box.back - box.front);
    switch (mTarget) {
    case GL_TEXTURE_1D: return {x, 0, 0, width, 1, 1};
    case GL_TEXTURE_1D_ARRAY: return {x, static_cast<GLint>(slice), 0, width, 1, 1};
    case GL_TEXTURE_2D:
    case GL_TEXTURE_2D_MULTISAMPLE: return {x, y, 0, width, height, 1};
    case GL_TEXTURE_2D_ARRAY:
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY: return {x, y, static_cast<GLint>(slice), width, height, 1};
    default: return {x, y, z, width, height, depth};
    }
}

gl::DecodedView Texture::SampledAs(DXGI_FORMAT viewFormat) const
{
    if (mBlockVolume)
        return mBlockVolume->ViewFor(viewFormat);
    return {mName, mStorageFormat,
            gl::StorageFormat(*gl::FindFormat(viewFormat), mDesc.BindFlags & D3D11_BIND_DEPTH_STENCIL)};
}

uint64_t Texture::StagingOffset(UINT subresource) const
{
    uint64_t offset = 0;
    for (UINT sub = 0; sub < subresource; ++sub)
        offset += LayoutOf(sub).size * DepthOf(sub);
    return offset;
}

void Texture::SubImage(UINT level, const GlBox& box, const void* data, GLsizei compressedSize)
{
    const auto glLevel = static_cast<GLint>(level);
    if (mBlockVolume) {
        mBlockVolume->Write(glLevel, RegionOf(box), data, compressedSize);
        return;
    }
    if (mFormat->compressed) {
        if (mTarget == GL_TEXTURE_2D)
            glCompressedTextureSubImage2D(mName, glLevel, box.x, box.y, box.width, box.height, mStorageFormat,
                                          compressedSize, data);
        else
            glCompressedTextureSubImage3D(mName, glLevel, box.x, box.y, box.z, box.width, box.height, box.depth,
                                          mStorageFormat, compressedSize, data);
        return;
    }
    const GLenum format = gl::TransferFormat(*mFormat, mStorageFormat);
    const GLenum type = mFormat->pixelType;
    switch (mTarget) {
    case GL_TEXTURE_1D: glTextureSubImage1D(mName, glLevel, box.x, box.width, format, type, data); break;
    case GL_TEXTURE_1D_ARRAY:
    case GL_TEXTURE_2D:
        glTextureSubImage2D(mName, glLevel, box.x, box.y, box.width, box.height, format, type, data);
        break;
    default:
        glTextureSubImage3D(mName, glLevel, box.x, box.y, box.z, box.width, box.height, box.depth, format, type, data);
        break;
    }
}

void Texture::GetSubImage(const Texture& source, UINT level, const GlBox& box, GLsizei bufferSize, void* offset) const
{
    const auto glLevel = static_cast<GLint>(level);
    if (source.mBlockVolume)
        source.mBlockVolume->Read(glLevel, RegionOf(box), bufferSize, offset);
    else if (source.mFormat->compressed)
        glGetCompressedTextureSubImage(source.mName, glLevel, box.x, box.y, box.z, box.width, box.height, box.depth,
                                       bufferSize, offset);
    else
        glGetTextureSubImage(source.mName, glLevel, box.x, box.y, box.z, box.width, box.height, box.depth,
                             gl::TransferFormat(*source.mFormat, source.mStorageFormat), source.mFormat->pixelType,
                             bufferSize, offset);
}

void Texture::Upload(UINT subresource, const D3D11_BOX& box, const void* data, UINT rowPitch, UINT depthPitch)
{
    D3D11_BOX slice = box;
    for (UINT z = box.front; z < box.back; ++z) {
        slice.front = z;
        slice.back = z + 1;
        UploadSlice(LevelOf(subresource), GlBoxOf(SliceOf(subresource), slice),
                    static_cast<const uint8_t*>(data) + size_t {z - box.front} * depthPitch, rowPitch);
    }
}

void Texture::UploadSlice(UINT level, const GlBox& box, const void* data, UINT rowPitch)
{
    const auto width = static_cast<UINT>(box.width);
    const auto height = static_cast<UINT>(box.height);
    if (mFormat->compressed) {
        const UINT rowBytes = ((width + 3) / 4) * mFormat->bytes;
        const UINT rows = (height + 3) / 4;
        std::vector<uint8_t> packed;
        if (rowPitch != rowBytes && rows > 1) {
            packed = Repack(data, rowPitch, rowBytes, rows);
            data = packed.data();
        }
        SubImage(level, box, data, static_cast<GLsizei>(rowBytes * rows));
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
    SubImage(level, box, data, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

HRESULT Texture::ValidateMap(UINT subresource, D3D11_MAP type, UINT flags) const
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

HRESULT Texture::Map(UINT subresource, D3D11_MAP /*type*/, UINT flags, D3D11_MAPPED_SUBRESOURCE& mapped)
{
    const GlScope glScope(Owner());
    const gl::SubresourceLayout layout = LayoutOf(subresource);
    if (mDesc.Usage == D3D11_USAGE_DYNAMIC) {
        std::vector<uint8_t>& scratch = mDynamicScratch[subresource];
        scratch.resize(layout.size * DepthOf(subresource));
        mapped.pData = scratch.data();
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

void Texture::Unmap(UINT subresource)
{
    if (subresource >= SubresourceCount() || !mMapped[subresource]) {
        Report("Unmap: subresource %u is not mapped", subresource);
        return;
    }
    const GlScope glScope(Owner());
    mMapped[subresource] = false;
    if (mDesc.Usage == D3D11_USAGE_DYNAMIC) {
        const gl::SubresourceLayout layout = LayoutOf(subresource);
        Upload(subresource, WholeBox(subresource), mDynamicScratch[subresource].data(), layout.rowPitch,
               static_cast<UINT>(layout.size));
        return;
    }
    if (std::none_of(mMapped.begin(), mMapped.end(), [](bool mappedNow) { return mappedNow; })) {
        glUnmapNamedBuffer(mStagingBuffer);
        mStagingMapping = nullptr;
    }
}

void Texture::Update(UINT subresource, const D3D11_BOX* box, const void* data, UINT rowPitch, UINT depthPitch)
{
    if (subresource >= SubresourceCount()) {
        Report("UpdateSubresource: DstSubresource %u is beyond the %u of the texture", subresource, SubresourceCount());
        return;
    }
    const D3D11_BOX whole = WholeBox(subresource);
    const D3D11_BOX region = box ? *box : whole;
    if (region.left >= region.right || region.top >= region.bottom || region.front >= region.back ||
        region.right > whole.right || region.bottom > whole.bottom || region.back > whole.back) {
        Report("UpdateSubresource: the box is empty or outside subresource %u", subresource);
        return;
    }
    if (!gl::BlockAligned(*mFormat, region.left, whole.right) ||
        !gl::BlockAligned(*mFormat, region.top, whole.bottom) ||
        !gl::BlockAligned(*mFormat, region.right, whole.right) ||
        !gl::BlockAligned(*mFormat, region.bottom, whole.bottom)) {
        Report("UpdateSubresource: the box (%u, %u)-(%u, %u) of a block-compressed format starts and ends on 4 x 4 "
               "block edges or the level's edges",
               region.left, region.top, region.right, region.bottom);
        return;
    }
    const GlScope glScope(Owner());
    if (IsStaging()) {
        const gl::SubresourceLayout layout = LayoutOf(subresource);
        const UINT rowBytes = (region.right - region.left) * mFormat->bytes;
        for (UINT z = region.front; z < region.back; ++z) {
            for (UINT row = region.top; row < region.bottom; ++row) {
                const uint64_t offset = StagingOffset(subresource) + z * layout.size +
                                        uint64_t {row} * layout.rowPitch + uint64_t {region.left} * mFormat->bytes;
                glNamedBufferSubData(mStagingBuffer, static_cast<GLintptr>(offset), rowBytes,
                                     static_cast<const uint8_t*>(data) + size_t {z - region.front} * depthPitch +
                                         size_t {row - region.top} * rowPitch);
            }
        }
        return;
    }
    Upload(subresource, region, data, rowPitch, depthPitch);
}

void Texture::CopyFrom(Texture& source)
{
    const GlScope glScope(Owner());
    if (source.IsStaging() && IsStaging()) {
        glCopyNamedBufferSubData(source.mStagingBuffer, mStagingBuffer, 0, 0, static_cast<GLsizeiptr>(StagingSize()));
        mPendingCopy.Mark();
        mHoldsGlDepthStencil = source.mHoldsGlDepthStencil;
        return;
    }
    for (UINT sub = 0; sub < SubresourceCount(); ++sub) {
        const gl::SubresourceLayout layout = LayoutOf(sub);
        const UINT level = LevelOf(sub);
        const auto size = static_cast<GLsizei>(layout.size * DepthOf(sub));
        const GlBox box = GlBoxOf(SliceOf(sub), WholeBox(sub));
        const GlBox sourceBox = source.GlBoxOf(SliceOf(sub), WholeBox(sub));
        auto* offset = reinterpret_cast<void*>(static_cast<uintptr_t>(StagingOffset(sub)));
        const auto* sourceOffset = reinterpret_cast<const void*>(static_cast<uintptr_t>(source.StagingOffset(sub)));
        if (IsStaging()) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, mStagingBuffer);
            GetSubImage(source, level, sourceBox, size, offset);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        } else if (source.IsStaging() && PackedDepthStencil(*mFormat)) {
            std::vector<uint8_t> texels(static_cast<size_t>(size));
            glGetNamedBufferSubData(source.mStagingBuffer, static_cast<GLintptr>(source.StagingOffset(sub)), size,
                                    texels.data());
            Upload(sub, WholeBox(sub), texels.data(), layout.rowPitch, static_cast<UINT>(layout.size));
        } else if (source.IsStaging()) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, source.mStagingBuffer);
            SubImage(level, box, sourceOffset, size);
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        } else if (mBlockVolume) {
            mBlockVolume->CopyFrom(*source.mBlockVolume, static_cast<GLint>(level), RegionOf(sourceBox),
                                   static_cast<GLint>(level), box.x, box.y, box.z);
        } else {
            glCopyImageSubData(source.mName, source.mTarget, static_cast<GLint>(level), sourceBox.x, sourceBox.y,
                               sourceBox.z, mName, mTarget, static_cast<GLint>(level), box.x, box.y, box.z, box.width,
                               box.height, box.depth);
        }
    }
    if (IsStaging()) {
        mPendingCopy.Mark();
        mHoldsGlDepthStencil = PackedDepthStencil(*mFormat);
    }
}

} // namespace d3d11
