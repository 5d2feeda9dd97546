// SDL's mouse events as Win32 mouse messages: motion, buttons (with double clicks for
// CS_DBLCLKS classes), both wheels, and the WM_MOUSELEAVE that TrackMouseEvent asks for.
#pragma once

#include <windows.h>

#include <SDL.h>

namespace win32 {

void TranslateMotion(const SDL_MouseMotionEvent& event);
void TranslateButton(const SDL_MouseButtonEvent& event);
void TranslateWheel(const SDL_MouseWheelEvent& event);

// The pointer left a window, or a capture ended: a tracked window that the pointer is no
// longer over is told with WM_MOUSELEAVE.
void CheckMouseLeave();

// What Windows does as a mouse message is taken from the queue: unless the window holds the
// capture, it is asked WM_NCHITTEST, then WM_SETCURSOR for the cursor.
void PrepareMouseMessage(const MSG& message);

// Called while a window is destroyed.
void ForgetMouseTracking(HWND window);

} // namespace win32
