// A decoded image as the texture will hold it: one format and every mip level, top row first.
#pragma once

#include <dxgiformat.h>

#include <cstdint>
#include <vector>

namespace d3dx11 {

struct MipLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowPitch = 0;  // bytes from one row (of blocks, when compressed) to the next
    std::vector<uint8_t> bytes;
};

struct Image {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    std::vector<MipLevel> levels;
};

// Direct3D 11's largest 2D texture side.
constexpr uint32_t kMaxTextureSide = 16384;

} // namespace d3dx11
