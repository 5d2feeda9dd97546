// Window creation, showing, closing and the quit message, on SDL's offscreen driver.
#include <SDL.h>

#include "win32_sdl.h"
#include "window_test_fixture.h"

namespace {

using WindowMessages = WindowTest;

// Drops the parameters and keeps the order, so one comparison checks both which messages arrived
// and in what sequence; an extra or missing message fails it too.
std::vector<UINT> Kinds(const std::vector<ReceivedMessage>& messages)
{
    std::vector<UINT> kinds;
    for (const ReceivedMessage& message : messages)
        kinds.push_back(message.message);
    return kinds;
}

TEST_F(WindowMessages, CreationSendsGetMinMaxInfoNcCreateNcCalcSizeThenCreateWithTheParameter)
{
    // Only the address matters: it must come back unchanged as the creation parameter.
    int application = 0;
    ASSERT_NE(Create(L"Velmora", 800, 600, &application), nullptr);
    EXPECT_EQ(Kinds(gLog.messages), (std::vector<UINT> {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
    EXPECT_EQ(gLog.createParameter, &application);
    ASSERT_EQ(gLog.minMaxDefaults.size(), 1u);
    // The tracking size is measured outside the frame, which for an overlapped window takes 8 + 8
    // pixels of width and 31 + 8 of height. So 136 leaves a client width of 120, and 39 is the
    // frame alone with no client height.
    EXPECT_EQ(gLog.minMaxDefaults[0].ptMinTrackSize.x, 136);
    EXPECT_EQ(gLog.minMaxDefaults[0].ptMinTrackSize.y, 39);
}

TEST_F(WindowMessages, FirstShowActivatesInsideThePositionChangeThenTellsSizeAndPosition)
{
    const HWND window = Create(L"Velmora");
    // Creation has already filled the log; without this the exact list below would begin with its
    // messages.
    gLog.ClearMessages();
    // ShowWindow returns whether the window was visible before, not whether the call worked, so
    // the first show gives FALSE and the repeated one further down gives TRUE.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_EQ(Kinds(gLog.messages),
              (std::vector<UINT> {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                  WM_SETFOCUS, WM_ERASEBKGND, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    // WM_SIZE packs the client height into the high word and the width into the low word.
    EXPECT_EQ(gLog.Only({WM_SIZE}), (std::vector<ReceivedMessage> {{WM_SIZE, SIZE_RESTORED, (600 << 16) | 800}}));
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), window);

    // UpdateWindow paints the invalid window at once; then nothing is left to paint.
    gLog.ClearMessages();
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_EQ(Kinds(gLog.messages), (std::vector<UINT> {WM_PAINT}));
    // With no window filter this looks at the thread's whole queue. A window left invalid after
    // WM_PAINT would have another WM_PAINT generated here.
    MSG message {};
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_EQ(gLog.Count(WM_SIZE), 0u);
}

TEST_F(WindowMessages, MinimumTrackingSizeAnsweredAtASizeChangeReachesTheRealWindow)
{
    const HWND window = Create(L"Velmora");
    ShowWindow(window, SW_SHOW);
    gLog.ClearMessages();
    // The new size is the outer one. SWP_NOMOVE makes the two zeros count for nothing, which is
    // why the list below has no WM_MOVE.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(Kinds(gLog.messages), (std::vector<UINT> {WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE,
                                                        WM_WINDOWPOSCHANGED, WM_SIZE}));
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(win32::SdlWindowOf(window), &width, &height);
    // 200 x 200 outside is 184 x 161 inside the overlapped frame.
    EXPECT_EQ(width, 184);
    EXPECT_EQ(height, 161);
}

struct ClientSize {
    int width;
    int height;
};

// WindowTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AdjustedClientArea : public WindowTest, public ::testing::WithParamInterface<ClientSize> {};

TEST_P(AdjustedClientArea, IsTheSizeAskedFor)
{
    const HWND window = Create(L"Velmora", GetParam().width, GetParam().height);
    // A client rectangle starts at 0, 0 in its own coordinates, so right and bottom are directly
    // the width and height.
    RECT client {};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, GetParam().width);
    EXPECT_EQ(client.bottom, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdjustedClientArea,
                         ::testing::Values(ClientSize {800, 600}, ClientSize {640, 480}, ClientSize {200, 150}));

// One style and the outer rectangle it must give around an 800 x 600 client area at 0, 0. Negative
// left and top values are the thickness of the frame on those sides.
struct FrameCase {
    DWORD style;
    BOOL menu;
    RECT expected;
};

class AdjustWindowRectFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(AdjustWindowRectFrames, AddTheFrameOfTheStyle)
{
    RECT rect {0, 0, 800, 600};
    ASSERT_TRUE(AdjustWindowRect(&rect, GetParam().style, GetParam().menu));
    const RECT& expected = GetParam().expected;
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
}

// An overlapped frame adds 8 pixels at the left, right and bottom and 31 at the top, which is 8
// plus a 23 pixel caption. A menu moves only the top, by 20 more: -31 - 20 = -51. A caption
// without the sizing border has 3 pixel edges, so its top is 3 + 23 = 26.
INSTANTIATE_TEST_SUITE_P(Styles, AdjustWindowRectFrames,
                         ::testing::Values(FrameCase {WS_OVERLAPPEDWINDOW, FALSE, {-8, -31, 808, 608}},
                                           FrameCase {WS_OVERLAPPEDWINDOW, TRUE, {-8, -51, 808, 608}},
                                           FrameCase {WS_CAPTION | WS_SYSMENU, FALSE, {-3, -26, 803, 603}},
                                           FrameCase {WS_BORDER, FALSE, {-1, -1, 801, 601}},
                                           FrameCase {0, FALSE, {0, 0, 800, 600}}));

TEST_F(WindowMessages, TitleReachesTheRealWindowAsUtf8)
{
    const HWND window = Create(L"Velmora \u2014 \u00DCn\u00EFcode");
    // The literal is split before "code" because a \x escape takes every hex digit that follows,
    // and c is one.
    EXPECT_STREQ(SDL_GetWindowTitle(win32::SdlWindowOf(window)), "Velmora \xE2\x80\x94 \xC3\x9Cn\xC3\xAF"
                                                                 "code");
}

TEST_F(WindowMessages, WindowsAreOpenGLWindows)
{
    const HWND window = Create(L"Velmora");
    // SDL creates a GL context only for a window made with this flag.
    EXPECT_TRUE(SDL_GetWindowFlags(win32::SdlWindowOf(window)) & SDL_WINDOW_OPENGL);
}

TEST_F(WindowMessages, DefaultCloseDestroysTheWindowAndTheQuitMessageFollows)
{
    const HWND window = Create(L"Velmora");
    ShowWindow(window, SW_SHOW);
    gLog.ClearMessages();
    // The default procedure is called directly, so WM_CLOSE itself does not appear in the log.
    EXPECT_EQ(DefWindowProcW(window, WM_CLOSE, 0, 0), 0);
    // Hidden, deactivated, then destroyed, as Windows tells it.
    EXPECT_EQ(Kinds(gLog.messages),
              (std::vector<UINT> {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP,
                                  WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(win32::SdlWindowOf(window), nullptr);
    // The handle died with the close. The fixture still lists it, and its TearDown gets this same
    // FALSE and ignores it.
    EXPECT_FALSE(DestroyWindow(window));

    MSG message {};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 0u);
    // WM_QUIT belongs to the thread and not to a window, so it is read from the queue and carries
    // no handle.
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, DestroyingAWindowThatCarriesTheCurrentGLContextLeavesTheContextUsable)
{
    // Bypasses the fixture's Create, so the window is not listed for TearDown and this test does
    // the whole cleanup.
    const HWND window = CreateTestWindow(L"Velmora");
    // Must be fetched before DestroyWindow, after which the handle no longer leads to the SDL
    // window.
    SDL_Window* sdlWindow = win32::SdlWindowOf(window);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(sdlWindow, context), 0);

    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(gLog.messages.back().message, static_cast<UINT>(WM_NCDESTROY));
    EXPECT_EQ(win32::SdlWindowOf(window), nullptr);
    // Destroying the handle leaves the SDL window alive but hidden, because the context is still
    // current on it. Making the context current again proves that both remain usable.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
    EXPECT_EQ(SDL_GL_MakeCurrent(sdlWindow, context), 0) << SDL_GetError();
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_HIDDEN);

    // The SDL window is now this test's to destroy. The context is released first, then deleted,
    // and the window goes last.
    SDL_GL_MakeCurrent(sdlWindow, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(sdlWindow);
    PumpMessages();
}

TEST_F(WindowMessages, QuitMessageCarriesTheExitCodeAndStaysUntilRemoved)
{
    PostQuitMessage(3);
    MSG message {};
    // PM_NOREMOVE must leave the message queued, so the next call finds it again; only the removal
    // empties the queue.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, ACreateAnswerOfMinusOneFailsTheCreationAndDestroysTheWindow)
{
    // Has to be set after SetUp, which resets the log, and before Create, which sends WM_CREATE.
    gLog.createResult = -1;
    EXPECT_EQ(Create(L"Velmora"), nullptr);
    EXPECT_EQ(gLog.Only({WM_CREATE, WM_DESTROY, WM_NCDESTROY}).size(), 3u);
    EXPECT_EQ(gLog.messages.back().message, static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(WindowMessages, AnUnregisteredClassFailsTheCreationWithAReason)
{
    // Calls the API directly because the class name is the point here. The whole debug output is
    // compared, so exactly this one line may be written.
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(debugOutput, "CreateWindowExW: window class \"NoSuchClass\" is not registered\n");
}

// Gives the class registrations below a procedure that is not null. They create no window, so they
// do not run it.
LRESULT CALLBACK Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowMessages, RegisteringAClassNameTwiceFailsWhateverTheCase)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = Ignore;
    windowClass.lpszClassName = L"D3DWndClassName";
    // Succeeds without writing anything, since the output compared at the end holds only the
    // second call's line.
    EXPECT_NE(RegisterClassW(&windowClass), 0);
    windowClass.lpszClassName = L"d3dwndclassname";
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    EXPECT_EQ(debugOutput, "RegisterClassW: class \"d3dwndclassname\" is already registered\n");
}

TEST_F(WindowMessages, RegisteringAClassWithoutProcedureOrNameFails)
{
    // Each call lacks one thing: first the procedure, then the name, then the structure itself.
    WNDCLASSW windowClass {};
    windowClass.lpszClassName = L"NoProcedure";
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    windowClass.lpfnWndProc = Ignore;
    windowClass.lpszClassName = nullptr;
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    EXPECT_EQ(RegisterClassW(nullptr), 0);
}

TEST_F(WindowMessages, DeadHandlesNameNoWindow)
{
    const HWND window = Create(L"Velmora");
    ASSERT_TRUE(DestroyWindow(window));
    RECT client {};
    EXPECT_FALSE(GetClientRect(window, &client));
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(UpdateWindow(window));
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_EQ(win32::SdlWindowOf(window), nullptr);
    EXPECT_EQ(win32::SdlWindowOf(nullptr), nullptr);
}

TEST_F(WindowMessages, ChildWindowsAreRefusedWithAReason)
{
    const HWND parent = Create(L"Velmora");
    EXPECT_EQ(CreateWindowExW(0, L"VelmoraTestWindow", L"child", 0, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr),
              nullptr);
    // Searches for a part of the text, so the rest of the wording is free to change.
    EXPECT_NE(debugOutput.find("child windows"), std::string::npos);
}

TEST(SystemResources, TheClassResourcesOfTheApplicationBaseExist)
{
    EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(NULL_BRUSH), nullptr);
}

TEST(SystemResources, ResourcesTheProgramDoesNotHaveAreNull)
{
    // There is no WindowTest here to set and reset the sink, so the test swallows the output
    // itself and restores the empty sink at the end.
    win32::SetDebugOutputSink([](std::string_view) {});
    // Serves only as a module handle that is not null, which turns the icon lookup away from the
    // system's own icons.
    HINSTANCE__ module {};
    EXPECT_EQ(LoadIconW(&module, IDI_APPLICATION), nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32700)), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
    win32::SetDebugOutputSink({});
}

} // namespace
