// How SDL's events become messages, with events pushed into SDL's queue on the offscreen
// driver: the cases real input cannot produce on demand.
#include <SDL.h>

#include <thread>

#include "win32_sdl.h"
#include "window_test_fixture.h"

namespace {

class EventTranslation : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = Create(L"Velmora");
        ASSERT_NE(window, nullptr) << debugOutput;
        ShowWindow(window, SW_SHOW);
        PumpMessages();
        // Creating and showing the window logs messages of its own. Clearing them here lets a test
        // compare the log with exactly what its pushed events cause.
        gLog.ClearMessages();
        sdlId = SDL_GetWindowID(win32::SdlWindowOf(window));
    }

    // Queues the event under the window's own SDL id and returns at once. Nothing is translated
    // until the test calls PumpMessages, so several events can be queued first and handled in one
    // go.
    void PushWindowEvent(Uint8 kind, int data1 = 0, int data2 = 0)
    {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = sdlId;
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        SDL_PushEvent(&event);
    }

    void PushKey(Uint32 type, SDL_Keycode key, Uint8 repeat)
    {
        SDL_Event event {};
        event.type = type;
        event.key.windowID = sdlId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    void PushMotion(int x, int y)
    {
        SDL_Event event {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = sdlId;
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }

    HWND window = nullptr;
    Uint32 sdlId = 0;
};

TEST_F(EventTranslation, KeyRepeatsAndReleasesSetThePreviousStateBits)
{
    PushKey(SDL_KEYDOWN, SDLK_w, 0);
    PushKey(SDL_KEYDOWN, SDLK_w, 1);
    PushKey(SDL_KEYUP, SDLK_w, 0);
    PumpMessages();
    // The low word of lParam is the repeat count, 1. Bit 30 says the key was already down and bit
    // 31 that it is going up, so the repeat carries 0x40000001 and the release, with both bits
    // set, 0xC0000001.
    EXPECT_EQ(gLog.Only({WM_KEYDOWN, WM_KEYUP}),
              (std::vector<ReceivedMessage> {{WM_KEYDOWN, 'W', 1},
                                             {WM_KEYDOWN, 'W', 1 | (LPARAM {1} << 30)},
                                             {WM_KEYUP, 'W', 1 | (LPARAM {3} << 30)}}));
}

TEST_F(EventTranslation, KeysWithoutAVirtualKeyAreNotReported)
{
    PushKey(SDL_KEYDOWN, SDLK_F13, 0);
    PumpMessages();
    EXPECT_EQ(gLog.Count(WM_KEYDOWN), 0u);
}

TEST_F(EventTranslation, CapturedMotionPacksPositionsAsSigned16BitValues)
{
    // The capture is what lets a position outside the client area through. Without it the first
    // motion would be dropped, as the next test shows.
    SetCapture(window);
    PushMotion(-5, -70);
    PushMotion(1000, 700);
    PumpMessages();
    ReleaseCapture();
    // Each coordinate is cut to 16 bits, y in the high word and x in the low one: -70 becomes
    // 0xFFBA and -5 becomes 0xFFFB, which together give 0xFFBAFFFB.
    EXPECT_EQ(gLog.Only({WM_MOUSEMOVE}),
              (std::vector<ReceivedMessage> {{WM_MOUSEMOVE, MK_LBUTTON, 0xFFBAFFFB},
                                             {WM_MOUSEMOVE, MK_LBUTTON, (700 << 16) | 1000}}));
}

TEST_F(EventTranslation, UncapturedMotionOutsideTheClientAreaIsDropped)
{
    // The client area is 800 by 600, so x -5 lies left of it and y 600 is one row below the last.
    // Row 599 is still inside and is the one motion expected in the log.
    PushMotion(-5, 10);
    PushMotion(10, 600);
    PushMotion(10, 599);
    PumpMessages();
    EXPECT_EQ(gLog.Only({WM_MOUSEMOVE}), (std::vector<ReceivedMessage> {{WM_MOUSEMOVE, MK_LBUTTON, (599 << 16) | 10}}));
}

TEST_F(EventTranslation, FocusChangesActivateAndDeactivate)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpMessages();
    EXPECT_EQ(gLog.Only({WM_ACTIVATE}),
              (std::vector<ReceivedMessage> {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}}));
}

TEST_F(EventTranslation, TheCloseEventClosesDestroysAndQuits)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    PumpMessages();
    EXPECT_EQ(gLog.Only({WM_CLOSE, WM_DESTROY}), (std::vector<ReceivedMessage> {{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
    EXPECT_EQ(gQuitMessages, 1);
    EXPECT_EQ(gLastQuitCode, 0u);
}

TEST_F(EventTranslation, AMaximiseWaitsForItsSizeAndReportsOnce)
{
    PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    PumpMessages();
    // Pumping between the two events shows that the maximise alone reports no size; the report
    // comes with the new size that follows.
    EXPECT_EQ(gLog.Count(WM_SIZE), 0u);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 700);
    PumpMessages();
    EXPECT_EQ(gLog.Only({WM_SIZE}), (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_MAXIMIZED, (700 << 16) | 1024}}));
    // The window manager's maximise comes as the frame's system command, which asks the limits.
    EXPECT_EQ(gLog.messages[0], (ReceivedMessage {WM_SYSCOMMAND, SC_MAXIMIZE, 0}));
    EXPECT_EQ(gLog.messages[1].message, static_cast<UINT>(WM_GETMINMAXINFO));
}

TEST_F(EventTranslation, ARestoreFromMaximisedWithoutASizeChangeReportsAfterAShortWait)
{
    PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 700);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PumpMessages();
    EXPECT_EQ(gLog.Only({WM_SIZE}), (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_MAXIMIZED, (700 << 16) | 1024}}));
    // The restore brings no size event, so the second WM_SIZE cannot come from the queue that was
    // just pumped. It has to turn up while pumping goes on, within one second, and carries 800 by
    // 600, the size the window had before.
    ASSERT_TRUE(PumpUntil([] { return gLog.Count(WM_SIZE) == 2; }, std::chrono::seconds(1)));
    EXPECT_EQ(gLog.Only({WM_SIZE}).back(), (ReceivedMessage {WM_SIZE, SIZE_RESTORED, (600 << 16) | 800}));
}

TEST_F(EventTranslation, ARestoreFromMinimisedReportsItsSizeAtOnceThenThatTheActiveWindowIsNotMinimised)
{
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PumpMessages();
    // The high word of WM_ACTIVATE's wParam is non-zero while the window is minimised, hence the 1
    // in both focus changes. The last activation, after the restored size, has 0 there.
    EXPECT_EQ(gLog.Only({WM_SIZE, WM_ACTIVATE}),
              (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_MINIMIZED, 0},
                                             {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0},
                                             {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0},
                                             {WM_SIZE, SIZE_RESTORED, (600 << 16) | 800},
                                             {WM_ACTIVATE, WA_ACTIVE, 0}}));
    // Only the minimised position is fixed. The second entry is taken from the log itself, so the
    // comparison asks for exactly two moves and accepts any place for the restored window.
    EXPECT_EQ(gLog.Only({WM_MOVE}),
              (std::vector<ReceivedMessage> {{WM_MOVE, 0, MAKELPARAM(-32000, -32000)}, gLog.Only({WM_MOVE}).back()}));
}

TEST_F(EventTranslation, RepeatedSizesAreReportedOnce)
{
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    PumpMessages();
    EXPECT_EQ(gLog.Only({WM_SIZE}), (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_RESTORED, (480 << 16) | 640}}));
}

TEST_F(EventTranslation, EventsOfOtherWindowsAreIgnored)
{
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    // The id is moved away from the test window's own, while the rest is an ordinary key press
    // that would otherwise be reported.
    event.key.windowID = sdlId + 1000;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&event);
    PumpMessages();
    EXPECT_TRUE(gLog.messages.empty());
}

} // namespace
