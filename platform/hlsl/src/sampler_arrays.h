// GLSL has no separate samplers: SPIRV-Cross combines each texture with the SamplerState it is
// read with, which an element of an array of them (SamplerState pair[2] : register(s1)) cannot
// be. Direct3D 11 indexes such an array only with constants, so each element the shader reads
// becomes a sampler variable of its own at the element's s# register (s1 + index).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

// The module with its sampler arrays split into one variable per element read; unchanged when
// it has none. False, naming the array, when an element is chosen by a value the shader
// computes or the array is used other than through its elements.
bool SplitSamplerArrays(std::vector<uint32_t>& spirv, std::string& error);

} // namespace hlsl
