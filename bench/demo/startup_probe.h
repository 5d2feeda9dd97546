// The real demo binary started as a user starts it, on a private virtual display: the time
// from starting the process to its first presented frame, and its peak memory. The first frame
// is what the window shows first in the demo's clear colour, polled from the X server (a
// window shows nothing of the demo before its first Present), so the binary needs no hook.
#pragma once

#include <optional>
#include <string>

struct _XDisplay;

namespace bench {

struct StartUp {
    double millisecondsToFirstFrame = 0;
    long peakResidentKilobytes = 0;
    int exitCode = -1; // after the window was closed as a window manager closes it
};

class StartUpProbe {
public:
    StartUpProbe() = default;
    ~StartUpProbe();
    StartUpProbe(const StartUpProbe&) = delete;
    StartUpProbe& operator=(const StartUpProbe&) = delete;

    // Starts Xvfb; false (after a message on stderr) when it does not come up.
    bool Create();
    // One start of the demo binary, from the current working directory.
    std::optional<StartUp> Measure(const std::string& demoPath);

private:
    int mXvfb = -1;
    _XDisplay* mDisplay = nullptr;
    std::string mDisplayName;
};

} // namespace bench
