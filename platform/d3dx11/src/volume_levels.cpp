#include "volume_levels.h"

#include <algorithm>

namespace d3dx11 {
namespace {

constexpr uint32_t kTexelBytes = 4;

MipLevel EmptyLevel(uint32_t width, uint32_t height, uint32_t depth)
{
    MipLevel level;
    level.width = width;
    level.height = height;
    level.depth = depth;
    level.rowPitch = width * kTexelBytes;
    level.bytes.resize(static_cast<size_t>(level.rowPitch) * height * depth);
    return level;
}

size_t TexelAt(const MipLevel& level, uint32_t x, uint32_t y, uint32_t z)
{
    return (static_cast<size_t>(z) * level.height + y) * level.rowPitch + static_cast<size_t>(x) * kTexelBytes;
}

// The source texels [first, last] along one axis that level texel i averages.
struct Span {
    uint32_t first;
    uint32_t last;
};

Span HalvedSpan(uint32_t i, uint32_t size, uint32_t sourceSize)
{
    const uint32_t first = std::min(i * 2, sourceSize - 1);
    return {first, i == size - 1 ? sourceSize - 1 : first + 1};
}

MipLevel HalveVolume(const MipLevel& source)
{
    MipLevel level = EmptyLevel(std::max(1u, source.width / 2), std::max(1u, source.height / 2),
                                std::max(1u, source.depth / 2));
    for (uint32_t z = 0; z < level.depth; ++z) {
        const Span zs = HalvedSpan(z, level.depth, source.depth);
        for (uint32_t y = 0; y < level.height; ++y) {
            const Span ys = HalvedSpan(y, level.height, source.height);
            for (uint32_t x = 0; x < level.width; ++x) {
                const Span xs = HalvedSpan(x, level.width, source.width);
                uint32_t sum[kTexelBytes] = {};
                uint32_t count = 0;
                for (uint32_t sz = zs.first; sz <= zs.last; ++sz)
                    for (uint32_t sy = ys.first; sy <= ys.last; ++sy)
                        for (uint32_t sx = xs.first; sx <= xs.last; ++sx, ++count)
                            for (uint32_t c = 0; c < kTexelBytes; ++c)
                                sum[c] += source.bytes[TexelAt(source, sx, sy, sz) + c];
                for (uint32_t c = 0; c < kTexelBytes; ++c)
                    level.bytes[TexelAt(level, x, y, z) + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
            }
        }
    }
    return level;
}

} // namespace

void GenerateVolumeMipChain(std::vector<MipLevel>& levels)
{
    while (levels.back().width > 1 || levels.back().height > 1 || levels.back().depth > 1)
        levels.push_back(HalveVolume(levels.back()));
}

} // namespace d3dx11
