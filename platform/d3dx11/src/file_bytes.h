// Whole files read into memory, with Windows paths: a backslash separates folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace d3dx11 {

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& windowsPath);

} // namespace d3dx11
