#include <dxerr.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "trace_recorder.h"

namespace {

using DXTrace = TraceRecorder;

const wchar_t* const kCallText = L"mpDevice->CreateBuffer( &desc, NULL, &mpBuffer )";

TEST_F(DXTrace, WritesFileLineCallTextAndErrorToTheDebugger)
{
    EXPECT_EQ(DXTraceW("framework/mesh.cpp", 42, E_INVALIDARG, kCallText, false), E_INVALIDARG);
    EXPECT_EQ(
        debugOutput,
        "framework/mesh.cpp(42): mpDevice->CreateBuffer( &desc, NULL, &mpBuffer ) hr=E_INVALIDARG (0x80070057)\n");
    EXPECT_TRUE(boxes.empty());
}

struct DebugLineCase {
    const char* file;
    DWORD line;
    HRESULT result;
    const wchar_t* text;
    const char* expected;
};

class DXTraceDebugLine : public TraceRecorder, public ::testing::WithParamInterface<DebugLineCase> {};

TEST_P(DXTraceDebugLine, MatchesTheTraceFormat)
{
    const DebugLineCase& c = GetParam();
    DXTraceW(c.file, c.line, c.result, c.text, false);
    EXPECT_EQ(debugOutput, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DXTraceDebugLine,
    ::testing::Values(DebugLineCase {nullptr, 7, E_FAIL, L"Call()", "Call() hr=E_FAIL (0x80004005)\n"},
                      DebugLineCase {"a.cpp", 7, E_FAIL, nullptr, "a.cpp(7): hr=E_FAIL (0x80004005)\n"},
                      DebugLineCase {"a.cpp", 7, E_FAIL, L"", "a.cpp(7): hr=E_FAIL (0x80004005)\n"},
                      DebugLineCase {nullptr, 0, E_FAIL, nullptr, "hr=E_FAIL (0x80004005)\n"},
                      DebugLineCase {"a.cpp", 1, static_cast<HRESULT>(0x12345678), L"X",
                                     "a.cpp(1): X hr=Unknown (0x12345678)\n"},
                      DebugLineCase {"a.cpp", 1, static_cast<HRESULT>(0x887A0001), L"X",
                                     "a.cpp(1): X hr=DXGI_ERROR_INVALID_CALL (0x887a0001)\n"},
                      // "%ld" reads the 32-bit line as signed.
                      DebugLineCase {"a.cpp", 0xFFFFFFFFu, E_FAIL, nullptr, "a.cpp(-1): hr=E_FAIL (0x80004005)\n"},
                      DebugLineCase {"d\xC3\xA9mo.cpp", 3, E_FAIL, L"\u00DCber \u2713",
                                     "d\xC3\xA9mo.cpp(3): \xC3\x9C"
                                     "ber \xE2\x9C\x93 hr=E_FAIL (0x80004005)\n"}));

TEST_F(DXTrace, TreatsACallTextOf1024CharactersOrMoreAsNoText)
{
    const std::wstring longest(1023, L'x');
    DXTraceW("a.cpp", 1, E_FAIL, longest.c_str(), false);
    EXPECT_EQ(debugOutput, "a.cpp(1): " + std::string(1023, 'x') + " hr=E_FAIL (0x80004005)\n");

    debugOutput.clear();
    const std::wstring tooLong(1024, L'x');
    answer = IDNO;
    DXTraceW("a.cpp", 1, E_FAIL, tooLong.c_str(), true);
    EXPECT_EQ(debugOutput, "a.cpp(1): hr=E_FAIL (0x80004005)\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(L"Calling:"), std::wstring::npos);
}

TEST_F(DXTrace, AsksWithTheFullMessageCaptionButtonsAndIcon)
{
    EXPECT_EQ(DXTraceW("framework/mesh.cpp", 42, E_INVALIDARG, kCallText, true), E_INVALIDARG);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"File: framework/mesh.cpp\n"
                             L"Line: 42\n"
                             L"Error Code: E_INVALIDARG (0x80070057)\n"
                             L"Calling: mpDevice->CreateBuffer( &desc, NULL, &mpBuffer )\n"
                             L"Do you want to debug the application?");
    EXPECT_EQ(boxes[0].caption, L"Unexpected error encountered");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONERROR));
    EXPECT_EQ(boxes[0].owner, GetForegroundWindow());
}

TEST_F(DXTrace, LeavesOutTheCallingLineWithoutText)
{
    DXTraceW(nullptr, 9, E_OUTOFMEMORY, nullptr, true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              L"File: \nLine: 9\nError Code: E_OUTOFMEMORY (0x8007000e)\nDo you want to debug the application?");
}

TEST_F(DXTrace, CutsTheCallingLineToItsBuffer)
{
    // "Calling: " and the text fill the 1023 characters of the buffer; the newline is cut.
    const std::wstring text = std::wstring(1014, L'a') + L"bcd";
    DXTraceW("a.cpp", 1, E_FAIL, text.c_str(), true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"File: a.cpp\nLine: 1\nError Code: E_FAIL (0x80004005)\nCalling: " +
                                 std::wstring(1014, L'a') + L"Do you want to debug the application?");
}

TEST_F(DXTrace, CutsTheFileNameTo259Characters)
{
    const std::string file = std::string(259, 'f') + "TAIL.cpp";
    DXTraceW(file.c_str(), 5, E_FAIL, nullptr, true);
    EXPECT_EQ(debugOutput, std::string(259, 'f') + "(5): hr=E_FAIL (0x80004005)\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.substr(0, 6 + 259 + 1), L"File: " + std::wstring(259, L'f') + L"\n");
}

TEST_F(DXTrace, GoesOnWithTheResultWhenAnsweredNo)
{
    answer = IDNO;
    EXPECT_EQ(DXTraceW("a.cpp", 1, DXGI_ERROR_DEVICE_REMOVED, L"Present", true), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST(DXTraceDeathTest, BreaksIntoTheDebuggerWhenAnsweredYes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            win32::SetDebugOutputSink([](std::string_view) {});
            win32::SetMessageBoxAnswerer([](const win32::MessageBoxRequest&) { return IDYES; });
            DXTraceW("a.cpp", 1, E_FAIL, L"Call", true);
        },
        ::testing::KilledBySignal(SIGTRAP), "");
}

} // namespace
