#pragma once

#include <windows.h>

// The one check for every Direct3D, DXGI and D3DX11 call that returns an HRESULT: a failed
// result is traced to the debugger output with the call's site and text, and a message box
// offers to break into the debugger. The caller goes on either way and keeps the result.
void CheckResult(HRESULT result, const char* file, DWORD line, LPCWSTR callText);
