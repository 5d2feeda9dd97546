// The active window, the keyboard focus and the application's own activation, with the
// messages Windows sends when they change.
#pragma once

#include <windows.h>

namespace win32 {

// Makes the window active: the previous active window is told first, then WM_ACTIVATEAPP
// goes to every window if the application was not active, then WM_NCACTIVATE and WM_ACTIVATE
// to the window (whose default handling gives it the focus).
void Activate(HWND window);

// The application loses activation to another program: WM_NCACTIVATE, WM_ACTIVATE,
// WM_ACTIVATEAPP to every window, then WM_KILLFOCUS.
void DeactivateApplication();

// Called while a window is destroyed: it loses activation and focus as Windows takes them.
void ForgetActivation(HWND window);

HWND ActiveWindow();
HWND FocusWindow();

} // namespace win32
