// What the framework tests share: a window with a device manager made the way the application
// makes them, pixel and depth read-back through staging copies, the debugger output of a
// stretch of test code, and the check that nothing was left alive on the device.
#pragma once

#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devicemanager.h"

namespace velmora_test {

// A shown overlapped window with the given client size and the default window procedure.
HWND CreateTestWindow(int clientWidth, int clientHeight);

// One RGBA8 pixel as it lies in memory: red in the lowest byte.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// The back buffer and the depth buffer as the GPU holds them, row 0 at the top.
std::vector<Rgba> ReadBackBuffer(DeviceManager& deviceManager);
std::vector<float> ReadDepthBuffer(DeviceManager& deviceManager);

// The debugger output written and the message boxes asked for while it exists; the boxes are
// answered No, so a failure trace never waits for a person.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // Ends the capture and returns the debugger output.
    std::string Stop();
    int MessageBoxCount() const { return (int)mMessageBoxTexts.size(); }
    const std::vector<std::wstring>& MessageBoxTexts() const { return mMessageBoxTexts; }

private:
    std::string mOutput;
    std::vector<std::wstring> mMessageBoxTexts;
    bool mCapturing = true;
};

// Failure traces in captured debugger output: one "hr=" per failed call.
int CountTraces(const std::string& output);

// A window and a device manager for its client area, handed to the resource manager as the
// application does. TearDown releases the device and fails the test when any object made on
// it is still alive.
class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // Frees a framework object as its owner does (Release, then delete) and clears the pointer;
    // a null one is left alone.
    template <class Object>
    static void Free(Object*& pObject)
    {
        if (pObject) {
            pObject->Release();
            delete pObject;
            pObject = NULL;
        }
    }

    HWND mWindow = NULL;
    DeviceManager* mpDeviceManager = NULL;
};

} // namespace velmora_test
