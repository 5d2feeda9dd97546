// The display's vertical blanks as a clock: X gives a program no vertical-blank event, so a
// blank falls at every whole refresh period of QueryPerformanceCounter's count, at the display
// mode's refresh rate (60 Hz when the display does not say). Frame statistics, the waits of
// full-screen presents and WaitForVBlank all read this one clock.
#pragma once

#include <windows.h>

#include <cstdint>

namespace d3d11 {

class VBlankClock {
public:
    explicit VBlankClock(int display);

    // The blanks since the counter's zero, up to the counter value now.
    uint64_t Count(LONGLONG counter) const { return static_cast<uint64_t>(counter / mPeriod); }
    // The counter value of blank number count.
    LONGLONG TimeOf(uint64_t count) const { return static_cast<LONGLONG>(count) * mPeriod; }
    static LONGLONG Now();
    // Sleeps until blank number count has come (at once if it has).
    void WaitFor(uint64_t count) const;

private:
    LONGLONG mPeriod; // counter ticks per refresh
};

} // namespace d3d11
