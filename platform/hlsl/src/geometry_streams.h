// Geometry shaders with several output streams. glslang's HLSL front end keeps one output
// stream per entry point: every Append writes the last stream parameter's outputs. So a
// geometry shader with two to four `inout PointStream<T>` parameters is compiled from a
// rewritten source with one stream of a structure that holds each stream's vertex and a
// stream number, set by each Append; the module is then rewritten so that each Append emits
// on its own stream (OpEmitStreamVertex) and each stream's outputs carry their Stream
// decoration, which SPIRV-Cross writes as GLSL's `layout(stream = n)`.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

struct StreamRewrite {
    bool rewritten = false; // false: the entry point has at most one stream parameter
    std::string source;
    std::string error; // non-empty when the streams cannot be compiled
};

// True when the source may hold several stream parameters, so that the rewrite is worth a
// preprocessing run.
bool MayHaveSeveralStreams(const std::string& source);

// The preprocessed source with the entry point's stream parameters merged into one.
// shaderModel5: multiple streams need gs_5_0, as in Direct3D.
StreamRewrite MergeStreamParameters(const std::string& preprocessed, const std::string& entryPoint, bool shaderModel5);

// The streams whose vertices write a built-in output, by the output's semantic ("SV_POSITION").
using BuiltInStreams = std::map<std::string, std::set<uint32_t>>;

// The module compiled from a merged source, with each emit on its stream; false with error
// when an emit's stream cannot be told. Built-in outputs, which the streams share, stay
// undecorated; builtIns says which streams write them.
bool SeparateStreams(std::vector<uint32_t>& spirv, BuiltInStreams& builtIns, std::string& error);

// The signature's built-in elements on each stream that writes them.
void AssignBuiltInStreams(const BuiltInStreams& builtIns, std::vector<SignatureElement>& outputs);

} // namespace hlsl
