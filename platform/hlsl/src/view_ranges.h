// The parts of a view that GL cannot bind, applied by the translated shader instead. GL binds a
// volume's whole level as an image and attaches a volume's whole level as layers, while a
// Direct3D view may cover W slices FirstWSlice to FirstWSlice + WSize of it. So:
// - every access to a volume image (RWTexture3D) moves its z by the view's first W slice, and
//   one outside the view's WSize goes outside the image, where GL reads 0 and drops writes and
//   atomics, as Direct3D does outside a view; imageSize reports the view's WSize as its depth.
//   An ivec2 uniform (first, size) per image element carries the view's range;
// - a geometry shader's gl_Layer (SV_RenderTargetArrayIndex) is offset by the render targets'
//   first slice, and an index past their slice count picks their first slice, as Direct3D
//   renders an out-of-range index to slice 0 of the view; an ivec2 uniform (first, count)
//   carries the range. A pixel shader reading the index gets it unchanged through a varying
//   of its own when the program is linked with one (WithWrittenLayerLocation).
// Both uniforms start as (0, 2048), which changes nothing, until the device sets them.
#pragma once

#include <spirv_cross/spirv_cross_c.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/glsl_translation.h"

namespace hlsl {

struct VolumeImage {
    std::string glName; // the image uniform in the GLSL
    uint32_t arraySize = 1;
};

// Names the module's volume images by prefix and u# (so that the GLSL's calls can be found by
// name) before the compile, and lists them in shader.volumeImages.
std::vector<VolumeImage> NameVolumeImages(spvc_compiler compiler, spvc_resources resources, const std::string& prefix,
                                          GlslShader& shader);

// Makes every access to each volume image go through the range in its uniform
// VolumeRangeUniform(glName), an array of the image's size.
std::string ApplyVolumeRanges(const std::string& glsl, const std::vector<VolumeImage>& volumes);
std::string VolumeRangeUniform(const std::string& glName);

// A geometry shader's writes of gl_Layer through LayerRangeUniform(); unchanged (and
// writesLayer false) when it writes none.
std::string ApplyLayerRange(const std::string& glsl, bool& writesLayer);
// A pixel shader's reads of gl_Layer: the index as the geometry shader wrote it when both are
// compiled WithWrittenLayerLocation, else the layer less the first layer (an index that was past
// the targets' layers then reads 0); unchanged (and readsLayer false) when it reads none.
std::string ApplyLayerRead(const std::string& glsl, bool& readsLayer);
const char* LayerRangeUniform();

} // namespace hlsl
