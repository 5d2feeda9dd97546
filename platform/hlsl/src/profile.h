// Compile profiles ("vs_4_0", "hs_5_0", ...): the stage and the shader model they name.
#pragma once

#include <optional>
#include <string>

#include "hlsl/bytecode.h"

namespace hlsl {

struct Profile {
    Stage stage = Stage::Vertex;
    int major = 4;
    int minor = 0;
};

// The profile, or nothing with a reason in error (hull and domain shaders exist only from model 5).
std::optional<Profile> ParseProfile(const std::string& name, std::string& error);

} // namespace hlsl
