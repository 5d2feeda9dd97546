// Shader-model checks that shaderc cannot make: it compiles every construct for every profile,
// so constructs beyond the profile's shader model are found in the SPIR-V it produced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "profile.h"

namespace hlsl {

// "file:line: error: ..." lines, one per construct the profile lacks, at its first use (with
// the file alone when the module carries no line markers). Empty when the module fits.
std::vector<std::string> FindConstructsBeyondProfile(const std::vector<uint32_t>& spirv, const Profile& profile,
                                                     const std::string& profileName, const std::string& sourceName);

} // namespace hlsl
