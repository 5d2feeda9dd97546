// What the texture calls share: their debugger lines and their wide file names.
#pragma once

#include <windows.h>

#include <string>

namespace d3dx11 {

// One debugger-output line, "function: text"; the text's bytes are kept as they are.
void ReportCall(const char* function, const std::string& text);

// A wide path as UTF-8, for the file helper; UTF-16 pairs are joined where wchar_t is 16 bits.
std::string Utf8Path(LPCWSTR text);

} // namespace d3dx11
