#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_window.h"
#include "win32_hooks.h"

// Starts each test with an empty log and no pending quit message, captures the debugger
// output, and destroys the windows a test created.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog = TestWindowLog {};
        gQuitMessages = 0;
        win32::SetDebugOutputSink([this](std::string_view utf8) { debugOutput += utf8; });
    }

    void TearDown() override
    {
        for (const HWND window : windows)
            DestroyWindow(window);
        PumpMessages();
        win32::SetDebugOutputSink({});
    }

    HWND Create(const wchar_t* title, int width = 800, int height = 600, LPVOID parameter = nullptr)
    {
        const HWND window = CreateTestWindow(title, width, height, parameter);
        if (window)
            windows.push_back(window);
        return window;
    }

    std::vector<HWND> windows;
    std::string debugOutput;
};
