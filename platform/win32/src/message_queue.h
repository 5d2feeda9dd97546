// The thread's queue of posted messages (input), apart from the messages sent at once.
#pragma once

#include <windows.h>

namespace win32 {

void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Drops every queued message for a window that is being destroyed.
void DiscardQueuedMessages(HWND window);

} // namespace win32
