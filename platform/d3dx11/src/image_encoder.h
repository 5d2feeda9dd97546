// Images into files' bytes for D3DX11SaveTextureToFile: PNG, JPEG and BMP of the top level of the
// first slice of an image of any format the texel codec decodes (as 8-bit colour), DDS of every
// slice and level of any format the loader reads.
#pragma once

#include <d3dx11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace d3dx11 {

bool EncodeImage(D3DX11_IMAGE_FILE_FORMAT format, const Image& image, std::vector<uint8_t>& bytes, std::string& error);

// The top level of the first slice (of a volume, its first depth slice) as R8G8B8A8 texels,
// rows packed.
bool TopLevelAsRgba(const Image& image, std::vector<uint8_t>& rgba, std::string& error);

bool EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& bytes,
               std::string& error);
bool EncodeJpeg(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& bytes,
                std::string& error);

} // namespace d3dx11
