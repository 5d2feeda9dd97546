// The DirectX error library: result-code names and the failure trace.
#pragma once

#include <windows.h>

// The symbolic name of a result code, or "Unknown" for a code the library does not list.
const WCHAR* WINAPI DXGetErrorStringW(HRESULT hr);

// Writes "file(line): text hr=NAME (0xhhhhhhhh)" to the debugger output; with bPopMsgBox,
// offers to break into the debugger. Returns hr.
HRESULT WINAPI DXTraceW(const char* strFile, DWORD dwLine, HRESULT hr, const WCHAR* strMsg, bool bPopMsgBox);
