#include "event_translation.h"

#include <SDL.h>

#include "keyboard.h"
#include "message_queue.h"
#include "mouse_capture.h"
#include "window_size.h"
#include "window_table.h"

namespace win32 {

namespace {

WPARAM KindOfCurrentSize(SDL_Window* window)
{
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (flags & SDL_WINDOW_MINIMIZED)
        return SIZE_MINIMIZED;
    return (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void ReportCurrentSize(const WindowRecord& record, WPARAM kind)
{
    int width = 0;
    int height = 0;
    if (kind != SIZE_MINIMIZED)
        SDL_GetWindowSize(record.sdlWindow, &width, &height);
    ReportSize(record.handle, kind, width, height);
}

void SendActivation(const WindowRecord& record, WORD state)
{
    const WORD minimized = (SDL_GetWindowFlags(record.sdlWindow) & SDL_WINDOW_MINIMIZED) ? 1 : 0;
    SendToWindow(record.handle, WM_ACTIVATE, MAKEWPARAM(state, minimized), 0);
}

// SDL reports a maximise or restore and the resize that goes with it as separate events, in
// the order the window manager happens to send them; Win32 reports one WM_SIZE with the new
// size. So a maximise or restore waits for its size change, for a short time only, since a
// restore from minimised keeps its size; ReportSize drops repeats.
constexpr uint32_t kSizeSettleMilliseconds = 100;

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    if (!record)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SendActivation(*record, WA_ACTIVE);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        SendActivation(*record, WA_INACTIVE);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        record->pendingSizeReport.reset();
        ReportSize(record->handle, SIZE_MINIMIZED, 0, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        record->pendingSizeReport = PendingSizeReport{SIZE_MAXIMIZED, SDL_GetTicks()};
        break;
    case SDL_WINDOWEVENT_RESTORED:
        record->pendingSizeReport = PendingSizeReport{SIZE_RESTORED, SDL_GetTicks()};
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        const WPARAM kind = record->pendingSizeReport ? record->pendingSizeReport->kind : KindOfCurrentSize(record->sdlWindow);
        record->pendingSizeReport.reset();
        if (kind != SIZE_MINIMIZED)
            ReportSize(record->handle, kind, event.data1, event.data2);
        break;
    }
    case SDL_WINDOWEVENT_CLOSE:
        SendToWindow(record->handle, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void TranslateKeyEvent(const SDL_KeyboardEvent& event)
{
    const WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    const int virtualKey = VirtualKeyOf(event.keysym.sym);
    if (!record || virtualKey == 0)
        return;
    // lParam: repeat count 1; bit 30, the key was down before; bit 31, the key is going up.
    const bool down = event.state == SDL_PRESSED;
    const LPARAM wasDown = (!down || event.repeat) ? (LPARAM{1} << 30) : 0;
    const LPARAM goingUp = down ? 0 : (LPARAM{1} << 31);
    PostToQueue(record->handle, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), 1 | wasDown | goingUp);
}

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
    if (modifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// Windows gives a window the mouse messages outside its client area only while it holds
// the capture; X11 (and SDL's automatic capture during a drag) report them regardless.
bool ReachesWindow(const WindowRecord& record, int x, int y)
{
    if (CapturedWindow() == record.handle)
        return true;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(record.sdlWindow, &width, &height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

// Client coordinates as two signed 16-bit values, the way Win32 packs them.
LPARAM PackPosition(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

void TranslateMotionEvent(const SDL_MouseMotionEvent& event)
{
    const WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    if (!record || !ReachesWindow(*record, event.x, event.y))
        return;
    PostToQueue(record->handle, WM_MOUSEMOVE, MouseKeyFlags(event.state), PackPosition(event.x, event.y));
}

UINT ButtonMessage(Uint8 button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return WM_NULL;
    }
}

// The buttons held after the last button event translated; SDL's own state has already
// moved on to the last event it read.
Uint32 gButtonsDown = 0;

void TranslateButtonEvent(const SDL_MouseButtonEvent& event)
{
    const bool down = event.state == SDL_PRESSED;
    if (down)
        gButtonsDown |= SDL_BUTTON(event.button);
    else
        gButtonsDown &= ~SDL_BUTTON(event.button);
    const WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    const UINT message = ButtonMessage(event.button, down);
    if (!record || message == WM_NULL || !ReachesWindow(*record, event.x, event.y))
        return;
    PostToQueue(record->handle, message, MouseKeyFlags(gButtonsDown), PackPosition(event.x, event.y));
}

} // namespace

void ReportOverdueSizes()
{
    const uint32_t now = SDL_GetTicks();
    for (const HWND window : AllWindows()) {
        WindowRecord* record = FindWindowRecord(window);
        if (!record || !record->pendingSizeReport || now - record->pendingSizeReport->sinceTicks < kSizeSettleMilliseconds)
            continue;
        const WPARAM kind = record->pendingSizeReport->kind;
        record->pendingSizeReport.reset();
        ReportCurrentSize(*record, kind);
    }
}

void TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKeyEvent(event.key);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotionEvent(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButtonEvent(event.button);
        break;
    default:
        break;
    }
}

} // namespace win32
