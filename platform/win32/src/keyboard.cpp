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
    int virtualKey; // what key messages carry
    int sideKey; // the left or right variant that GetAsyncKeyState also answers, or 0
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
    {SDLK_SEMICOLON, VK_OEM_1, 0},
    {SDLK_EQUALS, VK_OEM_PLUS, 0},
    {SDLK_COMMA, VK_OEM_COMMA, 0},
    {SDLK_MINUS, VK_OEM_MINUS, 0},
    {SDLK_PERIOD, VK_OEM_PERIOD, 0},
    {SDLK_SLASH, VK_OEM_2, 0},
    {SDLK_BACKQUOTE, VK_OEM_3, 0},
    {SDLK_LEFTBRACKET, VK_OEM_4, 0},
    {SDLK_BACKSLASH, VK_OEM_5, 0},
    {SDLK_RIGHTBRACKET, VK_OEM_6, 0},
    {SDLK_QUOTE, VK_OEM_7, 0},
    {SDLK_LGUI, VK_LWIN, 0},
    {SDLK_RGUI, VK_RWIN, 0},
    {SDLK_APPLICATION, VK_APPS, 0},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, 0},
    {SDLK_SCROLLLOCK, VK_SCROLL, 0},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT, 0},
};

// The scan codes of a PC keyboard (set 1) that key messages carry in bits 16-23, and the
// extended-key bit (24) of the keys that came with the enhanced keyboard.
struct ScanCode {
    SDL_Scancode key;
    int code;
    bool extended;
};

constexpr ScanCode kScanCodes[] = {
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},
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
    case VK_LBUTTON: return buttons & SDL_BUTTON_LMASK;
    case VK_RBUTTON: return buttons & SDL_BUTTON_RMASK;
    case VK_MBUTTON: return buttons & SDL_BUTTON_MMASK;
    default: return false;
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

KeyCode KeyCodeOf(const SDL_Keysym& key)
{
    KeyCode code {VirtualKeyOf(key.sym), 0, false};
    for (const ScanCode& scan : kScanCodes) {
        if (scan.key == key.scancode) {
            code.scanCode = scan.code;
            code.extended = scan.extended;
            break;
        }
    }
    return code;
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

// Virtual keys to scan codes and back, through SDL's keyboard layout.
UINT WINAPI MapVirtualKeyW(UINT uCode, UINT uMapType)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 0;
    switch (uMapType) {
    case MAPVK_VK_TO_VSC:
        for (int scancode = SDL_SCANCODE_UNKNOWN + 1; scancode < SDL_NUM_SCANCODES; ++scancode) {
            const SDL_Keysym key {static_cast<SDL_Scancode>(scancode),
                                  SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)), 0, 0};
            const win32::KeyCode code = win32::KeyCodeOf(key);
            if (code.virtualKey == static_cast<int>(uCode) && code.scanCode)
                return static_cast<UINT>(code.scanCode);
        }
        return 0;
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
        for (int scancode = SDL_SCANCODE_UNKNOWN + 1; scancode < SDL_NUM_SCANCODES; ++scancode) {
            const SDL_Keysym key {static_cast<SDL_Scancode>(scancode),
                                  SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)), 0, 0};
            const win32::KeyCode code = win32::KeyCodeOf(key);
            if (code.scanCode == static_cast<int>(uCode) && !code.extended && code.virtualKey)
                return static_cast<UINT>(code.virtualKey);
        }
        return 0;
    case MAPVK_VK_TO_CHAR:
        if ((uCode >= 'A' && uCode <= 'Z') || (uCode >= '0' && uCode <= '9'))
            return uCode;
        return uCode == VK_SPACE ? ' ' : 0;
    default: return 0;
    }
}

UINT WINAPI MapVirtualKeyA(UINT uCode, UINT uMapType)
{
    return MapVirtualKeyW(uCode, uMapType);
}
