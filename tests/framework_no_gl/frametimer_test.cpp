#include "frametimer.h"

#include <gtest/gtest.h>

#include "win32_test_clock.h"

namespace {

// The scripted counter: each reading returns sNow and is counted.
LONGLONG sNow = 0;
int sReads = 0;

LONGLONG ScriptedReading()
{
    ++sReads;
    return sNow;
}

// The stand-in's counter runs at 1,000,000,000 counts per second.
constexpr LONGLONG Ms(LONGLONG milliseconds)
{
    return milliseconds * 1000000;
}

class FrameTimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        sNow = Ms(5000);
        sReads = 0;
        win32::SetCounterSource(ScriptedReading);
    }
    void TearDown() override { win32::SetCounterSource(nullptr); }

    void At(LONGLONG milliseconds) { sNow = Ms(milliseconds); }
};

TEST_F(FrameTimerTest, ConstructionReadsTheFrequencyButNotTheCounter)
{
    FrameTimer timer;
    EXPECT_EQ(sReads, 0);
    EXPECT_EQ(timer.mCountPeriod, 1.0 / 1000000000.0);
    EXPECT_EQ(timer.mFrameSeconds, -1.0);
    EXPECT_EQ(timer.mBaseCount, 0);
    EXPECT_EQ(timer.mPausedCounts, 0);
    EXPECT_EQ(timer.mStopCount, 0);
    EXPECT_EQ(timer.mPrevCount, 0);
    EXPECT_EQ(timer.mCurrCount, 0);
    EXPECT_FALSE(timer.mStopped);
}

TEST_F(FrameTimerTest, FrameSecondsAreMinusOneUntilTheFirstTick)
{
    FrameTimer timer;
    At(1000);
    timer.Reset();
    EXPECT_EQ(timer.GetFrameSeconds(), -1.0f);
    At(1250);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 0.25f);
}

TEST_F(FrameTimerTest, EachTickMeasuresFromThePreviousOne)
{
    FrameTimer timer;
    At(1000);
    timer.Reset();
    At(1500);
    timer.Tick();
    At(1625);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 0.125f);
    EXPECT_EQ(timer.GetTotalSeconds(), 0.625f);
    EXPECT_EQ(timer.mPrevCount, Ms(1625));
}

TEST_F(FrameTimerTest, TickWhileStoppedYieldsZeroWithoutReadingTheCounter)
{
    FrameTimer timer;
    At(0);
    timer.Reset();
    At(100);
    timer.Tick();
    At(200);
    timer.Stop();
    const int readsBefore = sReads;
    At(900);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 0.0f);
    EXPECT_EQ(sReads, readsBefore);
    EXPECT_EQ(timer.mPrevCount, Ms(100));
    EXPECT_EQ(timer.mCurrCount, Ms(100));
}

TEST_F(FrameTimerTest, FirstTickAfterARestartMeasuresOnlyFromTheRestart)
{
    FrameTimer timer;
    At(0);
    timer.Reset();
    At(1000);
    timer.Tick();
    At(2000);
    timer.Stop();
    At(7000);
    timer.Start();
    At(7500);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 0.5f);
    EXPECT_EQ(timer.mPausedCounts, Ms(5000));
}

TEST_F(FrameTimerTest, SecondStopKeepsTheFirstReadingAndDoesNotReadTheCounter)
{
    FrameTimer timer;
    timer.Reset();
    At(6000);
    timer.Stop();
    const int readsAfterFirstStop = sReads;
    At(8000);
    timer.Stop();
    EXPECT_EQ(sReads, readsAfterFirstStop);
    EXPECT_EQ(timer.mStopCount, Ms(6000));
    At(9000);
    timer.Start();
    EXPECT_EQ(timer.mPausedCounts, Ms(3000));
}

TEST_F(FrameTimerTest, StartWhileRunningReadsTheCounterButChangesNothing)
{
    FrameTimer timer;
    At(1000);
    timer.Reset();
    At(1200);
    timer.Tick();
    const int readsBefore = sReads;
    At(3000);
    timer.Start();
    EXPECT_EQ(sReads, readsBefore + 1);
    EXPECT_EQ(timer.mPrevCount, Ms(1200));
    EXPECT_EQ(timer.mPausedCounts, 0);
    EXPECT_FALSE(timer.mStopped);
    At(3100);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 1.9f);
}

TEST_F(FrameTimerTest, TotalStaysAtItsStopValueAndThenContinuesFromIt)
{
    FrameTimer timer;
    At(0);
    timer.Reset();
    At(1000);
    timer.Tick();
    At(1500);
    timer.Stop();
    EXPECT_EQ(timer.GetTotalSeconds(), 1.5f);
    At(3000);
    timer.Tick();
    EXPECT_EQ(timer.GetTotalSeconds(), 1.5f);
    At(4000);
    timer.Start();
    At(4250);
    timer.Tick();
    EXPECT_EQ(timer.GetTotalSeconds(), 1.75f);
}

TEST_F(FrameTimerTest, AReadingThatRunsBackwardsYieldsAZeroFrame)
{
    FrameTimer timer;
    At(1000);
    timer.Reset();
    At(400);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 0.0f);
    EXPECT_EQ(timer.mPrevCount, Ms(400));
    At(500);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 0.1f);
}

TEST_F(FrameTimerTest, ResetLeavesOutStopsThatEndedBeforeIt)
{
    FrameTimer timer;
    At(1000);
    timer.Stop();
    At(3000);
    timer.Start();
    At(4000);
    timer.Reset();
    At(5000);
    timer.Tick();
    EXPECT_EQ(timer.GetTotalSeconds(), 1.0f);
}

TEST_F(FrameTimerTest, ResetWhileStoppedRunsAgainAndKeepsTheLastFrame)
{
    FrameTimer timer;
    At(0);
    timer.Reset();
    At(200);
    timer.Tick();
    At(300);
    timer.Stop();
    At(1000);
    timer.Reset();
    EXPECT_FALSE(timer.mStopped);
    EXPECT_EQ(timer.mStopCount, 0);
    EXPECT_EQ(timer.GetFrameSeconds(), 0.2f);
    At(1400);
    timer.Tick();
    EXPECT_EQ(timer.GetFrameSeconds(), 0.4f);
}

TEST(FrameTimerClock, TheRealCounterNeverRunsBackwards)
{
    FrameTimer timer;
    timer.Reset();
    for (int i = 0; i < 1000; ++i) {
        timer.Tick();
        ASSERT_GE(timer.GetFrameSeconds(), 0.0f);
    }
    EXPECT_GE(timer.GetTotalSeconds(), 0.0f);
}

} // namespace
