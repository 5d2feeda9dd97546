#include "key_state.h"

#include <array>

namespace {

// Bit 0x80: down; bit 0x01: toggled (by every press), as GetKeyboardState gives them.
std::array<BYTE, 256> gKeys {};

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

void SetKey(int virtualKey, bool down)
{
    BYTE& state = gKeys[static_cast<size_t>(virtualKey) & 0xFF];
    if (down && !(state & kDown))
        state ^= kToggled;
    state = static_cast<BYTE>(down ? (state | kDown) : (state & ~kDown));
}

// The left or right key behind VK_SHIFT, VK_CONTROL and VK_MENU, from the scan code and the
// extended bit that the message carries.
int SideKey(int virtualKey, LPARAM lParam)
{
    const int scanCode = static_cast<int>((lParam >> 16) & 0xFF);
    const bool extended = (lParam >> 24) & 1;
    switch (virtualKey) {
    case VK_SHIFT: return scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return 0;
    }
}

void RecordButtons(WPARAM keys)
{
    SetKey(VK_LBUTTON, keys & MK_LBUTTON);
    SetKey(VK_RBUTTON, keys & MK_RBUTTON);
    SetKey(VK_MBUTTON, keys & MK_MBUTTON);
    SetKey(VK_XBUTTON1, keys & MK_XBUTTON1);
    SetKey(VK_XBUTTON2, keys & MK_XBUTTON2);
}

} // namespace

void win32::RecordKeyState(const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        const int virtualKey = static_cast<int>(message.wParam);
        SetKey(virtualKey, down);
        if (const int side = SideKey(virtualKey, message.lParam))
            SetKey(side, down);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK: RecordButtons(LOWORD(message.wParam)); break;
    default: break;
    }
}

SHORT WINAPI GetKeyState(int nVirtKey)
{
    const BYTE state = gKeys[static_cast<size_t>(nVirtKey) & 0xFF];
    return static_cast<SHORT>(((state & kDown) ? 0xFF80 : 0) | (state & kToggled));
}

BOOL WINAPI GetKeyboardState(PBYTE lpKeyState)
{
    if (!lpKeyState)
        return FALSE;
    for (size_t i = 0; i < gKeys.size(); ++i)
        lpKeyState[i] = gKeys[i];
    return TRUE;
}
