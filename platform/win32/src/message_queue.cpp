// PeekMessageW drains SDL's events only until a posted message is waiting: window events
// are sent to their window procedure on the way, as Windows delivers sent messages inside
// PeekMessage, so the procedure sees every message in the order the events happened.
#include "message_queue.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <optional>

#include "event_translation.h"
#include "window_table.h"

namespace {

std::deque<MSG>& Queue()
{
    static std::deque<MSG> queue;
    return queue;
}

std::optional<int> gQuitCode;

bool PassesFilter(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

POINT CursorPosition()
{
    int x = 0;
    int y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{window, message, wParam, lParam, static_cast<DWORD>(SDL_GetTicks()), CursorPosition()};
}

} // namespace

void win32::PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Queue().push_back(MakeMessage(window, message, wParam, lParam));
}

void win32::DiscardQueuedMessages(HWND window)
{
    std::erase_if(Queue(), [window](const MSG& queued) { return queued.hwnd == window; });
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg)
        return FALSE;
    const auto matches = [&](const MSG& queued) {
        return (!hWnd || queued.hwnd == hWnd) && PassesFilter(queued.message, wMsgFilterMin, wMsgFilterMax);
    };
    for (;;) {
        const auto found = std::find_if(Queue().begin(), Queue().end(), matches);
        if (found != Queue().end()) {
            *lpMsg = *found;
            if (wRemoveMsg & PM_REMOVE)
                Queue().erase(found);
            return TRUE;
        }
        // As on Windows, the quit message comes once no posted message is left.
        if (gQuitCode && !hWnd && PassesFilter(WM_QUIT, wMsgFilterMin, wMsgFilterMax)) {
            *lpMsg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(*gQuitCode), 0);
            if (wRemoveMsg & PM_REMOVE)
                gQuitCode.reset();
            return TRUE;
        }
        if (!SDL_WasInit(SDL_INIT_VIDEO))
            return FALSE;
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            win32::ReportOverdueSizes();
            return FALSE;
        }
        win32::TranslateSdlEvent(event);
    }
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    // Character messages are not produced; like Windows, the answer says whether the
    // message was a key message.
    return lpMsg && (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_KEYUP);
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg)
{
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    return win32::SendToWindow(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void WINAPI PostQuitMessage(int nExitCode)
{
    gQuitCode = nExitCode;
}
