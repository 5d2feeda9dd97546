// The stand-in's record of each window that CreateWindowExW made, and sending messages to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

struct SDL_Window;

namespace win32 {

struct ReportedSize {
    WPARAM kind;
    int width;
    int height;
    bool operator==(const ReportedSize&) const = default;
};

// A maximise or restore whose WM_SIZE waits for the window's new size.
struct PendingSizeReport {
    WPARAM kind;
    uint32_t sinceTicks;
};

struct WindowRecord {
    HWND handle = nullptr;
    SDL_Window* sdlWindow = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    std::optional<ReportedSize> lastReportedSize;  // the last WM_SIZE sent
    std::optional<PendingSizeReport> pendingSizeReport;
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
std::vector<HWND> AllWindows();

// Calls the window's procedure at once, as SendMessage does; 0 for a dead handle.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32
