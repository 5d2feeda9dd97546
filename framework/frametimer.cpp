#include "frametimer.h"

namespace
{

LONGLONG ReadCounter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// later - earlier in wrapping 64-bit arithmetic, so that no pair of readings, however far
// apart or out of order, overflows.
LONGLONG CountsBetween(LONGLONG later, LONGLONG earlier)
{
    return static_cast<LONGLONG>(static_cast<ULONGLONG>(later) - static_cast<ULONGLONG>(earlier));
}

} // namespace

FrameTimer::FrameTimer()
    : mCountPeriod(0.0), mFrameSeconds(-1.0), mBaseCount(0), mPausedCounts(0), mStopCount(0), mPrevCount(0),
      mCurrCount(0), mStopped(false)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    mCountPeriod = 1.0 / static_cast<double>(frequency.QuadPart);
}

void FrameTimer::Reset()
{
    const LONGLONG now = ReadCounter();
    mBaseCount = now;
    mPrevCount = now;
    // A stop that ended before the reset lies before the new base and must not shorten the total.
    mPausedCounts = 0;
    mStopCount = 0;
    mStopped = false;
}

void FrameTimer::Start()
{
    const LONGLONG now = ReadCounter();
    if (mStopped)
    {
        mPausedCounts += CountsBetween(now, mStopCount);
        mPrevCount = now;
        mStopCount = 0;
        mStopped = false;
    }
}

void FrameTimer::Stop()
{
    if (!mStopped)
    {
        mStopCount = ReadCounter();
        mStopped = true;
    }
}

void FrameTimer::Tick()
{
    if (mStopped)
    {
        mFrameSeconds = 0.0;
        return;
    }
    mCurrCount = ReadCounter();
    mFrameSeconds = static_cast<double>(CountsBetween(mCurrCount, mPrevCount)) * mCountPeriod;
    mPrevCount = mCurrCount;
    if (mFrameSeconds < 0.0)
        mFrameSeconds = 0.0;
}

float FrameTimer::GetFrameSeconds() const
{
    return static_cast<float>(mFrameSeconds);
}

float FrameTimer::GetTotalSeconds() const
{
    const LONGLONG end = mStopped ? mStopCount : mCurrCount;
    return static_cast<float>(static_cast<double>(CountsBetween(CountsBetween(end, mPausedCounts), mBaseCount)) *
                              mCountPeriod);
}
