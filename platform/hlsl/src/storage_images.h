// Typed unordered-access views in GL: glslang gives every RWTexture a format from its element
// type (float4 -> rgba32f), but a GL image declared with a format only works on textures of
// that size class, while Direct3D stores into a UAV of any format. Images a shader only stores
// into become format-less and write-only, so GL converts to the bound texture's format as
// Direct3D does; images it reads keep their format, as Direct3D 11 reads typed UAVs only in
// 32-bit single-channel formats.
#pragma once

#include <cstdint>
#include <vector>

namespace hlsl {

struct StoreOnlyImages {
    std::vector<uint32_t> spirv; // the module with those images' types format-less
    std::vector<uint32_t> variables; // the variables to decorate NonReadable
};

StoreOnlyImages MakeStoreOnlyImagesFormatless(const std::vector<uint32_t>& spirv);

} // namespace hlsl
