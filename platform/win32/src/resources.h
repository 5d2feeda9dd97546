// The system's icons and cursors as token handles: none is drawn by the stand-in (the window
// manager draws the frame, SDL the cursor), so a handle only has to say which one it is.
#pragma once

#include <windows.h>

namespace win32 {

// The IDC_ number of a cursor handle that LoadCursor gave, or 0.
ULONG_PTR SystemCursorId(HCURSOR cursor);

// The pointer's screen position as of the last event read: over one of the program's windows
// (or captured by it) from that window's motion, elsewhere from the X server.
POINT PointerPosition();

} // namespace win32
