/*
 * Tests the application object: its start-up, the pause state that window messages drive, and the
 * frame loop. A global googletest environment holds one initialised application, and the fixture
 * resets its flags, timer, counters, render hook and message queue before each test that shares
 * it. Messages go straight into the window procedures, while the loop tests act from inside Render
 * and end Run by posting a quit message. Two tests outside the fixture make applications of their
 * own, one never initialised and one whose start-up fails.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "device_test_support.h"
#include "devicemanager.h"
#include "recording_application.h"
#include "resourcemanager.h"
#include "velmora.h"

using namespace velmora_test;

namespace {

// A process registers the window class once, as the application does, so one initialised
// application, made before the first test and destroyed after the last, serves every test here.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        spApplication = new RecordingApplication;
        spApplication->Init();
    }

    void TearDown() override
    {
        // Destroying the window posts a quit message, which DrainMessages then takes off the
        // thread's queue.
        DestroyWindow(spApplication->GetMainWindow());
        DrainMessages();
        // Starting the capture here limits its text to what deleting the application writes.
        DebugOutputCapture capture;
        delete spApplication;
        spApplication = NULL;
        EXPECT_EQ(capture.Stop(), "") << "the device reported live objects";
        // The resource manager would otherwise keep a pointer to the device manager of the deleted
        // application.
        ResourceManager::SetDeviceManager(NULL);
    }

    // The tests have no other link to the environment, so they reach the application through this
    // static. It is NULL before SetUp and after TearDown.
    static RecordingApplication* spApplication;
};

RecordingApplication* ApplicationEnvironment::spApplication = NULL;
::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class VelmoraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mApp = ApplicationEnvironment::spApplication;
        // Init gives no result to check. A missing device manager is the sign that start-up
        // failed, and the assertion then keeps the test body from running.
        ASSERT_NE(mApp->mpDeviceManager, nullptr);
        // A quit message left by an earlier test would end the next Run at once.
        DrainMessages();
        mApp->mPaused = false;
        mApp->mMinimized = false;
        mApp->mMaximized = false;
        mApp->mResizing = false;
        // An earlier test may have left the timer stopped, while rows such as MaxShowOnlyRecords
        // expect it to be running still.
        mApp->mTimer.Start();
        mApp->mUpdates = mApp->mRenders = mApp->mResizes = 0;
        // An earlier hook refers to local variables of a test that has ended, so it must not be
        // called again.
        mApp->mOnRender = nullptr;
    }

    RecordingApplication* mApp = NULL;
};

// SetUp doesn't restore the device's size, so this test has to run ahead of those that send
// made-up sizes.
TEST_F(VelmoraTest, InitMakesTheDeviceForTheClientAreaAndHandsItToTheResourceManager)
{
    RECT client;
    GetClientRect(mApp->GetMainWindow(), &client);
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    EXPECT_EQ(mApp->mpDeviceManager->GetWidth(), client.right - client.left);
    EXPECT_EQ(mApp->mpDeviceManager->GetHeight(), client.bottom - client.top);
    EXPECT_EQ(ResourceManager::GetInstance()->mpDeviceManager, mApp->mpDeviceManager);
    EXPECT_EQ(gApplication, mApp);
}

// The four flags to set, the message to send and the state to expect. The timer is running before
// each message, and being paused doesn't imply that it has stopped: the Minimised row pauses
// without stopping it, the Deactivated row does both.
struct PauseCase {
    const char* name;
    bool paused, minimized, maximized, resizing; // before the message
    UINT message;
    WPARAM wParam;
    bool expectPaused, expectMinimized, expectMaximized, expectResizing, expectTimerStopped;
    int expectResizes;
};

// Every row of the pause machine, one message each; a size message carries 320 x 240.
const PauseCase kPauseCases[] = {
    {"Deactivated", false, false, false, false, WM_ACTIVATE, WA_INACTIVE, true, false, false, false, true, 0},
    {"Activated", true, false, false, false, WM_ACTIVATE, WA_ACTIVE, false, false, false, false, false, 0},
    {"ActivatedByClick", true, false, false, false, WM_ACTIVATE, WA_CLICKACTIVE, false, false, false, false, false, 0},
    {"Minimised", false, false, true, false, WM_SIZE, SIZE_MINIMIZED, true, true, false, false, false, 0},
    {"Maximised", true, true, false, false, WM_SIZE, SIZE_MAXIMIZED, false, false, true, false, false, 1},
    {"RestoredFromMinimised", true, true, false, false, WM_SIZE, SIZE_RESTORED, false, false, false, false, false, 1},
    {"RestoredFromMaximised", true, false, true, false, WM_SIZE, SIZE_RESTORED, false, false, false, false, false, 1},
    {"RestoredWhileDragging", true, false, false, true, WM_SIZE, SIZE_RESTORED, true, false, false, true, false, 0},
    {"RestoredOtherwise", false, false, false, false, WM_SIZE, SIZE_RESTORED, false, false, false, false, false, 1},
    {"MaxShowOnlyRecords", false, false, false, false, WM_SIZE, SIZE_MAXSHOW, false, false, false, false, false, 0},
    {"MaxHideOnlyRecords", false, false, false, false, WM_SIZE, SIZE_MAXHIDE, false, false, false, false, false, 0},
    {"DragBegins", false, false, false, false, WM_ENTERSIZEMOVE, 0, true, false, false, true, true, 0},
    {"DragEnds", true, false, false, true, WM_EXITSIZEMOVE, 0, false, false, false, false, false, 1},
};

class VelmoraPauseTest : public VelmoraTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(VelmoraPauseTest, MessageMovesThePauseMachineAsItsRowSays)
{
    const PauseCase& c = GetParam();
    mApp->mPaused = c.paused;
    mApp->mMinimized = c.minimized;
    mApp->mMaximized = c.maximized;
    mApp->mResizing = c.resizing;
    // Starting from 1 x 1 proves that the 320 x 240 seen afterwards came from this message and not
    // from an earlier row.
    if (c.message == WM_SIZE)
        mApp->mWidth = mApp->mHeight = 1;

    EXPECT_EQ(mApp->MsgProc(c.message, c.wParam, MAKELPARAM(320, 240)), 0);

    EXPECT_EQ(mApp->mPaused, c.expectPaused);
    EXPECT_EQ(mApp->mMinimized, c.expectMinimized);
    EXPECT_EQ(mApp->mMaximized, c.expectMaximized);
    EXPECT_EQ(mApp->mResizing, c.expectResizing);
    EXPECT_EQ(mApp->mTimer.mStopped, c.expectTimerStopped);
    EXPECT_EQ(mApp->mResizes, c.expectResizes);
    if (c.message == WM_SIZE) {
        EXPECT_EQ(mApp->mWidth, 320);
        EXPECT_EQ(mApp->mHeight, 240);
    }
    // Where no resize is expected, the device keeps its older size, so it is compared with the
    // recorded one in the other rows alone.
    if (c.expectResizes) {
        EXPECT_EQ(mApp->mpDeviceManager->GetWidth(), mApp->mWidth);
        EXPECT_EQ(mApp->mpDeviceManager->GetHeight(), mApp->mHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, VelmoraPauseTest, ::testing::ValuesIn(kPauseCases),
                         [](const ::testing::TestParamInfo<PauseCase>& testInfo) { return testInfo.param.name; });

TEST_F(VelmoraTest, DragResizesOnceAtItsEndToTheLastRecordedSize)
{
    mApp->MsgProc(WM_ENTERSIZEMOVE, 0, 0);
    // During the drag the sizes are recorded but not applied: first 500 x 400, then 520 x 410.
    // Ending the drag applies the second.
    mApp->MsgProc(WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400));
    mApp->MsgProc(WM_SIZE, SIZE_RESTORED, MAKELPARAM(520, 410));
    EXPECT_EQ(mApp->mResizes, 0);

    mApp->MsgProc(WM_EXITSIZEMOVE, 0, 0);

    EXPECT_EQ(mApp->mResizes, 1);
    EXPECT_EQ(mApp->mpDeviceManager->GetWidth(), 520);
    EXPECT_EQ(mApp->mpDeviceManager->GetHeight(), 410);
}

TEST_F(VelmoraTest, SizeWordsAreUnsigned)
{
    // Read as signed 16-bit words, these would be -1 and -32768 instead of 65535 and 32768.
    // SIZE_MAXSHOW records a size without resizing, so the device is not asked for buffers that
    // large.
    mApp->MsgProc(WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(0xFFFF, 0x8000));
    EXPECT_EQ(mApp->mWidth, 0xFFFF);
    EXPECT_EQ(mApp->mHeight, 0x8000);
}

TEST_F(VelmoraTest, MenuCharClosesTheMenu)
{
    // The high word of the reply is 1, MNC_CLOSE, which closes the menu without the system beep.
    EXPECT_EQ(StaticWndProc(mApp->GetMainWindow(), WM_MENUCHAR, 'x', 0), 0x10000);
}

TEST_F(VelmoraTest, MinimumTrackingSizeIs200By200)
{
    // The message carries a pointer to this structure, and the window procedure fills it in place.
    MINMAXINFO info = {};
    EXPECT_EQ(StaticWndProc(mApp->GetMainWindow(), WM_GETMINMAXINFO, 0, (LPARAM)&info), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, 200);
    EXPECT_EQ(info.ptMinTrackSize.y, 200);
}

TEST_F(VelmoraTest, DestroyPostsQuitWithCodeZero)
{
    EXPECT_EQ(mApp->MsgProc(WM_DESTROY, 0, 0), 0);

    MSG msg = {};
    // Taking the message off the queue also keeps it from ending a later test's loop.
    ASSERT_TRUE(PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(VelmoraTest, RunSkipsUpdateButNotRenderWhilePausedAndReturnsTheQuitCode)
{
    int updatesWhenPaused = 0;
    std::chrono::steady_clock::time_point pausedAt;
    std::chrono::steady_clock::duration pausedFor {};
    mApp->mOnRender = [&] {
        // The counter goes up before the hook is called, so this is the third frame. Pausing here,
        // after its update, leaves frames 4 to 7 to render without one.
        if (mApp->mRenders == 3) {
            EXPECT_EQ(mApp->mUpdates, 3);
            mApp->MsgProc(WM_ACTIVATE, WA_INACTIVE, 0);
            updatesWhenPaused = mApp->mUpdates;
            pausedAt = std::chrono::steady_clock::now();
        }
        if (mApp->mRenders == 7) {
            // Measured from the third render to the seventh, this spans four paused passes, so the
            // check below asks for at least 200 - 5 = 195 ms.
            pausedFor = std::chrono::steady_clock::now() - pausedAt;
            PostQuitMessage(7);
        }
    };

    EXPECT_EQ(mApp->Run(), 7);

    EXPECT_EQ(mApp->mRenders, 7);
    EXPECT_EQ(mApp->mUpdates, updatesWhenPaused);
    // Four paused passes, each sleeping 50 ms before its Render.
    EXPECT_GE(pausedFor, std::chrono::milliseconds(4 * 50 - 5));
}

TEST_F(VelmoraTest, FirstUpdateAfterReactivationMeasuresOnlyFromReactivation)
{
    mApp->mOnRender = [&] {
        if (mApp->mRenders == 1) {
            mApp->MsgProc(WM_ACTIVATE, WA_INACTIVE, 0);
            // These 200 ms pass while the application is deactivated. If they were counted, the
            // second update would get at least 0.2 s, which the limit of 0.15 s below catches.
            Sleep(200);
            mApp->MsgProc(WM_ACTIVATE, WA_ACTIVE, 0);
        }
        if (mApp->mRenders == 2)
            PostQuitMessage(0);
    };

    EXPECT_EQ(mApp->Run(), 0);

    EXPECT_EQ(mApp->mUpdates, 2);
    EXPECT_LT(mApp->mLastUpdateSeconds, 0.15f);
}

TEST(VelmoraBeforeInitTest, SizeMessagesOnlyRecordTheSizeWithoutADeviceManager)
{
    // Without Init there is no device manager, so even the minimise message, which pauses an
    // initialised application, changes nothing but the size.
    RecordingApplication app;
    EXPECT_EQ(app.MsgProc(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(10, 20)), 0);
    EXPECT_EQ(app.mWidth, 10);
    EXPECT_EQ(app.mHeight, 20);
    EXPECT_FALSE(app.mPaused);
    EXPECT_FALSE(app.mMinimized);
    EXPECT_EQ(app.mResizes, 0);
}

// The window class is registered already (by the shared application, and again here): registering
// it a second time fails.
TEST(VelmoraFailedStartTest, FailedRegistrationShowsItsBoxAndRunEndsAtOnceWithANonZeroCode)
{
    WNDCLASSW sameClass = {};
    sameClass.lpfnWndProc = DefWindowProcW;
    sameClass.lpszClassName = L"D3DWndClassName";
    // The result doesn't matter: whether this call registers the class or fails because it exists,
    // the class is there afterwards.
    RegisterClassW(&sameClass);
    RecordingApplication second;
    DebugOutputCapture capture;
    second.Init();
    capture.Stop();

    // Must be an assertion, because the next line reads the first text of the list.
    ASSERT_EQ(capture.MessageBoxCount(), 1);
    EXPECT_EQ(capture.MessageBoxTexts()[0], L"RegisterClass FAILED");
    EXPECT_EQ(second.mpDeviceManager, nullptr);
    EXPECT_NE(second.Run(), 0);
    EXPECT_EQ(second.mRenders, 0);
}

} // namespace
