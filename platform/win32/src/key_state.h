// The thread's key state, which GetKeyState and GetKeyboardState read: it moves on as key and
// mouse-button messages are taken from the queue, so it says what was down when the message
// being handled happened, as on Windows.
#pragma once

#include <windows.h>

namespace win32 {

void RecordKeyState(const MSG& message);

} // namespace win32
