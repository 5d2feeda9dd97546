#include "file_bytes.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace d3dx11 {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& windowsPath)
{
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    // Read with the C library, which reports a failed read (a folder, an I/O error) as an error
    // instead of throwing out of the stream's buffer as the C++ streams do.
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file.get()))
        return std::nullopt;
    return bytes;
}

} // namespace d3dx11
