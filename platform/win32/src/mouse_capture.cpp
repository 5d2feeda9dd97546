// SetCapture maps to SDL's mouse capture, which on X11 grabs the pointer so that motion
// outside the window keeps arriving, with coordinates beyond the client area.
#include "mouse_capture.h"

#include <SDL.h>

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

HWND WINAPI SetCapture(HWND hWnd)
{
    if (!win32::FindWindowRecord(hWnd))
        return nullptr;
    const HWND previous = gCapturedWindow;
    gCapturedWindow = hWnd;
    // SDL refuses while no window of ours has the keyboard focus; the capture still counts
    // for the messages, and X11's implicit grab during a drag keeps the motion coming.
    SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

BOOL WINAPI ReleaseCapture()
{
    if (gCapturedWindow) {
        gCapturedWindow = nullptr;
        SDL_CaptureMouse(SDL_FALSE);
    }
    return TRUE;
}
