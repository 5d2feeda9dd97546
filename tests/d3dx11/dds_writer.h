// Small DDS files for tests, written from a shape and a function that gives each texel: cube
// maps by the legacy header's face flags, arrays and volumes with or without the DX10 header,
// 1D textures and arrays with it,
// 32-bit RGBA texels (R8G8B8A8_UNORM, or its sRGB form), every slice's mip chain in the file's
// order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace dds_test {

struct DdsShape {
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1; // volumes only
    uint32_t mipCount = 1;
    uint32_t arraySize = 1; // DX10 files only; cubes count cubes, not faces
    bool cube = false;
    bool volume = false;
    bool dx10 = false;
    bool oneDimensional = false; // DX10 files only; height 1
    uint32_t dxgiFormat = 28; // DX10 files only: R8G8B8A8_UNORM or another 32-bit RGBA layout
};

using Texel = std::array<uint8_t, 4>;
// The texel at (x, y, z) of a mip level of a slice (a face, for cube maps).
using TexelOf = std::function<Texel(uint32_t slice, uint32_t level, uint32_t x, uint32_t y, uint32_t z)>;

inline void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> WriteDds(const DdsShape& shape, const TexelOf& texel)
{
    std::vector<uint8_t> bytes = {'D', 'D', 'S', ' '};
    const bool mips = shape.mipCount > 1;
    PutU32(bytes, 124);
    PutU32(bytes, 0x1 | 0x2 | 0x4 | 0x1000 | (mips ? 0x20000 : 0) | (shape.volume ? 0x800000 : 0));
    PutU32(bytes, shape.height);
    PutU32(bytes, shape.width);
    PutU32(bytes, 0);
    PutU32(bytes, shape.volume ? shape.depth : 0);
    PutU32(bytes, shape.mipCount);
    for (int i = 0; i < 11; ++i)
        PutU32(bytes, 0);
    PutU32(bytes, 32);
    if (shape.dx10) {
        PutU32(bytes, 0x4);
        PutU32(bytes, 0x30315844); // "DX10"
        for (int i = 0; i < 5; ++i)
            PutU32(bytes, 0);
    } else {
        PutU32(bytes, 0x40 | 0x1);
        PutU32(bytes, 0);
        PutU32(bytes, 32);
        PutU32(bytes, 0x000000FF);
        PutU32(bytes, 0x0000FF00);
        PutU32(bytes, 0x00FF0000);
        PutU32(bytes, 0xFF000000);
    }
    const bool complex = mips || shape.cube || shape.volume;
    PutU32(bytes, 0x1000 | (complex ? 0x8 : 0) | (mips ? 0x400000 : 0));
    PutU32(bytes, (shape.cube ? 0x200 | 0xFC00 : 0) | (shape.volume ? 0x200000 : 0));
    for (int i = 0; i < 3; ++i)
        PutU32(bytes, 0);
    uint32_t slices = shape.cube ? 6 : 1;
    if (shape.dx10) {
        PutU32(bytes, shape.dxgiFormat);
        PutU32(bytes, shape.volume ? 4 : shape.oneDimensional ? 2 : 3);
        PutU32(bytes, shape.cube ? 0x4 : 0);
        PutU32(bytes, shape.arraySize);
        PutU32(bytes, 0);
        slices *= shape.arraySize;
    }
    for (uint32_t slice = 0; slice < slices; ++slice) {
        for (uint32_t level = 0; level < shape.mipCount; ++level) {
            const uint32_t width = std::max(1u, shape.width >> level);
            const uint32_t height = std::max(1u, shape.height >> level);
            const uint32_t depth = shape.volume ? std::max(1u, shape.depth >> level) : 1;
            for (uint32_t z = 0; z < depth; ++z)
                for (uint32_t y = 0; y < height; ++y)
                    for (uint32_t x = 0; x < width; ++x) {
                        const Texel value = texel(slice, level, x, y, z);
                        bytes.insert(bytes.end(), value.begin(), value.end());
                    }
        }
    }
    return bytes;
}

} // namespace dds_test
