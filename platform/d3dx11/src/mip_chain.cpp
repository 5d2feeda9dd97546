#include "mip_chain.h"

#include <algorithm>

namespace d3dx11 {
namespace {

constexpr uint32_t kPixelBytes = 4;

// The source rows (or columns) that texel i of a level levelSize long averages: two, one when
// the source is one texel long, or three at the end of an odd source.
struct Span {
    uint32_t first;
    uint32_t count;
};

Span SourceSpan(uint32_t i, uint32_t levelSize, uint32_t sourceSize)
{
    const uint32_t first = std::min(i * 2, sourceSize - 1);
    const uint32_t last = i == levelSize - 1 ? sourceSize - 1 : first + 1;
    return {first, last - first + 1};
}

void AverageTexel(const MipLevel& source, Span rows, Span columns, uint8_t* texel)
{
    const uint32_t count = rows.count * columns.count;
    for (uint32_t c = 0; c < kPixelBytes; ++c) {
        uint32_t sum = 0;
        for (uint32_t sy = rows.first; sy < rows.first + rows.count; ++sy)
            for (uint32_t sx = columns.first; sx < columns.first + columns.count; ++sx)
                sum += source.bytes[static_cast<size_t>(sy) * source.rowPitch + sx * kPixelBytes + c];
        texel[c] = static_cast<uint8_t>((sum + count / 2) / count);
    }
}

MipLevel HalveLevel(const MipLevel& source)
{
    MipLevel level;
    level.width = std::max(1u, source.width / 2);
    level.height = std::max(1u, source.height / 2);
    level.rowPitch = level.width * kPixelBytes;
    level.bytes.resize(static_cast<size_t>(level.rowPitch) * level.height);
    for (uint32_t y = 0; y < level.height; ++y) {
        const Span rows = SourceSpan(y, level.height, source.height);
        const uint8_t* top = source.bytes.data() + static_cast<size_t>(rows.first) * source.rowPitch;
        uint8_t* out = level.bytes.data() + static_cast<size_t>(y) * level.rowPitch;
        uint32_t x = 0;
        // Every texel but the last of a row of two-row spans averages a 2 x 2 block, as
        // AverageTexel would.
        if (rows.count == 2 && source.width >= 2) {
            for (; x + 1 < level.width; ++x) {
                const uint8_t* upper = top + static_cast<size_t>(x) * 2 * kPixelBytes;
                const uint8_t* lower = upper + source.rowPitch;
                uint8_t* texel = out + static_cast<size_t>(x) * kPixelBytes;
                for (uint32_t c = 0; c < kPixelBytes; ++c)
                    texel[c] = static_cast<uint8_t>(
                        (upper[c] + upper[c + kPixelBytes] + lower[c] + lower[c + kPixelBytes] + 2) / 4);
            }
        }
        for (; x < level.width; ++x)
            AverageTexel(source, rows, SourceSpan(x, level.width, source.width), out + x * kPixelBytes);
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
