// #include for the compiler: through an include handler, or else a file looked for next to the
// file that includes it (backslashes separate folders, as in the Windows paths that shader
// sources are written with). Nesting and the bytes included are capped per compile, so a file
// that includes itself or a device such as /dev/zero ends as a failed include with a message.
#pragma once

#include <shaderc/shaderc.h>

#include <string>

#include "hlsl/compiler.h"

namespace hlsl {

constexpr int kMaxIncludeDepth = 32;
constexpr size_t kMaxIncludedBytes = 16u << 20;

// The path with every backslash turned into a slash.
std::string ToPortablePath(const std::string& path);

// A handler that opens nothing: #include fails with a message saying no handler was given.
IncludeHandler* RefusingIncludes();

// The search next to the including file (or an absolute path), through velmora_files.
class FileSearchIncludes final : public IncludeHandler {
public:
    bool Open(bool systemInclude, const std::string& name, const std::string& includingFile,
              std::string& content) override;
    // The path of the file: next to the including file, unless name is absolute.
    std::string CompiledName(const std::string& name, const std::string& includingFile) override;
};

// The includes of one shaderc run: the handler and what has been included so far. It must
// outlive the options it is installed on.
class IncludeSession {
public:
    explicit IncludeSession(IncludeHandler& handler) : mpHandler(&handler) {}

    void Install(shaderc_compile_options_t options);

private:
    static shaderc_include_result* Resolve(void* session, const char* requested, int type, const char* requesting,
                                           size_t depth);
    static void Release(void* session, shaderc_include_result* result);
    bool Open(const std::string& requested, bool system, const std::string& requesting, size_t depth, std::string& name,
              std::string& content);

    IncludeHandler* mpHandler;
    size_t mIncludedBytes = 0;
};

} // namespace hlsl
