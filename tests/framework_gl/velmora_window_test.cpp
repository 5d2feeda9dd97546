// The application under a real window manager: deactivation, minimising, maximising,
// restoring, resizing and closing are done to its window from outside, as a user would, while
// its frame loop runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device_test_support.h"
#include "devicemanager.h"
#include "recording_application.h"
#include "x11_window.h"

using namespace velmora_test;

namespace {

// Runs a shell command with its output discarded and records a failure if its exit status isn't 0.
// The call blocks, so the frame loop stands still until the tool is done. A failure here doesn't
// end the test.
void RunTool(const std::string& command)
{
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        ADD_FAILURE() << "failed: " << command;
}

// Writes an X11 window id in the hexadecimal form handed to the tools: 42 becomes 0x2a. The buffer
// has room for the prefix, 16 digits and the closing zero.
std::string WindowArgument(unsigned long window)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%lx", window);
    return text;
}

// One thing done to the window and the state it must lead to, checked from the frame loop.
struct Step {
    // The name labels failures, act runs once, reached is asked in later frames until it is true,
    // and check runs once after the settle time. The functions refer to the test's local
    // variables, so a step must not outlive them.
    const char* name;
    std::function<void()> act;
    std::function<bool()> reached;
    std::function<void()> check;
};

// Width and height of the area inside the window's frame, which is the size the device has to
// follow.
struct ClientSize {
    explicit ClientSize(HWND window)
    {
        RECT client;
        GetClientRect(window, &client);
        cx = client.right - client.left;
        cy = client.bottom - client.top;
    }
    int cx, cy;
};

TEST(VelmoraWindowTest, PauseMachineAndResizesFollowRealWindowEvents)
{
    // Made first, so that the application's window is the one active when the loop starts.
    HWND otherWindow = CreateTestWindow(120, 90);
    ASSERT_NE(otherWindow, nullptr);
    const std::string other = WindowArgument(X11WindowOf(otherWindow));
    std::unique_ptr<RecordingApplication> pApplication(new RecordingApplication);
    RecordingApplication& app = *pApplication;
    app.Init();
    ASSERT_NE(app.mpDeviceManager, nullptr);
    HWND window = app.GetMainWindow();
    const std::string ours = WindowArgument(X11WindowOf(window));
    // An id of 0 means that there is no X11 window for the tools to act on.
    ASSERT_NE(ours, "0x0");

    // The application's counters as they stood just before the current step's action. The
    // functions below hold them by reference and so compare with the latest values.
    int updatesAtStep = 0;
    int rendersAtStep = 0;
    int resizesAtStep = 0;
    // Asks for exactly one more resize, so an action that resizes twice fails too.
    auto resizedOnce = [&] { EXPECT_EQ(app.mResizes, resizesAtStep + 1); };
    auto notResized = [&] { EXPECT_EQ(app.mResizes, resizesAtStep); };
    auto deviceFollowsClient = [&] {
        ClientSize client(window);
        EXPECT_EQ(app.mpDeviceManager->GetWidth(), client.cx);
        EXPECT_EQ(app.mpDeviceManager->GetHeight(), client.cy);
    };
    // Both directions go into a single request, so that the window manager changes them together
    // and the step can expect one resize.
    const std::string maximised = "maximized_vert,maximized_horz";

    // The order matters, because each step starts from the state the one before it left:
    // reactivating needs a deactivated window, and each restore needs the minimising or maximising
    // ahead of it.
    std::vector<Step> steps = {
        {"frames run", [&] { RunTool("xdotool windowactivate --sync " + ours); },
         [&] { return !app.mPaused && app.mUpdates >= updatesAtStep + 3; }, [] {}},
        {"deactivated", [&] { RunTool("xdotool windowactivate --sync " + other); }, [&] { return app.mPaused; },
         notResized},
        {"paused frames render without updating", [] {}, [&] { return app.mRenders >= rendersAtStep + 3; },
         [&] { EXPECT_EQ(app.mUpdates, updatesAtStep); }},
        {"reactivated", [&] { RunTool("xdotool windowactivate --sync " + ours); },
         [&] { return !app.mPaused && app.mUpdates > updatesAtStep; }, notResized},
        {"minimised", [&] { RunTool("xdotool windowminimize --sync " + ours); },
         [&] { return app.mMinimized && app.mPaused; }, notResized},
        {"restored from minimised", [&] { RunTool("wmctrl -i -a " + ours); },
         [&] { return !app.mMinimized && !app.mPaused; },
         [&] {
             resizedOnce();
             deviceFollowsClient();
         }},
        {"maximised", [&] { RunTool("wmctrl -i -r " + ours + " -b add," + maximised); }, [&] { return app.mMaximized; },
         [&] {
             resizedOnce();
             deviceFollowsClient();
             EXPECT_GT(app.mpDeviceManager->GetWidth(), 800);
         }},
        {"restored from maximised", [&] { RunTool("wmctrl -i -r " + ours + " -b remove," + maximised); },
         [&] { return !app.mMaximized && app.mResizes > resizesAtStep; },
         [&] {
             resizedOnce();
             deviceFollowsClient();
         }},
        {"resized", [&] { RunTool("xdotool windowsize --sync " + ours + " 640 480"); },
         [&] { return app.mpDeviceManager->GetWidth() == 640; },
         [&] {
             resizedOnce();
             EXPECT_EQ(app.mpDeviceManager->GetHeight(), 480);
         }},
    };

    // After a step's state is reached, frames go on a little while so that late events of the
    // same action are counted before the step is checked.
    const auto settleTime = std::chrono::milliseconds(400);
    const auto stepTimeout = std::chrono::seconds(10);
    // A step moves from not acted, to acted, to reached, and then current goes up and the cycle
    // starts again. When current equals the number of steps, the window is closed.
    size_t current = 0;
    bool acted = false;
    bool closing = false;
    std::chrono::steady_clock::time_point stepStart, reachedAt;
    bool reached = false;
    app.mOnRender = [&] {
        // Frames may still be drawn between the request to close and the quit message, and the
        // request must not be sent again.
        if (closing)
            return;
        auto now = std::chrono::steady_clock::now();
        if (current == steps.size()) {
            closing = true;
            RunTool("wmctrl -i -c " + ours);
            return;
        }
        Step& step = steps[current];
        if (!acted) {
            // The counters and the start time are taken before the action, so the changes it
            // causes are counted and the time it blocks is part of the step's ten seconds.
            updatesAtStep = app.mUpdates;
            rendersAtStep = app.mRenders;
            resizesAtStep = app.mResizes;
            stepStart = now;
            acted = true;
            reached = false;
            step.act();
            // Returning lets the loop handle the messages the action caused before the state is
            // looked at.
            return;
        }
        if (!reached && step.reached()) {
            reached = true;
            reachedAt = now;
        }
        // A late second resize within these 400 ms still reaches the counter before check compares
        // it.
        if (reached && now - reachedAt >= settleTime) {
            SCOPED_TRACE(step.name);
            step.check();
            ++current;
            acted = false;
        } else if (!reached && now - stepStart > stepTimeout) {
            ADD_FAILURE() << "never reached: " << step.name;
            // Later steps build on the state this one failed to reach, so the rest are skipped and
            // the window is closed, which lets Run return.
            current = steps.size();
        }
    };

    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(closing) << "the loop ended before the window was closed";
    DestroyWindow(otherWindow);
    DrainMessages();
    // The capture covers the destruction of the application alone; text appearing here means that
    // the device still had live objects.
    DebugOutputCapture capture;
    pApplication.reset();
    EXPECT_EQ(capture.Stop(), "") << "the device reported live objects";
}

} // namespace
