#include "event_translation.h"

#include <SDL.h>

#include "activation.h"
#include "keyboard.h"
#include "message_queue.h"
#include "mouse_input.h"
#include "system_commands.h"
#include "text.h"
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

bool WasMinimized(const WindowRecord& record)
{
    return record.lastReportedSize && record.lastReportedSize->kind == SIZE_MINIMIZED;
}

// A state change the window manager made by itself comes to the program as the system
// command that the window's frame would have sent on Windows; one that ShowWindow asked for
// does not.
void TellSystemCommand(WindowRecord& record, WPARAM kind, UINT command)
{
    if (record.requestedState == kind) {
        record.requestedState.reset();
        return;
    }
    SendSystemCommandDone(record.handle, command);
}

// SDL reports a maximise or restore and the resize that goes with it as separate events, in
// the order the window manager happens to send them; Win32 reports one WM_SIZE with the new
// size. So a maximise or restore waits for its size change, for a short time only; a restore
// from minimised keeps its size and is reported at once.
constexpr uint32_t kSizeSettleMilliseconds = 100;

// Focus moving from one of the program's windows to another arrives as a loss, then a gain;
// Windows tells it as one change of the active window, without the application losing activation.
bool FocusMovesToAnotherWindow(uint32_t losingSdlId)
{
    SDL_Event pending[16];
    const int count = SDL_PeepEvents(pending, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        const SDL_WindowEvent& event = pending[i].window;
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED && event.windowID != losingSdlId &&
            FindWindowRecordBySdlId(event.windowID))
            return true;
    }
    return false;
}

void TranslateRestore(WindowRecord& record)
{
    const HWND window = record.handle;
    TellSystemCommand(record, SIZE_RESTORED, SC_RESTORE);
    if (!FindWindowRecord(window))
        return;
    if (!WasMinimized(record)) {
        record.pendingSizeReport = PendingSizeReport {SIZE_RESTORED, SDL_GetTicks()};
        return;
    }
    SendToWindow(window, WM_QUERYOPEN, 0, 0);
    WindowRecord* restored = FindWindowRecord(window);
    if (!restored)
        return;
    restored->pendingSizeReport.reset();
    ReportCurrentSize(*restored,
                      KindOfCurrentSize(restored->sdlWindow) == SIZE_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED);
    // A window that was activated while still minimised learns now that it is not.
    if (ActiveWindow() == window)
        SendToWindow(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    if (!record)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: Activate(record->handle); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (ActiveWindow() == record->handle && !FocusMovesToAnotherWindow(event.windowID))
            DeactivateApplication();
        break;
    case SDL_WINDOWEVENT_MINIMIZED: {
        const HWND window = record->handle;
        TellSystemCommand(*record, SIZE_MINIMIZED, SC_MINIMIZE);
        if (WindowRecord* minimized = FindWindowRecord(window)) {
            minimized->pendingSizeReport.reset();
            ReportSize(window, SIZE_MINIMIZED, 0, 0);
        }
        break;
    }
    case SDL_WINDOWEVENT_MAXIMIZED: {
        const HWND window = record->handle;
        TellSystemCommand(*record, SIZE_MAXIMIZED, SC_MAXIMIZE);
        // The maximise asks for the limits before it places the window, as Windows' does.
        AskMinMaxInfo(window);
        if (WindowRecord* maximized = FindWindowRecord(window))
            maximized->pendingSizeReport = PendingSizeReport {SIZE_MAXIMIZED, SDL_GetTicks()};
        break;
    }
    case SDL_WINDOWEVENT_RESTORED: TranslateRestore(*record); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // After a placement told ahead of SDL, a size the window has left again (from before
        // the placement, answered late by the X server) is no news.
        if (record->placementPending) {
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(record->sdlWindow, &width, &height);
            if (width != event.data1 || height != event.data2)
                break;
            record->placementPending = false;
        }
        const WPARAM kind = record->pendingSizeReport ? record->pendingSizeReport->kind
                                                      : KindOfCurrentSize(record->sdlWindow);
        record->pendingSizeReport.reset();
        if (kind != SIZE_MINIMIZED)
            ReportSize(record->handle, kind, event.data1, event.data2);
        break;
    }
    case SDL_WINDOWEVENT_MOVED: ReportMove(record->handle, event.data1, event.data2); break;
    case SDL_WINDOWEVENT_LEAVE: CheckMouseLeave(); break;
    case SDL_WINDOWEVENT_CLOSE: SendToWindow(record->handle, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    default: break;
    }
}

// Alt released after another key went down while it was held comes as WM_KEYUP, as on Windows.
bool gAltCombined = false;

UINT KeyMessage(int virtualKey, bool down, bool alt, bool ctrl, bool& systemKey)
{
    if (virtualKey == VK_MENU) {
        if (down)
            gAltCombined = false;
        systemKey = down || !gAltCombined;
    } else {
        systemKey = (alt && !ctrl) || virtualKey == VK_F10;
        if (down && alt)
            gAltCombined = true;
    }
    // With no window focused, the active window gets every key as a system key.
    if (!FocusWindow())
        systemKey = true;
    if (systemKey)
        return down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    return down ? WM_KEYDOWN : WM_KEYUP;
}

// The characters that the key typed: SDL's text event, which follows its key event at once,
// or the control character Windows makes for keys that type no text.
std::u16string TypedBy(const SDL_KeyboardEvent& event, int virtualKey)
{
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        std::u16string units;
        for (const wchar_t c : Utf8ToWide(next.text.text)) {
            if (c >= 0x10000) {
                units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                units += static_cast<char16_t>(c);
            }
        }
        return units;
    }
    const bool ctrl = event.keysym.mod & KMOD_CTRL;
    const bool alt = event.keysym.mod & KMOD_ALT;
    switch (virtualKey) {
    case VK_BACK: return u"\b";
    case VK_TAB: return u"\t";
    case VK_RETURN: return ctrl ? u"\n" : u"\r";
    case VK_ESCAPE: return u"\x1B";
    default: break;
    }
    if (ctrl && !alt && virtualKey >= 'A' && virtualKey <= 'Z')
        return std::u16string(1, static_cast<char16_t>(virtualKey - 'A' + 1));
    return {};
}

void TranslateKeyEvent(const SDL_KeyboardEvent& event)
{
    const WindowRecord* record = FindWindowRecordBySdlId(event.windowID);
    const KeyCode code = KeyCodeOf(event.keysym);
    if (!record || code.virtualKey == 0)
        return;
    const bool down = event.state == SDL_PRESSED;
    const bool alt = event.keysym.mod & KMOD_ALT;
    const bool ctrl = event.keysym.mod & KMOD_CTRL;
    bool systemKey = false;
    const UINT message = KeyMessage(code.virtualKey, down, alt, ctrl, systemKey);
    // lParam: repeat count 1, the scan code, the extended bit, the context (Alt held) for
    // system keys, bit 30 the key was down before, bit 31 the key is going up.
    const bool context = systemKey && alt && FocusWindow();
    const LPARAM lParam = 1 | (LPARAM {code.scanCode} << 16) | (LPARAM {code.extended} << 24) |
                          (LPARAM {context} << 29) | ((!down || event.repeat) ? (LPARAM {1} << 30) : 0) |
                          (down ? 0 : (LPARAM {1} << 31));
    const HWND target = FocusWindow() ? FocusWindow() : record->handle;
    const MSG posted = PostToQueue(target, message, static_cast<WPARAM>(code.virtualKey), lParam);
    if (down) {
        std::u16string typed = TypedBy(event, code.virtualKey);
        if (!typed.empty())
            AttachCharacters(posted, std::move(typed));
    }
}

} // namespace

void ReportOverdueSizes()
{
    const uint32_t now = SDL_GetTicks();
    for (const HWND window : AllWindows()) {
        WindowRecord* record = FindWindowRecord(window);
        if (!record || !record->pendingSizeReport ||
            now - record->pendingSizeReport->sinceTicks < kSizeSettleMilliseconds)
            continue;
        const WPARAM kind = record->pendingSizeReport->kind;
        record->pendingSizeReport.reset();
        ReportCurrentSize(*record, kind);
    }
}

void TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKeyEvent(event.key); break;
    case SDL_MOUSEMOTION: TranslateMotion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(event.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(event.wheel); break;
    default: break;
    }
}

} // namespace win32
