// Virtual-key codes and scan codes of SDL's keys.
#pragma once

#include <SDL.h>

namespace win32 {

// The virtual-key code that WM_KEYDOWN / WM_KEYUP carry for a key, or 0 for a key that has none.
int VirtualKeyOf(SDL_Keycode key);

struct KeyCode {
    int virtualKey;
    int scanCode; // set 1, as key messages carry it; 0 where the keyboard has none
    bool extended; // the extended-key bit of key messages
};

KeyCode KeyCodeOf(const SDL_Keysym& key);

} // namespace win32
