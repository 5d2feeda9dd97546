// Wide strings of the Win32 surface (wchar_t, UTF-32 here) to the UTF-8 that SDL and stderr take.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

std::string WideToUtf8(std::wstring_view wide);

} // namespace win32
