// WM_PAINT and WM_TIMER are not queued: like Windows, the stand-in makes them when no other
// message is waiting, WM_PAINT for as long as a window stays invalid, WM_TIMER once a timer
// is due. Nothing is drawn through GDI, so painting only validates.
#include "painting.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "message_queue.h"
#include "window_table.h"

namespace {

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT interval;
    TIMERPROC procedure;
    uint64_t due;
};

std::vector<Timer>& Timers()
{
    static std::vector<Timer> timers;
    return timers;
}

// Ids of timers without a window, chosen by SetTimer, in the range Windows uses for them.
UINT_PTR gNextThreadTimerId = 0x7FF0;

// Windows clamps intervals to 10 ms and 0x7FFFFFFF ms.
constexpr UINT kMinimumInterval = 10;
constexpr UINT kMaximumInterval = 0x7FFFFFFF;

// A device context stands for the window's client area; nothing is drawn through it.
constexpr ULONG_PTR kDeviceContextBase = 0x40000;

HDC DeviceContextOf(HWND window)
{
    return reinterpret_cast<HDC>(kDeviceContextBase + (reinterpret_cast<ULONG_PTR>(window) & 0xFFFF));
}

bool Matches(HWND window, HWND filter)
{
    return !filter || window == filter;
}

} // namespace

namespace win32 {

void EraseWholeWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    record->needsPaint = true;
    record->needsErase = false;
    SendToWindow(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DeviceContextOf(window)), 0);
}

void ForgetTimersAndPaint(HWND window)
{
    std::erase_if(Timers(), [window](const Timer& timer) { return timer.window == window; });
    if (WindowRecord* record = FindWindowRecord(window))
        record->needsPaint = false;
}

std::optional<MSG> NextGeneratedMessage(HWND filter, bool remove)
{
    for (const HWND window : AllWindows()) {
        const WindowRecord* record = FindWindowRecord(window);
        if (record->needsPaint && !record->destroying && Matches(window, filter) &&
            (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_SHOWN))
            return MakeMessage(window, WM_PAINT, 0, 0);
    }
    const uint64_t now = SDL_GetTicks64();
    for (Timer& timer : Timers()) {
        if (timer.due > now || !Matches(timer.window, filter))
            continue;
        if (remove)
            timer.due = now + timer.interval;
        return MakeMessage(timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure));
    }
    return std::nullopt;
}

std::optional<uint32_t> MillisecondsToNextTimer()
{
    if (Timers().empty())
        return std::nullopt;
    const uint64_t now = SDL_GetTicks64();
    uint64_t next = UINT64_MAX;
    for (const Timer& timer : Timers())
        next = std::min(next, timer.due);
    return static_cast<uint32_t>(next > now ? next - now : 0);
}

} // namespace win32

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (hWnd && !win32::FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    SDL_InitSubSystem(SDL_INIT_TIMER);
    const UINT interval = std::clamp(uElapse, kMinimumInterval, kMaximumInterval);
    const uint64_t due = SDL_GetTicks64() + interval;
    // A window's timer of the same id is replaced; a timer without a window gets a new id.
    const UINT_PTR id = hWnd ? nIDEvent : gNextThreadTimerId++;
    for (Timer& timer : Timers()) {
        if (hWnd && timer.window == hWnd && timer.id == id) {
            timer = Timer {hWnd, id, interval, lpTimerFunc, due};
            return id ? id : 1;
        }
    }
    Timers().push_back(Timer {hWnd, id, interval, lpTimerFunc, due});
    return hWnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    const size_t removed = std::erase_if(
        Timers(), [&](const Timer& timer) { return timer.window == hWnd && timer.id == uIDEvent; });
    if (removed == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || !lpPaint)
        return nullptr;
    const bool erase = record->needsErase;
    record->needsPaint = false;
    record->needsErase = false;
    *lpPaint = PAINTSTRUCT {};
    lpPaint->hdc = DeviceContextOf(hWnd);
    GetClientRect(hWnd, &lpPaint->rcPaint);
    // An erase that the procedure does not answer is left to the painting, as Windows tells it.
    lpPaint->fErase = erase ? !win32::SendToWindow(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0)
                            : FALSE;
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT*)
{
    return win32::FindWindowRecord(hWnd) ? TRUE : FALSE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL bErase)
{
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    record->needsPaint = true;
    record->needsErase = record->needsErase || bErase;
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT*)
{
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    record->needsPaint = false;
    record->needsErase = false;
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    if (lpRect) {
        if (record->needsPaint)
            GetClientRect(hWnd, lpRect);
        else
            *lpRect = RECT {0, 0, 0, 0};
    }
    return record->needsPaint ? TRUE : FALSE;
}

// UpdateWindow sends the WM_PAINT of an invalid window at once, past the queue.
BOOL WINAPI UpdateWindow(HWND hWnd)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    if (record->needsPaint && (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_SHOWN))
        win32::SendToWindow(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC WINAPI GetDC(HWND hWnd)
{
    if (hWnd && !win32::FindWindowRecord(hWnd))
        return nullptr;
    return DeviceContextOf(hWnd);
}

int WINAPI ReleaseDC(HWND, HDC hDC)
{
    return hDC ? 1 : 0;
}
