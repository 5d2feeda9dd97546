// Pictures written as PNG files: RGBA8 rows, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenes {

// False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace scenes
