// PeekMessage drains SDL's events only until a posted message is waiting: window events
// are sent to their window procedure on the way, as Windows delivers sent messages inside
// PeekMessage, so the procedure sees every message in the order the events happened.
// WM_PAINT and WM_TIMER come last, when nothing else is waiting, as on Windows.
#include "message_queue.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <optional>

#include "event_translation.h"
#include "key_state.h"
#include "mouse_input.h"
#include "painting.h"
#include "resources.h"
#include "text_messages.h"
#include "win32_sdl.h"
#include "window_table.h"

namespace {

// Input from the devices, and messages that PostMessage or TranslateMessage posted, which
// do not move the key state on.
struct Queued {
    MSG message;
    bool input;
};

std::deque<Queued>& Queue()
{
    static std::deque<Queued> queue;
    return queue;
}

struct TypedCharacters {
    MSG keyDown;
    std::u16string characters;
};

std::deque<TypedCharacters>& Typed()
{
    static std::deque<TypedCharacters> typed;
    return typed;
}

std::optional<int> gQuitCode;
DWORD gLastMessageTime = 0;
win32::QueueWatcher gQueueWatcher = nullptr;

bool PassesFilter(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

bool SameMessage(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

// What retrieving a message does on Windows besides returning it: the key state moves on, and
// the mouse's window is asked for the cursor first.
void Retrieve(const Queued& queued)
{
    gLastMessageTime = queued.message.time;
    if (queued.input) {
        win32::RecordKeyState(queued.message);
        win32::PrepareMouseMessage(queued.message);
        if (gQueueWatcher)
            gQueueWatcher(queued.message);
    }
}

BOOL Peek(LPMSG lpMsg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!lpMsg)
        return FALSE;
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    const auto matches = [&](const Queued& queued) {
        return (!hWnd || queued.message.hwnd == hWnd) && PassesFilter(queued.message.message, filterMin, filterMax);
    };
    for (;;) {
        const auto found = std::find_if(Queue().begin(), Queue().end(), matches);
        if (found != Queue().end()) {
            *lpMsg = found->message;
            if (remove) {
                const Queued taken = *found;
                Queue().erase(found);
                Retrieve(taken);
            }
            return TRUE;
        }
        // As on Windows, the quit message comes once no posted message is left.
        if (gQuitCode && !hWnd && PassesFilter(WM_QUIT, filterMin, filterMax)) {
            *lpMsg = win32::MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(*gQuitCode), 0);
            if (remove)
                gQuitCode.reset();
            return TRUE;
        }
        SDL_Event event;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event)) {
            win32::TranslateSdlEvent(event);
            continue;
        }
        if (SDL_WasInit(SDL_INIT_VIDEO))
            win32::ReportOverdueSizes();
        if (!Queue().empty() && std::any_of(Queue().begin(), Queue().end(), matches))
            continue;
        const std::optional<MSG> generated = win32::NextGeneratedMessage(hWnd, remove);
        if (generated && PassesFilter(generated->message, filterMin, filterMax)) {
            *lpMsg = *generated;
            gLastMessageTime = generated->time;
            return TRUE;
        }
        return FALSE;
    }
}

// Sleeps until SDL has an event, a timer is due or a delayed size report may be.
void WaitForInput()
{
    constexpr uint32_t kLongestWait = 100;
    const uint32_t wait = std::min(kLongestWait, win32::MillisecondsToNextTimer().value_or(kLongestWait));
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    else
        SDL_Delay(wait);
}

BOOL Get(LPMSG lpMsg, HWND hWnd, UINT filterMin, UINT filterMax)
{
    if (!lpMsg)
        return -1;
    if (hWnd && !win32::FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    while (!Peek(lpMsg, hWnd, filterMin, filterMax, PM_REMOVE))
        WaitForInput();
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL Post(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (const HWND window : win32::AllWindows())
            Queue().push_back(Queued {win32::MakeMessage(window, Msg, wParam, lParam), false});
        return TRUE;
    }
    if (hWnd && !win32::FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Queue().push_back(Queued {win32::MakeMessage(hWnd, Msg, wParam, lParam), false});
    return TRUE;
}

LRESULT Send(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, bool callerUnicode)
{
    if (hWnd == HWND_BROADCAST) {
        for (const HWND window : win32::AllWindows())
            win32::SendInCallersCharacterSet(window, Msg, wParam, lParam, callerUnicode);
        return 0;
    }
    if (!win32::FindWindowRecord(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return win32::SendInCallersCharacterSet(hWnd, Msg, wParam, lParam, callerUnicode);
}

LRESULT Dispatch(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    // A timer with its own procedure calls it instead of the window's.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    return win32::SendToWindow(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

} // namespace

void win32::SetQueueWatcher(QueueWatcher watcher)
{
    gQueueWatcher = watcher;
}

MSG win32::MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG {window, message, wParam, lParam, GetTickCount(), win32::PointerPosition()};
}

MSG win32::PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Queue().push_back(Queued {MakeMessage(window, message, wParam, lParam), true});
    return Queue().back().message;
}

MSG win32::PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT at)
{
    MSG queued = MakeMessage(window, message, wParam, lParam);
    queued.pt = at;
    Queue().push_back(Queued {queued, true});
    return queued;
}

void win32::AttachCharacters(const MSG& keyDown, std::u16string characters)
{
    Typed().push_back(TypedCharacters {keyDown, std::move(characters)});
}

void win32::DiscardQueuedMessages(HWND window)
{
    std::erase_if(Queue(), [window](const Queued& queued) { return queued.message.hwnd == window; });
    std::erase_if(Typed(), [window](const TypedCharacters& typed) { return typed.keyDown.hwnd == window; });
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    return Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    return Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    return Get(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    return Get(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

BOOL WINAPI WaitMessage()
{
    MSG waiting {};
    while (!Peek(&waiting, nullptr, 0, 0, PM_NOREMOVE))
        WaitForInput();
    return TRUE;
}

LONG WINAPI GetMessageTime()
{
    return static_cast<LONG>(gLastMessageTime);
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return FALSE;
    const UINT message = lpMsg->message;
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP)
        return FALSE;
    auto& typed = Typed();
    const auto found = std::find_if(typed.begin(), typed.end(),
                                    [&](const TypedCharacters& entry) { return SameMessage(entry.keyDown, *lpMsg); });
    if (found == typed.end())
        return TRUE;
    // The characters come next, ahead of the input that followed the key.
    const UINT character = message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    const std::u16string characters = found->characters;
    typed.erase(found);
    for (auto unit = characters.rbegin(); unit != characters.rend(); ++unit)
        Queue().push_front(Queued {
            win32::MakeMessage(lpMsg->hwnd, character, static_cast<WPARAM>(*unit), lpMsg->lParam & ~(LPARAM {1} << 31)),
            false});
    return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg)
{
    return Dispatch(lpMsg);
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
    return Dispatch(lpMsg);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Post(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Post(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Send(hWnd, Msg, wParam, lParam, true);
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Send(hWnd, Msg, wParam, lParam, false);
}

void WINAPI PostQuitMessage(int nExitCode)
{
    gQuitCode = nExitCode;
}
