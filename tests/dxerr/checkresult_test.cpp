#include "checkresult.h"

#include <gtest/gtest.h>

#include "trace_recorder.h"

namespace {

using CheckResultTest = TraceRecorder;

TEST_F(CheckResultTest, ReportsNothingForSuccessCodes)
{
    for (const HRESULT result : {S_OK, S_FALSE, DXGI_STATUS_OCCLUDED}) {
        CheckResult(result, "a.cpp", 1, L"Call()");
    }
    EXPECT_EQ(debugOutput, "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CheckResultTest, TracesAFailureAndAsksWhetherToDebug)
{
    CheckResult(E_INVALIDARG, "framework/effect.cpp", 51, L"D3DX11CompileFromFile( ... )");
    EXPECT_EQ(debugOutput, "framework/effect.cpp(51): D3DX11CompileFromFile( ... ) hr=E_INVALIDARG (0x80070057)\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Unexpected error encountered");
    EXPECT_EQ(boxes[0].text, L"File: framework/effect.cpp\nLine: 51\nError Code: E_INVALIDARG (0x80070057)\n"
                             L"Calling: D3DX11CompileFromFile( ... )\nDo you want to debug the application?");
}

TEST_F(CheckResultTest, GoesOnAfterANoAnswer)
{
    answer = IDNO;
    int stepsAfterTheCheck = 0;
    CheckResult(E_FAIL, "a.cpp", 1, L"First()");
    ++stepsAfterTheCheck;
    CheckResult(E_POINTER, "a.cpp", 2, L"Second()");
    ++stepsAfterTheCheck;
    EXPECT_EQ(stepsAfterTheCheck, 2);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(debugOutput, "a.cpp(1): First() hr=E_FAIL (0x80004005)\na.cpp(2): Second() hr=E_POINTER (0x80004003)\n");
}

} // namespace
