// Audio filters: one-pole cascade, high-pass cascade, noise channel and the windowed biquad.
#include "simulation/filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/serializer.h"

namespace {

double ExpectedGain(double f) {
    const double g = 0.577171 / (0.00561 * std::sqrt(f));
    return g * g;
}

} // namespace

TEST(OnePoleFilter, ConstantInputSettlesWithStageOneLeading) {
    OnePoleFilter filter;
    filter.SetCutoff(1000.0);
    for (int i = 0; i < 300; ++i) {
        filter.Process(1.0);
        ASSERT_GE(filter.stage[0], filter.stage[3]);
    }
    EXPECT_NEAR(filter.Output(), 1.0, 0.01);
    OnePoleFilter unset; // alpha 0 holds the output at 0
    EXPECT_EQ(unset.Process(1.0), 0.0);
}

// The flow sources scale by gainRoot where they took sqrt(gain): the two must agree to the last bit over every
// cutoff a noise channel's smoother passes through, from its first samples (a fraction of a hertz) to far above
// the highest target.
TEST(OnePoleFilter, GainRootIsExactlyTheSquareRootOfTheGain) {
    OnePoleFilter filter;
    for (double f = 1e-6; f < 1e6; f *= 1.0001) {
        filter.SetCutoff(f);
        ASSERT_EQ(filter.gainRoot, std::sqrt(filter.gain)) << f << " Hz";
    }
}

TEST(OnePoleFilter, GainIsRecomputedOnlyWhenTheCutoffChanges) {
    OnePoleFilter filter;
    filter.SetCutoff(1000.0);
    EXPECT_DOUBLE_EQ(filter.gain, ExpectedGain(1000.0));
    filter.gain = -1.0; // marker: a repeated cutoff must not touch it
    filter.SetCutoff(1000.0, 1.0 / 22050.0);
    EXPECT_EQ(filter.gain, -1.0);
    filter.SetCutoff(250.0);
    EXPECT_DOUBLE_EQ(filter.gain, ExpectedGain(250.0));
    // Cutoff 0 stops the stages and leaves cutoff and gain alone.
    filter.Process(1.0);
    const double held = filter.Output();
    filter.SetCutoff(0.0);
    filter.Process(5.0);
    EXPECT_EQ(filter.Output(), held);
    EXPECT_EQ(filter.cutoff, 250.0);
}

TEST(OnePoleFilter, AnyTimeStepGivesAUsableCoefficient) {
    const double steps[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), 1e300, 1.0};
    for (double dt : steps) {
        OnePoleFilter filter;
        filter.SetCutoff(100.0, dt);
        EXPECT_TRUE(filter.alpha >= 0.0 && filter.alpha <= 1.0) << dt;
        EXPECT_TRUE(std::isfinite(filter.Process(1.0))) << dt;
    }
}

TEST(HighPassFilter4, StepGivesAToTheFourthThenDecays) {
    HighPassFilter4 filter;
    filter.SetCutoff(50.0);
    const double rc = 1.0 / (2.0 * M_PI * 50.0);
    const double a = rc / (rc + 1.0 / 44100.0);
    EXPECT_DOUBLE_EQ(filter.coefficient, a);
    EXPECT_DOUBLE_EQ(filter.Process(2.0), 2.0 * a * a * a * a);
    for (int i = 0; i < 44100; ++i) {
        filter.Process(2.0);
    }
    EXPECT_NEAR(filter.Output(), 0.0, 1e-3);

    HighPassFilter4 off;
    off.SetCutoff(0.0);
    EXPECT_EQ(off.Process(1.0), 0.0);
}

TEST(BiquadFilter, OutputStaysInTheWindowAndPassesDc) {
    BiquadFilter filter;
    filter.Design(2000.0, 0.707);
    for (int i = 0; i < 1000; ++i) {
        const double y = filter.Process((i % 2 ? 1e9 : -1e9), 0.0);
        ASSERT_TRUE(y >= -100.0 && y <= 100.0) << y;
    }
    filter.Reset(3.0);
    for (int i = 0; i < 2000; ++i) {
        filter.Process(3.0, 0.0);
    }
    EXPECT_NEAR(filter.Output(), 3.0, 1e-9);
    EXPECT_EQ(filter.Process(3.0, 450.0), 350.0); // far below the window: pinned to its lower edge
}

TEST(NoiseChannel, NoiseFilterFollowsTheSmoothedTargetAndRoundTrips) {
    NoiseChannel channel;
    EXPECT_EQ(channel.smoother.cutoff, 1000.0);
    channel.SetTarget(400.0);
    for (int i = 0; i < 2000; ++i) {
        channel.Process(i % 3 == 0 ? 1.0 : -0.5);
    }
    EXPECT_NEAR(channel.noiseFilter.cutoff, 400.0, 1e-6);
    EXPECT_DOUBLE_EQ(channel.noiseFilter.gain, ExpectedGain(channel.noiseFilter.cutoff));

    Serializer writer;
    writer.BeginWrite(3, 102);
    channel.Serialize(&writer);
    EXPECT_EQ(writer.buffer.size(), 36u + 9 * 8);
    Serializer reader;
    reader.SetData(writer.buffer.data(), writer.buffer.size());
    reader.BeginRead();
    NoiseChannel loaded;
    loaded.Serialize(&reader);
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(loaded.target, 400.0);
    EXPECT_EQ(loaded.noiseFilter.stage[3], channel.noiseFilter.stage[3]);
    EXPECT_EQ(loaded.smoother.stage[0], channel.smoother.stage[0]);
}

TEST(NoiseChannel, ProcessWithoutGainFiltersExactlyAlikeAndLeavesTheGain) {
    NoiseChannel normalised;
    NoiseChannel plain;
    for (int i = 0; i < 500; ++i) {
        const double target = 300.0 + 7.0 * (i % 50);
        normalised.SetTarget(target);
        plain.SetTarget(target);
        const double white = (i * 37 % 11) / 5.5 - 1.0;
        ASSERT_EQ(plain.ProcessWithoutGain(white), normalised.Process(white)) << i;
    }
    EXPECT_EQ(plain.noiseFilter.alpha, normalised.noiseFilter.alpha);
    EXPECT_EQ(plain.noiseFilter.gain, 0.0);
    EXPECT_EQ(plain.noiseFilter.cutoff, 0.0);
}

// Process skips retuning while the smoothed cutoff holds still. Against filters retuned every sample: a steady
// target (the smoothed cutoff settles), a step, and samples without the gain in between, after which the gain
// must follow the cutoff again even when the smoothed cutoff has not moved.
TEST(NoiseChannel, ProcessMatchesAFilterRetunedEverySample) {
    NoiseChannel channel;
    OnePoleFilter smoother;
    smoother.SetCutoff(1000.0);
    OnePoleFilter reference;
    for (int i = 0; i < 6000; ++i) {
        const double target = i < 2000 ? 500.0 : (i < 2100 ? 2500.0 : 700.0);
        const double white = (i * 37 % 11) / 5.5 - 1.0;
        channel.SetTarget(target);
        const double cutoff = smoother.Process(target);
        if (i % 1000 >= 900) { // a stretch without the gain, the reference likewise
            reference.SetCoefficient(cutoff, kAudioTimeStep);
            ASSERT_EQ(channel.ProcessWithoutGain(white), reference.Process(white)) << i;
            continue;
        }
        reference.SetCutoff(cutoff, kAudioTimeStep);
        ASSERT_EQ(channel.Process(white), reference.Process(white)) << i;
        ASSERT_EQ(channel.noiseFilter.alpha, reference.alpha) << i;
        ASSERT_EQ(channel.noiseFilter.gain, reference.gain) << i;
        ASSERT_EQ(channel.noiseFilter.gainRoot, reference.gainRoot) << i;
    }
}
