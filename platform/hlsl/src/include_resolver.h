// #include for the compiler: a file is looked for next to the file that includes it. Backslashes
// separate folders, as in the Windows paths that shader sources are written with.
#pragma once

#include <shaderc/shaderc.h>

#include <string>

#include "hlsl/bytecode.h"

namespace hlsl {

// The path with every backslash turned into a slash.
std::string ToPortablePath(const std::string& path);

// A handler that opens nothing: #include fails with a message saying no handler was given.
IncludeHandler* RefusingIncludes();

// Installs the resolver on options: handler's, or without one the search next to the including
// file.
void InstallIncludeResolver(shaderc_compile_options_t options, IncludeHandler* handler);

} // namespace hlsl
