// The stage inputs an entry point declares, read or not. shaderc legalises HLSL with passes
// that drop the inputs the entry point never reads, but Direct3D's input signature keeps every
// declared input in its register, and input layouts are checked against all of them; so the
// source goes through glslang once more, into SPIR-V without those passes.
#pragma once

#include <shaderc/shaderc.h>

#include <string>
#include <string_view>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

// The declared inputs of source that shaderc has compiled as a kind shader with options, at the
// locations that compile gave them; false when a step fails, which leaves inputs as they were.
bool ReflectDeclaredInputs(shaderc_compiler_t compiler, shaderc_compile_options_t options, std::string_view source,
                           const std::string& sourceName, const std::string& entryPoint, shaderc_shader_kind kind,
                           std::vector<SignatureElement>& inputs);

} // namespace hlsl
