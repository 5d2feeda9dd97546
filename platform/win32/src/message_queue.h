// The thread's queue of posted messages and input, apart from the messages sent at once.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// A message stamped with the time and the cursor position, as the queue stamps it.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues input from a device; answers the message as it was queued. Mouse input carries the
// screen position where it happened.
MSG PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
MSG PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT at);

// The characters a key press typed (UTF-16, as WM_CHAR carries them), which TranslateMessage
// posts when the program translates that key message.
void AttachCharacters(const MSG& keyDown, std::u16string characters);

// Drops every queued message for a window that is being destroyed.
void DiscardQueuedMessages(HWND window);

} // namespace win32
