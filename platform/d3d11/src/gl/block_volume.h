// A block-compressed volume on a driver without compressed 3D textures: each mip level's blocks
// are a compressed 2D array texture with a layer per depth slice, kept as Direct3D stores them,
// and shaders sample uncompressed 3D textures that the driver decodes from those blocks after
// every write. One decoded texture serves the unsigned and sRGB views of BC1-BC3 (the sRGB view
// is a GL texture view of it); typeless BC4, BC5, BC6H and BC7 volumes keep a second one for
// their signed (or sRGB) views, whose blocks decode differently.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "formats.h"

namespace d3d11::gl {

struct BlockDecoding; // how one format's blocks decode (block_volume.cpp)

// A region of one level: texels in x and y, depth slices in z.
struct VolumeRegion {
    GLint x, y, z;
    GLsizei width, height, depth;
};

// What a view of one format samples: the decoded texture and the GL format to view it in.
struct DecodedView {
    GLuint texture;
    GLenum storageFormat;
    GLenum viewFormat;
};

class BlockVolume {
public:
    // The bytes the decoded textures of a volume of this format add per texel.
    static uint64_t DecodedBytesPerTexel(const FormatInfo& format);

    // With the GL context current; GL reports running out of memory as GL_OUT_OF_MEMORY.
    BlockVolume(const FormatInfo& format, GLsizei width, GLsizei height, GLsizei depth, GLsizei levels);
    ~BlockVolume(); // with the GL context current
    BlockVolume(const BlockVolume&) = delete;
    BlockVolume& operator=(const BlockVolume&) = delete;

    DecodedView ViewFor(DXGI_FORMAT viewFormat) const;

    // Blocks from data (client memory, or an offset into the bound pixel unpack buffer), packed
    // row after row and slice after slice, then decoded.
    void Write(GLint level, const VolumeRegion& region, const void* data, GLsizei size);
    // Blocks to data (client memory, or an offset into the bound pixel pack buffer), packed.
    void Read(GLint level, const VolumeRegion& region, GLsizei size, void* data) const;
    // Blocks of another volume of the same family to (x, y, z) of level, then decoded.
    void CopyFrom(const BlockVolume& source, GLint sourceLevel, const VolumeRegion& region, GLint level, GLint x,
                  GLint y, GLint z);

private:
    struct Decoded {
        const BlockDecoding* decoding;
        GLuint texture;
        std::vector<GLuint> blockViews; // per level, where the blocks decode as another format
    };

    GLuint BlocksOf(const Decoded& decoded, GLint level) const;
    void Decode(GLint level, const VolumeRegion& region);
    void DecodeLinearized(const Decoded& decoded, GLint level, const VolumeRegion& region, GLsizei sliceBytes);

    GLenum mBlockFormat;
    std::vector<GLuint> mLevels;
    std::vector<Decoded> mDecoded;
};

} // namespace d3d11::gl
