// Frame timing on a fake clock: the raw first frame, the filter's two cut-offs, the pending-time cap, and long
// sessions on a nanosecond clock.
#include "fake_clock.h"
#include "kos_timing_system.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTwoPi = 6.2831854820251465;

// Gain of one filter step at cut-off f (Hz).
double StepGain(double cutoff) {
    return 0.0001 / (1.0 / (kTwoPi * cutoff) + 0.0001);
}

void RunFrames(FakeClock& clock, koTimingSystem& timing, int frames, double seconds) {
    for (int i = 0; i < frames; ++i) {
        clock.AdvanceSeconds(seconds);
        timing.Update();
    }
}

TEST(TimingSystem, FirstUpdateIsRawAndRateStartsAt1024) {
    FakeClock clock;
    koTimingSystem timing(clock);
    EXPECT_EQ(timing.GetFrameRate(), 1024.0f);
    clock.AdvanceSeconds(0.25);
    timing.Update();
    EXPECT_EQ(timing.GetFrameCount(), 1u);
    EXPECT_DOUBLE_EQ(timing.GetFrameDuration(), 0.25);
    EXPECT_DOUBLE_EQ(timing.GetSmoothedDuration(), 0.25);
    EXPECT_FLOAT_EQ(timing.GetFrameRate(), 4.0f);
    EXPECT_EQ(timing.GetFrameCycles(), 750000u);
}

TEST(TimingSystem, FastFilterFollowsWithinAFrame) {
    FakeClock clock;
    koTimingSystem timing(clock);
    RunFrames(clock, timing, 1, 0.010);
    RunFrames(clock, timing, 1, 0.020);
    // 200 steps at 100 Hz leave (1 - a)^200 of the old value (one step more or less from rounding).
    const double remaining = std::pow(1.0 - StepGain(100.0), 200);
    EXPECT_NEAR(timing.GetSmoothedDuration(), 0.020 - 0.010 * remaining, 1e-8);
}

TEST(TimingSystem, LongFrameIsCappedAtOneSecondOfFiltering) {
    FakeClock clock;
    koTimingSystem timing(clock);
    RunFrames(clock, timing, 1001, 0.010);
    ASSERT_NEAR(timing.GetSmoothedDuration(), 0.010, 1e-9);
    RunFrames(clock, timing, 1, 3.0);
    EXPECT_DOUBLE_EQ(timing.GetFrameDuration(), 3.0);
    // 1 s of pending time: 10,000 steps at 0.1 Hz.
    const double moved = 1.0 - std::pow(1.0 - StepGain(0.1), 10000);
    EXPECT_NEAR(timing.GetSmoothedDuration(), 0.010 + 2.990 * moved, 2e-4);
}

TEST(TimingSystem, CutoffSwitchesAfterFrame1000) {
    FakeClock clock;
    koTimingSystem timing(clock);
    RunFrames(clock, timing, 999, 0.010);
    RunFrames(clock, timing, 1, 0.020); // frame 1000: still 100 Hz, follows almost fully
    EXPECT_EQ(timing.GetFrameCount(), 1000u);
    EXPECT_NEAR(timing.GetSmoothedDuration(), 0.020, 1e-7);
    RunFrames(clock, timing, 1, 0.010); // frame 1001: 0.1 Hz, 100 steps barely move it
    const double moved = 1.0 - std::pow(1.0 - StepGain(0.1), 100);
    EXPECT_NEAR(timing.GetSmoothedDuration(), 0.020 - 0.010 * moved, 1e-6);
    EXPECT_GT(timing.GetSmoothedDuration(), 0.0199);
}

TEST(TimingSystem, FrameShorterThanLeftoverStepRunsNoFilterStep) {
    FakeClock clock;
    koTimingSystem timing(clock);
    RunFrames(clock, timing, 2, 0.01665); // 166.5 steps: the leftover is -0.05 of a step
    const double smoothed = timing.GetSmoothedDuration();
    const float rate = timing.GetFrameRate();
    RunFrames(clock, timing, 1, 0.000002); // 2 us < 5 us of leftover
    EXPECT_EQ(timing.GetSmoothedDuration(), smoothed);
    EXPECT_EQ(timing.GetFrameRate(), rate);
}

TEST(TimingSystem, RestartAndInitialize) {
    FakeClock clock;
    koTimingSystem timing(clock);
    RunFrames(clock, timing, 3, 0.016);
    clock.AdvanceSeconds(5.0); // a window move: not counted
    timing.RestartFrame();
    RunFrames(clock, timing, 1, 0.016);
    EXPECT_DOUBLE_EQ(timing.GetFrameDuration(), 0.016);
    timing.Initialize();
    EXPECT_EQ(timing.GetFrameCount(), 0u);
    EXPECT_EQ(timing.GetFrameRate(), 1024.0f);
    EXPECT_EQ(timing.GetFrameDuration(), 0.0);
}

TEST(TimingSystem, HoursOnANanosecondClockDoNotOverflow) {
    FakeClock clock;
    clock.frequency = 1000000000;
    clock.ticks = INT64_C(1) << 62; // a long-running machine
    koTimingSystem timing(clock);
    clock.AdvanceSeconds(10.0 * 3600.0); // ten hours in one frame
    timing.Update();
    EXPECT_DOUBLE_EQ(timing.GetFrameDuration(), 36000.0);
    RunFrames(clock, timing, 2, 0.016);
    EXPECT_DOUBLE_EQ(timing.GetFrameDuration(), 0.016);
    EXPECT_GT(timing.GetFrameRate(), 0.0f);
}

} // namespace
