// Virtual-key codes follow the key's meaning in the current layout, as on Windows: the key
// that types 'a' is 'A'. Key states come from SDL and, like SDL's, cover the keys pressed
// while one of the program's windows has the keyboard focus.
#include "keyboard.h"

#include <windows.h>

#include <iterator>

namespace win32 {

namespace {

struct KeyMapping {
    SDL_Keycode key;
    int virtualKey;  // what key messages carry
    int sideKey;     // the left or right variant that GetAsyncKeyState also answers, or 0
};

constexpr KeyMapping kKeyMappings[] = {
    {SDLK_BACKSPACE, VK_BACK, 0},
    {SDLK_TAB, VK_TAB, 0},
    {SDLK_RETURN, VK_RETURN, 0},
    {SDLK_KP_ENTER, VK_RETURN, 0},
    {SDLK_LSHIFT, VK_SHIFT, VK_LSHIFT},
    {SDLK_RSHIFT, VK_SHIFT, VK_RSHIFT},
    {SDLK_LCTRL, VK_CONTROL, VK_LCONTROL},
    {SDLK_RCTRL, VK_CONTROL, VK_RCONTROL},
    {SDLK_LALT, VK_MENU, VK_LMENU},
    {SDLK_RALT, VK_MENU, VK_RMENU},
    {SDLK_PAUSE, VK_PAUSE, 0},
    {SDLK_CAPSLOCK, VK_CAPITAL, 0},
    {SDLK_ESCAPE, VK_ESCAPE, 0},
    {SDLK_SPACE, VK_SPACE, 0},
    {SDLK_PAGEUP, VK_PRIOR, 0},
    {SDLK_PAGEDOWN, VK_NEXT, 0},
    {SDLK_END, VK_END, 0},
    {SDLK_HOME, VK_HOME, 0},
    {SDLK_LEFT, VK_LEFT, 0},
    {SDLK_UP, VK_UP, 0},
    {SDLK_RIGHT, VK_RIGHT, 0},
    {SDLK_DOWN, VK_DOWN, 0},
    {SDLK_INSERT, VK_INSERT, 0},
    {SDLK_DELETE, VK_DELETE, 0},
    {SDLK_KP_0, VK_NUMPAD0, 0},
    {SDLK_KP_1, VK_NUMPAD1, 0},
    {SDLK_KP_2, VK_NUMPAD2, 0},
    {SDLK_KP_3, VK_NUMPAD3, 0},
    {SDLK_KP_4, VK_NUMPAD4, 0},
    {SDLK_KP_5, VK_NUMPAD5, 0},
    {SDLK_KP_6, VK_NUMPAD6, 0},
    {SDLK_KP_7, VK_NUMPAD7, 0},
    {SDLK_KP_8, VK_NUMPAD8, 0},
    {SDLK_KP_9, VK_NUMPAD9, 0},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY, 0},
    {SDLK_KP_PLUS, VK_ADD, 0},
    {SDLK_KP_MINUS, VK_SUBTRACT, 0},
    {SDLK_KP_PERIOD, VK_DECIMAL, 0},
    {SDLK_KP_DIVIDE, VK_DIVIDE, 0},
    {SDLK_F1, VK_F1, 0},
    {SDLK_F2, VK_F2, 0},
    {SDLK_F3, VK_F3, 0},
    {SDLK_F4, VK_F4, 0},
    {SDLK_F5, VK_F5, 0},
    {SDLK_F6, VK_F6, 0},
    {SDLK_F7, VK_F7, 0},
    {SDLK_F8, VK_F8, 0},
    {SDLK_F9, VK_F9, 0},
    {SDLK_F10, VK_F10, 0},
    {SDLK_F11, VK_F11, 0},
    {SDLK_F12, VK_F12, 0},
};

bool IsKeyDown(SDL_Keycode key)
{
    int count = 0;
    const Uint8* states = SDL_GetKeyboardState(&count);
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
    return scancode != SDL_SCANCODE_UNKNOWN && scancode < count && states[scancode];
}

bool IsVirtualKeyDown(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return IsKeyDown(SDLK_a + (virtualKey - 'A'));
    if (virtualKey >= '0' && virtualKey <= '9')
        return IsKeyDown(SDLK_0 + (virtualKey - '0'));
    for (const KeyMapping& mapping : kKeyMappings) {
        if ((mapping.virtualKey == virtualKey || mapping.sideKey == virtualKey) && IsKeyDown(mapping.key))
            return true;
    }
    return false;
}

// The mouse buttons are read from the X server, so they count wherever the pointer is.
bool IsMouseButtonDown(int virtualKey)
{
    const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    switch (virtualKey) {
    case VK_LBUTTON:
        return buttons & SDL_BUTTON_LMASK;
    case VK_RBUTTON:
        return buttons & SDL_BUTTON_RMASK;
    case VK_MBUTTON:
        return buttons & SDL_BUTTON_MMASK;
    default:
        return false;
    }
}

} // namespace

int VirtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    for (const KeyMapping& mapping : kKeyMappings) {
        if (mapping.key == key)
            return mapping.virtualKey;
    }
    return 0;
}

} // namespace win32

SHORT WINAPI GetAsyncKeyState(int vKey)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 0;
    // Reading the pending events brings SDL's key states up to the moment of the call;
    // the events stay queued for PeekMessageW.
    SDL_PumpEvents();
    const bool down = (vKey == VK_LBUTTON || vKey == VK_RBUTTON || vKey == VK_MBUTTON) ? win32::IsMouseButtonDown(vKey)
                                                                                      : win32::IsVirtualKeyDown(vKey);
    return down ? static_cast<SHORT>(0x8000) : 0;
}
