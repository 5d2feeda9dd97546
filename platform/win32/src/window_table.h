// The stand-in's record of each window that CreateWindowExW made, and sending messages to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

struct SDL_Window;

namespace win32 {

struct ReportedSize {
    WPARAM kind;
    int width;
    int height;
    bool operator==(const ReportedSize&) const = default;
};

struct WindowRecord {
    HWND handle = nullptr;
    SDL_Window* sdlWindow = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    std::optional<ReportedSize> lastReportedSize;  // the last WM_SIZE sent
    POINT appliedMinimumClientSize{0, 0};          // what SDL was last told
    bool destroying = false;
};

// Takes ownership of the SDL window and gives it a handle no other window ever had.
HWND AddWindowRecord(SDL_Window* sdlWindow, WNDPROC procedure, DWORD style);
void RemoveWindowRecord(HWND window);

// Null when the handle names no live window.
WindowRecord* FindWindowRecord(HWND window);
WindowRecord* FindWindowRecordBySdlId(uint32_t sdlWindowId);
HWND HandleOfSdlWindow(const SDL_Window* sdlWindow);

// Calls the window's procedure at once, as SendMessage does; 0 for a dead handle.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32
