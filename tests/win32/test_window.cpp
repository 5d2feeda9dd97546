/*
 * Records what a test window receives and empties the thread's message queue, so that tests can
 * compare exact message sequences. CreateTestWindow makes a window whose procedure appends to gLog
 * before it acts, and the flags in gLog choose how it answers. PumpMessages dispatches to that
 * procedure, but takes WM_QUIT itself, as that message belongs to no window. A test sets its
 * flags, creates a window, calls PumpUntil with a condition on the log, then reads the log through
 * Only and Count.
 */
#include "test_window.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

TestWindowLog gLog;
int gQuitMessages = 0;
WPARAM gLastQuitCode = 0;

// Relies on messages[i] and receivers[i] describing the same delivery; a null receiver matches
// every window.
std::vector<ReceivedMessage> TestWindowLog::Only(std::initializer_list<UINT> kinds, HWND receiver) const
{
    std::vector<ReceivedMessage> selected;
    for (size_t i = 0; i < messages.size(); ++i) {
        if (std::find(kinds.begin(), kinds.end(), messages[i].message) != kinds.end() &&
            (!receiver || receivers[i] == receiver))
            selected.push_back(messages[i]);
    }
    return selected;
}

size_t TestWindowLog::Count(UINT kind) const
{
    return Only({kind}).size();
}

// Both vectors must empty together, or Only would pair messages with the wrong windows. The flags
// and minMaxDefaults stay as they are.
void TestWindowLog::ClearMessages()
{
    messages.clear();
    receivers.clear();
}

namespace {

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Logged before handling, so a message sent during the handling appears after the one that
    // caused it.
    gLog.messages.push_back({message, wParam, lParam});
    gLog.receivers.push_back(window);
    switch (message) {
    case WM_CREATE:
        gLog.createParameter = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        gLog.created = true;
        // A createResult of -1 makes CreateWindowExW fail and return null.
        return gLog.createResult;
    case WM_GETMINMAXINFO:
        gLog.minMaxDefaults.push_back(*reinterpret_cast<MINMAXINFO*>(lParam));
        // Windows asks for the limits before WM_CREATE too. The flag is shared, so a second window
        // gets the 200 x 200 minimum from its first question on.
        if (!gLog.created)
            return DefWindowProcW(window, message, wParam, lParam);
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {200, 200};
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_LBUTTONDOWN:
        if (gLog.captureOnPress && (wParam & MK_LBUTTON))
            SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        if (gLog.captureOnPress)
            ReleaseCapture();
        return 0;
    case WM_MOUSEMOVE:
        if (gLog.trackMouseLeave) {
            // A tracking request ends with the leave it reports, so each motion renews it.
            TRACKMOUSEEVENT track {sizeof(track), TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
        }
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

const wchar_t* TestClassName()
{
    static const bool registered = [] {
        WNDCLASSW windowClass {};
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        windowClass.lpszClassName = L"VelmoraTestWindow";
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered ? L"VelmoraTestWindow" : L"";
}

} // namespace

HWND CreateTestWindow(const wchar_t* title, int width, int height, LPVOID parameter)
{
    // The frame pushes left and top below zero, so the outer size is a difference and not right
    // and bottom alone.
    RECT outer {0, 0, width, height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExW(0, TestClassName(), title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, parameter);
}

void PumpMessages()
{
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ++gQuitMessages;
            gLastQuitCode = message.wParam;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Pumping and testing come before the deadline check, so even a zero timeout tests the
        // condition once.
        PumpMessages();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
