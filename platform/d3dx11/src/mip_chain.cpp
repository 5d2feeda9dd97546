#include "mip_chain.h"

#include <algorithm>

namespace d3dx11 {
namespace {

constexpr uint32_t kPixelBytes = 4;

MipLevel HalveLevel(const MipLevel& source)
{
    MipLevel level;
    level.width = std::max(1u, source.width / 2);
    level.height = std::max(1u, source.height / 2);
    level.rowPitch = level.width * kPixelBytes;
    level.bytes.resize(static_cast<size_t>(level.rowPitch) * level.height);
    for (uint32_t y = 0; y < level.height; ++y) {
        // The source rows and columns this texel averages: two, or three at an odd edge.
        const uint32_t y0 = std::min(y * 2, source.height - 1);
        const uint32_t y1 = (y == level.height - 1) ? source.height - 1 : y0 + 1;
        for (uint32_t x = 0; x < level.width; ++x) {
            const uint32_t x0 = std::min(x * 2, source.width - 1);
            const uint32_t x1 = (x == level.width - 1) ? source.width - 1 : x0 + 1;
            for (uint32_t c = 0; c < kPixelBytes; ++c) {
                uint32_t sum = 0;
                uint32_t count = 0;
                for (uint32_t sy = y0; sy <= y1; ++sy)
                    for (uint32_t sx = x0; sx <= x1; ++sx) {
                        sum += source.bytes[static_cast<size_t>(sy) * source.rowPitch + sx * kPixelBytes + c];
                        ++count;
                    }
                level.bytes[static_cast<size_t>(y) * level.rowPitch + x * kPixelBytes + c] = static_cast<uint8_t>(
                    (sum + count / 2) / count);
            }
        }
    }
    return level;
}

} // namespace

void GenerateMipChain(Image& image)
{
    while (image.levels.back().width > 1 || image.levels.back().height > 1)
        image.levels.push_back(HalveLevel(image.levels.back()));
}

} // namespace d3dx11
