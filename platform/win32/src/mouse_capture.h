// Which window has the mouse captured by SetCapture.
#pragma once

#include <windows.h>

namespace win32 {

// Null while no window has captured the mouse.
HWND CapturedWindow();

// Called when a window is destroyed: a captured mouse is set free.
void ForgetCapture(HWND window);

} // namespace win32
