// The compiler's public calls: every compile and preprocess runs in the compile server, and a
// successful compile is kept in the shader cache.
#include "hlsl/compiler.h"

#include "compile_cache.h"
#include "compile_server.h"
#include "include_resolver.h"
#include "regular_file.h"

namespace hlsl {
namespace {

// Shader sources larger than this are refused: no real shader comes near it.
constexpr size_t kMaxSourceBytes = 8u << 20;

} // namespace

CompileResult CompileSource(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                            const std::string& profile, const std::vector<Define>& defines, IncludeHandler* includes,
                            const CompileOptions& options)
{
    const std::string folder = ShaderCacheFolder();
    const CacheRequest request {source, sourceName, entryPoint, profile, defines, options, includes != nullptr};
    FileSearchIncludes search;
    IncludeHandler& replay = includes                           ? *includes
                             : options.searchIncludesNextToFile ? static_cast<IncludeHandler&>(search)
                                                                : *RefusingIncludes();
    CompileResult result;
    if (!folder.empty() && FindCachedCompile(folder, request, replay, result))
        return result;
    std::vector<IncludeRecord> includesUsed;
    result = CompileInServer(source, sourceName, entryPoint, profile, defines, includes, options, includesUsed);
    if (!folder.empty())
        StoreCompile(folder, request, result, includesUsed);
    return result;
}

CompileResult CompileFile(const std::string& path, const std::string& entryPoint, const std::string& profile,
                          const std::vector<Define>& defines, IncludeHandler* includes, const CompileOptions& options)
{
    const files::FileContents file = files::ReadWholeFile(path, kMaxSourceBytes);
    if (file.failure != files::Failure::None) {
        CompileResult result;
        result.messages = path + ": error: " + file.message + "\n";
        result.sourceMissing = file.failure == files::Failure::CannotOpen;
        return result;
    }
    return CompileSource(std::string(file.bytes.begin(), file.bytes.end()), path, entryPoint, profile, defines,
                         includes, options);
}

PreprocessResult PreprocessSource(const std::string& source, const std::string& sourceName,
                                  const std::vector<Define>& defines, IncludeHandler* includes,
                                  const CompileOptions& options)
{
    return PreprocessInServer(source, sourceName, defines, includes, options);
}

} // namespace hlsl
