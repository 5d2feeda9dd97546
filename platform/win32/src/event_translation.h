// SDL events to Win32 messages: window events are sent at once, input is posted.
#pragma once

union SDL_Event;

namespace win32 {

void TranslateSdlEvent(const SDL_Event& event);

} // namespace win32
