#include "window_table.h"

#include <SDL.h>

#include <map>
#include <memory>

#include "win32_sdl.h"

namespace win32 {

namespace {

// Handles are numbers that are never reused, so a stale handle finds nothing.
std::map<HWND, std::unique_ptr<WindowRecord>>& Table()
{
    static std::map<HWND, std::unique_ptr<WindowRecord>> table;
    return table;
}

uintptr_t gNextHandle = 0x10000;

} // namespace

HWND AddWindowRecord(SDL_Window* sdlWindow)
{
    const HWND handle = reinterpret_cast<HWND>(gNextHandle);
    gNextHandle += 4;
    auto record = std::make_unique<WindowRecord>();
    record->handle = handle;
    record->sdlWindow = sdlWindow;
    Table().emplace(handle, std::move(record));
    return handle;
}

void RemoveWindowRecord(HWND window)
{
    Table().erase(window);
}

WindowRecord* FindWindowRecord(HWND window)
{
    const auto found = Table().find(window);
    return found == Table().end() ? nullptr : found->second.get();
}

WindowRecord* FindWindowRecordBySdlId(uint32_t sdlWindowId)
{
    for (const auto& [handle, record] : Table()) {
        if (SDL_GetWindowID(record->sdlWindow) == sdlWindowId)
            return record.get();
    }
    return nullptr;
}

HWND HandleOfSdlWindow(const SDL_Window* sdlWindow)
{
    if (!sdlWindow)
        return nullptr;
    for (const auto& [handle, record] : Table()) {
        if (record->sdlWindow == sdlWindow)
            return handle;
    }
    return nullptr;
}

std::vector<HWND> AllWindows()
{
    std::vector<HWND> handles;
    for (const auto& [handle, record] : Table())
        handles.push_back(handle);
    return handles;
}

size_t CountWindowsOfClass(ATOM classAtom)
{
    size_t count = 0;
    for (const auto& [handle, record] : Table())
        count += record->classAtom == classAtom ? 1 : 0;
    return count;
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    // The procedure may destroy the window, so nothing of the record is used after the call.
    const WNDPROC procedure = record->procedure;
    return procedure(window, message, wParam, lParam);
}

SDL_Window* SdlWindowOf(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    return record ? record->sdlWindow : nullptr;
}

} // namespace win32
