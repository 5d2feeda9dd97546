// SDL events to Win32 messages: window events are sent at once, input is posted.
#pragma once

union SDL_Event;

namespace win32 {

void TranslateSdlEvent(const SDL_Event& event);

// Sends the WM_SIZE of a maximise or restore whose new size has not come within its time.
void ReportOverdueSizes();

} // namespace win32
