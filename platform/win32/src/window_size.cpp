#include "window_size.h"

#include <SDL.h>

#include <algorithm>

#include "painting.h"
#include "win32_sdl.h"
#include "window_table.h"

namespace win32 {

namespace {

// Frame metrics of Windows 10 at 96 dots per inch.
constexpr LONG kSizingFrame = 8;
constexpr LONG kFixedFrame = 3;
constexpr LONG kThinBorder = 1;
constexpr LONG kCaption = 23;
constexpr LONG kMenuBar = 20;
constexpr POINT kDefaultMinimumTrackSize {136, 39};

// Where Windows keeps a minimised window, and the size it has there.
constexpr POINT kMinimizedPosition {-32000, -32000};
constexpr SIZE kMinimizedSize {160, 28};

WINDOWPOS PositionOf(const WindowRecord& record, UINT flags)
{
    const RECT outer = WindowRectOf(record);
    return WINDOWPOS {record.handle, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                      flags};
}

void SendPositionChange(HWND window, UINT flags)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    WINDOWPOS position = PositionOf(*record, flags);
    SendToWindow(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (!(flags & SWP_NOSIZE)) {
        record = FindWindowRecord(window);
        if (!record)
            return;
        const RECT outer = WindowRectOf(*record);
        NCCALCSIZE_PARAMS sizes {{outer, outer, outer}, &position};
        SendToWindow(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&sizes));
        // A class that redraws on every size change has its window erased at once and
        // painted when the queue is empty.
        record = FindWindowRecord(window);
        if (record && (record->classStyle & (CS_HREDRAW | CS_VREDRAW)) && record->lastReportedSize &&
            record->lastReportedSize->kind != SIZE_MINIMIZED)
            EraseWholeWindow(window);
    }
    record = FindWindowRecord(window);
    if (!record)
        return;
    position = PositionOf(*record, flags);
    SendToWindow(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

} // namespace

RECT FrameInsets(DWORD style, bool hasMenu)
{
    const LONG frame = (style & WS_THICKFRAME) ? kSizingFrame
                       : (style & WS_DLGFRAME) ? kFixedFrame
                       : (style & WS_BORDER)   ? kThinBorder
                                               : 0;
    const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return RECT {frame, frame + caption + (hasMenu ? kMenuBar : 0), frame, frame};
}

RECT WindowRectOf(const WindowRecord& record)
{
    if (record.lastReportedSize && record.lastReportedSize->kind == SIZE_MINIMIZED)
        return RECT {kMinimizedPosition.x, kMinimizedPosition.y, kMinimizedPosition.x + kMinimizedSize.cx,
                     kMinimizedPosition.y + kMinimizedSize.cy};
    const RECT insets = FrameInsets(record.style, false);
    const POINT origin = record.lastReportedPosition.value_or(POINT {0, 0});
    const int width = record.lastReportedSize ? record.lastReportedSize->width : 0;
    const int height = record.lastReportedSize ? record.lastReportedSize->height : 0;
    return RECT {origin.x - insets.left, origin.y - insets.top, origin.x + width + insets.right,
                 origin.y + height + insets.bottom};
}

void AskMinMaxInfo(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    const RECT insets = FrameInsets(record->style, false);
    const LONG frameWidth = insets.left + insets.right;
    const LONG frameHeight = insets.top + insets.bottom;

    SDL_Rect screen {0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(record->sdlWindow);
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen);

    MINMAXINFO info {};
    info.ptMaxSize = {screen.w + frameWidth, screen.h + frameHeight};
    info.ptMaxPosition = {-insets.left, -insets.top};
    info.ptMinTrackSize = kDefaultMinimumTrackSize;
    info.ptMaxTrackSize = info.ptMaxSize;
    SendToWindow(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));

    WindowRecord* answered = FindWindowRecord(window);
    if (!answered)
        return;
    const POINT minimumClient {std::max<LONG>(1, info.ptMinTrackSize.x - frameWidth),
                               std::max<LONG>(1, info.ptMinTrackSize.y - frameHeight)};
    if (minimumClient.x == answered->appliedMinimumClientSize.x &&
        minimumClient.y == answered->appliedMinimumClientSize.y)
        return;
    answered->appliedMinimumClientSize = minimumClient;
    SDL_SetWindowMinimumSize(answered->sdlWindow, minimumClient.x, minimumClient.y);
}

void ReportSize(HWND window, WPARAM kind, int width, int height)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    const ReportedSize size {kind, width, height};
    if (record->lastReportedSize == size) {
        if (record->pendingMove) {
            record->pendingMove = false;
            SendPositionChange(window, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        }
        return;
    }
    const bool stateChanged = !record->lastReportedSize || record->lastReportedSize->kind != kind;
    const bool leavesOrEntersMinimized = stateChanged &&
                                         (kind == SIZE_MINIMIZED || (record->lastReportedSize &&
                                                                     record->lastReportedSize->kind == SIZE_MINIMIZED));
    record->lastReportedSize = size;
    // A minimised window moves to where Windows keeps it, and back when it is restored.
    const UINT moveFlag = leavesOrEntersMinimized || record->pendingMove ? 0 : SWP_NOMOVE;
    record->pendingMove = false;
    SendPositionChange(window, SWP_NOZORDER | SWP_NOACTIVATE | moveFlag | (stateChanged ? SWP_STATECHANGED : 0));
}

void ReportPlacement(HWND window, int clientX, int clientY, int width, int height)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    record->pendingSizeReport.reset();
    record->placementPending = true;
    const POINT origin {clientX, clientY};
    if (!record->lastReportedPosition || record->lastReportedPosition->x != origin.x ||
        record->lastReportedPosition->y != origin.y)
        record->pendingMove = true;
    record->lastReportedPosition = origin;
    ReportSize(window, SIZE_RESTORED, width, height);
}

void ReportMove(HWND window, int clientX, int clientY)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return;
    const POINT origin {clientX, clientY};
    if (record->lastReportedPosition && record->lastReportedPosition->x == origin.x &&
        record->lastReportedPosition->y == origin.y)
        return;
    record->lastReportedPosition = origin;
    if (record->lastReportedSize && record->lastReportedSize->kind == SIZE_MINIMIZED)
        return;
    // A maximise or restore moves and sizes the window in one change, as Windows tells it.
    if (record->pendingSizeReport) {
        record->pendingMove = true;
        return;
    }
    SendPositionChange(window, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void DefaultPositionChanging(HWND window, const WINDOWPOS& position)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!(position.flags & SWP_NOSIZE) && record && (record->style & (WS_THICKFRAME | WS_CAPTION)))
        AskMinMaxInfo(window);
}

void DefaultPositionChanged(HWND window, const WINDOWPOS& position)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || !record->lastReportedSize)
        return;
    const bool minimized = record->lastReportedSize->kind == SIZE_MINIMIZED;
    // The first change after creation (the first show) tells the size, then the position.
    if (!record->placementTold) {
        FindWindowRecord(window)->placementTold = true;
        const ReportedSize size = *record->lastReportedSize;
        SendToWindow(window, WM_SIZE, size.kind, MAKELPARAM(size.width, size.height));
        record = FindWindowRecord(window);
        if (!record)
            return;
        const POINT origin = record->lastReportedPosition.value_or(POINT {0, 0});
        SendToWindow(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
        return;
    }
    if (!(position.flags & SWP_NOMOVE)) {
        const POINT origin = minimized ? kMinimizedPosition : record->lastReportedPosition.value_or(POINT {0, 0});
        SendToWindow(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    record = FindWindowRecord(window);
    if (!record || !record->lastReportedSize)
        return;
    if (!(position.flags & SWP_NOSIZE) || (position.flags & SWP_STATECHANGED)) {
        const ReportedSize size = *record->lastReportedSize;
        SendToWindow(window, WM_SIZE, size.kind, MAKELPARAM(size.width, size.height));
    }
}

} // namespace win32

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD)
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

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}
