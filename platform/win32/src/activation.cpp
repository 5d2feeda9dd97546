// Activation follows the X server's focus: the stand-in activates a window itself when
// ShowWindow or SetForegroundWindow asks for it (as Windows does at once), and follows
// SDL's focus events for what the window manager decides.
#include "activation.h"

#include <SDL.h>

#include "win32_sdl.h"
#include "window_table.h"

namespace {

HWND gActiveWindow = nullptr;
HWND gFocusWindow = nullptr;

WORD MinimizedFlag(HWND window)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    return record && record->lastReportedSize && record->lastReportedSize->kind == SIZE_MINIMIZED ? 1 : 0;
}

void SendActivateApp(BOOL active)
{
    for (const HWND window : win32::AllWindows())
        win32::SendToWindow(window, WM_ACTIVATEAPP, active, 0);
}

void TellDeactivated(HWND window, HWND next)
{
    win32::SendToWindow(window, WM_NCACTIVATE, FALSE, 0);
    win32::SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, MinimizedFlag(window)),
                        reinterpret_cast<LPARAM>(next));
}

void KillFocus()
{
    const HWND old = gFocusWindow;
    gFocusWindow = nullptr;
    if (old)
        win32::SendToWindow(old, WM_KILLFOCUS, 0, 0);
}

} // namespace

namespace win32 {

HWND ActiveWindow()
{
    return gActiveWindow;
}

bool IsApplicationActive()
{
    return gActiveWindow != nullptr;
}

HWND FocusWindow()
{
    return gFocusWindow;
}

void Activate(HWND window)
{
    if (!FindWindowRecord(window) || gActiveWindow == window)
        return;
    const HWND previous = gActiveWindow;
    if (previous)
        TellDeactivated(previous, window);
    else
        SendActivateApp(TRUE);
    gActiveWindow = window;
    SendToWindow(window, WM_NCACTIVATE, TRUE, 0);
    SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, MinimizedFlag(window)), reinterpret_cast<LPARAM>(previous));
    // A procedure that keeps WM_ACTIVATE from DefWindowProc leaves the focus where it was,
    // which must not stay on the window just deactivated.
    if (gFocusWindow && gFocusWindow != gActiveWindow)
        SetFocus(nullptr);
}

void DeactivateApplication()
{
    const HWND previous = gActiveWindow;
    if (!previous)
        return;
    TellDeactivated(previous, nullptr);
    gActiveWindow = nullptr;
    SendActivateApp(FALSE);
    KillFocus();
}

void ForgetActivation(HWND window)
{
    if (gActiveWindow == window)
        DeactivateApplication();
    if (gFocusWindow == window)
        KillFocus();
}

} // namespace win32

HWND WINAPI GetActiveWindow()
{
    return gActiveWindow;
}

HWND WINAPI GetForegroundWindow()
{
    return gActiveWindow;
}

HWND WINAPI SetActiveWindow(HWND hWnd)
{
    const HWND previous = gActiveWindow;
    if (!win32::FindWindowRecord(hWnd))
        return nullptr;
    win32::Activate(hWnd);
    return previous;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    SDL_RaiseWindow(record->sdlWindow);
    win32::Activate(hWnd);
    return TRUE;
}

HWND WINAPI GetFocus()
{
    return gFocusWindow;
}

HWND WINAPI SetFocus(HWND hWnd)
{
    const HWND previous = gFocusWindow;
    if (hWnd && !win32::FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hWnd == previous)
        return previous;
    // Focus on a top-level window activates it first.
    if (hWnd && hWnd != gActiveWindow) {
        win32::Activate(hWnd);
        if (gFocusWindow == hWnd)
            return previous;
    }
    gFocusWindow = hWnd;
    if (previous)
        win32::SendToWindow(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd && gFocusWindow == hWnd)
        win32::SendToWindow(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}
