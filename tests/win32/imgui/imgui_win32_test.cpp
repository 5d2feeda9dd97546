// Dear ImGui's own Win32 backend (imgui_impl_win32.cpp from libimgui-dev, compiled unchanged
// with UNICODE) in a window made the way its DirectX 11 example makes one, driven by real X
// input: the mouse position, a click on a button, typed characters, the wheel, the text cursor
// and the focus all reach ImGui through the stand-in's messages.
#include <gtest/gtest.h>

#include <windows.h>
#include <tchar.h>

#include <imgui.h>
#include <imgui_impl_win32.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "x11_driver.h"

// The backend's header leaves this declaration to the program, so that including it does not
// require windows.h.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

bool gQuit = false;

// The backend sees each message first, and a non-zero answer from it ends the handling here. What
// it leaves goes on to the switch and then to DefWindowProc.
LRESULT WINAPI WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (ImGui_ImplWin32_WndProcHandler(hWnd, msg, wParam, lParam))
        return true;
    switch (msg) {
    case WM_SYSCOMMAND:
        // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are
        // masked off before the comparison. Returning 0 keeps Alt from opening the window menu.
        if ((wParam & 0xfff0) == SC_KEYMENU)
            return 0;
        break;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    }
    return ::DefWindowProc(hWnd, msg, wParam, lParam);
}

// What the two widgets keep between frames, since ImGui leaves such values to the caller. Each
// test has a fresh copy, with an empty text and the focus still to be given.
struct Widgets {
    char text[64] = "";
    int presses = 0;
    bool focusText = true;
};

class ImGuiWin32 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the X server that scripts/run-tests.sh starts";
        windowClass = {sizeof(WNDCLASSEX),     CS_CLASSDC, WndProc, 0L,   0L,
                       GetModuleHandle(NULL),  NULL,       NULL,    NULL, NULL,
                       _T("ImGui Win32 Test"), NULL};
        ASSERT_NE(::RegisterClassEx(&windowClass), 0);
        // The size is that of the whole window, frame and caption included: 656 by 519 leaves the
        // client area of 640 by 480 that the first test expects.
        window = ::CreateWindow(windowClass.lpszClassName, _T("Dear ImGui Win32 backend"), WS_OVERLAPPEDWINDOW, 100,
                                100, 656, 519, NULL, NULL, windowClass.hInstance, NULL);
        ASSERT_NE(window, nullptr);
        ::ShowWindow(window, SW_SHOWDEFAULT);
        ::UpdateWindow(window);

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        // With no file name ImGui neither loads nor saves its settings, so no layout passes from
        // one test to another.
        ImGui::GetIO().IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        // No renderer here: the font atlas only has to be built.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ASSERT_TRUE(ImGui_ImplWin32_Init(window));
        xWindow = XWindowIdOf(window);
        // Keys from xdotool go to the window with the focus, and MoveMouseTo needs the window's
        // final place. The tests therefore start only when the window is in front and has been
        // positioned.
        ASSERT_TRUE(FramesUntil([&] { return GetForegroundWindow() == window && ClientOrigin(window).x > 0; }));
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp stopped it early, so the context and the
        // window may be absent. The backend is shut down first because it works on the context.
        if (ImGui::GetCurrentContext()) {
            ImGui_ImplWin32_Shutdown();
            ImGui::DestroyContext();
        }
        if (window)
            ::DestroyWindow(window);
        MSG msg;
        // Destroying the window posts WM_QUIT. The queue is emptied so that the next test does not
        // receive what this one left behind.
        while (::PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {}
        EXPECT_TRUE(::UnregisterClass(windowClass.lpszClassName, windowClass.hInstance));
    }

    // One pass of the example's main loop, with a window of two widgets at a known place.
    void Frame()
    {
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
            if (msg.message == WM_QUIT)
                gQuit = true;
        }
        // ImGui clears the wheel value when a frame ends, so it is added up here, after the
        // messages have set it and before the frame uses it.
        wheelBeforeFrame += ImGui::GetIO().MouseWheel;
        // The backend goes first because it sets the display size and the elapsed time that
        // ImGui::NewFrame reads.
        ImGui_ImplWin32_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("Widgets", nullptr, ImGuiWindowFlags_NoDecoration);
        // With the window at the client area's origin, the button covers x 20 to 140 and y 20 to
        // 60, which is why the click test aims at 70, 35.
        ImGui::SetCursorPos(ImVec2(20, 20));
        if (ImGui::Button("Press", ImVec2(120, 40)))
            ++widgets.presses;
        ImGui::SetCursorPos(ImVec2(20, 100));
        // The request applies to the next widget, the text field, and is made once; the field
        // keeps the focus afterwards.
        if (widgets.focusText) {
            ImGui::SetKeyboardFocusHere();
            widgets.focusText = false;
        }
        ImGui::InputText("text", widgets.text, sizeof(widgets.text));
        ImGui::End();
        ImGui::Render();
    }

    // Runs a frame before each look at the condition, so input that arrived meanwhile has been
    // handled. It gives up after five seconds and returns false, which lets a test fail instead of
    // hanging.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            Frame();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void MoveMouseTo(int clientX, int clientY)
    {
        // The pointer is placed in screen coordinates. With the client area's origin at 108, 131,
        // the client point 70, 35 becomes 178, 166.
        const POINT origin = ClientOrigin(window);
        RunCommand("xdotool mousemove " + std::to_string(origin.x + clientX) + " " +
                   std::to_string(origin.y + clientY));
    }

    WNDCLASSEX windowClass {};
    HWND window = nullptr;
    std::string xWindow;
    Widgets widgets;
    float wheelBeforeFrame = 0;
};

TEST_F(ImGuiWin32, TheDisplaySizeIsTheClientArea)
{
    Frame();
    RECT client {};
    ::GetClientRect(window, &client);
    EXPECT_EQ(ImGui::GetIO().DisplaySize.x, static_cast<float>(client.right));
    EXPECT_EQ(ImGui::GetIO().DisplaySize.y, static_cast<float>(client.bottom));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_FLOAT_EQ(ImGui_ImplWin32_GetDpiScaleForHwnd(window), 1.0f);
}

TEST_F(ImGuiWin32, TheMouseFollowsThePointerAndAClickPressesTheButton)
{
    MoveMouseTo(70, 35);
    ASSERT_TRUE(FramesUntil([&] { return ImGui::GetIO().MousePos.x == 70 && ImGui::GetIO().MousePos.y == 35; }));
    // ImGui 1.86 samples the buttons once a frame, so the button is held for a while.
    RunCommand("xdotool mousedown 1");
    ASSERT_TRUE(FramesUntil([&] { return ImGui::GetIO().MouseDown[0]; }));
    // The backend captures the mouse when a button goes down and lets go when the last one comes
    // up, so the capture has to be gone again at the end of the test.
    EXPECT_EQ(::GetCapture(), window);
    RunCommand("xdotool mouseup 1");
    EXPECT_TRUE(FramesUntil([&] { return widgets.presses == 1; }));
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ImGuiWin32, TypedCharactersReachTheFocusedTextField)
{
    // Typing starts only once ImGui wants text; characters sent before the field has the focus
    // would be lost.
    ASSERT_TRUE(FramesUntil([&] { return ImGui::GetIO().WantTextInput; }));
    RunCommand("xdotool type --delay 30 'Hi 42'");
    EXPECT_TRUE(FramesUntil([&] { return std::string(widgets.text) == "Hi 42"; })) << widgets.text;
    // ImGui 1.86 reads held keys once a frame, so the key is held for a while, as a person holds it.
    RunCommand("xdotool keydown BackSpace");
    FramesUntil([&] { return ImGui::GetIO().KeysDown[VK_BACK]; });
    RunCommand("xdotool keyup BackSpace");
    EXPECT_TRUE(FramesUntil([&] { return std::string(widgets.text) == "Hi 4"; })) << widgets.text;
}

TEST_F(ImGuiWin32, TheWheelScrollsOneNotchAtATime)
{
    MoveMouseTo(200, 150);
    ASSERT_TRUE(FramesUntil([&] { return ImGui::GetIO().MousePos.x == 200; }));
    RunCommand("xdotool click 4");
    // X reports the wheel as buttons, 4 for up and 5 for down. The first notch brings the sum to 1
    // and the second takes it back to 0, so a notch counted twice would miss both values.
    EXPECT_TRUE(FramesUntil([&] { return wheelBeforeFrame == 1.0f; }));
    RunCommand("xdotool click 5");
    EXPECT_TRUE(FramesUntil([&] { return wheelBeforeFrame == 0.0f; }));
}

TEST_F(ImGuiWin32, HoveringTheTextFieldShowsTheTextCursor)
{
    // The field begins at 20, 100, so this point is over it. The later point, 300, 400, lies below
    // the widget window, which is 200 high, and there the arrow returns.
    MoveMouseTo(60, 110);
    EXPECT_TRUE(FramesUntil([&] { return ::GetCursor() == ::LoadCursor(NULL, IDC_IBEAM); }));
    MoveMouseTo(300, 400);
    EXPECT_TRUE(FramesUntil([&] { return ::GetCursor() == ::LoadCursor(NULL, IDC_ARROW); }));
}

TEST_F(ImGuiWin32, AltKeysAreSeenWithoutOpeningTheMenu)
{
    RunCommand("xdotool keydown Alt_L");
    EXPECT_TRUE(FramesUntil([&] { return ImGui::GetIO().KeyAlt && ImGui::GetIO().KeysDown[VK_LMENU]; }));
    RunCommand("xdotool keyup Alt_L");
    EXPECT_TRUE(FramesUntil([&] { return !ImGui::GetIO().KeyAlt; }));
}

TEST_F(ImGuiWin32, TheOptionalHelpersFindNoWindowsOnlyLibraries)
{
    ImGui_ImplWin32_EnableDpiAwareness();
    ImGui_ImplWin32_EnableAlphaCompositing(window);
    // The backend looks for a pad only while this flag is set, so without it the check below would
    // pass without asking XInput.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    Frame();
    // No pad is plugged in here: XInput answers that none is connected.
    EXPECT_FALSE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad);
}

} // namespace
