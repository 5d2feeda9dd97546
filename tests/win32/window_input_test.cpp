// The window under a real X server and window manager, driven from outside with xdotool and
// wmctrl: activation, keys, mouse drags, minimise, maximise, restore, resize and close.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32_sdl.h"
#include "window_test_fixture.h"
#include "x11_driver.h"

namespace {

// Starts each test with a shown, active window at a known place and an empty log. Tests act on it
// from outside through xWindow, then pump until the effect is in the log, since input reaches the
// program some time after the command has returned.
class RealWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the X server that scripts/run-tests.sh starts";
        window = Create(L"Velmora \u2014 input test");
        ASSERT_NE(window, nullptr) << debugOutput;
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        xWindow = XWindowIdOf(window);
        // Room on every side, so that a drag can leave the client area in each direction.
        RunCommand("xdotool windowmove --sync " + xWindow + " 200 150");
        // Waits for both effects, as the activation and the move arrive separately. Tests that
        // compute screen positions need the window to be in place already.
        ASSERT_TRUE(PumpUntil([&] { return Activated(window) && ClientOrigin(window).x > 0; }));
        // Drops the messages of creation, showing and moving, so that a test can count from zero.
        gLog.ClearMessages();
    }

    // The latest WM_ACTIVATE decides. Only its low word holds the state; the high word says
    // whether the window is minimised.
    bool Activated(HWND receiver) const
    {
        const auto activations = gLog.Only({WM_ACTIVATE}, receiver);
        return !activations.empty() && LOWORD(activations.back().wParam) != WA_INACTIVE;
    }

    // Not the opposite of Activated: with no WM_ACTIVATE since the log was last cleared, both are
    // false.
    bool Deactivated(HWND receiver) const
    {
        const auto activations = gLog.Only({WM_ACTIVATE}, receiver);
        return !activations.empty() && LOWORD(activations.back().wParam) == WA_INACTIVE;
    }

    // Looks at the messages of every window and ignores lParam.
    bool Received(UINT message, WPARAM wParam) const
    {
        for (const ReceivedMessage& received : gLog.messages) {
            if (received.message == message && received.wParam == wParam)
                return true;
        }
        return false;
    }

    // Restricted to the main window, so the sizes of a second one are not counted.
    std::vector<ReceivedMessage> Sizes() const { return gLog.Only({WM_SIZE}, window); }

    // xdotool wants screen positions, so the client origin is added. It is asked anew each time
    // because the window may have moved. Positions outside the client area are allowed: -40, -30
    // lies to the left of it and above.
    void MoveMouseTo(int clientX, int clientY)
    {
        const POINT origin = ClientOrigin(window);
        RunCommand("xdotool mousemove " + std::to_string(origin.x + clientX) + " " +
                   std::to_string(origin.y + clientY));
    }

    HWND window = nullptr;
    std::string xWindow;
};

TEST_F(RealWindow, TitleAndClientAreaReachTheXWindow)
{
    // The dash in the title has to arrive as its three UTF-8 bytes.
    EXPECT_EQ(RunCommand("xdotool getwindowname " + xWindow), "Velmora \xE2\x80\x94 input test");
    // The X window is the client area alone, without the frame, so it has the 800 x 600 asked for.
    EXPECT_NE(RunCommand("xdotool getwindowgeometry " + xWindow).find("Geometry: 800x600"), std::string::npos);
    EXPECT_EQ(GetForegroundWindow(), window);
}

// An X key name with what Windows reports for it: the virtual key in wParam, the scan code in bits
// 16 to 23 of lParam, and the extended flag in bit 24.
struct KeyCase {
    const char* xKey;
    int virtualKey;
    int scanCode;
    bool extended;
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in
// ::testing::Test a second time beside RealWindow.
class RealKeys : public RealWindow, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RealKeys, ArriveAsVirtualKeysThatAreDownWhileHeld)
{
    const KeyCase& key = GetParam();
    RunCommand(std::string("xdotool keydown ") + key.xKey);
    ASSERT_TRUE(PumpUntil([&] { return Received(WM_KEYDOWN, key.virtualKey); })) << key.xKey;
    // The high bit means that the key is down now. The low bit may tell of an earlier press, so it
    // is masked out.
    EXPECT_TRUE(GetAsyncKeyState(key.virtualKey) & 0x8000);
    const ReceivedMessage down = gLog.Only({WM_KEYDOWN}).back();
    // The mask keeps the repeat count in bits 0 to 15 and the context, previous-state and
    // transition bits 29 to 31. A first press without Alt has a count of 1 and none of the three
    // bits.
    EXPECT_EQ(down.lParam & 0xE000FFFF, 1);
    EXPECT_EQ((down.lParam >> 16) & 0xFF, key.scanCode);
    EXPECT_EQ(((down.lParam >> 24) & 1) != 0, key.extended);
    // The result is a signed 16-bit value, so the bit for "down" makes it negative.
    EXPECT_LT(GetKeyState(key.virtualKey), 0);

    RunCommand(std::string("xdotool keyup ") + key.xKey);
    ASSERT_TRUE(PumpUntil([&] { return Received(WM_KEYUP, key.virtualKey); }));
    // Exactly 0: the key is neither held now nor pressed since the question above.
    EXPECT_EQ(GetAsyncKeyState(key.virtualKey), 0);
    const ReceivedMessage up = gLog.Only({WM_KEYUP}).back();
    // A release has the previous-state bit 30 and the transition bit 31 set, with a count of 1:
    // 0xC0000001.
    EXPECT_EQ(up.lParam & 0xE000FFFF, 0xC0000001);
    EXPECT_EQ((up.lParam >> 16) & 0xFF, key.scanCode);
    EXPECT_GE(GetKeyState(key.virtualKey), 0);
}

// Some cases differ in one field only. Return and KP_Enter share VK_RETURN and scan code 0x1C, and
// the extended flag separates them. The two Shift keys both come as VK_SHIFT and are told apart by
// 0x2A and 0x36, without the flag.
INSTANTIATE_TEST_SUITE_P(
    CommonKeys, RealKeys,
    ::testing::Values(KeyCase {"w", 'W', 0x11, false}, KeyCase {"a", 'A', 0x1E, false}, KeyCase {"s", 'S', 0x1F, false},
                      KeyCase {"d", 'D', 0x20, false}, KeyCase {"z", 'Z', 0x2C, false}, KeyCase {"0", '0', 0x0B, false},
                      KeyCase {"9", '9', 0x0A, false}, KeyCase {"Escape", VK_ESCAPE, 0x01, false},
                      KeyCase {"space", VK_SPACE, 0x39, false}, KeyCase {"Return", VK_RETURN, 0x1C, false},
                      KeyCase {"KP_Enter", VK_RETURN, 0x1C, true}, KeyCase {"Left", VK_LEFT, 0x4B, true},
                      KeyCase {"Down", VK_DOWN, 0x50, true}, KeyCase {"Delete", VK_DELETE, 0x53, true},
                      KeyCase {"F1", VK_F1, 0x3B, false}, KeyCase {"Shift_L", VK_SHIFT, 0x2A, false},
                      KeyCase {"Shift_R", VK_SHIFT, 0x36, false}, KeyCase {"Control_R", VK_CONTROL, 0x1D, true}));

// The system keys as Windows sends them: Alt alone opens the menu, Alt with a key is a system
// key with its character and the context bit, and Alt comes up as a plain key after it.
TEST_F(RealWindow, AltAndF10AreSystemKeys)
{
    RunCommand("xdotool keydown Alt_L");
    RunCommand("xdotool keyup Alt_L");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_SYSCOMMAND) == 1; }));
    // Count 1, scan code 0x38 and the context bit 29 make 0x20380001. The shifted flag is an
    // LPARAM because 3 << 30, used for releases, would not fit in an int.
    const LPARAM altDown = 1 | (0x38 << 16) | (LPARAM {1} << 29);
    // On its release Alt is no longer held, so the context bit is clear while bits 30 and 31 are
    // set. The menu command has 0 in lParam, as no character chose an entry.
    EXPECT_EQ(gLog.Only({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCOMMAND}),
              (std::vector<ReceivedMessage> {{WM_SYSKEYDOWN, VK_MENU, altDown},
                                             {WM_SYSKEYUP, VK_MENU, 1 | (0x38 << 16) | (LPARAM {3} << 30)},
                                             {WM_SYSCOMMAND, SC_KEYMENU, 0}}));

    gLog.ClearMessages();
    RunCommand("xdotool keydown Alt_L key x keyup Alt_L");
    // Alt's release ends the chord and is the only WM_KEYUP in it, so one of them means that the
    // whole sequence is there.
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_KEYUP) == 1; }));
    // The key messages carry the virtual key 'X', while WM_SYSCHAR and the menu command carry the
    // typed character 'x'. Both messages for X have the context bit, since Alt is held throughout.
    EXPECT_EQ(
        gLog.Only({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_SYSCOMMAND}),
        (std::vector<ReceivedMessage> {{WM_SYSKEYDOWN, VK_MENU, altDown},
                                       {WM_SYSKEYDOWN, 'X', 1 | (0x2D << 16) | (LPARAM {1} << 29)},
                                       {WM_SYSCHAR, 'x', 1 | (0x2D << 16) | (LPARAM {1} << 29)},
                                       {WM_SYSCOMMAND, SC_KEYMENU, 'x'},
                                       {WM_SYSKEYUP, 'X', 1 | (0x2D << 16) | (LPARAM {1} << 29) | (LPARAM {3} << 30)},
                                       {WM_KEYUP, VK_MENU, 1 | (0x38 << 16) | (LPARAM {3} << 30)}}));

    gLog.ClearMessages();
    RunCommand("xdotool key F10");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_SYSCOMMAND) == 1; }));
    // F10 is a system key without Alt, so bit 29 stays clear in both messages.
    EXPECT_EQ(gLog.Only({WM_SYSKEYDOWN, WM_SYSKEYUP}),
              (std::vector<ReceivedMessage> {{WM_SYSKEYDOWN, VK_F10, 1 | (0x44 << 16)},
                                             {WM_SYSKEYUP, VK_F10, 1 | (0x44 << 16) | (LPARAM {3} << 30)}}));
}

TEST_F(RealWindow, TranslatedKeysTypeTheirCharacters)
{
    RunCommand("xdotool type --delay 20 aB");
    RunCommand("xdotool key Return BackSpace");
    // Four characters from five keys: Shift, needed for the B, produces none. They exist because
    // PumpMessages calls TranslateMessage before it dispatches.
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_CHAR) == 4; }));
    EXPECT_EQ(gLog.Only({WM_CHAR}).size(), 4u);
    std::wstring typed;
    for (const ReceivedMessage& character : gLog.Only({WM_CHAR}))
        typed += static_cast<wchar_t>(character.wParam);
    // Return types a carriage return, not a line feed, and BackSpace types \b.
    EXPECT_EQ(typed, L"aB\r\b");
}

TEST_F(RealWindow, BothWheelsTurnByNotches)
{
    MoveMouseTo(300, 200);
    // X reports wheels as buttons: 4 and 5 turn the vertical wheel up and down, 6 and 7 the
    // horizontal one left and right.
    RunCommand("xdotool click 4 click 5 click 6 click 7");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_MOUSEWHEEL) == 2 && gLog.Count(WM_MOUSEHWHEEL) == 2; }));
    std::vector<int> deltas;
    for (const ReceivedMessage& wheel : gLog.Only({WM_MOUSEWHEEL, WM_MOUSEHWHEEL}))
        deltas.push_back(GET_WHEEL_DELTA_WPARAM(wheel.wParam));
    // The order is that of the clicks. Up and right are positive, down and left negative, with one
    // full notch for each click.
    EXPECT_EQ(deltas, (std::vector<int> {WHEEL_DELTA, -WHEEL_DELTA, -WHEEL_DELTA, WHEEL_DELTA}));
    // Wheel messages carry the pointer's screen position.
    const POINT origin = ClientOrigin(window);
    // Button messages give client positions instead; the tests of clicks expect plain 300, 200
    // without the origin.
    const ReceivedMessage wheel = gLog.Only({WM_MOUSEWHEEL}).front();
    EXPECT_EQ(PositionOf(wheel.lParam).x, origin.x + 300);
    EXPECT_EQ(PositionOf(wheel.lParam).y, origin.y + 200);
}

TEST_F(RealWindow, ExtraButtonsAreXButtons)
{
    MoveMouseTo(300, 200);
    RunCommand("xdotool click 8 click 9");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_XBUTTONUP) == 2; }));
    // The high word names the button that changed, the low word the buttons held afterwards. That
    // is why a press has its MK_ flag and a release has 0 there.
    EXPECT_EQ(gLog.Only({WM_XBUTTONDOWN, WM_XBUTTONUP}),
              (std::vector<ReceivedMessage> {{WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), MAKELPARAM(300, 200)},
                                             {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(300, 200)},
                                             {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), MAKELPARAM(300, 200)},
                                             {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), MAKELPARAM(300, 200)}}));
}

TEST_F(RealWindow, ADoubleClickOnADoubleClickClassComesAsDblClk)
{
    // Keeps the procedure from taking and releasing the capture between the two clicks.
    gLog.captureOnPress = false;
    MoveMouseTo(300, 200);
    // Two clicks 80 ms apart at one spot, close enough in time and place to count as a double
    // click.
    RunCommand("xdotool click --repeat 2 --delay 80 1");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_LBUTTONUP) == 2; }));
    std::vector<UINT> kinds;
    for (const ReceivedMessage& button : gLog.Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}))
        kinds.push_back(button.message);
    // WM_LBUTTONDBLCLK replaces the second press and is not sent in addition to it.
    EXPECT_EQ(kinds, (std::vector<UINT> {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(RealWindow, MouseMessagesAskForTheCursorAndALeaveIsToldWhenTracked)
{
    // Set before the pointer moves, since the procedure asks for tracking when it handles a
    // WM_MOUSEMOVE.
    gLog.trackMouseLeave = true;
    MoveMouseTo(300, 200);
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_MOUSEMOVE) >= 1; }));
    EXPECT_EQ(gLog.Only({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}).front().message, static_cast<UINT>(WM_NCHITTEST));
    // wParam is the window under the pointer. lParam joins the hit-test result in the low word
    // with the mouse message that led to the question in the high word.
    EXPECT_EQ(gLog.Only({WM_SETCURSOR}).front(),
              (ReceivedMessage {WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)}));
    // The procedure leaves WM_SETCURSOR to default handling, which sets the arrow of the window
    // class.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    // Screen position 5, 5 is clear of the window, which SetUp moved to 200, 150.
    RunCommand("xdotool mousemove 5 5");
    EXPECT_TRUE(PumpUntil([&] { return gLog.Count(WM_MOUSELEAVE) == 1; }));
}

TEST_F(RealWindow, AnotherProgramTakesActivationAndFocusAndGivesThemBack)
{
    // The other program's process id comes first, from the shell that becomes it.
    FILE* other = popen("echo $$; exec xmessage -geometry +900+700 velmora-other", "r");
    ASSERT_NE(other, nullptr);
    int otherPid = 0;
    // Blocks until the shell has printed its id, so the value is there before it is needed for
    // kill.
    ASSERT_EQ(std::fscanf(other, "%d", &otherPid), 1);
    ASSERT_TRUE(PumpUntil([&] { return Deactivated(window); }));
    // The focus loss may come after the deactivation. The result is not checked here, because the
    // comparison below would show a missing WM_KILLFOCUS with the whole sequence.
    PumpUntil([&] { return gLog.Count(WM_KILLFOCUS) == 1; });
    EXPECT_EQ(gLog.Only({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
              (std::vector<ReceivedMessage> {{WM_NCACTIVATE, FALSE, 0},
                                             {WM_ACTIVATE, WA_INACTIVE, 0},
                                             {WM_ACTIVATEAPP, FALSE, 0},
                                             {WM_KILLFOCUS, 0, 0}}));
    // Both answers are about this program's windows, and the other program has the activation and
    // the focus now.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);

    gLog.ClearMessages();
    RunCommand("wmctrl -i -a " + xWindow);
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_SETFOCUS) == 1; }));
    // On the way back WM_ACTIVATEAPP comes first, where on the way out it followed WM_ACTIVATE.
    EXPECT_EQ(
        gLog.Only({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS}),
        (std::vector<ReceivedMessage> {
            {WM_ACTIVATEAPP, TRUE, 0}, {WM_NCACTIVATE, TRUE, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}}));
    EXPECT_EQ(GetFocus(), window);
    // Must come before pclose, which waits until the process has ended and would block while its
    // window is open.
    kill(otherPid, SIGTERM);
    pclose(other);
}

TEST_F(RealWindow, HeldShiftAnswersForItsSideOnly)
{
    RunCommand("xdotool keydown Shift_L");
    ASSERT_TRUE(PumpUntil([&] { return Received(WM_KEYDOWN, VK_SHIFT); }));
    // The messages say only VK_SHIFT. The side can be learned by asking for VK_LSHIFT and
    // VK_RSHIFT separately.
    EXPECT_TRUE(GetAsyncKeyState(VK_LSHIFT) & 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_RSHIFT), 0);
    // The X server would keep the key held after the test, and later input would come with Shift.
    RunCommand("xdotool keyup Shift_L");
    ASSERT_TRUE(PumpUntil([&] { return Received(WM_KEYUP, VK_SHIFT); }));
}

TEST_F(RealWindow, CapturedDragBeyondTheEdgesKeepsReportingSignedPositions)
{
    MoveMouseTo(100, 100);
    // Only the press; the button stays down through the moves until the mouseup below. The log's
    // default setting makes the procedure take the capture here.
    RunCommand("xdotool mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_LBUTTONDOWN) == 1; }));
    const ReceivedMessage press = gLog.Only({WM_LBUTTONDOWN}).front();
    EXPECT_EQ(press.wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(PositionOf(press.lParam).x, 100);
    EXPECT_EQ(PositionOf(press.lParam).y, 100);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    // Counted after the press, so that the questions asked before the capture are left out of the
    // comparison.
    const size_t cursorQuestions = gLog.Count(WM_SETCURSOR);

    // Accepts a match anywhere in the log, so other motions along the way do no harm, but requires
    // the button to be reported as held.
    const auto movedTo = [&](int x, int y) {
        for (const ReceivedMessage& moved : gLog.Only({WM_MOUSEMOVE})) {
            if (PositionOf(moved.lParam).x == x && PositionOf(moved.lParam).y == y && (moved.wParam & MK_LBUTTON))
                return true;
        }
        return false;
    };
    // Negative positions travel as 16-bit words, -40 as 0xFFD8 and -30 as 0xFFE2, and have to be
    // read back with their sign.
    MoveMouseTo(-40, -30);
    EXPECT_TRUE(PumpUntil([&] { return movedTo(-40, -30); }));
    // With a client area of 800 x 600 this is 100 pixels beyond the right edge and 50 below the
    // bottom.
    MoveMouseTo(900, 650);
    EXPECT_TRUE(PumpUntil([&] { return movedTo(900, 650); }));
    // A window holding the capture is not asked for the cursor.
    EXPECT_EQ(gLog.Count(WM_SETCURSOR), cursorQuestions);

    RunCommand("xdotool mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_LBUTTONUP) == 1; }));
    // Comes from the ReleaseCapture in the procedure's WM_LBUTTONUP. lParam is 0 because no other
    // window gains the capture.
    EXPECT_EQ(gLog.Only({WM_CAPTURECHANGED}), (std::vector<ReceivedMessage> {{WM_CAPTURECHANGED, 0, 0}}));
    const ReceivedMessage release = gLog.Only({WM_LBUTTONUP}).front();
    EXPECT_EQ(release.wParam & MK_LBUTTON, 0u);
    // The release is still reported to this window although it happens outside, at the last
    // position of the drag.
    EXPECT_EQ(PositionOf(release.lParam).x, 900);
    EXPECT_EQ(PositionOf(release.lParam).y, 650);
}

TEST_F(RealWindow, UncapturedMotionOutsideTheClientAreaIsNotReported)
{
    // Has to be off before the press, when the procedure would otherwise take the capture.
    gLog.captureOnPress = false;
    MoveMouseTo(100, 100);
    RunCommand("xdotool mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return gLog.Count(WM_LBUTTONDOWN) == 1; }));
    MoveMouseTo(-40, -30);
    MoveMouseTo(900, 650);
    RunCommand("xdotool mouseup 1");
    // A last motion inside the area serves as a marker. Messages come in order, so once 50, 60 is
    // the latest motion, any report of the outside positions would already be in the log.
    MoveMouseTo(50, 60);
    ASSERT_TRUE(PumpUntil([&] {
        const auto moves = gLog.Only({WM_MOUSEMOVE});
        return !moves.empty() && PositionOf(moves.back().lParam).x == 50 && PositionOf(moves.back().lParam).y == 60;
    }));
    // The release happened outside too, so it need not be reported at all; if one is logged, its
    // position must lie within 0 to 799 and 0 to 599.
    for (const ReceivedMessage& moved : gLog.Only({WM_MOUSEMOVE, WM_LBUTTONUP})) {
        const POINT at = PositionOf(moved.lParam);
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x < 800 && at.y < 600) << at.x << ", " << at.y;
    }
}

TEST_F(RealWindow, MinimiseAndRestoreReportZeroThenTheRealSize)
{
    RunCommand("xdotool windowminimize --sync " + xWindow);
    // Waits for both messages, as the comparison below needs the complete pair. Its WM_ACTIVATE
    // has 1 in the high word, the mark of a minimised window.
    ASSERT_TRUE(PumpUntil([&] { return !Sizes().empty() && Deactivated(window); }));
    // As on Windows: the size first, then the deactivation of a window now minimised.
    EXPECT_EQ(
        gLog.Only({WM_SIZE, WM_ACTIVATE}, window),
        (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0}}));
    RECT client {};
    // A minimised window has no client area, which agrees with the 0 in lParam of its WM_SIZE.
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);

    gLog.ClearMessages();
    RunCommand("wmctrl -i -a " + xWindow);
    ASSERT_TRUE(PumpUntil([&] { return Sizes().size() == 1 && Activated(window); }));
    // Height in the high word and width in the low one: 600 and 800 make 0x02580320.
    EXPECT_EQ(Sizes(), (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_RESTORED, (600 << 16) | 800}}));
    // The window hears that it is active and no longer minimised only after its restored size;
    // an activation that comes earlier says that it is still minimised.
    const auto& messages = gLog.messages;
    // The assertion above guarantees that there is such a message. Nothing pumps from here on, so
    // the log does not grow and the iterators stay valid.
    const auto restored = std::find_if(messages.begin(), messages.end(),
                                       [](const ReceivedMessage& m) { return m.message == WM_SIZE; });
    for (auto m = messages.begin(); m != restored; ++m) {
        if (m->message == WM_ACTIVATE && LOWORD(m->wParam) != WA_INACTIVE) {
            // A high word of 1 means that the window is still minimised.
            EXPECT_EQ(HIWORD(m->wParam), 1u);
        }
    }
    // Compares the whole of wParam, so the high word has to be 0 here.
    EXPECT_TRUE(std::any_of(restored, messages.end(), [](const ReceivedMessage& m) {
        return m.message == WM_ACTIVATE && m.wParam == WA_ACTIVE;
    }));
    // The window manager's restore comes as the frame's system command, then WM_QUERYOPEN.
    EXPECT_EQ(gLog.Only({WM_SYSCOMMAND, WM_QUERYOPEN}),
              (std::vector<ReceivedMessage> {{WM_SYSCOMMAND, SC_RESTORE, 0}, {WM_QUERYOPEN, 0, 0}}));
}

TEST_F(RealWindow, MaximiseAndRestoreReportOneSizeEach)
{
    // Both directions go in one request, so that one change of size is expected and not one for
    // each.
    RunCommand("wmctrl -i -r " + xWindow + " -b add,maximized_vert,maximized_horz");
    ASSERT_TRUE(PumpUntil([&] { return !Sizes().empty() && Sizes().back().wParam == SIZE_MAXIMIZED; }));
    // The condition never holds, so this only pumps for 300 ms. It gives a surplus WM_SIZE time to
    // arrive before the count is checked.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_EQ(Sizes().size(), 1u);
    RECT client {};
    GetClientRect(window, &client);
    // The exact size depends on the screen and the window manager, so it is only compared with the
    // old one; the message must then agree with GetClientRect.
    EXPECT_GT(client.right, 800);
    EXPECT_GT(client.bottom, 600);
    EXPECT_EQ(Sizes().front().lParam, MAKELPARAM(client.right, client.bottom));
    // The first entries since SetUp cleared the log: the command starts the change, and the limits
    // are asked before the new size is set.
    EXPECT_EQ(gLog.messages.front(), (ReceivedMessage {WM_SYSCOMMAND, SC_MAXIMIZE, 0}));
    EXPECT_EQ(gLog.messages[1].message, static_cast<UINT>(WM_GETMINMAXINFO));
    EXPECT_TRUE(IsZoomed(window));

    RunCommand("wmctrl -i -r " + xWindow + " -b remove,maximized_vert,maximized_horz");
    ASSERT_TRUE(PumpUntil([&] { return Sizes().size() == 2; }));
    // Pumps again for late messages. The client rectangle still holds the maximised size, which
    // the full sequence below needs.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(Sizes(),
              (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.right, client.bottom)},
                                             {WM_SIZE, SIZE_RESTORED, (600 << 16) | 800}}));
}

TEST_F(RealWindow, ResizeFromOutsideReportsTheNewSizeAndHonoursTheMinimum)
{
    // Sets the size of the X window, so 640 x 480 is the client area and appears unchanged in
    // WM_SIZE.
    RunCommand("xdotool windowsize " + xWindow + " 640 480");
    ASSERT_TRUE(PumpUntil([&] { return !Sizes().empty(); }));
    EXPECT_EQ(Sizes(), (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_RESTORED, (480 << 16) | 640}}));
    // The size change as Windows tells it: the limits are asked while the position changes.
    std::vector<UINT> kinds;
    for (const ReceivedMessage& received :
         gLog.Only({WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED, WM_SIZE}))
        kinds.push_back(received.message);
    // WM_SIZE comes last, after the new position has been settled.
    EXPECT_EQ(kinds, (std::vector<UINT> {WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED, WM_SIZE}));

    RunCommand("xdotool windowsize " + xWindow + " 50 50");
    ASSERT_TRUE(PumpUntil([&] { return Sizes().size() == 2; }));
    // The procedure allows no less than 200 x 200 for the outer size. Less the frame's 16 and 39
    // pixels, that leaves a client area of 184 x 161 in place of the 50 x 50 asked for.
    EXPECT_EQ(Sizes().back(), (ReceivedMessage {WM_SIZE, SIZE_RESTORED, (161 << 16) | 184}));
}

TEST_F(RealWindow, CloseButtonClosesDestroysAndQuitsWithZero)
{
    RunCommand("wmctrl -i -c " + xWindow);
    // WM_QUIT is the end of the chain: the procedure posts it on WM_DESTROY and PumpMessages
    // counts it. Waiting for it means that the messages compared below have arrived.
    ASSERT_TRUE(PumpUntil([&] { return gQuitMessages == 1; }));
    EXPECT_EQ(gLastQuitCode, 0u);
    // Each step leads to the next through default handling: the system command sends WM_CLOSE, and
    // that destroys the window.
    EXPECT_EQ(gLog.Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<ReceivedMessage> {
                  {WM_SYSCOMMAND, SC_CLOSE, 0}, {WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}, {WM_NCDESTROY, 0, 0}}));
    // Once destroyed, the handle must no longer lead to an SDL window.
    EXPECT_EQ(win32::SdlWindowOf(window), nullptr);
}

TEST_F(RealWindow, ActivationMovesToANewWindowAndBack)
{
    // Has the same procedure and the same log as the first window, so the checks have to name the
    // receiver to keep the two apart.
    const HWND other = Create(L"Velmora \u2014 other window", 300, 200);
    ShowWindow(other, SW_SHOW);
    // Needs both halves of the change, the loss in one window and the gain in the other, which are
    // separate messages.
    ASSERT_TRUE(PumpUntil([&] { return Deactivated(window) && Activated(other); }));
    EXPECT_EQ(GetForegroundWindow(), other);

    RunCommand("wmctrl -i -a " + xWindow);
    // The log was not cleared, so this relies on the latest WM_ACTIVATE of each window having
    // changed since the first wait.
    ASSERT_TRUE(PumpUntil([&] { return Activated(window) && Deactivated(other); }));
    EXPECT_EQ(GetForegroundWindow(), window);
}

} // namespace
