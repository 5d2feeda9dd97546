#include "vblank_clock.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace d3d11 {

VBlankClock::VBlankClock(int display)
{
    SDL_DisplayMode mode {};
    const int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    LARGE_INTEGER frequency {};
    QueryPerformanceFrequency(&frequency);
    mPeriod = frequency.QuadPart / hz;
}

LONGLONG VBlankClock::Now()
{
    LARGE_INTEGER counter {};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

void VBlankClock::WaitFor(uint64_t count) const
{
    const LONGLONG remaining = TimeOf(count) - Now();
    if (remaining <= 0)
        return;
    LARGE_INTEGER frequency {};
    QueryPerformanceFrequency(&frequency);
    // One sleep of the computed length: a test's stand-in counter need not move while it waits.
    std::this_thread::sleep_for(std::chrono::nanoseconds(remaining * 1000000000LL / frequency.QuadPart));
}

} // namespace d3d11
