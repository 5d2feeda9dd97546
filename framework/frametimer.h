// Time between frames and total running time on the high-resolution performance counter,
// with stopped time left out.
#pragma once

#include <windows.h>

class FrameTimer
{
public:
    FrameTimer();

    // Starts measuring from now, running, with no stopped time behind it.
    void Reset();
    // Ends a stop; the next frame measures from here. Does nothing while running.
    void Start();
    // Freezes the timer; the first stop's reading counts until the next Start.
    void Stop();
    // Measures the frame since the previous Tick, Reset or Start; 0 while stopped.
    void Tick();

    // -1 until the first Tick.
    float GetFrameSeconds() const;
    float GetTotalSeconds() const;

    double mCountPeriod;
    double mFrameSeconds;
    LONGLONG mBaseCount;
    LONGLONG mPausedCounts;
    LONGLONG mStopCount;
    LONGLONG mPrevCount;
    LONGLONG mCurrCount;
    bool mStopped;
};
