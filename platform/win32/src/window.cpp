// Top-level windows as SDL windows that an OpenGL 4.5 core context can draw into, created and
// destroyed with the messages Windows sends, in its order.
#include <windows.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "activation.h"
#include "message_queue.h"
#include "mouse_capture.h"
#include "mouse_input.h"
#include "painting.h"
#include "text.h"
#include "win32_sdl.h"
#include "window_class.h"
#include "window_size.h"
#include "window_table.h"

namespace {

// The outer size that CW_USEDEFAULT stands for.
constexpr int kDefaultOuterWidth = 1024;
constexpr int kDefaultOuterHeight = 768;

HWND ReportCreateFailure(const char* function, const std::string& why, DWORD error)
{
    OutputDebugStringA((std::string(function) + ": " + why + "\n").c_str());
    SetLastError(error);
    return nullptr;
}

// The GPU stand-in renders into its own framebuffers and blits them to the window, so the
// window needs colour only.
void SetWindowGlAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool IsShown(SDL_Window* window)
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

// What both forms of CreateWindowEx hand over: the strings in both encodings, since the
// creation messages carry them in the form of the class's procedure.
struct Creation {
    const char* function;
    DWORD exStyle;
    const win32::WindowClass* windowClass;
    std::wstring className;
    std::wstring title;
    DWORD style;
    int x;
    int y;
    int width;
    int height;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    LPVOID parameter;
};

// WM_NCCREATE and WM_CREATE carry the creation parameters in the form of the class's procedure.
template <typename CreateStruct>
LRESULT SendCreationMessages(HWND window, const CreateStruct& creation)
{
    if (!win32::SendToWindow(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&creation)))
        return -1;
    if (!win32::FindWindowRecord(window))
        return -1;
    const win32::WindowRecord* record = win32::FindWindowRecord(window);
    RECT outer = win32::WindowRectOf(*record);
    win32::SendToWindow(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&outer));
    return win32::SendToWindow(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation));
}

HWND Create(const Creation& c)
{
    if (!c.windowClass)
        return ReportCreateFailure(
            c.function, "window class " + win32::DescribeClassName(c.className.c_str()) + " is not registered",
            ERROR_CANNOT_FIND_WND_CLASS);
    if (c.parent || c.menu || (c.style & WS_CHILD))
        return ReportCreateFailure(c.function, "child windows and menus are not supported; only top-level windows are",
                                   ERROR_TLW_WITH_WSCHILD);
    if (!win32::EnsureVideo())
        return nullptr;

    const RECT insets = win32::FrameInsets(c.style, false);
    const int outerWidth = c.width == CW_USEDEFAULT ? kDefaultOuterWidth : c.width;
    const int outerHeight = c.width == CW_USEDEFAULT ? kDefaultOuterHeight : c.height;
    const int clientWidth = std::max(1, outerWidth - static_cast<int>(insets.left + insets.right));
    const int clientHeight = std::max(1, outerHeight - static_cast<int>(insets.top + insets.bottom));
    const int x = c.x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : c.x + insets.left;
    const int y = c.x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : c.y + insets.top;
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | ((c.style & WS_THICKFRAME) ? SDL_WINDOW_RESIZABLE : 0);

    SetWindowGlAttributes();
    SDL_Window* sdlWindow = SDL_CreateWindow(win32::WideToUtf8(c.title).c_str(), x, y, clientWidth, clientHeight,
                                             flags);
    if (!sdlWindow)
        return ReportCreateFailure(c.function, std::string("SDL could not create the window: ") + SDL_GetError(),
                                   ERROR_NOT_ENOUGH_MEMORY);
    const HWND window = win32::AddWindowRecord(sdlWindow);
    win32::WindowRecord* record = win32::FindWindowRecord(window);
    record->procedure = c.windowClass->procedure;
    record->unicode = c.windowClass->unicode;
    record->classAtom = c.windowClass->atom;
    record->classStyle = c.windowClass->style;
    record->instance = c.instance;
    record->style = (c.style & ~WS_VISIBLE) | WS_CLIPSIBLINGS | ((c.style & WS_POPUP) ? 0 : WS_CAPTION);
    record->exStyle = c.exStyle;
    record->text = c.title;
    {
        int clientX = 0;
        int clientY = 0;
        SDL_GetWindowPosition(sdlWindow, &clientX, &clientY);
        record->lastReportedPosition = POINT {clientX, clientY};
        record->lastReportedSize = win32::ReportedSize {SIZE_RESTORED, clientWidth, clientHeight};
    }

    win32::AskMinMaxInfo(window);
    LRESULT created = -1;
    if (record->unicode) {
        const CREATESTRUCTW creation {c.parameter,
                                      c.instance,
                                      c.menu,
                                      c.parent,
                                      c.height,
                                      c.width,
                                      c.y,
                                      c.x,
                                      static_cast<LONG>(c.style),
                                      c.title.c_str(),
                                      c.className.c_str(),
                                      c.exStyle};
        created = SendCreationMessages(window, creation);
    } else {
        const std::string title = win32::WideToUtf8(c.title);
        const std::string className = win32::WideToUtf8(c.className);
        const CREATESTRUCTA creation {c.parameter,
                                      c.instance,
                                      c.menu,
                                      c.parent,
                                      c.height,
                                      c.width,
                                      c.y,
                                      c.x,
                                      static_cast<LONG>(c.style),
                                      title.c_str(),
                                      className.c_str(),
                                      c.exStyle};
        created = SendCreationMessages(window, creation);
    }
    if (created == -1) {
        DestroyWindow(window);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The procedure may have destroyed the window while it was being created.
    if (!win32::FindWindowRecord(window))
        return nullptr;
    if (c.style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return win32::FindWindowRecord(window) ? window : nullptr;
}

} // namespace

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    const std::wstring className = lpClassName && !IS_INTRESOURCE(lpClassName) ? lpClassName : L"";
    return Create(Creation {"CreateWindowExW", dwExStyle, win32::FindWindowClass(lpClassName), className,
                            lpWindowName ? lpWindowName : L"", dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                            hInstance, lpParam});
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    const std::wstring className = lpClassName && !IS_INTRESOURCE(lpClassName) ? win32::Utf8ToWide(lpClassName) : L"";
    return Create(Creation {"CreateWindowExA", dwExStyle, win32::FindWindowClassA(lpClassName), className,
                            lpWindowName ? win32::Utf8ToWide(lpWindowName) : L"", dwStyle, X, Y, nWidth, nHeight,
                            hWndParent, hMenu, hInstance, lpParam});
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || record->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    record->destroying = true;
    if (IsShown(record->sdlWindow)) {
        WINDOWPOS hiding {
            hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER};
        win32::SendToWindow(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&hiding));
        SDL_HideWindow(record->sdlWindow);
        win32::SendToWindow(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&hiding));
    }
    win32::ForgetActivation(hWnd);
    win32::ForgetCapture(hWnd);
    win32::ForgetMouseTracking(hWnd);
    win32::ForgetTimersAndPaint(hWnd);
    win32::SendToWindow(hWnd, WM_DESTROY, 0, 0);
    win32::SendToWindow(hWnd, WM_NCDESTROY, 0, 0);
    record = win32::FindWindowRecord(hWnd);
    // Direct3D objects outlive their window, and the GPU stand-in releases them through the
    // GL context it made current on the window; so a window carrying the current context is
    // hidden and kept for that context, not destroyed.
    if (SDL_GL_GetCurrentWindow() == record->sdlWindow)
        SDL_HideWindow(record->sdlWindow);
    else
        SDL_DestroyWindow(record->sdlWindow);
    win32::DiscardQueuedMessages(hWnd);
    win32::RemoveWindowRecord(hWnd);
    return TRUE;
}

namespace {

bool Activates(int command)
{
    switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: return true;
    default: return false;
    }
}

// A show or a hide: WM_SHOWWINDOW, then the position change that shows or hides, inside
// which a window shown to be active is activated and its background erased.
void ChangeVisibility(HWND window, SDL_Window* sdlWindow, bool show, bool activate)
{
    win32::SendToWindow(window, WM_SHOWWINDOW, show, 0);
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW | SWP_NOZORDER) |
                       (activate ? 0 : SWP_NOACTIVATE);
    WINDOWPOS position {window, nullptr, 0, 0, 0, 0, flags};
    win32::SendToWindow(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (!win32::FindWindowRecord(window))
        return;
    if (show) {
        SDL_ShowWindow(sdlWindow);
        if (activate) {
            SDL_RaiseWindow(sdlWindow);
            win32::Activate(window);
        }
        win32::EraseWholeWindow(window);
    } else {
        SDL_HideWindow(sdlWindow);
    }
    if (win32::FindWindowRecord(window))
        win32::SendToWindow(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

} // namespace

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    SDL_Window* sdlWindow = record->sdlWindow;
    const bool wasShown = IsShown(sdlWindow);
    if (nCmdShow == SW_HIDE) {
        if (wasShown) {
            ChangeVisibility(hWnd, sdlWindow, false, false);
            if (win32::ActiveWindow() == hWnd)
                win32::DeactivateApplication();
        }
        return wasShown;
    }
    if (!wasShown) {
        ChangeVisibility(hWnd, sdlWindow, true, Activates(nCmdShow));
    } else if (Activates(nCmdShow)) {
        SDL_RaiseWindow(sdlWindow);
        win32::Activate(hWnd);
    }
    record = win32::FindWindowRecord(hWnd);
    if (!record)
        return wasShown;
    // Minimise, maximise and restore take effect when the window manager says so; their
    // messages arrive through the message queue.
    switch (nCmdShow) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        record->requestedState = SIZE_MINIMIZED;
        SDL_MinimizeWindow(sdlWindow);
        break;
    case SW_SHOWMAXIMIZED:
        record->requestedState = SIZE_MAXIMIZED;
        SDL_MaximizeWindow(sdlWindow);
        break;
    case SW_RESTORE:
        record->requestedState = SIZE_RESTORED;
        SDL_RestoreWindow(sdlWindow);
        break;
    default: break;
    }
    return wasShown;
}

BOOL WINAPI IsWindow(HWND hWnd)
{
    return win32::FindWindowRecord(hWnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    return record && IsShown(record->sdlWindow) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hWnd)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    return record && (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_MINIMIZED) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hWnd)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    return record && (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_MAXIMIZED) ? TRUE : FALSE;
}

// Every window here is top-level, so none is the child of another.
BOOL WINAPI IsChild(HWND, HWND)
{
    return FALSE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || !lpRect) {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int width = 0;
    int height = 0;
    // A minimised window has no client area on Windows.
    if (!(SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_MINIMIZED))
        SDL_GetWindowSize(record->sdlWindow, &width, &height);
    *lpRect = RECT {0, 0, width, height};
    return TRUE;
}
