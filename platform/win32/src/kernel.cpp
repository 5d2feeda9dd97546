// Kernel services on POSIX: a monotonic nanosecond counter, sleeping and the debugger trap.
#include <windows.h>

#include <csignal>
#include <ctime>

#include "win32_test_clock.h"

namespace {

win32::CounterSource gCounterSource = nullptr;

} // namespace

void win32::SetCounterSource(CounterSource source)
{
    gCounterSource = source;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (gCounterSource) {
        lpPerformanceCount->QuadPart = gCounterSource();
        return TRUE;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    lpFrequency->QuadPart = 1000000000LL;
    return TRUE;
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    timespec duration{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&duration, &duration) != 0) {
    }
}

void WINAPI DebugBreak()
{
    std::raise(SIGTRAP);
}
