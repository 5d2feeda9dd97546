// Window frames, size limits and WM_SIZE reports.
#pragma once

#include <windows.h>

namespace win32 {

// How far a window of this style reaches beyond its client area on each side, as
// AdjustWindowRect reports it. The real frame belongs to the window manager and lies outside
// the SDL window, so the stand-in only uses these to convert outer sizes to client sizes.
RECT FrameInsets(DWORD style, bool hasMenu);

// Sends WM_GETMINMAXINFO with the default limits filled in and applies the minimum
// tracking size that the window procedure answers to the real window.
void AskMinMaxInfo(HWND window);

// Sends WM_SIZE with this kind and client size, unless it is the size last reported.
void ReportSize(HWND window, WPARAM kind, int width, int height);

} // namespace win32
