// Wide strings of the Win32 surface (wchar_t, UTF-32 here) and the UTF-8 of its A strings,
// which SDL and stderr take too.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

std::string WideToUtf8(std::wstring_view wide);

// Malformed bytes become U+FFFD, one for each byte that starts no valid sequence.
std::wstring Utf8ToWide(std::string_view utf8);

// Copies text into a caller's buffer of capacity characters, cut to fit with its terminator,
// as GetWindowText does; answers the characters copied, not counting the terminator.
int CopyToBuffer(std::wstring_view text, wchar_t* buffer, int capacity);
int CopyToBuffer(std::string_view text, char* buffer, int capacity);

} // namespace win32
