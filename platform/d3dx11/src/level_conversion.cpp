#include "level_conversion.h"

#include <d3dx11tex.h>

#include <algorithm>

#include "resample.h"
#include "texel_codec.h"

namespace d3dx11 {
namespace {

bool Flagged(UINT filter, UINT flag)
{
    return filter != D3DX11_DEFAULT && (filter & flag) == flag;
}

FloatImage Decode(DXGI_FORMAT format, const MipLevel& level, bool srgb)
{
    FloatImage image;
    image.width = level.width;
    image.height = level.height;
    image.depth = level.depth;
    image.texels = DecodeLevel(format, level);
    if (srgb)
        for (Color& texel : image.texels)
            for (int c = 0; c < 3; ++c)
                texel[c] = SrgbToLinear(texel[c]);
    return image;
}

MipLevel Encode(DXGI_FORMAT format, FloatImage image, bool srgb)
{
    if (srgb)
        for (Color& texel : image.texels)
            for (int c = 0; c < 3; ++c)
                texel[c] = LinearToSrgb(texel[c]);
    return EncodeLevel(format, image.texels, image.width, image.height, image.depth);
}

} // namespace

std::vector<MipLevel> ConvertSlice(const std::vector<MipLevel>& stored, const SliceConversion& conversion)
{
    const bool srgbIn = IsSrgbFormat(conversion.from) || Flagged(conversion.filter, D3DX11_FILTER_SRGB_IN);
    const bool srgbOut = IsSrgbFormat(conversion.to) || Flagged(conversion.filter, D3DX11_FILTER_SRGB_OUT);
    const bool same = conversion.from == conversion.to;
    const size_t kept = conversion.resize ? 0 : std::min<size_t>(stored.size(), conversion.levels);
    std::vector<MipLevel> levels;
    FloatImage previous;
    for (uint32_t k = 0; k < conversion.levels; ++k) {
        const bool last = k + 1 == conversion.levels;
        if (k < kept) {
            // A stored level in the same format is kept byte for byte; it is decoded only when
            // the next level is made from it.
            const bool madeFrom = !last && k + 1 >= kept;
            if (!same || madeFrom)
                previous = Decode(conversion.from, stored[k], srgbIn);
            levels.push_back(same ? stored[k] : Encode(conversion.to, previous, srgbOut));
            continue;
        }
        if (k == 0) {
            previous = Resize(Decode(conversion.from, stored[0], srgbIn), conversion.width, conversion.height,
                              conversion.depth, conversion.filter, D3DX11_FILTER_TRIANGLE);
        } else {
            previous = Resize(previous, std::max(1u, previous.width / 2), std::max(1u, previous.height / 2),
                              std::max(1u, previous.depth / 2), conversion.mipFilter, D3DX11_FILTER_BOX);
        }
        levels.push_back(Encode(conversion.to, previous, srgbOut));
    }
    return levels;
}

} // namespace d3dx11
