// Records what the failure trace writes to the debugger and asks in message boxes, and
// answers the boxes with a chosen button.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32_hooks.h"

class TraceRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::SetDebugOutputSink([this](std::string_view utf8) { debugOutput += utf8; });
        win32::SetMessageBoxAnswerer([this](const win32::MessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
    }

    void TearDown() override
    {
        win32::SetDebugOutputSink({});
        win32::SetMessageBoxAnswerer({});
    }

    std::string debugOutput;
    std::vector<win32::MessageBoxRequest> boxes;
    int answer = IDNO;
};
