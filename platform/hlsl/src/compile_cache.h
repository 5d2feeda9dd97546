// The shader cache on disk, like a driver's: successful compiles kept under
// $XDG_CACHE_HOME/velmora (else ~/.cache/velmora), one file per compile, keyed by the source,
// its name, the defines, entry point, profile, options and the compiler's build; an entry also
// lists every file the source included with a hash of its bytes, and is used only while each
// of them still reads the same. Files are written whole under a temporary name and renamed, a
// checksum is checked when one is read (a damaged entry is compiled again), and the folder is
// kept under its size cap by removing the least recently used entries. VELMORA_SHADER_CACHE=0
// turns it off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hlsl/compiler.h"

namespace hlsl {

constexpr uint64_t kShaderCacheBytes = uint64_t(64) << 20;

struct IncludeRecord {
    bool system = false;
    std::string name;
    std::string includingFile;
    uint64_t hash = 0;
};

uint64_t ContentHash(std::string_view bytes);

// Opens through another handler and keeps a record of each file opened, once.
class RecordingIncludes final : public IncludeHandler {
public:
    explicit RecordingIncludes(IncludeHandler& handler) : mHandler(handler) {}

    bool Open(bool systemInclude, const std::string& name, const std::string& includingFile,
              std::string& content) override;
    std::string CompiledName(const std::string& name, const std::string& includingFile) override
    {
        return mHandler.CompiledName(name, includingFile);
    }
    const std::vector<IncludeRecord>& Records() const { return mRecords; }

private:
    IncludeHandler& mHandler;
    std::vector<IncludeRecord> mRecords;
};

struct CacheRequest {
    const std::string& source;
    const std::string& sourceName;
    const std::string& entryPoint;
    const std::string& profile;
    const std::vector<Define>& defines;
    const CompileOptions& options;
    bool callerIncludes; // a caller's handler opens the includes, not the file search
};

// The cache folder, or empty when the cache is off or has no home.
std::string ShaderCacheFolder();

// The cached result of request, when there is one and every include it lists still reads
// the same through includes.
bool FindCachedCompile(const std::string& folder, const CacheRequest& request, IncludeHandler& includes,
                       CompileResult& result);

void StoreCompile(const std::string& folder, const CacheRequest& request, const CompileResult& result,
                  const std::vector<IncludeRecord>& includes);

} // namespace hlsl
