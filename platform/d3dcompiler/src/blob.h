// The ID3DBlob that carries byte code, compiler messages and file contents.
#pragma once

#include <d3dcommon.h>

#include <string>
#include <vector>

namespace d3dcompiler {

// A new blob (one reference) holding a copy of size bytes, or null when memory runs out.
ID3D10Blob* CreateBlob(const void* data, SIZE_T size);
// A new blob holding bytes, or null when memory runs out.
ID3D10Blob* CreateBlob(std::vector<BYTE> bytes);
// A new blob holding text and its terminating NUL, as message blobs are read as C strings.
ID3D10Blob* CreateTextBlob(const std::string& text);

} // namespace d3dcompiler
