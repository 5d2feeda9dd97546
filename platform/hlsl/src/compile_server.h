// The compile servers: long-lived child processes, started as compiles need them, that run
// every compile of the program (glslang crashes and hangs on some sources, and a hostile one
// can take all memory). Each is forked from one starter process (server_starter.h) and runs
// one compile at a time, with caps: address space (outside sanitizer builds), resident memory,
// processor and wall time per compile, and the size of what it sends back (messages are cut at
// 64 KiB with a count of what was left out). Compiles from several threads at once each take a
// server of their own, up to a bound; a compile that breaks a cap, or whose server crashes,
// fails with the cause, and the next compile there gets a new server. Includes through a
// caller's handler are asked for over the connection and served here, in the calling process,
// so that no compile runs in it.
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

// Servers started from now on run path instead of the program's own executable: a program
// that links this compiler (the fuzzer, whose own build is instrumented, starts one built
// without the sanitizers).
void UseServerProgram(const std::string& path);

// Runs the servers' starter, and never returns, when this process was started as one.
void ServeIfStartedAsServer();

PreprocessResult PreprocessInServer(const std::string& source, const std::string& sourceName,
                                    const std::vector<Define>& defines, IncludeHandler* includes,
                                    const CompileOptions& options);

} // namespace hlsl
