// A decoded image as the texture will hold it: one format and every mip level, top row first;
// for arrays and cube maps every level of slice 0, then of slice 1 and on (Direct3D's
// subresource order), and for volumes each level's depth slices one after the other.
#pragma once

#include <dxgiformat.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx11 {

struct MipLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1; // depth slices, each rowPitch times the rows of the level
    uint32_t rowPitch = 0; // bytes from one row (of blocks, when compressed) to the next
    std::vector<uint8_t> bytes;
};

struct Image {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    std::vector<MipLevel> levels;
    uint32_t arraySize = 1; // slices; a cube map's faces are six of them per cube
    bool cube = false;
    bool volume = false;
    bool oneDimensional = false; // a 1D texture (or array): every level one texel high

    uint32_t MipCount() const { return static_cast<uint32_t>(levels.size()) / arraySize; }
    bool SingleImage() const { return arraySize == 1 && !volume; }
};

// Direct3D 11's largest 3D texture side and texture array.
constexpr uint32_t kMaxVolumeSide = 2048;
constexpr uint32_t kMaxArraySize = 2048;

// Direct3D 11's largest 2D texture side.
constexpr uint32_t kMaxTextureSide = 16384;

// The most memory the top level of a decoded image may take; its mip chain adds a third. Larger
// images are refused rather than left to exhaust memory: 16384 x 4096 texels at most. The
// fuzzer builds with a small limit, so that its runs stay fast.
#ifndef D3DX11_MAX_DECODED_BYTES
#define D3DX11_MAX_DECODED_BYTES (size_t {256} << 20)
#endif
constexpr size_t kMaxDecodedBytes = D3DX11_MAX_DECODED_BYTES;

// The most memory the float colours of one slice may take while it is resized, converted or
// given mip levels in them (16 bytes a texel: 8192 x 4096 texels at most).
constexpr size_t kMaxFilteredBytes = kMaxDecodedBytes * 2;

// The largest image file read: a DDS file of the largest image with its whole mip chain fits.
constexpr uint64_t kMaxImageFileBytes = kMaxDecodedBytes / 3 * 4 + 4096;

} // namespace d3dx11
