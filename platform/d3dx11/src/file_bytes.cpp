#include "file_bytes.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace d3dx11 {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& windowsPath)
{
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace d3dx11
