// Wide-character file names of the compiler's calls as the UTF-8 paths this system opens.
#pragma once

#include <windows.h>

#include <string>

namespace d3dcompiler {

// The UTF-8 form of a wide string (a code point per WCHAR here); a backslash stays as it is.
std::string Utf8FromWide(LPCWSTR text);

} // namespace d3dcompiler
