// Invalid windows and timers: the messages Windows makes when the queue has nothing else.
#pragma once

#include <windows.h>

#include <optional>

namespace win32 {

// A window being shown is invalid, and its background is erased at once (WM_ERASEBKGND).
void EraseWholeWindow(HWND window);

// Called while a window is destroyed: its timers stop and it needs no more painting.
void ForgetTimersAndPaint(HWND window);

// The WM_PAINT of a window that needs painting, or else the WM_TIMER of a timer that is due
// (its next time counted from now when remove is set), for a window matching the filter.
std::optional<MSG> NextGeneratedMessage(HWND filter, bool remove);

// Milliseconds until the next timer is due; nothing while no timer runs.
std::optional<uint32_t> MillisecondsToNextTimer();

} // namespace win32
