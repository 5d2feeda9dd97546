#include "window_size.h"

#include <SDL.h>

#include <algorithm>

#include "window_table.h"

namespace win32 {

namespace {

// Frame metrics of Windows 10 at 96 dots per inch.
constexpr LONG kSizingFrame = 8;
constexpr LONG kFixedFrame = 3;
constexpr LONG kThinBorder = 1;
constexpr LONG kCaption = 23;
constexpr LONG kMenuBar = 20;
constexpr POINT kDefaultMinimumTrackSize{136, 39};

} // namespace

RECT FrameInsets(DWORD style, bool hasMenu)
{
    const LONG frame = (style & WS_THICKFRAME) ? kSizingFrame
                       : (style & WS_DLGFRAME) ? kFixedFrame
                       : (style & WS_BORDER)   ? kThinBorder
                                               : 0;
    const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return RECT{frame, frame + caption + (hasMenu ? kMenuBar : 0), frame, frame};
}

void AskMinMaxInfo(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    const RECT insets = FrameInsets(record->style, false);
    const LONG frameWidth = insets.left + insets.right;
    const LONG frameHeight = insets.top + insets.bottom;

    SDL_Rect screen{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(record->sdlWindow);
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen);

    MINMAXINFO info{};
    info.ptMaxSize = {screen.w + frameWidth, screen.h + frameHeight};
    info.ptMaxPosition = {-insets.left, -insets.top};
    info.ptMinTrackSize = kDefaultMinimumTrackSize;
    info.ptMaxTrackSize = info.ptMaxSize;
    SendToWindow(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));

    WindowRecord* answered = FindWindowRecord(window);
    if (!answered)
        return;
    const POINT minimumClient{std::max<LONG>(1, info.ptMinTrackSize.x - frameWidth),
                              std::max<LONG>(1, info.ptMinTrackSize.y - frameHeight)};
    if (minimumClient.x == answered->appliedMinimumClientSize.x && minimumClient.y == answered->appliedMinimumClientSize.y)
        return;
    answered->appliedMinimumClientSize = minimumClient;
    SDL_SetWindowMinimumSize(answered->sdlWindow, minimumClient.x, minimumClient.y);
}

void ReportSize(HWND window, WPARAM kind, int width, int height)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    const ReportedSize size{kind, width, height};
    if (record->lastReportedSize == size)
        return;
    record->lastReportedSize = size;
    if (kind != SIZE_MINIMIZED)
        AskMinMaxInfo(window);
    SendToWindow(window, WM_SIZE, kind, MAKELPARAM(width, height));
}

} // namespace win32

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    if (!lpRect)
        return FALSE;
    const RECT insets = win32::FrameInsets(dwStyle, bMenu != FALSE);
    lpRect->left -= insets.left;
    lpRect->top -= insets.top;
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return TRUE;
}
