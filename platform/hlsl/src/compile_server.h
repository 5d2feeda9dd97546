// The compile server: one long-lived child process, started on the first compile, that runs
// every compile of the program (glslang crashes and hangs on some sources, and a hostile one
// can take all memory). It is a fresh start of the program's own executable that serves
// before main runs, with caps: address space (outside sanitizer builds), resident memory,
// processor and wall time per compile, and the size of what it sends back (messages are cut at
// 64 KiB with a count of what was left out). A compile that breaks a cap, or a server that
// crashes, fails that compile with the cause, and the next compile starts a new server.
// Includes through a caller's handler are asked for over the connection and served here, in
// the calling process, so that no compile runs in it.
#pragma once

#include <string>
#include <vector>

#include "compile_cache.h"
#include "hlsl/compiler.h"

namespace hlsl {

constexpr int kCompileSeconds = 20;
constexpr size_t kServerMemoryBytes = size_t(1) << 30;
constexpr size_t kMaxMessageBytes = 64u << 10;

// includesUsed receives every file the compile included, with a hash of its bytes.
CompileResult CompileInServer(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                              const std::string& profile, const std::vector<Define>& defines, IncludeHandler* includes,
                              const CompileOptions& options, std::vector<IncludeRecord>& includesUsed);

PreprocessResult PreprocessInServer(const std::string& source, const std::string& sourceName,
                                    const std::vector<Define>& defines, IncludeHandler* includes,
                                    const CompileOptions& options);

} // namespace hlsl
