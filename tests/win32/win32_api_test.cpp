// The Win32 surface that programs written for Windows use around their window, on SDL's
// offscreen driver: generic text, the COM declaration macros, A windows with UTF-8 strings,
// window data, the queue (posting, sending, GetMessage, timers, painting), the libraries
// Windows has and the stand-in has not, XInput without a pad, and composition.
#include <gtest/gtest.h>

#include <windows.h>
#include <windowsx.h>
#include <tchar.h>
#include <xinput.h>
#include <dwmapi.h>

#include <SDL.h>

#include <string>
#include <type_traits>
#include <vector>

#include "win32_hooks.h"
#include "win32_sdl.h"

namespace {

static_assert(std::is_same_v<TCHAR, wchar_t> && std::is_same_v<_TCHAR, wchar_t>, "a UNICODE build has wide text");
// Three letters and the terminator make four wide characters; a narrow literal would measure only
// 4 bytes.
static_assert(sizeof(_T("abc")) == 4 * sizeof(wchar_t) && sizeof(TEXT("abc")) == 4 * sizeof(wchar_t));

TEST(Win32Macros, ExtractAndPackAsWindowsDoes)
{
    int values[7] = {};
    EXPECT_EQ(ARRAYSIZE(values), 7u);
    ZeroMemory(values, sizeof(values));
    UNREFERENCED_PARAMETER(values);
    EXPECT_EQ(HIBYTE(0x1234), 0x12);
    EXPECT_EQ(LOBYTE(0x1234), 0x34);
    // The first argument is the low word and the second the high one: 2 << 16 | 1 is 0x00020001.
    EXPECT_EQ(MAKELRESULT(1, 2), 0x00020001);
    // Positions left of or above the origin must survive packing. -5 is stored as 0xFFFB and -70
    // as 0xFFBA, and the GET_X and GET_Y macros extend the sign again; a plain LOWORD would give
    // 65531 for the first.
    const LPARAM position = MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-70));
    EXPECT_EQ(GET_X_LPARAM(position), -5);
    EXPECT_EQ(GET_Y_LPARAM(position), -70);
    // The wheel delta is signed as well: -120 sits in the high word as 0xFF88, beside the key
    // flags in the low word.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA))), -WHEEL_DELTA);
    // XBUTTON2 and MK_XBUTTON2 have different values, so a macro that read the wrong half would
    // fail here or on the next line.
    EXPECT_EQ(GET_XBUTTON_WPARAM(MAKEWPARAM(MK_XBUTTON2, XBUTTON2)), XBUTTON2);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(MAKEWPARAM(MK_XBUTTON2, XBUTTON2)), MK_XBUTTON2);
}

// An interface of the program's own, declared and implemented with the COM macros.
DECLARE_INTERFACE_(ICounter, IUnknown)
{
    // STDMETHOD_ takes the return type as its first argument, while STDMETHOD returns HRESULT.
    // THIS stands for an empty parameter list and THIS_ comes before real parameters.
    STDMETHOD_(ULONG, Count)(THIS) PURE;
    STDMETHOD(Add)(THIS_ ULONG amount) PURE;
};

// Meant to live on the stack: Release only lowers the count and never deletes, so the count can be
// read after every call.
class Counter : public ICounter {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override
    {
        // The out pointer is checked before it is written. For an unknown interface it is set to
        // null and the count stays as it was; only a successful query adds a reference, which the
        // caller then owns. ICounter itself has no IID here, so IID_IUnknown is the one identifier
        // that succeeds.
        if (!object)
            return E_POINTER;
        *object = IsEqualIID(riid, IID_IUnknown) ? this : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP_(ULONG) Count() override { return count; }
    STDMETHODIMP Add(ULONG amount) override
    {
        count += amount;
        return S_OK;
    }
    // Starts at one for the creator's own reference.
    ULONG references = 1;
    ULONG count = 0;
};

TEST(Win32Com, DeclarationMacrosAndIidPpvArgsWork)
{
    Counter counter;
    ICounter* asInterface = &counter;
    EXPECT_EQ(asInterface->Add(3), S_OK);
    EXPECT_EQ(asInterface->Count(), 3u);
    IUnknown* unknown = nullptr;
    // IID_PPV_ARGS takes the IID from the pointer's type, so an IUnknown** asks for IID_IUnknown
    // and the two cannot disagree.
    EXPECT_EQ(asInterface->QueryInterface(IID_PPV_ARGS(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(&counter));
    // One reference from construction and one from QueryInterface.
    EXPECT_EQ(counter.references, 2u);
}

// One library name and whether LoadLibraryA is expected to give a module for it.
struct LibraryCase {
    const char* name;
    bool found;
};

class Libraries : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(Libraries, OnlyTheControllerLibraryIsHere)
{
    // Cleared first, so that an error left by an earlier call cannot pass for the one expected
    // below.
    SetLastError(0);
    const HMODULE module = LoadLibraryA(GetParam().name);
    EXPECT_EQ(module != nullptr, GetParam().found) << GetParam().name;
    // A library that is not found has only its error code to check; the rest of the test needs a
    // module.
    if (!module) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        return;
    }
    using GetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
    // GetProcAddress returns a generic function pointer. The step through void (*)() makes the
    // change of signature explicit, and compilers that warn about casts between function types
    // accept it.
    const auto getState = reinterpret_cast<GetStateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "XInputGetState")));
    ASSERT_NE(getState, nullptr);
    XINPUT_STATE state {};
    // Calling through the pointer shows that it leads to a working function with the right
    // signature, not just to some non-null address.
    EXPECT_EQ(getState(0, &state), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // An export the library does not have gives null and its own error, distinct from that of a
    // missing library.
    EXPECT_EQ(GetProcAddress(module, "DirectInput8Create"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(module));
}

// The found names differ in version, in letter case and in having a full path, so the lookup must
// ignore case and directory. The others are libraries expected to be absent, so a program that
// probes for them takes its fallback.
INSTANTIATE_TEST_SUITE_P(Names, Libraries,
                         ::testing::Values(LibraryCase {"xinput1_4.dll", true}, LibraryCase {"XInput1_3.DLL", true},
                                           LibraryCase {"C:\\Windows\\System32\\xinput9_1_0.dll", true},
                                           LibraryCase {"shcore.dll", false}, LibraryCase {"user32.dll", false},
                                           LibraryCase {"d3d9.dll", false}));

TEST(Win32Modules, TheProgramIsItsOwnModule)
{
    EXPECT_NE(GetModuleHandle(NULL), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleA("ntdll.dll"), nullptr);
    // The handle of the program itself is not a loaded library, so freeing it is expected to
    // report failure.
    EXPECT_FALSE(FreeLibrary(GetModuleHandleA(nullptr)));
}

TEST(Win32XInput, NoPadIsNotConnectedAndBadUsersAreRefused)
{
    XINPUT_STATE state {};
    XINPUT_CAPABILITIES capabilities {};
    XINPUT_VIBRATION vibration {};
    // The valid users are 0 to XUSER_MAX_COUNT - 1. Each has to answer "not connected" to reading,
    // capabilities and vibration alike.
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
        EXPECT_EQ(XInputGetState(user, &state), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
        EXPECT_EQ(XInputGetCapabilities(user, XINPUT_FLAG_GAMEPAD, &capabilities),
                  static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
        EXPECT_EQ(XInputSetState(user, &vibration), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    }
    // XUSER_MAX_COUNT is the first index out of range. This call and the next show that bad
    // arguments are told apart from a missing pad, even for user 0, who has none.
    EXPECT_EQ(XInputGetState(XUSER_MAX_COUNT, &state), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    EXPECT_EQ(XInputGetState(0, nullptr), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
}

TEST(Win32Dwm, CompositionIsOffAndItsEffectsAreNotAvailable)
{
    // Starts as TRUE, so that FALSE afterwards proves the call wrote its answer.
    BOOL enabled = TRUE;
    EXPECT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_FALSE(enabled);
    DWORD colour = 0;
    BOOL opaque = FALSE;
    EXPECT_EQ(DwmGetColorizationColor(&colour, &opaque), DWM_E_COMPOSITIONDISABLED);
    EXPECT_EQ(DwmFlush(), DWM_E_COMPOSITIONDISABLED);
}

TEST(Win32Kernel, TickCountsMoveOnTogether)
{
    const ULONGLONG before = GetTickCount64();
    Sleep(20);
    const ULONGLONG after = GetTickCount64();
    // Both readings are 64-bit, so this difference cannot suffer from the wrap of the 32-bit
    // count.
    EXPECT_GE(after - before, 20u);
    EXPECT_EQ(static_cast<DWORD>(after), static_cast<DWORD>(GetTickCount64()) -
                                             (static_cast<DWORD>(GetTickCount64()) - static_cast<DWORD>(after)));
    // The subtraction is done in 32 bits and stays right across a wrap: a count of 5 read after
    // 0xFFFFFFFB gives 10. The margin of 1000 ms leaves room for a slow machine.
    EXPECT_LE(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(after)), 1000u);
}

// A procedure of an A class: it gets its strings as UTF-8.
std::vector<std::string> gAnsiTitles;
std::vector<UINT> gAnsiMessages;

// Keeps each title the window is given, read as narrow text. Creation adds two entries, one for
// WM_NCCREATE and one for WM_CREATE, and each later WM_SETTEXT adds one. The name goes straight
// into a std::string, so a window of this class must be created with a title.
LRESULT CALLBACK AnsiProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gAnsiMessages.push_back(message);
    if (message == WM_NCCREATE || message == WM_CREATE)
        gAnsiTitles.push_back(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpszName);
    if (message == WM_SETTEXT)
        gAnsiTitles.push_back(reinterpret_cast<LPCSTR>(lParam));
    // The default procedure has to be the A one, as lParam points to narrow text here. It also
    // stores the title, which GetWindowText reads later.
    return DefWindowProcA(window, message, wParam, lParam);
}

// Owns the window a test stores in it. A test that destroys the window itself must set the member
// back to null, or TearDown would destroy it a second time.
class Win32Window : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        MSG message;
        // The queue outlives the test. What is left in it, WM_QUIT included, would otherwise be
        // the first thing the next test receives.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }
    HWND window = nullptr;
};

TEST_F(Win32Window, AnAWindowTakesAndGivesUtf8)
{
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = AnsiProcedure;
    windowClass.lpszClassName = "Velmora A class";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    // The title literal is split after \x9F because a hex escape swallows every hex digit that
    // follows, and the letter e is one.
    window = CreateWindowA("Velmora A class",
                           "Gr\xC3\xBC\xC3\x9F"
                           "e",
                           WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The same title twice: once from WM_NCCREATE and once from WM_CREATE.
    EXPECT_EQ(gAnsiTitles, (std::vector<std::string> {"Gr\xC3\xBC\xC3\x9F"
                                                      "e",
                                                      "Gr\xC3\xBC\xC3\x9F"
                                                      "e"}));
    wchar_t wide[16] = {};
    // Five UTF-16 units, although the title is seven bytes in UTF-8: two of its letters take two
    // bytes each.
    EXPECT_EQ(GetWindowTextW(window, wide, 16), 5);
    EXPECT_STREQ(wide, L"Gr\u00FC\u00DFe");

    ASSERT_TRUE(SetWindowTextW(window, L"\u00C9t\u00E9"));
    // The text was set as UTF-16, yet the A procedure has to see it converted to UTF-8, and so
    // does SDL's own title.
    EXPECT_EQ(gAnsiTitles.back(), "\xC3\x89t\xC3\xA9");
    EXPECT_STREQ(SDL_GetWindowTitle(win32::SdlWindowOf(window)), "\xC3\x89t\xC3\xA9");
    char narrow[4] = {};
    // The A length counts bytes: 2 + 1 + 2 for the three letters.
    EXPECT_EQ(GetWindowTextLengthA(window), 5);
    // A buffer of four takes three bytes and the terminator. The first letter's two bytes and the
    // t fill it exactly, so the cut falls between characters.
    EXPECT_EQ(GetWindowTextA(window, narrow, 4), 3);
    EXPECT_STREQ(narrow, "\xC3\x89t");

    // A class cannot go while one of its windows exists. The same call succeeds below, once the
    // window is destroyed, and fails again when the class is gone.
    EXPECT_FALSE(UnregisterClassA("Velmora A class", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    ASSERT_TRUE(DestroyWindow(window));
    window = nullptr;
    EXPECT_TRUE(UnregisterClassA("Velmora A class", nullptr));
    EXPECT_FALSE(UnregisterClassA("Velmora A class", nullptr));
}

std::vector<MSG> gDispatched;
UINT gTimerCalls = 0;

// Answers WM_USER + 2 with 42, a value the default procedure would not give, so a test can tell
// that the reply came from here. The other messages it notes still get default handling, which
// validates the window on WM_PAINT.
LRESULT CALLBACK QueueProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1 || message == WM_USER + 2 || message == WM_TIMER || message == WM_PAINT)
        gDispatched.push_back(MSG {window, message, wParam, lParam, 0, {}});
    if (message == WM_USER + 2)
        return 42;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Reached through DispatchMessage, which calls a timer's procedure directly instead of the
// window's.
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ++gTimerCalls;
}

TEST_F(Win32Window, TheQueuePostsSendsWaitsTimesAndPaints)
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = QueueProcedure;
    windowClass.lpszClassName = L"Velmora queue class";
    // Static, so that a repeat of the test in the same process reuses the atom; registering the
    // same name again would fail.
    static const ATOM atom = RegisterClassExW(&windowClass);
    ASSERT_NE(atom, 0);
    // A class can be named by its atom.
    window = CreateWindowW(MAKEINTRESOURCEW(atom), L"queue", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    // Has the first paint handled at once. One still pending could be returned by a GetMessage
    // below that expects a timer.
    UpdateWindow(window);
    gDispatched.clear();

    // A sent message skips the queue and brings back the procedure's own answer. The posted one
    // that follows has to be fetched.
    EXPECT_EQ(SendMessage(window, WM_USER + 2, 1, 2), 42);
    ASSERT_TRUE(PostMessage(window, WM_USER + 1, 3, 4));
    MSG message {};
    // Compared with TRUE and not just tested for non-zero, because GetMessage returns -1 on an
    // error.
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(message.wParam, 3u);
    DispatchMessage(&message);

    SetLastError(0);
    // The value is no window's handle, so the post must be refused and leave nothing in the queue
    // for the calls below.
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x1234), WM_USER + 1, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    // A window timer comes as WM_TIMER when nothing else waits; one with a procedure calls it.
    ASSERT_EQ(SetTimer(window, 9, 10, nullptr), 9u);
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(message.wParam, 9u);
    EXPECT_TRUE(KillTimer(window, 9));
    // The second call fails because the timer is already gone.
    EXPECT_FALSE(KillTimer(window, 9));
    // Without a window the id passed in is ignored and a new one is returned. That value is the
    // only way to stop the timer later.
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, CountTimer);
    ASSERT_NE(threadTimer, 0u);
    // WaitMessage returns when a message is there but leaves it in the queue, so GetMessage can
    // still take it.
    ASSERT_TRUE(WaitMessage());
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    DispatchMessage(&message);
    EXPECT_EQ(gTimerCalls, 1u);
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));

    // WM_PAINT stays while the window is invalid, and goes once it is validated.
    ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
    // PM_REMOVE does not take WM_PAINT away, since it stands for the invalid area and not for a
    // queued entry. Neither copy is dispatched here, as default handling would validate the window
    // and end the check.
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    ASSERT_TRUE(ValidateRect(window, nullptr));
    // The queue can be empty only because both timers were stopped above; a running one could
    // supply WM_TIMER.
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));

    PostQuitMessage(5);
    // FALSE is how GetMessage reports WM_QUIT. The message is still filled in, with the exit code
    // in wParam.
    EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 5u);
}

LRESULT CALLBACK Subclassing(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure that Subclassing passes messages on to; it must be set before the window receives
// anything but WM_USER + 2.
WNDPROC gOriginal = nullptr;

LRESULT CALLBACK Subclassing(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 2)
        return 7;
    // Goes through CallWindowProc and not a direct call, because on Windows the value
    // SetWindowLongPtr returns can be a handle instead of an address.
    return CallWindowProc(gOriginal, window, message, wParam, lParam);
}

TEST_F(Win32Window, WindowDataHoldsUserDataStylesAndAReplacedProcedure)
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = QueueProcedure;
    windowClass.lpszClassName = L"Velmora data class";
    RegisterClassExW(&windowClass);
    window = CreateWindowW(L"Velmora data class", L"data", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int owner = 0;
    // Returns the previous value, which is 0 as nothing was stored before.
    EXPECT_EQ(SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&owner)), 0);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&owner));
    // WS_OVERLAPPEDWINDOW does not include WS_VISIBLE; the bit has to follow ShowWindow.
    EXPECT_FALSE(GetWindowLongPtr(window, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(GetWindowLongPtr(window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_FALSE(IsChild(window, window));

    gOriginal = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclassing)));
    EXPECT_EQ(gOriginal, QueueProcedure);
    // 7 and not 42: the replacement answers first. WM_SETTEXT below is passed on to QueueProcedure
    // and from there to the default procedure, which stores the title.
    EXPECT_EQ(SendMessage(window, WM_USER + 2, 0, 0), 7);
    EXPECT_EQ(SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"renamed")), TRUE);
    wchar_t title[16] = {};
    GetWindowText(window, title, 16);
    EXPECT_STREQ(title, L"renamed");

    // 0 could also be a stored value, so the last error is what marks the index as invalid.
    EXPECT_EQ(GetWindowLongPtr(window, 12345), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(Win32Window, PlacementAndScreenCoordinatesAgree)
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = QueueProcedure;
    windowClass.lpszClassName = L"Velmora placement class";
    RegisterClassExW(&windowClass);
    window = CreateWindowW(L"Velmora placement class", L"placed", WS_OVERLAPPEDWINDOW, 40, 30, 416, 339, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RECT outer {};
    ASSERT_TRUE(GetWindowRect(window, &outer));
    // The size given at creation is the outer one, frame and caption included.
    EXPECT_EQ(outer.right - outer.left, 416);
    EXPECT_EQ(outer.bottom - outer.top, 339);
    POINT corner {0, 0};
    ASSERT_TRUE(ClientToScreen(window, &corner));
    // The client area starts 8 pixels inside the left edge and 31 below the top one.
    EXPECT_EQ(corner.x, outer.left + 8);
    EXPECT_EQ(corner.y, outer.top + 31);
    ASSERT_TRUE(ScreenToClient(window, &corner));
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);

    ASSERT_TRUE(MoveWindow(window, 60, 50, 516, 439, TRUE));
    RECT client {};
    GetClientRect(window, &client);
    // The frame takes 16 pixels of width and 39 of height, so 516 x 439 outside leaves 500 x 400.
    // A client rectangle starts at 0, 0, which makes right and bottom its size.
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 400);

    // With no window, MONITOR_DEFAULTTOPRIMARY gives the primary monitor, so the window's nearest
    // one must be that same handle.
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
              MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY));
    MONITORINFO monitor {};
    // Has to be set before the call; Windows uses it to tell which structure it was given.
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_EQ(monitor.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
    EXPECT_EQ(monitor.rcMonitor.right - monitor.rcMonitor.left, GetSystemMetrics(SM_CXSCREEN));
    const HDC context = GetDC(window);
    // 96 dots per inch is the unscaled density, at which one logical pixel is one real pixel.
    EXPECT_EQ(GetDeviceCaps(context, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(context, LOGPIXELSY), 96);
    EXPECT_EQ(ReleaseDC(window, context), 1);
}

} // namespace
