#include "mouse_input.h"

#include <cstdlib>

#include "message_queue.h"
#include "mouse_capture.h"
#include "resources.h"
#include "window_table.h"

namespace win32 {

namespace {

// Windows' defaults: 500 ms and a 4 x 4 pixel rectangle around the first click.
constexpr uint32_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickDistance = 2;

struct LastClick {
    HWND window = nullptr;
    UINT message = WM_NULL;
    WPARAM xButton = 0;
    POINT at {0, 0};
    uint32_t ticks = 0;
};

LastClick gLastClick;

// The buttons held after the last button event translated; SDL's own state has already
// moved on to the last event it read.
Uint32 gButtonsDown = 0;

HWND gTrackedWindow = nullptr;

WPARAM MouseKeyFlags(Uint32 buttons)
{
    const SDL_Keymod modifiers = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (buttons & SDL_BUTTON_X1MASK)
        flags |= MK_XBUTTON1;
    if (buttons & SDL_BUTTON_X2MASK)
        flags |= MK_XBUTTON2;
    if (modifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

bool InsideClientArea(const WindowRecord& record, int x, int y)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(record.sdlWindow, &width, &height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

// Windows gives a window the mouse messages outside its client area only while it holds
// the capture; X11 (and SDL's automatic capture during a drag) report them regardless.
bool ReachesWindow(const WindowRecord& record, int x, int y)
{
    return CapturedWindow() == record.handle || InsideClientArea(record, x, y);
}

// Client coordinates as two signed 16-bit values, the way Win32 packs them.
LPARAM PackPosition(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

UINT ButtonMessage(Uint8 button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2: return down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    default: return WM_NULL;
    }
}

// The DOWN message of a second click close enough in time and place becomes its DBLCLK.
UINT DoubleClickOf(const WindowRecord& record, UINT message, WPARAM xButton, int x, int y)
{
    const uint32_t now = SDL_GetTicks();
    const bool twice = gLastClick.window == record.handle && gLastClick.message == message &&
                       gLastClick.xButton == xButton && now - gLastClick.ticks <= kDoubleClickMilliseconds &&
                       std::abs(gLastClick.at.x - x) <= kDoubleClickDistance &&
                       std::abs(gLastClick.at.y - y) <= kDoubleClickDistance;
    if (twice && (record.classStyle & CS_DBLCLKS)) {
        gLastClick = LastClick {};
        // WM_LBUTTONDBLCLK and its kin sit two after their DOWN message.
        return message + 2;
    }
    gLastClick = LastClick {record.handle, message, xButton, POINT {x, y}, now};
    return message;
}

POINT ScreenPositionOf(const WindowRecord& record, int x, int y)
{
    int windowX = 0;
    int windowY = 0;
    SDL_GetWindowPosition(record.sdlWindow, &windowX, &windowY);
    return POINT {windowX + x, windowY + y};
}

// SDL reports the pointer leaving a window as a last motion held to the window's edge, then
// the leave; Windows reports no motion there.
bool LeavesNext(uint32_t sdlWindowId)
{
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_LEAVE &&
           next.window.windowID == sdlWindowId;
}

bool PointerOver(HWND window)
{
    const WindowRecord* record = FindWindowRecord(window);
    if (!record || SDL_GetMouseFocus() != record->sdlWindow)
        return false;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    return InsideClientArea(*record, x, y);
}

} // namespace

void TranslateMotion(const SDL_MouseMotionEvent& event)
{
    const WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    if (!record)
        return;
    if (!ReachesWindow(*record, event.x, event.y) ||
        (CapturedWindow() != record->handle && LeavesNext(event.windowID))) {
        CheckMouseLeave();
        return;
    }
    PostToQueue(record->handle, WM_MOUSEMOVE, MouseKeyFlags(event.state), PackPosition(event.x, event.y),
                ScreenPositionOf(*record, event.x, event.y));
}

void TranslateButton(const SDL_MouseButtonEvent& event)
{
    const bool down = event.state == SDL_PRESSED;
    if (down)
        gButtonsDown |= SDL_BUTTON(event.button);
    else
        gButtonsDown &= ~SDL_BUTTON(event.button);
    const WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    UINT message = ButtonMessage(event.button, down);
    if (!record || message == WM_NULL || !ReachesWindow(*record, event.x, event.y))
        return;
    const WPARAM xButton = event.button == SDL_BUTTON_X1 ? XBUTTON1 : event.button == SDL_BUTTON_X2 ? XBUTTON2 : 0;
    if (down)
        message = DoubleClickOf(*record, message, xButton, event.x, event.y);
    PostToQueue(record->handle, message, MAKEWPARAM(MouseKeyFlags(gButtonsDown), xButton),
                PackPosition(event.x, event.y), ScreenPositionOf(*record, event.x, event.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& event)
{
    const WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    if (!record)
        return;
    // Wheel messages carry the pointer's screen position; a notch is WHEEL_DELTA.
    const POINT pointer = PointerPosition();
    const LPARAM at = PackPosition(pointer.x, pointer.y);
    const WPARAM keys = MouseKeyFlags(gButtonsDown);
    const int sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    const int vertical = static_cast<int>(event.preciseY * WHEEL_DELTA) * sign;
    const int horizontal = static_cast<int>(event.preciseX * WHEEL_DELTA) * sign;
    if (vertical != 0)
        PostToQueue(record->handle, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(vertical))),
                    at);
    if (horizontal != 0)
        PostToQueue(record->handle, WM_MOUSEHWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(horizontal))),
                    at);
}

void CheckMouseLeave()
{
    if (!gTrackedWindow || CapturedWindow() == gTrackedWindow || PointerOver(gTrackedWindow))
        return;
    const HWND left = gTrackedWindow;
    gTrackedWindow = nullptr;
    PostToQueue(left, WM_MOUSELEAVE, 0, 0);
}

void PrepareMouseMessage(const MSG& message)
{
    const bool mouse = message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST;
    if (!mouse || !message.hwnd || CapturedWindow() == message.hwnd)
        return;
    const LRESULT hit = SendToWindow(message.hwnd, WM_NCHITTEST, 0, PackPosition(message.pt.x, message.pt.y));
    // The cursor is asked for with the button's press, which a double click still is.
    const bool doubleClick = message.message == WM_LBUTTONDBLCLK || message.message == WM_RBUTTONDBLCLK ||
                             message.message == WM_MBUTTONDBLCLK || message.message == WM_XBUTTONDBLCLK;
    const UINT mouseMessage = doubleClick ? message.message - 2 : message.message;
    SendToWindow(message.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(message.hwnd),
                 MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(hit)), mouseMessage));
}

void ForgetMouseTracking(HWND window)
{
    if (gTrackedWindow == window)
        gTrackedWindow = nullptr;
    if (gLastClick.window == window)
        gLastClick = LastClick {};
}

} // namespace win32

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpEventTrack->dwFlags & TME_QUERY) {
        lpEventTrack->dwFlags = win32::gTrackedWindow ? TME_LEAVE : 0;
        lpEventTrack->hwndTrack = win32::gTrackedWindow;
        lpEventTrack->dwHoverTime = 0;
        return TRUE;
    }
    if (!win32::FindWindowRecord(lpEventTrack->hwndTrack)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(lpEventTrack->dwFlags & TME_LEAVE) || (lpEventTrack->dwFlags & TME_NONCLIENT))
        return TRUE;
    if (lpEventTrack->dwFlags & TME_CANCEL) {
        if (win32::gTrackedWindow == lpEventTrack->hwndTrack)
            win32::gTrackedWindow = nullptr;
        return TRUE;
    }
    win32::gTrackedWindow = lpEventTrack->hwndTrack;
    // A window the pointer is not over is told at once, as Windows does.
    win32::CheckMouseLeave();
    return TRUE;
}
