// The whole compile, in the process that calls it: shaderc, the shader-model and limit
// checks, reflection, translation to GLSL and the declared inputs. Only the compile server
// calls these; the public calls send their work there.
#pragma once

#include <string>
#include <vector>

#include "hlsl/compiler.h"

namespace hlsl {

CompileResult CompileHere(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                          const std::string& profile, const std::vector<Define>& defines, IncludeHandler* includes,
                          const CompileOptions& options);

PreprocessResult PreprocessHere(const std::string& source, const std::string& sourceName,
                                const std::vector<Define>& defines, IncludeHandler* includes,
                                const CompileOptions& options);

} // namespace hlsl
