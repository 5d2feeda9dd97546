// Kernel services on POSIX: a monotonic nanosecond counter, tick counts, sleeping, the last
// error and the debugger trap.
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
    timespec now {};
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
    timespec duration {static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&duration, &duration) != 0) {}
}

void WINAPI DebugBreak()
{
    std::raise(SIGTRAP);
}

namespace {

thread_local DWORD gLastError = ERROR_SUCCESS;

ULONGLONG MillisecondsSinceBoot()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000ULL + static_cast<ULONGLONG>(now.tv_nsec) / 1000000ULL;
}

} // namespace

DWORD WINAPI GetTickCount()
{
    return static_cast<DWORD>(MillisecondsSinceBoot());
}

ULONGLONG WINAPI GetTickCount64()
{
    return MillisecondsSinceBoot();
}

DWORD WINAPI GetLastError()
{
    return gLastError;
}

void WINAPI SetLastError(DWORD dwErrCode)
{
    gLastError = dwErrCode;
}

BOOL WINAPI IsDebuggerPresent()
{
    return FALSE;
}

// Three bits of condition for each of the eight version fields, lowest field first.
ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition)
{
    for (int field = 0; field < 8; ++field) {
        if (TypeMask & (1u << field)) {
            const int shift = field * 3;
            ConditionMask = (ConditionMask & ~(ULONGLONG {7} << shift)) | (ULONGLONG {Condition & 7u} << shift);
        }
    }
    return ConditionMask;
}
