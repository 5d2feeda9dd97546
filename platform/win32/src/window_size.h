// Window frames, size limits, and the messages of a change in size, state or position.
#pragma once

#include <windows.h>

namespace win32 {

struct WindowRecord;

// How far a window of this style reaches beyond its client area on each side, as
// AdjustWindowRect reports it. The real frame belongs to the window manager and lies outside
// the SDL window, so the stand-in only uses these to convert outer sizes to client sizes.
RECT FrameInsets(DWORD style, bool hasMenu);

// Sends WM_GETMINMAXINFO with the default limits filled in and applies the minimum
// tracking size that the window procedure answers to the real window.
void AskMinMaxInfo(HWND window);

// Reports a new state (SIZE_RESTORED, SIZE_MINIMIZED, SIZE_MAXIMIZED) and client size, unless
// both are what was last reported: WM_WINDOWPOSCHANGING, then WM_NCCALCSIZE, then
// WM_WINDOWPOSCHANGED, whose default handling sends WM_MOVE and WM_SIZE.
void ReportSize(HWND window, WPARAM kind, int width, int height);

// Reports a new screen position of the client area the same way, unless it is the last one.
void ReportMove(HWND window, int clientX, int clientY);

// The outer rectangle of the window on the screen, as the last reports gave it.
RECT WindowRectOf(const WindowRecord& record);

// DefWindowProc's part: WM_GETMINMAXINFO for a change of size, WM_MOVE and WM_SIZE after one.
void DefaultPositionChanging(HWND window, const WINDOWPOS& position);
void DefaultPositionChanged(HWND window, const WINDOWPOS& position);

} // namespace win32
