// The stand-in's record of each window that CreateWindowEx made, and sending messages to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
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
    bool unicode = true; // the procedure takes W strings (its class was registered with W)
    ATOM classAtom = 0;
    UINT classStyle = 0;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    std::wstring text;
    std::optional<ReportedSize> lastReportedSize; // the last WM_SIZE sent
    std::optional<POINT> lastReportedPosition; // the last WM_MOVE sent, client origin on the screen
    std::optional<PendingSizeReport> pendingSizeReport;
    bool pendingMove = false; // a move that waits to be told with the pending size
    // A placement told by ReportPlacement that SDL's size reports have not yet caught up with.
    bool placementPending = false;
    POINT appliedMinimumClientSize {0, 0}; // what SDL was last told
    bool needsPaint = false; // part of the client area is invalid
    bool needsErase = false; // and its background is to be erased
    std::optional<WPARAM> requestedState; // a state ShowWindow asked the window manager for
    bool placementTold = false; // the first WM_SIZE and WM_MOVE have been sent
    bool destroying = false;
};

// Takes ownership of the SDL window and gives it a handle no other window ever had.
HWND AddWindowRecord(SDL_Window* sdlWindow);
void RemoveWindowRecord(HWND window);

// Null when the handle names no live window.
WindowRecord* FindWindowRecord(HWND window);
WindowRecord* FindWindowRecordBySdlId(uint32_t sdlWindowId);
HWND HandleOfSdlWindow(const SDL_Window* sdlWindow);
std::vector<HWND> AllWindows();
size_t CountWindowsOfClass(ATOM classAtom);

// Calls the window's procedure at once, as SendMessage does; 0 for a dead handle.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32
