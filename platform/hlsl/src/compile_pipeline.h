// The whole compile, in the process that calls it: shaderc, the shader-model and limit
// checks, reflection, translation to GLSL and the declared-input pass. Only the compile server
// calls these; the public calls send their work there.
#pragma once

#include <string>
#include <vector>

#include "hlsl/compiler.h"

namespace hlsl {

// concurrentIncludes, when given, opens the same includes as includes and may be called from
// another thread: the declared-input pass then runs beside the main compile.
CompileResult CompileHere(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                          const std::string& profile, const std::vector<Define>& defines, IncludeHandler* includes,
                          const CompileOptions& options, IncludeHandler* concurrentIncludes);

PreprocessResult PreprocessHere(const std::string& source, const std::string& sourceName,
                                const std::vector<Define>& defines, IncludeHandler* includes,
                                const CompileOptions& options);

} // namespace hlsl
