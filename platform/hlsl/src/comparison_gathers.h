// glslang's HLSL front end gives each comparison gather (GatherCmp and its Red... forms) a Bias
// image operand, which SPIR-V allows only on implicit-LOD lookups, so its own validator refuses
// the module. A gather takes no bias, so the operand goes before the module is legalised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

// Drops the Bias operand (and its mask bit) of every OpImageDrefGather; true if any had one.
bool DropComparisonGatherBias(std::vector<uint32_t>& spirv);

// shaderc's messages of a failed compile without its refusal of that operand; true when the
// refusal was there and nothing left is an error (what is left are the warnings).
bool WithoutGatherBiasRefusal(std::string& messages);

} // namespace hlsl
