// Sending the text messages between the A and W character sets, as SendMessageA and
// SendMessageW do when the caller's set is not that of the window's procedure (IsWindowUnicode).
#pragma once

#include <windows.h>

namespace win32 {

// Sends message to window for a caller of the W (callerUnicode) or A functions. WM_SETTEXT's
// string, WM_GETTEXT's buffer and count, and WM_GETTEXTLENGTH's answer are converted when the
// window's procedure takes the other set; every other message goes as it is.
LRESULT SendInCallersCharacterSet(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool callerUnicode);

} // namespace win32
