// What D3DX11_IMAGE_LOAD_INFO asks of a load: size (every slice resampled with the chosen filter),
// first mip level and number of levels (made with the mip filter), usage, bindings, CPU access,
// misc flags and format (any the texel codec decodes into any it encodes), applied to an image as
// its file stores it. Cube maps keep D3D11_RESOURCE_MISC_TEXTURECUBE and square faces.
#pragma once

#include <d3dx11.h>

#include <string>

#include "image.h"
#include "image_decoder.h"

namespace d3dx11 {

// desc describes a volume too (its ArraySize 1), with the depth in the image's levels.
struct TextureContents {
    D3D11_TEXTURE2D_DESC desc = {};
    Image image;
};

// The image information of an image as its file stores it.
D3DX11_IMAGE_INFO DescribeStoredImage(const Image& stored, ImageFile kind);

// The texture made from stored with info (null: every default). False with a reason naming the
// field when the information asks for what this loader does not do.
bool ApplyLoadInfo(Image stored, ImageFile kind, const D3DX11_IMAGE_LOAD_INFO* info, TextureContents& texture,
                   std::string& error);

} // namespace d3dx11
