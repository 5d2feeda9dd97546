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

} // namespace win32
