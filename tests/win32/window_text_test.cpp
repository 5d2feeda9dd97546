// A window's text as the program's own windows have it: SetWindowText, GetWindowText and
// GetWindowTextLength send WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH to the procedure, and
// SendMessageA and SendMessageW convert those messages' strings between the caller's character
// set and the procedure's (IsWindowUnicode). A strings are UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the window procedures record and how they answer. It is global because a window procedure
// is a plain function with no fixture to reach.
struct Seen {
    std::vector<UINT> messages;
    std::vector<std::string> setTexts; // as UTF-8, whichever set the procedure takes
    std::optional<std::string> ownText; // answered by the procedure itself instead of DefWindowProc
};
Seen gSeen;

bool IsTextMessage(UINT message)
{
    return message == WM_SETTEXT || message == WM_GETTEXT || message == WM_GETTEXTLENGTH;
}

LRESULT CALLBACK WideProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsTextMessage(message))
        gSeen.messages.push_back(message);
    // The null check matters because a null WM_SETTEXT, which clears the text, is sent too, and a
    // string cannot be built from a null pointer.
    if (message == WM_SETTEXT && lParam) {
        const std::wstring text(reinterpret_cast<LPCWSTR>(lParam));
        // One byte per character: the tests' texts are within Latin-1.
        gSeen.setTexts.push_back(std::string(text.begin(), text.end()));
    }
    if (message == WM_GETTEXT && gSeen.ownText) {
        const std::wstring own(gSeen.ownText->begin(), gSeen.ownText->end());
        // wParam is the buffer's capacity in characters with the terminator included, so 16 leaves
        // room for 15. It must be at least 1, as 0 - 1 would wrap to a huge count.
        const size_t count = std::min<size_t>(own.size(), wParam - 1);
        // copy writes no terminator, so the next line adds it.
        own.copy(reinterpret_cast<LPWSTR>(lParam), count);
        reinterpret_cast<LPWSTR>(lParam)[count] = L'\0';
        return static_cast<LRESULT>(count);
    }
    // Recording does not consume the message: the default procedure still has to store or return
    // the text.
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK NarrowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsTextMessage(message))
        gSeen.messages.push_back(message);
    if (message == WM_SETTEXT && lParam)
        gSeen.setTexts.push_back(reinterpret_cast<LPCSTR>(lParam));
    // The same answer counted in bytes. No conversion happens here; a wide caller gets its string
    // converted outside the procedure.
    if (message == WM_GETTEXT && gSeen.ownText) {
        const size_t count = std::min<size_t>(gSeen.ownText->size(), wParam - 1);
        gSeen.ownText->copy(reinterpret_cast<LPSTR>(lParam), count);
        reinterpret_cast<LPSTR>(lParam)[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Runs each test twice, the parameter being true for a window with a wide procedure and false for
// one with a narrow procedure.
class WindowText : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Comes before the window is created, because creation already calls the procedure.
        gSeen = Seen {};
        if (Unicode()) {
            WNDCLASSEXW windowClass {};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = WideProcedure;
            windowClass.lpszClassName = L"Velmora text W";
            ASSERT_NE(RegisterClassExW(&windowClass), 0);
            window = CreateWindowW(L"Velmora text W", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
        } else {
            WNDCLASSEXA windowClass {};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = NarrowProcedure;
            windowClass.lpszClassName = "Velmora text A";
            ASSERT_NE(RegisterClassExA(&windowClass), 0);
            window = CreateWindowA("Velmora text A", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                   nullptr);
        }
        ASSERT_NE(window, nullptr);
        // Drops the text messages of creation. setTexts is not cleared, so the exact lists in the
        // tests also require that creation sends no WM_SETTEXT.
        gSeen.messages.clear();
    }
    void TearDown() override
    {
        // The window goes first, since a class with a living window cannot be unregistered. The
        // class must go too, because the next test's SetUp registers the same name and asserts
        // success.
        DestroyWindow(window);
        if (Unicode())
            UnregisterClassW(L"Velmora text W", nullptr);
        else
            UnregisterClassA("Velmora text A", nullptr);
    }
    bool Unicode() const { return GetParam(); }

    HWND window = nullptr;
};

// "Grüße": five characters, seven bytes of UTF-8.
const char kNarrow[] = "Gr\xC3\xBC\xC3\x9F"
                       "e";
const wchar_t kWide[] = L"Gr\u00FC\u00DFe";

TEST_P(WindowText, TitleCallsAreTextMessagesToTheProcedure)
{
    EXPECT_EQ(IsWindowUnicode(window), Unicode() ? TRUE : FALSE);
    ASSERT_TRUE(SetWindowTextA(window, "first"));
    ASSERT_TRUE(SetWindowTextW(window, L"second"));
    // Whichever set the caller uses, the procedure gets the string in its own set, so both calls
    // are recorded alike.
    EXPECT_EQ(gSeen.setTexts, (std::vector<std::string> {"first", "second"}));
    char narrow[16] = {};
    wchar_t wide[16] = {};
    EXPECT_EQ(GetWindowTextA(window, narrow, 16), 6);
    EXPECT_STREQ(narrow, "second");
    EXPECT_EQ(GetWindowTextW(window, wide, 16), 6);
    EXPECT_STREQ(wide, L"second");
    EXPECT_GE(GetWindowTextLengthA(window), 6);
    EXPECT_GE(GetWindowTextLengthW(window), 6);
    EXPECT_EQ(gSeen.messages,
              (std::vector<UINT> {WM_SETTEXT, WM_SETTEXT, WM_GETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_GETTEXTLENGTH}));

    // A procedure that answers WM_GETTEXT itself decides what GetWindowText gives.
    gSeen.ownText = "own";
    // The stored text is still "second"; the 3 shows that the result comes from the procedure's
    // answer.
    EXPECT_EQ(GetWindowTextA(window, narrow, 16), 3);
    EXPECT_STREQ(narrow, "own");
    EXPECT_EQ(GetWindowTextW(window, wide, 16), 3);
    EXPECT_STREQ(wide, L"own");
}

TEST_P(WindowText, TextCrossesBetweenTheCharacterSetsCutToTheBuffer)
{
    ASSERT_TRUE(SetWindowTextW(window, kWide));
    // Capacity counts the terminator, in bytes for the A call and in wide characters for the W
    // call. With 4 there is room for 3: the A call would end on the first byte of the two-byte ü
    // and so stops at "Gr", while the W call fits "Grü". With 7 the first four characters fill the
    // 6 free bytes exactly and only the e is lost.
    struct Case {
        int capacity;
        const char* narrow; // what GetWindowTextA gives
        const wchar_t* wide; // what GetWindowTextW gives
    };
    // A cut never leaves half a character in the A buffer.
    const Case cases[] = {
        {16, kNarrow, kWide},   {8, kNarrow, kWide}, {7, "Gr\xC3\xBC\xC3\x9F", L"Gr\u00FC\u00DFe"},
        {4, "Gr", L"Gr\u00FC"}, {3, "Gr", L"Gr"},    {1, "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        char narrow[16];
        // Filling the buffer first makes a missing terminator visible.
        std::fill(std::begin(narrow), std::end(narrow), 'x');
        const int narrowCount = GetWindowTextA(window, narrow, c.capacity);
        // Within one set, DefWindowProcA copies bytes as they come.
        if (Unicode()) {
            EXPECT_STREQ(narrow, c.narrow);
            EXPECT_EQ(narrowCount, static_cast<int>(std::strlen(c.narrow)));
        } else {
            // The narrow window's text has 7 bytes, so capacity 4 gives 3 bytes, the last one half
            // of the ü. The table's narrow column therefore does not apply here.
            EXPECT_EQ(narrowCount, std::min(c.capacity - 1, 7));
            EXPECT_EQ(std::string(narrow, narrowCount), std::string(kNarrow, narrowCount));
            EXPECT_EQ(narrow[narrowCount], '\0');
        }
        wchar_t wide[16];
        std::fill(std::begin(wide), std::end(wide), L'x');
        const int wideCount = GetWindowTextW(window, wide, c.capacity);
        EXPECT_STREQ(wide, c.wide);
        EXPECT_EQ(wideCount, static_cast<int>(std::wcslen(c.wide)));
    }
    // The length may be more than the text across the sets, never less; within one it is exact.
    EXPECT_EQ(GetWindowTextLengthW(window) == 5, Unicode());
    EXPECT_GE(GetWindowTextLengthW(window), 5);
    EXPECT_EQ(GetWindowTextLengthA(window) == 7, !Unicode());
    EXPECT_GE(GetWindowTextLengthA(window), 7);
}

TEST_P(WindowText, SendMessageConvertsTheTextMessagesStrings)
{
    EXPECT_EQ(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kNarrow)), TRUE);
    wchar_t wide[16] = {};
    // The result counts the caller's characters, so it is 5 here although the string was set as 7
    // bytes.
    EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(wide)), 5);
    EXPECT_STREQ(wide, kWide);
    EXPECT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"plain")), TRUE);
    char narrow[16] = {};
    EXPECT_EQ(SendMessageA(window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(narrow)), 5);
    EXPECT_STREQ(narrow, "plain");
    EXPECT_GE(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 5);
    // The wide procedure records one byte per character, giving FC and DF for the two special
    // letters, while the narrow one records the UTF-8 bytes it received.
    EXPECT_EQ(gSeen.setTexts, (std::vector<std::string> {Unicode() ? "Gr\xFC\xDF"
                                                                     "e"
                                                                   : kNarrow,
                                                         "plain"}));
    // A null string clears the text.
    EXPECT_EQ(SendMessageA(window, WM_SETTEXT, 0, 0), TRUE);
    // An empty text has length 0 in either set, so this can be exact for both windows.
    EXPECT_EQ(GetWindowTextLengthW(window), 0);
}

// Names the two runs in the test output in place of a bare index.
std::string WindowKind(const ::testing::TestParamInfo<bool>& kind)
{
    return kind.param ? "WideWindow" : "NarrowWindow";
}

INSTANTIATE_TEST_SUITE_P(Win32, WindowText, ::testing::Bool(), WindowKind);

TEST(WindowTextRefusals, AHandleThatIsNoWindowGivesNothing)
{
    // An arbitrary number in place of a handle; it has to be rejected by lookup, as there is
    // nothing behind it to read.
    const HWND none = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));
    char narrow[8] = "kept";
    // A return of 0 could also mean an empty text, so the error code tells the two apart. It is
    // cleared first so that an old error cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(GetWindowTextA(none, narrow, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetWindowTextLengthW(none), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetWindowTextW(none, L"x"));
    EXPECT_FALSE(IsWindowUnicode(none));
}

} // namespace
