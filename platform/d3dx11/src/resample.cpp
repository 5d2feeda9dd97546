#include "resample.h"

#include <d3dx11tex.h>

#include <algorithm>
#include <cmath>

namespace d3dx11 {
namespace {

struct Tap {
    uint32_t index;
    float weight;
};

uint32_t Address(int64_t j, uint32_t size, bool mirror)
{
    const int64_t n = size;
    if (!mirror)
        return static_cast<uint32_t>(((j % n) + n) % n);
    const int64_t m = ((j % (2 * n)) + 2 * n) % (2 * n);
    return static_cast<uint32_t>(m < n ? m : 2 * n - 1 - m);
}

// The source texels, with their weights summing to 1, of each destination texel along one axis.
std::vector<std::vector<Tap>> AxisTaps(uint32_t sourceSize, uint32_t size, UINT kind, bool mirror)
{
    std::vector<std::vector<Tap>> taps(size);
    const double scale = static_cast<double>(sourceSize) / size;
    for (uint32_t i = 0; i < size; ++i) {
        std::vector<Tap>& out = taps[i];
        const double centre = (i + 0.5) * scale - 0.5;
        if (kind == D3DX11_FILTER_POINT) {
            out.push_back({std::min(static_cast<uint32_t>(uint64_t {i} * sourceSize / size), sourceSize - 1), 1});
            continue;
        }
        if (kind == D3DX11_FILTER_LINEAR) {
            const double low = std::floor(centre);
            const float share = static_cast<float>(centre - low);
            out.push_back({Address(static_cast<int64_t>(low), sourceSize, mirror), 1 - share});
            out.push_back({Address(static_cast<int64_t>(low) + 1, sourceSize, mirror), share});
            continue;
        }
        const bool box = kind == D3DX11_FILTER_BOX;
        const double radius = box ? std::max(0.5, scale / 2) : std::max(1.0, scale);
        float total = 0;
        for (int64_t j = static_cast<int64_t>(std::ceil(centre - radius)); j <= static_cast<int64_t>(centre + radius);
             ++j) {
            const double distance = std::fabs(static_cast<double>(j) - centre);
            float weight;
            if (box)
                weight = distance < radius - 1e-6 ? 1.0f : distance <= radius + 1e-6 ? 0.5f : 0.0f;
            else
                weight = static_cast<float>(1 - distance / radius);
            if (weight <= 0)
                continue;
            out.push_back({Address(j, sourceSize, mirror), weight});
            total += weight;
        }
        for (Tap& tap : out)
            tap.weight /= total;
    }
    return taps;
}

// One pass along axis (0 x, 1 y, 2 z) to size texels.
FloatImage ResizeAxis(const FloatImage& source, int axis, uint32_t size, UINT kind, bool mirror)
{
    const uint32_t sizes[3] = {source.width, source.height, source.depth};
    if (sizes[axis] == size)
        return source;
    const std::vector<std::vector<Tap>> taps = AxisTaps(sizes[axis], size, kind, mirror);
    FloatImage out;
    out.width = axis == 0 ? size : source.width;
    out.height = axis == 1 ? size : source.height;
    out.depth = axis == 2 ? size : source.depth;
    out.texels.resize(static_cast<size_t>(out.width) * out.height * out.depth);
    const size_t strides[3] = {1, source.width, static_cast<size_t>(source.width) * source.height};
    size_t t = 0;
    for (uint32_t z = 0; z < out.depth; ++z)
        for (uint32_t y = 0; y < out.height; ++y)
            for (uint32_t x = 0; x < out.width; ++x, ++t) {
                const uint32_t at[3] = {x, y, z};
                size_t base = 0;
                for (int a = 0; a < 3; ++a)
                    base += a == axis ? 0 : at[a] * strides[a];
                Color sum = {0, 0, 0, 0};
                for (const Tap& tap : taps[at[axis]]) {
                    const Color& texel = source.texels[base + tap.index * strides[axis]];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += texel[c] * tap.weight;
                }
                out.texels[t] = sum;
            }
    return out;
}

FloatImage Overlap(const FloatImage& source, uint32_t width, uint32_t height, uint32_t depth)
{
    FloatImage out;
    out.width = width;
    out.height = height;
    out.depth = depth;
    out.texels.assign(static_cast<size_t>(width) * height * depth, Color {0, 0, 0, 0});
    for (uint32_t z = 0; z < std::min(depth, source.depth); ++z)
        for (uint32_t y = 0; y < std::min(height, source.height); ++y)
            std::copy_n(&source.texels[(static_cast<size_t>(z) * source.height + y) * source.width],
                        std::min(width, source.width), &out.texels[(static_cast<size_t>(z) * height + y) * width]);
    return out;
}

} // namespace

FloatImage Resize(const FloatImage& source, uint32_t width, uint32_t height, uint32_t depth, UINT filter, UINT fallback)
{
    UINT kind = filter & 0xFF;
    if (filter == D3DX11_DEFAULT || kind < D3DX11_FILTER_NONE || kind > D3DX11_FILTER_BOX)
        kind = fallback;
    if (kind == D3DX11_FILTER_NONE)
        return Overlap(source, width, height, depth);
    const uint32_t sizes[3] = {width, height, depth};
    const uint32_t from[3] = {source.width, source.height, source.depth};
    const UINT flags = filter == D3DX11_DEFAULT ? 0 : filter;
    const bool mirror[3] = {(flags & D3DX11_FILTER_MIRROR_U) != 0, (flags & D3DX11_FILTER_MIRROR_V) != 0,
                            (flags & D3DX11_FILTER_MIRROR_W) != 0};
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) {
        return static_cast<double>(sizes[a]) / from[a] < static_cast<double>(sizes[b]) / from[b];
    });
    FloatImage image = source;
    for (int axis : order)
        image = ResizeAxis(image, axis, sizes[axis], kind, mirror[axis]);
    return image;
}

} // namespace d3dx11
