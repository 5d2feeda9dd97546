// One slice's mip chain (a volume's, over its depth too) made again in float colours: resized to
// a new top level with the load's Filter, converted to another format, and completed with
// levels made by the MipFilter. Colours are filtered as light: an sRGB source (its format, or
// D3DX11_FILTER_SRGB_IN in Filter) is decoded to linear values and an sRGB target
// (D3DX11_FILTER_SRGB_OUT) encoded back.
#pragma once

#include <windows.h>

#include <vector>

#include "image.h"

namespace d3dx11 {

struct SliceConversion {
    DXGI_FORMAT from = DXGI_FORMAT_UNKNOWN;
    DXGI_FORMAT to = DXGI_FORMAT_UNKNOWN;
    bool resize = false; // to width x height x depth, from the stored top level
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t levels = 1; // levels wanted; stored levels past the top are kept unless resized
    UINT filter = 0;
    UINT mipFilter = 0;
};

// stored's formats are ones the texel codec decodes, and conversion.to one it encodes.
std::vector<MipLevel> ConvertSlice(const std::vector<MipLevel>& stored, const SliceConversion& conversion);

} // namespace d3dx11
