// One glslang run that gives both the compiled module and the stage inputs an entry point
// declares, read or not. shaderc legalises HLSL with passes that drop the inputs the entry point
// never reads, but Direct3D's input signature keeps every declared input in its register, and
// input layouts are checked against all of them. So the source is preprocessed by shaderc when
// it has directives or defines (its includes and macros), parsed by glslang with shaderc's
// settings into SPIR-V without those passes, where the declared inputs are read, and then
// legalised as shaderc legalises it.
#pragma once

#include <shaderc/shaderc.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

struct DeclaredCompile {
    bool inputsFound = false; // inputs holds the declared inputs
    std::vector<SignatureElement> inputs;
    // The legalised module, the one shaderc gives for these options. Empty when any step failed
    // or said anything (a warning, a missing entry point).
    std::vector<uint32_t> spirv;
    // The legalised module when glslang or the preprocessor said something and the module
    // holds a comparison gather, whose Bias operand shaderc's own run refuses.
    std::vector<uint32_t> gatherSpirv;
    // When glslang refused the source as given, with no preprocessing of ours in between: its
    // messages as shaderc words them, so that shaderc need not compile the source again.
    bool refused = false;
    std::string messages;
    // The text glslang read, preprocessed; empty when preprocessing failed.
    std::string text;
};

// Compiles source as a kind shader with options (their includes and defines; hasDefines says
// whether there are any), which also name the texture, sampler and unordered-access binding
// bases shaderc is given; warningsAreErrors is the one they hold.
DeclaredCompile CompileDeclaringInputs(shaderc_compiler_t compiler, shaderc_compile_options_t options, bool hasDefines,
                                       bool warningsAreErrors, std::string_view source, const std::string& sourceName,
                                       const std::string& entryPoint, shaderc_shader_kind kind);

// The legalised module of source with line markers, as shaderc's run with them gives it, for the
// messages that name lines where shaderc refuses the module (a comparison gather's Bias operand);
// empty when any step failed.
std::vector<uint32_t> CompileWithLineMarkers(shaderc_compiler_t compiler, shaderc_compile_options_t options,
                                             bool hasDefines, std::string_view source, const std::string& sourceName,
                                             const std::string& entryPoint, shaderc_shader_kind kind);

} // namespace hlsl
