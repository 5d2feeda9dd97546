// What a program reads and changes of its windows: the window data (procedure, user data,
// styles), the title, and the placement on the screen.
#include <windows.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "text_messages.h"
#include "window_size.h"
#include "window_table.h"

namespace {

LONG_PTR ReadData(HWND window, int index)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const Uint32 flags = SDL_GetWindowFlags(record->sdlWindow);
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_USERDATA: return record->userData;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
    case GWLP_ID:
    case GWLP_HWNDPARENT: return 0;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(record->style | ((flags & SDL_WINDOW_SHOWN) ? WS_VISIBLE : 0) |
                                     ((flags & SDL_WINDOW_MINIMIZED) ? WS_MINIMIZE : 0) |
                                     ((flags & SDL_WINDOW_MAXIMIZED) ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

// A new style takes effect on the real window where SDL can carry it: the sizing frame.
void ChangeStyle(HWND window, int index, DWORD newStyle)
{
    win32::WindowRecord* record = win32::FindWindowRecord(window);
    STYLESTRUCT change {index == GWL_STYLE ? record->style : record->exStyle, newStyle};
    win32::SendToWindow(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    record = win32::FindWindowRecord(window);
    if (!record)
        return;
    if (index == GWL_STYLE) {
        record->style = change.styleNew & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        SDL_SetWindowResizable(record->sdlWindow, (record->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    } else {
        record->exStyle = change.styleNew;
    }
    win32::SendToWindow(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
}

LONG_PTR WriteData(HWND window, int index, LONG_PTR value)
{
    win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG_PTR previous = ReadData(window, index);
    switch (index) {
    case GWLP_WNDPROC:
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        record->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_USERDATA: record->userData = value; return previous;
    case GWLP_HINSTANCE: record->instance = reinterpret_cast<HINSTANCE>(value); return previous;
    case GWL_STYLE:
    case GWL_EXSTYLE: ChangeStyle(window, index, static_cast<DWORD>(value)); return previous;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

// The title goes through the window's procedure, in its character set, as Windows sends it for
// the program's own windows.
BOOL SetText(HWND window, LPARAM text, bool callerUnicode)
{
    if (!win32::FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return static_cast<BOOL>(win32::SendInCallersCharacterSet(window, WM_SETTEXT, 0, text, callerUnicode));
}

template <typename Char>
int GetText(HWND window, Char* buffer, int capacity)
{
    if (!win32::FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = Char {};
    constexpr bool unicode = std::is_same_v<Char, wchar_t>;
    const LRESULT copied = win32::SendInCallersCharacterSet(window, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                                            reinterpret_cast<LPARAM>(buffer), unicode);
    // The buffer ends with a terminator whatever the procedure wrote.
    const int count = static_cast<int>(std::clamp<LRESULT>(copied, 0, capacity - 1));
    buffer[count] = Char {};
    return count;
}

int TextLength(HWND window, bool callerUnicode)
{
    if (!win32::FindWindowRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LRESULT length = win32::SendInCallersCharacterSet(window, WM_GETTEXTLENGTH, 0, 0, callerUnicode);
    return static_cast<int>(std::clamp<LRESULT>(length, 0, INT32_MAX));
}

// The outer rectangle Windows would report for the window where it is now.
RECT LiveWindowRect(const win32::WindowRecord& record)
{
    if (SDL_GetWindowFlags(record.sdlWindow) & SDL_WINDOW_MINIMIZED)
        return win32::WindowRectOf(record);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(record.sdlWindow, &x, &y);
    SDL_GetWindowSize(record.sdlWindow, &width, &height);
    const RECT insets = win32::FrameInsets(record.style, false);
    return RECT {x - insets.left, y - insets.top, x + width + insets.right, y + height + insets.bottom};
}

// Moves a point by the client area's position on the screen: sign 1 from client to screen
// coordinates, -1 back.
BOOL MoveByClientOrigin(HWND window, LPPOINT point, int sign)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record || !point)
        return FALSE;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(record->sdlWindow, &x, &y);
    point->x += sign * x;
    point->y += sign * y;
    return TRUE;
}

} // namespace

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    return ReadData(hWnd, nIndex);
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    return ReadData(hWnd, nIndex);
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return WriteData(hWnd, nIndex, dwNewLong);
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return WriteData(hWnd, nIndex, dwNewLong);
}

// The 32-bit forms hold only what fits in a LONG: styles, the id and the user data.
LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex)
{
    return static_cast<LONG>(ReadData(hWnd, nIndex));
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex)
{
    return static_cast<LONG>(ReadData(hWnd, nIndex));
}

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(WriteData(hWnd, nIndex, dwNewLong));
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(WriteData(hWnd, nIndex, dwNewLong));
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    return SetText(hWnd, reinterpret_cast<LPARAM>(lpString ? lpString : L""), true);
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    return SetText(hWnd, reinterpret_cast<LPARAM>(lpString ? lpString : ""), false);
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    return GetText(hWnd, lpString, nMaxCount);
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    return GetText(hWnd, lpString, nMaxCount);
}

int WINAPI GetWindowTextLengthW(HWND hWnd)
{
    return TextLength(hWnd, true);
}

int WINAPI GetWindowTextLengthA(HWND hWnd)
{
    return TextLength(hWnd, false);
}

BOOL WINAPI IsWindowUnicode(HWND hWnd)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    return record && record->unicode ? TRUE : FALSE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || !lpRect) {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = LiveWindowRect(*record);
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    return MoveByClientOrigin(hWnd, lpPoint, 1);
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    return MoveByClientOrigin(hWnd, lpPoint, -1);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    if (!(uFlags & SWP_NOSIZE) || !(uFlags & SWP_NOMOVE) || (uFlags & SWP_FRAMECHANGED)) {
        const RECT current = LiveWindowRect(*record);
        WINDOWPOS position {hWnd,
                            nullptr,
                            (uFlags & SWP_NOMOVE) ? current.left : X,
                            (uFlags & SWP_NOMOVE) ? current.top : Y,
                            (uFlags & SWP_NOSIZE) ? current.right - current.left : cx,
                            (uFlags & SWP_NOSIZE) ? current.bottom - current.top : cy,
                            uFlags};
        if (!(uFlags & SWP_NOSENDCHANGING))
            win32::SendToWindow(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
        record = win32::FindWindowRecord(hWnd);
        if (!record)
            return FALSE;
        const RECT insets = win32::FrameInsets(record->style, false);
        const int clientWidth = std::max(1, position.cx - static_cast<int>(insets.left + insets.right));
        const int clientHeight = std::max(1, position.cy - static_cast<int>(insets.top + insets.bottom));
        if (!(position.flags & SWP_NOSIZE)) {
            SDL_SetWindowSize(record->sdlWindow, clientWidth, clientHeight);
            const WPARAM kind = record->lastReportedSize ? record->lastReportedSize->kind : SIZE_RESTORED;
            record->lastReportedSize = win32::ReportedSize {kind, clientWidth, clientHeight};
            RECT outer {position.x, position.y, position.x + position.cx, position.y + position.cy};
            NCCALCSIZE_PARAMS sizes {{outer, outer, outer}, &position};
            win32::SendToWindow(hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&sizes));
        }
        record = win32::FindWindowRecord(hWnd);
        if (!record)
            return FALSE;
        if (!(position.flags & SWP_NOMOVE)) {
            SDL_SetWindowPosition(record->sdlWindow, position.x + insets.left, position.y + insets.top);
            record->lastReportedPosition = POINT {position.x + insets.left, position.y + insets.top};
        }
        win32::SendToWindow(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    }
    if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}
