#include "compile_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "regular_file.h"
#include "wire.h"

namespace hlsl {
namespace {

constexpr uint32_t kEntryMagic = 0x43534856; // "VHSC"
constexpr uint32_t kEntryVersion = 1;
constexpr const char* kEntrySuffix = ".shader";

uint64_t Fnv1a(std::string_view bytes, uint64_t hash)
{
    for (const char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return hash;
}

// The build of the code that compiles: the GNU build ID of the object holding this function
// (the program, or the shared library), so that a rebuilt compiler never reads old entries.
std::string CompilerBuild()
{
    static const std::string build = [] {
        std::string id = "unknown";
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                const auto here = reinterpret_cast<ElfW(Addr)>(&CompilerBuild);
                bool contains = false;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
                    if (segment.p_type == PT_LOAD && here >= start && here < start + segment.p_memsz)
                        contains = true;
                }
                if (!contains)
                    return 0;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type != PT_NOTE)
                        continue;
                    const auto* note = reinterpret_cast<const uint8_t*>(info->dlpi_addr + segment.p_vaddr);
                    const uint8_t* end = note + segment.p_memsz;
                    while (note + sizeof(ElfW(Nhdr)) <= end) {
                        const auto* header = reinterpret_cast<const ElfW(Nhdr)*>(note);
                        const uint8_t* name = note + sizeof(ElfW(Nhdr));
                        const uint8_t* desc = name + ((header->n_namesz + 3) & ~3u);
                        if (header->n_type == NT_GNU_BUILD_ID && desc + header->n_descsz <= end) {
                            *static_cast<std::string*>(data) = std::string(reinterpret_cast<const char*>(desc),
                                                                           header->n_descsz);
                            return 1;
                        }
                        note = desc + ((header->n_descsz + 3) & ~3u);
                    }
                }
                return 1;
            },
            &id);
        return id;
    }();
    return build;
}

std::string EntryName(const CacheRequest& request)
{
    WireWriter key;
    key.String(CompilerBuild());
    key.String(request.source);
    key.String(request.sourceName);
    key.String(request.entryPoint);
    key.String(request.profile);
    key.U32(static_cast<uint32_t>(request.defines.size()));
    for (const Define& define : request.defines) {
        key.String(define.name);
        key.String(define.value);
    }
    key.U32(static_cast<uint32_t>(request.options.matrixPacking));
    key.U32((request.options.warningsAreErrors ? 1u : 0u) | (request.options.strict ? 2u : 0u) |
            (request.options.searchIncludesNextToFile ? 4u : 0u) | (request.callerIncludes ? 8u : 0u));
    const std::string_view bytes(reinterpret_cast<const char*>(key.Message().data()), key.Message().size());
    char name[40];
    std::snprintf(name, sizeof(name), "%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(bytes, 14695981039346656037ull)),
                  static_cast<unsigned long long>(Fnv1a(bytes, 0x84222325cbf29ce4ull)));
    return name;
}

void U64(WireWriter& writer, uint64_t value)
{
    writer.U32(static_cast<uint32_t>(value));
    writer.U32(static_cast<uint32_t>(value >> 32));
}

bool U64(WireReader& reader, uint64_t& value)
{
    uint32_t low = 0;
    uint32_t high = 0;
    if (!reader.U32(low) || !reader.U32(high))
        return false;
    value = low | static_cast<uint64_t>(high) << 32;
    return true;
}

struct Entry {
    std::string path;
    off_t size;
    timespec used;
};

// Removes the least recently used entries until the folder holds at most three quarters of the cap.
void Evict(const std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return;
    std::vector<Entry> entries;
    uint64_t total = 0;
    while (const dirent* item = readdir(directory)) {
        const std::string name = item->d_name;
        if (name.size() <= std::strlen(kEntrySuffix) ||
            name.compare(name.size() - std::strlen(kEntrySuffix), std::string::npos, kEntrySuffix) != 0)
            continue;
        struct stat info {};
        const std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            entries.push_back({path, info.st_size, info.st_mtim});
            total += static_cast<uint64_t>(info.st_size);
        }
    }
    closedir(directory);
    if (total <= kShaderCacheBytes)
        return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
    });
    for (const Entry& entry : entries) {
        if (total <= kShaderCacheBytes / 4 * 3)
            break;
        if (unlink(entry.path.c_str()) == 0)
            total -= static_cast<uint64_t>(entry.size);
    }
}

bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

uint64_t ContentHash(std::string_view bytes)
{
    return Fnv1a(bytes, 14695981039346656037ull);
}

bool RecordingIncludes::Open(bool systemInclude, const std::string& name, const std::string& includingFile,
                             std::string& content)
{
    if (!mHandler.Open(systemInclude, name, includingFile, content))
        return false;
    const uint64_t hash = ContentHash(content);
    for (const IncludeRecord& record : mRecords)
        if (record.system == systemInclude && record.name == name && record.includingFile == includingFile)
            return true;
    mRecords.push_back({systemInclude, name, includingFile, hash});
    return true;
}

std::string ShaderCacheFolder()
{
    const char* off = std::getenv("VELMORA_SHADER_CACHE");
    if (off && std::strcmp(off, "0") == 0)
        return std::string();
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/velmora";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/velmora";
    return std::string();
}

bool FindCachedCompile(const std::string& folder, const CacheRequest& request, IncludeHandler& includes,
                       CompileResult& result)
{
    const std::string path = folder + "/" + EntryName(request) + kEntrySuffix;
    const files::FileContents file = files::ReadWholeFile(path, kShaderCacheBytes);
    if (file.failure != files::Failure::None || file.bytes.size() < 16)
        return false;
    WireReader header(file.bytes);
    uint32_t magic = 0;
    uint32_t version = 0;
    uint64_t checksum = 0;
    const std::string_view body(reinterpret_cast<const char*>(file.bytes.data()) + 16, file.bytes.size() - 16);
    if (!header.U32(magic) || magic != kEntryMagic || !header.U32(version) || version != kEntryVersion ||
        !U64(header, checksum) || checksum != ContentHash(body))
        return false;
    const std::vector<uint8_t> bodyBytes(file.bytes.begin() + 16, file.bytes.end());
    WireReader reader(bodyBytes);
    uint32_t count = 0;
    if (!reader.U32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t system = 0;
        IncludeRecord record;
        if (!reader.U32(system) || !reader.String(record.name) || !reader.String(record.includingFile) ||
            !U64(reader, record.hash))
            return false;
        std::string content;
        if (!includes.Open(system == 1, record.name, record.includingFile, content) ||
            ContentHash(content) != record.hash)
            return false;
    }
    std::vector<uint8_t> bytecode;
    CompileResult cached;
    if (!reader.String(cached.messages) || !reader.Bytes(bytecode) ||
        !Deserialize(bytecode.data(), bytecode.size(), cached.bytecode))
        return false;
    cached.succeeded = true;
    result = std::move(cached);
    // The file's time is its last use, for the eviction.
    utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    return true;
}

void StoreCompile(const std::string& folder, const CacheRequest& request, const CompileResult& result,
                  const std::vector<IncludeRecord>& includes)
{
    if (!result.succeeded || !MakeFolders(folder))
        return;
    WireWriter body;
    body.U32(static_cast<uint32_t>(includes.size()));
    for (const IncludeRecord& record : includes) {
        body.U32(record.system ? 1 : 0);
        body.String(record.name);
        body.String(record.includingFile);
        U64(body, record.hash);
    }
    body.String(result.messages);
    const std::vector<uint8_t> bytecode = Serialize(result.bytecode);
    body.Bytes(bytecode.data(), bytecode.size());
    const std::vector<uint8_t>& bodyBytes = body.Message();
    WireWriter entry;
    entry.U32(kEntryMagic);
    entry.U32(kEntryVersion);
    U64(entry, ContentHash(std::string_view(reinterpret_cast<const char*>(bodyBytes.data()), bodyBytes.size())));
    std::vector<uint8_t>& bytes = entry.Message();
    bytes.insert(bytes.end(), bodyBytes.begin(), bodyBytes.end());
    if (bytes.size() > kShaderCacheBytes / 4)
        return;

    const std::string path = folder + "/" + EntryName(request) + kEntrySuffix;
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool closed = close(fd) == 0;
    if (written != bytes.size() || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return;
    }
    Evict(folder);
}

} // namespace hlsl
