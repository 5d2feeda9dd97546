// What each DXGI format is on GL: texture storage, pixel transfer, vertex attribute, and the
// facts validation needs (family, depth, compression, component kind).
#pragma once

#include <dxgiformat.h>
#include <epoxy/gl.h>

#include <cstdint>

namespace d3d11::gl {

enum class ComponentKind : uint8_t { Float, UInt, SInt };

struct FormatInfo {
    DXGI_FORMAT format;
    DXGI_FORMAT family; // the TYPELESS format of its group; the format itself when it has none
    GLenum internalFormat; // 0: no texture of this format
    GLenum pixelFormat; // upload and readback; 0 for compressed formats
    GLenum pixelType;
    uint32_t bytes; // per pixel, or per 4x4 block when compressed
    bool compressed;
    bool depth;
    bool stencil;
    bool renderable;
    bool typeless;
    // As a vertex attribute (components 0: not a vertex format).
    GLint components;
    GLenum attributeType;
    GLboolean normalized;
    ComponentKind kind;
};

// Null for formats this implementation does not know.
const FormatInfo* FindFormat(DXGI_FORMAT format);

// The GL storage for a resource (or a view of one) of this format; typeless depth families
// store depth when the resource is bound as a depth-stencil, and their colour views read it.
GLenum StorageFormat(const FormatInfo& info, bool depthStencilBinding);

// The pixel-transfer format for uploads into and readbacks from that storage: depth storage
// transfers depth whatever the typeless family's colour transfer is.
GLenum TransferFormat(const FormatInfo& info, GLenum storageFormat);

// Whether a view of viewFormat may be made of a resource of resourceFormat.
bool ViewFormatCompatible(DXGI_FORMAT resourceFormat, DXGI_FORMAT viewFormat);

struct SubresourceLayout {
    uint32_t width;
    uint32_t height;
    uint32_t rowPitch; // bytes per row of pixels, or per row of blocks
    uint32_t rowCount;
    uint64_t size;
};

SubresourceLayout LayoutOfLevel(const FormatInfo& info, uint32_t width, uint32_t height, uint32_t level);

// Compressed formats are written and copied in whole blocks: a box edge lies on a block edge or
// on the level's edge.
bool BlockAligned(const FormatInfo& info, uint32_t value, uint32_t levelExtent);

} // namespace d3d11::gl
