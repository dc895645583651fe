// Smoothed values, blinkers, pulse followers and faders.
#include "graphics/blinker.h"
#include "graphics/fader.h"
#include "graphics/pulse_follower.h"
#include "graphics/smoothed_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Drives time-based output helpers by hand with fixed frame times and compares their public fields
// with values worked out on paper. A smoothed value cuts frame time into substeps of 1/120 s and
// keeps the rest in its accumulator, so results depend on the total time fed in rather than on
// frame size. The blinker sets the target of such a value, and the pulse follower reads a blinker,
// which is why the two are stepped together, master first. The fader is tested alone, as a linear
// ramp.
constexpr float kStep = 1.0f / 120.0f;

// Starts at 0 with limits 0 and 1, so a target of 1 makes the value read directly as the fraction
// of the way covered.
SmoothedValue MakeValue(float tau) {
    SmoothedValue value;
    value.Init(0.0f, tau, 0.0f, 1.0f);
    return value;
}

// The substep gain is dt / (dt + tau): (1/120) / (1/120 + 0.1) = (1/120) / (13/120) = 1/13.
TEST(SmoothedValueTest, OneSubstepFollowsTheLagFormula) {
    SmoothedValue value = MakeValue(0.1f);
    value.Update(kStep, 1.0f);
    EXPECT_NEAR(value.value, 1.0f / 13.0f, 1e-6f);
}

TEST(SmoothedValueTest, TimeBelowOneStepCarriesOver) {
    SmoothedValue value = MakeValue(0.1f);
    // 0.6 of a step runs no substep. The second call brings the accumulator to 1.2 steps, which
    // runs one and leaves 0.2.
    value.Update(kStep * 0.6f, 1.0f);
    EXPECT_EQ(value.value, 0.0f);
    value.Update(kStep * 0.6f, 1.0f);
    EXPECT_GT(value.value, 0.0f);
    EXPECT_NEAR(value.accumulator, kStep * 0.2f, 1e-6f);
}

TEST(SmoothedValueTest, TargetsAreClampedAndNanBecomesTheLowerLimit) {
    struct Case {
        float target;
        float expected;
    };
    const Case cases[] = {{5.0f, 1.0f}, {-3.0f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}};
    for (const Case& c : cases) {
        SmoothedValue value = MakeValue(0.1f);
        // A zero frame time still stores the target but runs no substep, which isolates the
        // clamping from the smoothing.
        value.Update(0.0f, c.target);
        EXPECT_EQ(value.target, c.expected) << c.target;
    }
}

// With the old target equal to the new one, n substeps leave 1 - (1 - alpha)^n of the way to go; the count is
// read back from the value. A 100 s frame is capped at 60 s of catching up.
TEST(SmoothedValueTest, LongFrameCatchesUpSixtySecondsOfSubsteps) {
    // The long tau keeps the result measurable: after 60 s about e^-6 = 0.0025 of the way is left.
    // With a tau of 0.1 s the value would round to 1 and the logarithm below would have no finite
    // result.
    SmoothedValue value = MakeValue(10.0f);
    value.Update(0.0f, 1.0f);
    value.Update(100.0f, 1.0f);
    const double alpha = (1.0 / 120.0) / (1.0 / 120.0 + 10.0);
    const double substeps = std::log(1.0 - value.value) / std::log(1.0 - alpha);
    EXPECT_NEAR(substeps, 7200.0, 10.0);
    // The 40 s beyond the cap are dropped; if they stayed in the accumulator, later frames would
    // go on catching up.
    EXPECT_LT(value.accumulator, kStep);
}

// The accumulator is checked too, because a NaN or negative amount left there would spoil the
// frames that follow.
TEST(SmoothedValueTest, NegativeOrNanFrameTimeStepsNothing) {
    for (float dt : {-1.0f, std::nanf("")}) {
        SmoothedValue value = MakeValue(0.1f);
        value.Update(dt, 1.0f);
        EXPECT_EQ(value.value, 0.0f);
        EXPECT_EQ(value.accumulator, 0.0f);
    }
}

// Steps the blinker in 1 ms frames and records the times at which its output target changes.
std::vector<std::pair<float, float>> Toggles(Blinker* blinker, float seconds) {
    std::vector<std::pair<float, float>> toggles;
    float previous = blinker->output.target;
    const int frames = static_cast<int>(seconds * 1000.0f);
    for (int i = 1; i <= frames; ++i) {
        blinker->Update(0.001f);
        if (blinker->output.target != previous) {
            toggles.emplace_back(i * 0.001f, blinker->output.target);
            previous = blinker->output.target;
        }
    }
    return toggles;
}

TEST(BlinkerTest, TogglesEveryHalfSecondAtTwoHertz) {
    Blinker blinker;
    blinker.SetFrequency(2.0f);
    blinker.active = true;
    // A half period is 0.5 s and the first active frame switches on at once, so changes fall near
    // 0.001, 0.501, 1.001, 1.501 and 2.001 s: five within 2.1 s, with the even indexes going high.
    const auto toggles = Toggles(&blinker, 2.1f);
    ASSERT_EQ(toggles.size(), 5u);
    for (size_t i = 0; i < toggles.size(); ++i) {
        EXPECT_NEAR(toggles[i].first, 0.001f + 0.5f * static_cast<float>(i), 0.002f);
        EXPECT_EQ(toggles[i].second, (i % 2 == 0) ? 1.0f : 0.0f);
    }
}

TEST(BlinkerTest, CountedBlinkerStopsAtItsLowLevel) {
    Blinker blinker;
    blinker.SetFrequency(2.0f);
    blinker.lowLevel = 0.25f;
    blinker.pulsesLeft = 3;
    blinker.active = true;
    const auto toggles = Toggles(&blinker, 10.0f);
    // Three pulses give three rises and three falls. The last fall comes near 2.5 s, so the rest
    // of the 10 s shows that no further pulse starts and lets the smoothed value settle at the low
    // level.
    ASSERT_EQ(toggles.size(), 6u);
    EXPECT_EQ(toggles.back().second, 0.25f);
    EXPECT_EQ(blinker.pulsesLeft, 0);
    EXPECT_NEAR(blinker.output.value, 0.25f, 1e-3f);
}

TEST(BlinkerTest, SwitchedOffFallsToZero) {
    Blinker blinker;
    blinker.active = true;
    blinker.Update(0.001f);
    EXPECT_EQ(blinker.output.target, 1.0f);
    blinker.active = false;
    blinker.Update(0.001f);
    EXPECT_EQ(blinker.output.target, 0.0f);
    EXPECT_EQ(blinker.timer, 0.0f);
}

struct PulseFixture : ::testing::Test {
    void SetUp() override {
        master.SetFrequency(2.0f);
        master.active = true;
        pulse.SetHoldTime(0.5f);
        pulse.Follow(&master);
    }
    // Updates the master before the follower, so the follower sees the master's state of the same
    // frame. The added 0.5 rounds to the nearest frame count, so a product just under a whole
    // number loses no frame.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 1000.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            master.Update(0.001f);
            pulse.Update(0.001f);
        }
    }
    Blinker master;
    PulseFollower pulse;
};

TEST_F(PulseFixture, SwitchedOffWithinItsHoldReturnsToZeroAtOnce) {
    Run(0.3f); // master in its on phase
    pulse.SetActive(true, false);
    Run(0.1f);
    // Only 0.1 s of the 0.5 s hold has passed. The output is checked with no further update, so
    // this call itself must end the hold and move both target and value.
    pulse.SetActive(false, true);
    EXPECT_EQ(pulse.output.target, 0.0f);
    EXPECT_EQ(pulse.output.value, 0.0f);
    EXPECT_FALSE(pulse.holding);
}

// The master turns on at 0.001 s and toggles every 0.5 s: on 0.001-0.501, off until 1.001, on until 1.501.
TEST_F(PulseFixture, AfterTheHoldFollowsTheMastersPhase) {
    pulse.lowLevel = 0.2f;
    Run(0.3f);
    // The hold runs from 0.3 to 0.8 s and ends inside the master's off phase. The output stays
    // high until the master's next on phase at 1.001 s, and from there it follows the master down
    // to the low level.
    pulse.SetActive(true, true);
    EXPECT_EQ(pulse.output.value, 1.0f);
    Run(0.55f); // t = 0.85: hold over, master off
    EXPECT_FALSE(pulse.synced);
    EXPECT_EQ(pulse.output.target, 1.0f);
    Run(0.2f); // t = 1.05: master on
    EXPECT_TRUE(pulse.synced);
    EXPECT_EQ(pulse.output.target, 1.0f);
    Run(0.5f); // t = 1.55: master off
    EXPECT_EQ(pulse.output.target, 0.2f);
}

TEST_F(PulseFixture, SwitchedOffAfterTheHoldWaitsForTheMastersOffPhase) {
    Run(0.3f);
    pulse.SetActive(true, true);
    Run(0.75f); // t = 1.05: hold over, master on
    // The follower is in step with the master by now, so switching off lets the current pulse
    // finish: the target stays 1 until the master goes off at 1.501 s.
    pulse.SetActive(false, false);
    Run(0.2f); // t = 1.25: master still on
    EXPECT_EQ(pulse.output.target, 1.0f);
    Run(0.3f); // t = 1.55: master off
    EXPECT_EQ(pulse.output.target, 0.0f);
}

TEST(FaderTest, RampsOverItsDurationAndJumpsWithoutOne) {
    Fader fader;
    fader.Reset(false, 2.0f);
    EXPECT_TRUE(!fader.Update(1.0f));
    EXPECT_EQ(fader.value, 0.0f);
    fader.target = true;
    // One second of a two second ramp gives 0.5; the next 5 s would add 2.5 more and are clamped
    // at 1.
    fader.Update(1.0f);
    EXPECT_FLOAT_EQ(fader.value, 0.5f);
    fader.Update(5.0f);
    EXPECT_EQ(fader.value, 1.0f);

    // Without a duration the value jumps even in a frame of zero length, where a ramp step of dt /
    // duration would be 0 / 0.
    Fader instant;
    instant.target = true;
    EXPECT_TRUE(instant.Update(0.0f));
    EXPECT_EQ(instant.value, 1.0f);
    instant.Reset(true, 0.0f);
    instant.target = false;
    instant.Update(0.001f);
    EXPECT_EQ(instant.value, 0.0f);
}

} // namespace
