// Virtual-key codes of SDL's keys.
#pragma once

#include <SDL.h>

namespace win32 {

// The virtual-key code that WM_KEYDOWN / WM_KEYUP carry for a key, or 0 for a key that has none.
int VirtualKeyOf(SDL_Keycode key);

} // namespace win32
