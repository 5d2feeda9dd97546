// GLSL has no separate samplers: SPIRV-Cross combines each texture with the SamplerState it is
// read with, which an element of an array of them (SamplerState pair[2] : register(s1)) cannot
// be. So each element the shader reads becomes a sampler variable of its own at the element's
// s# register (s1 + index). An element chosen by a value the shader computes (a variable, a
// loop not unrolled) reads every element: each texture read through it is taken once per
// element, in the same place, and the index selects among the results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

// The module with its sampler arrays split into one variable per element read; unchanged when
// it has none. False, naming the array, when the array is used other than through its
// elements, or an element chosen by a computed index other than to read a texture.
bool SplitSamplerArrays(std::vector<uint32_t>& spirv, std::string& error);

} // namespace hlsl
