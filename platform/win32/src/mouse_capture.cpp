// SetCapture maps to SDL's mouse capture, which on X11 grabs the pointer so that motion
// outside the window keeps arriving, with coordinates beyond the client area. The window
// that loses the capture is told with WM_CAPTURECHANGED, as on Windows.
#include "mouse_capture.h"

#include <SDL.h>

#include "mouse_input.h"
#include "window_table.h"

namespace {

HWND gCapturedWindow = nullptr;

} // namespace

HWND win32::CapturedWindow()
{
    return gCapturedWindow;
}

void win32::ForgetCapture(HWND window)
{
    if (gCapturedWindow == window)
        ReleaseCapture();
}

HWND WINAPI GetCapture()
{
    return gCapturedWindow;
}

HWND WINAPI SetCapture(HWND hWnd)
{
    if (!win32::FindWindowRecord(hWnd))
        return nullptr;
    const HWND previous = gCapturedWindow;
    gCapturedWindow = hWnd;
    // SDL refuses while no window of ours has the keyboard focus; the capture still counts
    // for the messages, and X11's implicit grab during a drag keeps the motion coming.
    SDL_CaptureMouse(SDL_TRUE);
    if (previous && previous != hWnd)
        win32::SendToWindow(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL WINAPI ReleaseCapture()
{
    const HWND previous = gCapturedWindow;
    if (previous) {
        gCapturedWindow = nullptr;
        SDL_CaptureMouse(SDL_FALSE);
        win32::SendToWindow(previous, WM_CAPTURECHANGED, 0, 0);
        win32::CheckMouseLeave();
    }
    return TRUE;
}
