// The ID3D10Blob that carries compiled byte code and compiler messages.
#pragma once

#include <d3dcommon.h>

namespace d3dx11 {

// A new blob holding a copy of size bytes (one reference), or null when memory runs out.
ID3D10Blob* CreateBlob(const void* data, SIZE_T size);

} // namespace d3dx11
