// Test seam for the performance counter: tests hand QueryPerformanceCounter the readings they
// want, so that timing code can be checked exactly and without sleeping.
// Not a Windows header; only tests and platform code include it.
#pragma once

#include <windows.h>

namespace win32 {

// Called by QueryPerformanceCounter for each reading while set. The frequency stays at
// 1,000,000,000 counts per second, so counts are nanoseconds.
using CounterSource = LONGLONG (*)();

// Replaces the monotonic clock with source; null brings the clock back.
void SetCounterSource(CounterSource source);

} // namespace win32
