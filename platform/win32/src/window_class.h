// Window classes registered with RegisterClassW.
#pragma once

#include <windows.h>

namespace win32 {

// Null when no class of that name (compared without regard to case) is registered.
const WNDCLASSW* FindWindowClass(LPCWSTR className);

} // namespace win32
