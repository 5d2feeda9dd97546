// Direct3D's compile flags (D3DCOMPILE_*, the same bits as D3D10_SHADER_*) read into the
// options of our compiler.
#pragma once

#include <windows.h>

#include "hlsl/compiler.h"

namespace d3dcompiler {

// The options Flags1 asks for, or E_INVALIDARG (with a debugger line naming function) when it
// sets two flags that exclude each other. Debug information, optimisation levels, flow-control
// preferences, precision and validation hints are accepted and change nothing here: the byte
// code is compiled one way.
HRESULT ReadCompileFlags(const char* function, UINT flags1, hlsl::CompileOptions& options);

} // namespace d3dcompiler
