// Top-level windows as SDL windows that an OpenGL 4.5 core context can draw into.
#include <windows.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "message_queue.h"
#include "mouse_capture.h"
#include "text.h"
#include "win32_sdl.h"
#include "window_class.h"
#include "window_size.h"
#include "window_table.h"

namespace {

// The outer size that CW_USEDEFAULT stands for.
constexpr int kDefaultOuterWidth = 1024;
constexpr int kDefaultOuterHeight = 768;

void ReportCreateFailure(const std::string& why)
{
    OutputDebugStringA(("CreateWindowExW: " + why + "\n").c_str());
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

} // namespace

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    const WNDCLASSW* windowClass = win32::FindWindowClass(lpClassName);
    if (!windowClass) {
        ReportCreateFailure("window class \"" + win32::WideToUtf8(lpClassName ? lpClassName : L"") + "\" is not registered");
        return nullptr;
    }
    if (hWndParent || hMenu) {
        ReportCreateFailure("child windows and menus are not supported; only top-level windows are");
        return nullptr;
    }
    if (!win32::EnsureVideo())
        return nullptr;

    const RECT insets = win32::FrameInsets(dwStyle, false);
    const int outerWidth = nWidth == CW_USEDEFAULT ? kDefaultOuterWidth : nWidth;
    const int outerHeight = nWidth == CW_USEDEFAULT ? kDefaultOuterHeight : nHeight;
    const int clientWidth = std::max(1, outerWidth - static_cast<int>(insets.left + insets.right));
    const int clientHeight = std::max(1, outerHeight - static_cast<int>(insets.top + insets.bottom));
    const int x = X == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : X;
    const int y = X == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : Y;
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | ((dwStyle & WS_THICKFRAME) ? SDL_WINDOW_RESIZABLE : 0);

    SetWindowGlAttributes();
    const std::string title = win32::WideToUtf8(lpWindowName ? lpWindowName : L"");
    SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), x, y, clientWidth, clientHeight, flags);
    if (!sdlWindow) {
        ReportCreateFailure(std::string("SDL could not create the window: ") + SDL_GetError());
        return nullptr;
    }
    const HWND window = win32::AddWindowRecord(sdlWindow, windowClass->lpfnWndProc, dwStyle);

    win32::AskMinMaxInfo(window);
    CREATESTRUCTW creation{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                           lpWindowName, lpClassName, dwExStyle};
    if (win32::SendToWindow(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // The procedure may have destroyed the window while it was being created.
    return win32::FindWindowRecord(window) ? window : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || record->destroying)
        return FALSE;
    record->destroying = true;
    win32::ForgetCapture(hWnd);
    win32::SendToWindow(hWnd, WM_DESTROY, 0, 0);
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

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    SDL_Window* sdlWindow = record->sdlWindow;
    const bool wasShown = IsShown(sdlWindow);
    // Minimise, maximise and restore take effect when the window manager says so; their
    // WM_SIZE arrives through the message queue.
    switch (nCmdShow) {
    case SW_HIDE:
        SDL_HideWindow(sdlWindow);
        return wasShown;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        SDL_MinimizeWindow(sdlWindow);
        return wasShown;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(sdlWindow);
        SDL_MaximizeWindow(sdlWindow);
        return wasShown;
    case SW_RESTORE:
        SDL_ShowWindow(sdlWindow);
        SDL_RestoreWindow(sdlWindow);
        return wasShown;
    default:
        break;
    }
    SDL_ShowWindow(sdlWindow);
    if (!wasShown) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdlWindow, &width, &height);
        win32::ReportSize(hWnd, SIZE_RESTORED, width, height);
    }
    return wasShown;
}

// Nothing is painted through GDI: the window's contents come from the GPU stand-in.
BOOL WINAPI UpdateWindow(HWND hWnd)
{
    return win32::FindWindowRecord(hWnd) ? TRUE : FALSE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    const win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || !lpRect)
        return FALSE;
    int width = 0;
    int height = 0;
    // A minimised window has no client area on Windows.
    if (!(SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_MINIMIZED))
        SDL_GetWindowSize(record->sdlWindow, &width, &height);
    *lpRect = RECT{0, 0, width, height};
    return TRUE;
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM, LPARAM)
{
    if (Msg == WM_CLOSE)
        DestroyWindow(hWnd);
    return 0;
}

HWND WINAPI GetForegroundWindow()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    return win32::HandleOfSdlWindow(SDL_GetKeyboardFocus());
}
