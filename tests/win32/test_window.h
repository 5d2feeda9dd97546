// A test window of a double-click class whose procedure records every message and otherwise
// behaves as the application base does: the minimum tracking size, the quit message on
// WM_DESTROY, the capture on a left-button press, and default handling for the rest.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ReceivedMessage&) const = default;
};

struct TestWindowLog {
    std::vector<ReceivedMessage> messages;
    std::vector<HWND> receivers; // the window of each message
    std::vector<MINMAXINFO> minMaxDefaults; // as each WM_GETMINMAXINFO arrived
    LPVOID createParameter = nullptr;
    bool created = false;
    LRESULT createResult = 0;
    bool captureOnPress = true;
    bool trackMouseLeave = false; // asks TrackMouseEvent for WM_MOUSELEAVE at each motion

    // The received messages of these kinds, in order; of one window's only, if given.
    std::vector<ReceivedMessage> Only(std::initializer_list<UINT> kinds, HWND receiver = nullptr) const;
    size_t Count(UINT kind) const;
    void ClearMessages();
};

extern TestWindowLog gLog;

// Creates a window of the test class whose client area is width x height.
HWND CreateTestWindow(const wchar_t* title, int width = 800, int height = 600, LPVOID parameter = nullptr);

// Dispatches every pending message; the quit message is counted, not dispatched.
void PumpMessages();

// Pumps until the condition holds or the time is up; answers whether it held.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

extern int gQuitMessages;
extern WPARAM gLastQuitCode;
