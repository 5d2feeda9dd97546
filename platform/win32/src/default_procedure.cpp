// DefWindowProc: what Windows does with the messages a window procedure passes on.
#include <windows.h>

#include <SDL.h>

#include "activation.h"
#include "system_commands.h"
#include "text.h"
#include "window_class.h"
#include "window_size.h"
#include "window_table.h"

namespace {

bool gCommandDone = false;

LRESULT SystemCommand(HWND window, WPARAM command, LPARAM lParam)
{
    switch (command & 0xFFF0) {
    case SC_CLOSE: return win32::SendToWindow(window, WM_CLOSE, 0, 0);
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
    case SC_KEYMENU:
        // The system menu belongs to the window manager; a key that no menu uses is offered
        // to the window as Windows offers it.
        if (lParam && lParam != ' ')
            win32::SendToWindow(window, WM_MENUCHAR, MAKEWPARAM(static_cast<WORD>(lParam), 0x2000), 0);
        return 0;
    default: return 0;
    }
}

LRESULT HitTest(HWND window, LPARAM lParam)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record)
        return HTNOWHERE;
    POINT at {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    ScreenToClient(window, &at);
    RECT client {};
    GetClientRect(window, &client);
    return at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom ? HTCLIENT : HTNOWHERE;
}

LRESULT SetClassCursor(HWND window, LPARAM lParam)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record || static_cast<SHORT>(LOWORD(lParam)) != HTCLIENT)
        return FALSE;
    const win32::WindowClass* windowClass = win32::FindWindowClass(
        reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(record->classAtom)));
    if (!windowClass || !windowClass->cursor)
        return FALSE;
    SetCursor(windowClass->cursor);
    return TRUE;
}

LRESULT EraseBackground(HWND window)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    const win32::WindowClass* windowClass = record ? win32::FindWindowClass(reinterpret_cast<LPCWSTR>(
                                                         static_cast<ULONG_PTR>(record->classAtom)))
                                                   : nullptr;
    return windowClass && windowClass->background ? 1 : 0;
}

LRESULT SetText(HWND window, LPARAM lParam, bool unicode)
{
    win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record)
        return FALSE;
    if (!lParam)
        record->text.clear();
    else
        record->text = unicode ? std::wstring(reinterpret_cast<LPCWSTR>(lParam))
                               : win32::Utf8ToWide(reinterpret_cast<LPCSTR>(lParam));
    SDL_SetWindowTitle(record->sdlWindow, win32::WideToUtf8(record->text).c_str());
    return TRUE;
}

LRESULT GetText(HWND window, WPARAM capacity, LPARAM lParam, bool unicode)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record)
        return 0;
    if (unicode)
        return win32::CopyToBuffer(record->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(capacity));
    return win32::CopyToBuffer(win32::WideToUtf8(record->text), reinterpret_cast<LPSTR>(lParam),
                               static_cast<int>(capacity));
}

LRESULT TextLength(HWND window, bool unicode)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    if (!record)
        return 0;
    return static_cast<LRESULT>(unicode ? record->text.size() : win32::WideToUtf8(record->text).size());
}

LRESULT DefaultProcedure(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    switch (Msg) {
    case WM_NCCREATE: return TRUE;
    case WM_NCACTIVATE: return TRUE;
    case WM_QUERYOPEN: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hWnd);
        return 0;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_NCHITTEST: return HitTest(hWnd, lParam);
    case WM_SETCURSOR: return SetClassCursor(hWnd, lParam);
    case WM_ERASEBKGND: return EraseBackground(hWnd);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hWnd, &paint);
        EndPaint(hWnd, &paint);
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        win32::DefaultPositionChanging(hWnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        win32::DefaultPositionChanged(hWnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_SYSCOMMAND: return gCommandDone ? 0 : SystemCommand(hWnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window.
        if (wParam == VK_F4 && (lParam & (LPARAM {1} << 29)))
            win32::SendToWindow(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        // Alt or F10 on its own opens the menu.
        if (wParam == VK_MENU || wParam == VK_F10)
            win32::SendToWindow(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR: win32::SendToWindow(hWnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam)); return 0;
    case WM_RBUTTONUP: {
        POINT at {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        ClientToScreen(hWnd, &at);
        win32::SendToWindow(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                            MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        return 0;
    }
    case WM_SETTEXT: return SetText(hWnd, lParam, unicode);
    case WM_GETTEXT: return GetText(hWnd, wParam, lParam, unicode);
    case WM_GETTEXTLENGTH: return TextLength(hWnd, unicode);
    default: return 0;
    }
}

} // namespace

void win32::SendSystemCommandDone(HWND window, UINT command)
{
    const bool wasDone = gCommandDone;
    gCommandDone = true;
    SendToWindow(window, WM_SYSCOMMAND, command, 0);
    gCommandDone = wasDone;
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DefaultProcedure(hWnd, Msg, wParam, lParam, true);
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DefaultProcedure(hWnd, Msg, wParam, lParam, false);
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}
