// What the other stand-ins need from the window stand-in: the SDL window behind a handle.
// Not a Windows header; only platform code includes it.
#pragma once

#include <windows.h>

struct SDL_Window;

namespace win32 {

// Initialises SDL's video subsystem once per process, honouring SDL_VIDEODRIVER.
// False, after one debugger-output line saying why, when no video driver can start.
bool EnsureVideo();

// The SDL window behind a handle made by CreateWindowExW, or null when the handle names
// no live window. Such windows are created with SDL_WINDOW_OPENGL and the GL 4.5 core
// attributes already set, so a GL context can be created for them.
SDL_Window* SdlWindowOf(HWND window);

// Tells the window procedure that the client area now lies at (clientX, clientY) with this
// size, as one position change (WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED and
// its WM_MOVE and WM_SIZE), for a change the caller made to the SDL window itself; SDL's own
// report of it later says nothing new.
void ReportPlacement(HWND window, int clientX, int clientY, int width, int height);

// Whether one of the program's windows is the active window.
bool IsApplicationActive();

// Called with each input message the program takes from its queue, before the program sees
// it, as DXGI watches a swap chain's window for Alt+Enter. One watcher per process; null ends it.
using QueueWatcher = void (*)(const MSG& message);
void SetQueueWatcher(QueueWatcher watcher);

} // namespace win32
