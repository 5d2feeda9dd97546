// A check of JPEG files that stb's decoder lacks: a Huffman table whose code counts add up to
// more than 256 symbols makes stb write past the end of its tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d3dx11 {

// True when the bytes are a JPEG stream with a Huffman table of more than 256 symbols.
bool HasOversizedHuffmanTable(const uint8_t* data, size_t size);

} // namespace d3dx11
