// Message boxes without a screen, their test hook, and the debugger output on stderr.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win32_hooks.h"

namespace {

struct AutomaticCase {
    UINT type;
    int answer;
    const char* label;
};

class AutomaticAnswer : public ::testing::TestWithParam<AutomaticCase> {};

// The answer is the refusing button where the set has one. The icon flag added to the type must
// not change which button set is recognised.
TEST_P(AutomaticAnswer, PrintsTheBoxToStderrAndDeclines)
{
    ::testing::internal::CaptureStderr();
    const int answer = MessageBoxW(nullptr, L"Text \u2713\nsecond line", L"Caption", GetParam().type | MB_ICONERROR);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_EQ(printed, std::string("[MessageBoxW] Caption\nText \xE2\x9C\x93\nsecond line\n[MessageBoxW] answered ") +
                           GetParam().label + " without a dialog\n");
}

// With Yes, No and Cancel on offer the answer is No rather than Cancel, and a box with OK alone
// can only answer OK.
INSTANTIATE_TEST_SUITE_P(ButtonSets, AutomaticAnswer,
                         ::testing::Values(AutomaticCase {MB_YESNO, IDNO, "No"},
                                           AutomaticCase {MB_YESNOCANCEL, IDNO, "No"},
                                           AutomaticCase {MB_OKCANCEL, IDCANCEL, "Cancel"},
                                           AutomaticCase {MB_OK, IDOK, "OK"}));

TEST(MessageBox, ANullCaptionIsShownAsError)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"RegisterClass FAILED", nullptr, MB_OK), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[MessageBoxW] Error\nRegisterClass FAILED\n[MessageBoxW] answered OK without a dialog\n");
}

TEST(MessageBox, TheAnswererReplacesTheDialogAndSeesTheRequest)
{
    win32::MessageBoxRequest seen {};
    win32::SetMessageBoxAnswerer([&](const win32::MessageBoxRequest& request) {
        // The request is copied out so that it can be checked after the call has returned.
        seen = request;
        return IDYES;
    });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"Question", L"Caption", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // An empty answerer restores the normal behaviour. It must be set before the test ends,
    // because the lambda refers to the local variable seen.
    win32::SetMessageBoxAnswerer({});
    EXPECT_EQ(seen.text, L"Question");
    EXPECT_EQ(seen.caption, L"Caption");
    EXPECT_EQ(seen.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(seen.owner, nullptr);
}

TEST(MessageBox, AnUnsupportedButtonSetFailsWithAReason)
{
    std::string debugOutput;
    win32::SetDebugOutputSink([&](std::string_view utf8) { debugOutput += utf8; });
    const UINT abortRetryIgnore = 2;
    // The result 0 is no button's id, so a caller can tell this failure from an answer.
    EXPECT_EQ(MessageBoxW(nullptr, L"x", L"y", abortRetryIgnore), 0);
    win32::SetDebugOutputSink({});
    EXPECT_EQ(debugOutput,
              "MessageBoxW: button set 2 is not supported; MB_OK, MB_OKCANCEL, MB_YESNOCANCEL and MB_YESNO are\n");
}

TEST(DebugOutput, GoesToStderrAsUtf8)
{
    ::testing::internal::CaptureStderr();
    OutputDebugStringW(L"Gr\u00FC\u00DFe \u2713 \U0001F680\n");
    OutputDebugStringA("narrow\n");
    // A null string adds nothing to the output: the expected text ends with the line before.
    OutputDebugStringW(nullptr);
    OutputDebugStringA(nullptr);
    // The literal is split after \x9F because a hexadecimal escape takes in every hex digit that
    // follows, and the e of the word would be read as one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Gr\xC3\xBC\xC3\x9F"
                                                        "e \xE2\x9C\x93 \xF0\x9F\x9A\x80\nnarrow\n");
}

TEST(DebugOutput, GoesToTheSinkWhileOneIsSet)
{
    std::string captured;
    win32::SetDebugOutputSink([&](std::string_view utf8) { captured += utf8; });
    ::testing::internal::CaptureStderr();
    OutputDebugStringW(L"to the sink\n");
    // Removing the sink sends later output back to stderr. The capture spans both calls, so it
    // would also show the first line if that had reached stderr as well as the sink.
    win32::SetDebugOutputSink({});
    OutputDebugStringW(L"to stderr\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
    EXPECT_EQ(captured, "to the sink\n");
}

} // namespace
