// Images of float colours resized with D3DX11's filters, one axis at a time (the axis that
// shrinks most first, so that no pass holds more texels than the larger of the two images):
// NONE copies the overlap and leaves the rest transparent black, POINT takes the nearest texel,
// LINEAR the two nearest along each axis, TRIANGLE a tent as wide as the scale (every source
// texel contributes equally), BOX the mean of the texels under each destination texel (2 x 2
// when halving). Texels off an edge wrap, or mirror on the axes D3DX11_FILTER_MIRROR_U/V/W name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "texel_codec.h"

namespace d3dx11 {

struct FloatImage {
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    std::vector<Color> texels; // x fastest, then y, then z
};

// filter is a D3DX11_FILTER_FLAG combination; its low byte chooses the filter (the default and
// unknown values give fallback).
FloatImage Resize(const FloatImage& source, uint32_t width, uint32_t height, uint32_t depth, UINT filter,
                  UINT fallback);

} // namespace d3dx11
