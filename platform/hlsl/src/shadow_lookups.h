// Two comparison lookups SPIRV-Cross writes in a form GLSL 4.50 lacks: on a 1D shadow sampler it
// packs the coordinate and the reference into a vec2 where GLSL takes a vec3 (the reference in
// z), and for SampleCmpLevelZero on a cube-map array it writes textureGrad with zero gradients,
// which GLSL does not have for samplerCubeArrayShadow. Each such call goes through a macro
// defined after the leading directives that makes the call GLSL has (the cube-map array one
// through GL_EXT_texture_shadow_lod's textureLod where the driver offers it, else texture(),
// whose level comes from the derivatives).
#pragma once

#include <string>

namespace hlsl {

std::string RewriteShadowLookups(const std::string& glsl);

} // namespace hlsl
