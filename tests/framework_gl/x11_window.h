// The X11 window behind a handle, for driving it with the X tools a user's window manager
// answers to. Kept apart: X11's headers define names that clash with GoogleTest's.
#pragma once

#include <windows.h>

namespace velmora_test {

// 0 when the window is not an X11 window.
unsigned long X11WindowOf(HWND window);

} // namespace velmora_test
