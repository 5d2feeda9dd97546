#include "block_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace d3d11::gl {

struct BlockDecoding {
    DXGI_FORMAT format;
    GLenum blocks; // the compressed format the blocks are read as
    GLenum texels; // the decoded texture's storage
    GLenum viewTexels; // how a view of the format sees the decoded texels
    GLenum transferFormat;
    GLenum transferType;
    uint32_t texelBytes; // as transferred
    // The texels' sRGB colour is made linear floats here: this driver samples an sRGB BC7 texture
    // with the exact conversion, an sRGB 8-bit texture with an approximation of it.
    bool linearize = false;
};

namespace {

// sRGB formats decode their blocks as the unsigned format (the same bytes); BC1-BC3 sample the
// decoded texels through an sRGB view, so one decoded texture serves both, and BC7 makes them
// linear itself.
constexpr BlockDecoding kDecodings[] = {
    {DXGI_FORMAT_BC1_TYPELESS, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC1_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC1_UNORM_SRGB, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE,
     4},
    {DXGI_FORMAT_BC2_TYPELESS, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC2_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC2_UNORM_SRGB, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE,
     4},
    {DXGI_FORMAT_BC3_TYPELESS, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC3_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC3_UNORM_SRGB, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE,
     4},
    {DXGI_FORMAT_BC4_TYPELESS, GL_COMPRESSED_RED_RGTC1, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    {DXGI_FORMAT_BC4_UNORM, GL_COMPRESSED_RED_RGTC1, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    {DXGI_FORMAT_BC4_SNORM, GL_COMPRESSED_SIGNED_RED_RGTC1, GL_R8_SNORM, GL_R8_SNORM, GL_RED, GL_BYTE, 1},
    {DXGI_FORMAT_BC5_TYPELESS, GL_COMPRESSED_RG_RGTC2, GL_RG8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2},
    {DXGI_FORMAT_BC5_UNORM, GL_COMPRESSED_RG_RGTC2, GL_RG8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2},
    {DXGI_FORMAT_BC5_SNORM, GL_COMPRESSED_SIGNED_RG_RGTC2, GL_RG8_SNORM, GL_RG8_SNORM, GL_RG, GL_BYTE, 2},
    {DXGI_FORMAT_BC6H_TYPELESS, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, GL_RGB16F, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 6},
    {DXGI_FORMAT_BC6H_UF16, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, GL_RGB16F, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 6},
    {DXGI_FORMAT_BC6H_SF16, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, GL_RGB16F, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 6},
    {DXGI_FORMAT_BC7_TYPELESS, GL_COMPRESSED_RGBA_BPTC_UNORM, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC7_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {DXGI_FORMAT_BC7_UNORM_SRGB, GL_COMPRESSED_RGBA_BPTC_UNORM, GL_RGBA32F, GL_RGBA32F, GL_RGBA, GL_UNSIGNED_BYTE, 4,
     true},
};

bool SameDecoding(const BlockDecoding& a, const BlockDecoding& b)
{
    return a.blocks == b.blocks && a.texels == b.texels;
}

uint64_t StoredBytes(const BlockDecoding& decoding)
{
    return decoding.linearize ? 4 * sizeof(float) : decoding.texelBytes;
}

// Direct3D's sRGB curve for each 8-bit value as this driver's table holds it: to eight
// significant digits.
std::array<float, 256> SrgbToLinear()
{
    std::array<float, 256> table {};
    for (size_t value = 0; value < table.size(); ++value) {
        const double encoded = static_cast<double>(value) / 255.0;
        const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
        std::array<char, 32> digits {};
        std::snprintf(digits.data(), digits.size(), "%.7e", linear);
        table[value] = std::strtof(digits.data(), nullptr);
    }
    return table;
}

const BlockDecoding& DecodingOf(DXGI_FORMAT format)
{
    for (const BlockDecoding& decoding : kDecodings) {
        if (decoding.format == format)
            return decoding;
    }
    return kDecodings[0]; // only block-compressed formats reach here, each in the table
}

// The format's own decoding first; a typeless format adds each other decoding its family's views
// can ask for.
std::vector<const BlockDecoding*> DecodingsOf(const FormatInfo& format)
{
    std::vector<const BlockDecoding*> decodings {&DecodingOf(format.format)};
    if (!format.typeless)
        return decodings;
    for (const BlockDecoding& decoding : kDecodings) {
        bool known = false;
        for (const BlockDecoding* listed : decodings)
            known = known || SameDecoding(*listed, decoding);
        if (!known && FindFormat(decoding.format)->family == format.family)
            decodings.push_back(&decoding);
    }
    return decodings;
}

// Restores the pixel buffer bindings of the code around a decode.
class PixelBufferBindings {
public:
    PixelBufferBindings()
    {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &mPack);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &mUnpack);
    }
    ~PixelBufferBindings()
    {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(mPack));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(mUnpack));
    }
    PixelBufferBindings(const PixelBufferBindings&) = delete;
    PixelBufferBindings& operator=(const PixelBufferBindings&) = delete;

private:
    GLint mPack = 0;
    GLint mUnpack = 0;
};

} // namespace

uint64_t BlockVolume::DecodedBytesPerTexel(const FormatInfo& format)
{
    uint64_t bytes = 0;
    for (const BlockDecoding* decoding : DecodingsOf(format))
        bytes += StoredBytes(*decoding);
    return bytes;
}

BlockVolume::BlockVolume(const FormatInfo& format, GLsizei width, GLsizei height, GLsizei depth, GLsizei levels)
    : mBlockFormat(DecodingOf(format.format).blocks), mLevels(static_cast<size_t>(levels))
{
    glCreateTextures(GL_TEXTURE_2D_ARRAY, levels, mLevels.data());
    for (GLsizei level = 0; level < levels; ++level)
        glTextureStorage3D(mLevels[static_cast<size_t>(level)], 1, mBlockFormat, std::max(1, width >> level),
                           std::max(1, height >> level), std::max(1, depth >> level));
    for (const BlockDecoding* decoding : DecodingsOf(format)) {
        Decoded decoded {decoding, 0, {}};
        glCreateTextures(GL_TEXTURE_3D, 1, &decoded.texture);
        glTextureStorage3D(decoded.texture, levels, decoding->texels, width, height, depth);
        if (decoding->blocks != mBlockFormat) {
            decoded.blockViews.resize(mLevels.size());
            glGenTextures(levels, decoded.blockViews.data());
            for (GLsizei level = 0; level < levels; ++level)
                glTextureView(decoded.blockViews[static_cast<size_t>(level)], GL_TEXTURE_2D_ARRAY,
                              mLevels[static_cast<size_t>(level)], decoding->blocks, 0, 1, 0,
                              static_cast<GLuint>(std::max(1, depth >> level)));
        }
        mDecoded.push_back(std::move(decoded));
    }
}

BlockVolume::~BlockVolume()
{
    for (Decoded& decoded : mDecoded) {
        glDeleteTextures(static_cast<GLsizei>(decoded.blockViews.size()), decoded.blockViews.data());
        glDeleteTextures(1, &decoded.texture);
    }
    glDeleteTextures(static_cast<GLsizei>(mLevels.size()), mLevels.data());
}

DecodedView BlockVolume::ViewFor(DXGI_FORMAT viewFormat) const
{
    const BlockDecoding& wanted = DecodingOf(viewFormat);
    for (const Decoded& decoded : mDecoded) {
        if (SameDecoding(*decoded.decoding, wanted))
            return {decoded.texture, decoded.decoding->texels, wanted.viewTexels};
    }
    // View validation admits only formats of the volume's family, each decoded above.
    return {mDecoded.front().texture, mDecoded.front().decoding->texels, mDecoded.front().decoding->viewTexels};
}

void BlockVolume::Write(GLint level, const VolumeRegion& region, const void* data, GLsizei size)
{
    glCompressedTextureSubImage3D(mLevels[static_cast<size_t>(level)], 0, region.x, region.y, region.z, region.width,
                                  region.height, region.depth, mBlockFormat, size, data);
    Decode(level, region);
}

void BlockVolume::Read(GLint level, const VolumeRegion& region, GLsizei size, void* data) const
{
    glGetCompressedTextureSubImage(mLevels[static_cast<size_t>(level)], 0, region.x, region.y, region.z, region.width,
                                   region.height, region.depth, size, data);
}

void BlockVolume::CopyFrom(const BlockVolume& source, GLint sourceLevel, const VolumeRegion& region, GLint level,
                           GLint x, GLint y, GLint z)
{
    glCopyImageSubData(source.mLevels[static_cast<size_t>(sourceLevel)], GL_TEXTURE_2D_ARRAY, 0, region.x, region.y,
                       region.z, mLevels[static_cast<size_t>(level)], GL_TEXTURE_2D_ARRAY, 0, x, y, z, region.width,
                       region.height, region.depth);
    Decode(level, {x, y, z, region.width, region.height, region.depth});
}

GLuint BlockVolume::BlocksOf(const Decoded& decoded, GLint level) const
{
    const auto index = static_cast<size_t>(level);
    return decoded.blockViews.empty() ? mLevels[index] : decoded.blockViews[index];
}

// The driver decodes the blocks when it reads them back as texels (through a pixel buffer, one
// depth slice at a time), the same decoding it samples a compressed 2D texture with.
void BlockVolume::Decode(GLint level, const VolumeRegion& region)
{
    const PixelBufferBindings bindings;
    for (const Decoded& decoded : mDecoded) {
        const BlockDecoding& decoding = *decoded.decoding;
        const auto sliceBytes = static_cast<GLsizei>(uint64_t {decoding.texelBytes} *
                                                     static_cast<uint64_t>(region.width) *
                                                     static_cast<uint64_t>(region.height));
        if (decoding.linearize) {
            DecodeLinearized(decoded, level, region, sliceBytes);
            continue;
        }
        GLuint texels = 0;
        glCreateBuffers(1, &texels);
        glNamedBufferData(texels, sliceBytes, nullptr, GL_STREAM_COPY);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, texels);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, texels);
        for (GLint z = region.z; z < region.z + region.depth; ++z) {
            glGetTextureSubImage(BlocksOf(decoded, level), 0, region.x, region.y, z, region.width, region.height, 1,
                                 decoding.transferFormat, decoding.transferType, sliceBytes, nullptr);
            glTextureSubImage3D(decoded.texture, level, region.x, region.y, z, region.width, region.height, 1,
                                decoding.transferFormat, decoding.transferType, nullptr);
        }
        glDeleteBuffers(1, &texels);
    }
}

// RGBA bytes read back, their colour made linear and alpha kept, as this driver's exact sRGB
// sampling gives them.
void BlockVolume::DecodeLinearized(const Decoded& decoded, GLint level, const VolumeRegion& region, GLsizei sliceBytes)
{
    static const std::array<float, 256> kLinear = SrgbToLinear();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    std::vector<uint8_t> encoded(static_cast<size_t>(sliceBytes));
    std::vector<float> linear(encoded.size());
    for (GLint z = region.z; z < region.z + region.depth; ++z) {
        glGetTextureSubImage(BlocksOf(decoded, level), 0, region.x, region.y, z, region.width, region.height, 1,
                             GL_RGBA, GL_UNSIGNED_BYTE, sliceBytes, encoded.data());
        for (size_t i = 0; i < encoded.size(); ++i)
            linear[i] = i % 4 == 3 ? static_cast<float>(encoded[i]) * (1.0f / 255.0f) : kLinear[encoded[i]];
        glTextureSubImage3D(decoded.texture, level, region.x, region.y, z, region.width, region.height, 1, GL_RGBA,
                            GL_FLOAT, linear.data());
    }
}

} // namespace d3d11::gl
