// System commands that the window manager has already carried out.
#pragma once

#include <windows.h>

namespace win32 {

// Sends WM_SYSCOMMAND for a minimise, maximise or restore that the window manager made:
// the program hears of it as on Windows, and DefWindowProc, having nothing left to do,
// does not carry it out again.
void SendSystemCommandDone(HWND window, UINT command);

} // namespace win32
