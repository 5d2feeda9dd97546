// Checks of JPEG files that stb's decoder lacks: a Huffman table whose code counts add up to
// more than 256 symbols makes stb write past the end of its tables, and a scan that uses a
// Huffman or quantization table the file never defined makes it decode with uninitialised
// tables, reading far outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace d3dx11 {

// Why stb must not decode these bytes, or empty when they are no JPEG stream or pass.
std::string FindJpegTableFault(const uint8_t* data, size_t size);

} // namespace d3dx11
