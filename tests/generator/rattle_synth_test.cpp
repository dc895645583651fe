// The generator's rattle: voices, their kick rates, the sound's gain over speed and load, determinism.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "generator/generator.h"
#include "generator/rattle_synth.h"
#include "generator_rig.h"

using generator_test::kRpm;

namespace {

constexpr double kListener[4] = {0.3, 0.0, 0.5, 0.0};

// A generator with its voices, its rotor and filtered speed held at `rpm`.
void HoldAt(Generator* generator, double rpm) {
    generator->rotor.angularVelocity = rpm * kRpm;
    generator->filteredSpeed = rpm * kRpm;
}

// `samples` of sound with the rotor held at `rpm`.
std::vector<double> Render(Generator* generator, double rpm, int samples) {
    HoldAt(generator, rpm);
    std::vector<double> out;
    for (int i = 0; i < samples; ++i) {
        generator->UpdateElectrical(Generator::kSampleStep);
        double sample = 0.0;
        generator->RenderAudio(&sample, Generator::kSampleStep, kListener);
        out.push_back(sample);
    }
    return out;
}

} // namespace

// The spring's own step (1 / its step rate) and the sample step the owners pass are the same double: every
// update is exactly one spring step and no time is left over to drift into a second one.
TEST(RattleSynth, EachSampleIsExactlyOneSpringStep) {
    RattleSynth synth;
    RattleVoice::Parameters parameters;
    parameters.spring = SpringFollower::Bounded(200.0, 2.0, -DBL_MAX, DBL_MAX);
    parameters.spring.velocity = 1.0;
    parameters.speedReference = 62.8319;
    parameters.outputCutoff = 300.0;
    synth.AddVoice(parameters);
    SpringFollower twin = synth.Voice(0).spring;
    for (int i = 0; i < 44100; ++i) {
        synth.Update(RattleSynth::kSampleStep);
        twin.Step();
        ASSERT_EQ(synth.Voice(0).spring.leftoverTime, 0.0) << "sample " << i;
    }
    EXPECT_EQ(synth.Voice(0).spring.position, twin.position);
    EXPECT_EQ(synth.Voice(0).springOutput, twin.position);
}

// At rest the fade v = |w_f| / 31.4 is 0: nothing is heard, although the voice with a positive rest rate keeps
// kicking its spring; the voices with a negative rest rate stand still.
TEST(RattleSynth, StoppedRotorIsSilent) {
    Generator generator;
    generator.Attach(nullptr);
    generator.loadResistance = 10.0;
    for (double sample : Render(&generator, 0.0, 4410)) {
        ASSERT_EQ(sample, 0.0);
    }
    EXPECT_EQ(generator.rattle.gain, 0.0);
    EXPECT_NE(generator.rattle.Voice(4).springOutput, 0.0); // voice 5, rest rate 50 Hz
    for (size_t i : {0u, 1u, 2u, 3u, 6u, 7u}) {
        EXPECT_EQ(generator.rattle.Voice(i).springOutput, 0.0) << "voice " << i + 1;
        EXPECT_EQ(generator.rattle.Voice(i).oscillatorPhase, 0.0) << "voice " << i + 1;
    }
}

TEST(RattleSynth, ResetRebuildsVoicesBitIdentically) {
    Generator generator;
    generator.Attach(nullptr);
    generator.loadResistance = 15.0;
    const std::vector<double> first = Render(&generator, 600.0, 8820);
    generator.Reset();
    generator.loadResistance = 15.0;
    const std::vector<double> second = Render(&generator, 600.0, 8820);
    ASSERT_EQ(first.size(), second.size());
    double energy = 0.0;
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "sample " << i;
        energy += first[i] * first[i];
    }
    EXPECT_GT(energy, 0.0);
    EXPECT_EQ(generator.rattle.VoiceCount(), 9u);
}

// Kicks per second of each voice (one per oscillator cycle, the rate clamped to 0..4000 Hz) and the rattle's
// gain: loudest at the band edges, half as loud at the centre.
TEST(RattleSynth, KickRatesAndGainAcrossTheBand) {
    struct Case {
        double rpm;
        double gain;
    };
    // Reference and rest rates of the nine voices (Hz).
    const double reference[9] = {60, 240, 123, 126, 189, 151.188, 480, 960, 1920};
    const double rest[9] = {-10, -5, -20, -60, 50, 0, -120, -200, 0};
    for (const Case& c : {Case{500.0, 4.0}, Case{600.0, 2.0}, Case{700.0, 4.0}}) {
        Generator generator;
        generator.Attach(nullptr);
        HoldAt(&generator, c.rpm);
        std::vector<int> kicks(9, 0);
        std::vector<double> lastPhase(9, 0.0);
        for (int i = 0; i < 44100; ++i) {
            generator.UpdateElectrical(Generator::kSampleStep);
            double sample = 0.0;
            generator.RenderAudio(&sample, Generator::kSampleStep, kListener);
            for (size_t v = 0; v < 9; ++v) {
                const double phase = generator.rattle.Voice(v).oscillatorPhase;
                kicks[v] += lastPhase[v] < M_PI && phase >= M_PI;
                kicks[v] += phase < lastPhase[v] && phase >= M_PI; // wrapped past pi in one step
                lastPhase[v] = phase;
            }
        }
        EXPECT_NEAR(generator.rattle.gain, c.gain, 1e-6) << c.rpm << " rpm";
        const double drive = 4.0 * c.rpm * kRpm;
        for (size_t v = 0; v < 9; ++v) {
            const double rate = std::clamp(rest[v] + (reference[v] - rest[v]) * drive / 62.8319, 0.0, 4000.0);
            EXPECT_NEAR(kicks[v], rate, 1.5) << c.rpm << " rpm, voice " << v + 1;
        }
        if (c.rpm == 600.0) {
            EXPECT_NEAR(kicks[0], 270.0, 1.5);
            EXPECT_NEAR(kicks[8], 4000.0, 1.5);
        }
    }
}

// The sound scales with the load current 120 / R over a floor of 0.015: with no load only the floor is heard.
// Under load the first four voices pulse more deeply.
TEST(RattleSynth, LoadCurrentScalesTheSoundAndDeepensTheWhine) {
    Generator idle;
    Generator loaded;
    idle.Attach(nullptr);
    loaded.Attach(nullptr);
    HoldAt(&idle, 550.0);
    HoldAt(&loaded, 550.0);
    double ratioSum = 0.0;
    int ratioCount = 0;
    for (int i = 0; i < 4410; ++i) {
        idle.UpdateElectrical(Generator::kSampleStep);
        loaded.UpdateElectrical(Generator::kSampleStep);
        double quiet = 0.0;
        double loud = 0.0;
        idle.RenderAudio(&quiet, Generator::kSampleStep, kListener);
        loaded.loadResistance = 10.0; // only while rendering: both rattles stay identical
        loaded.RenderAudio(&loud, Generator::kSampleStep, kListener);
        loaded.loadResistance = 0.0;
        if (std::fabs(quiet) > 1e-12) {
            ratioSum += loud / quiet;
            ++ratioCount;
        }
    }
    ASSERT_GT(ratioCount, 1000);
    EXPECT_NEAR(ratioSum / ratioCount, (12.0 + 0.015) / 0.015, 1e-6);
    EXPECT_NEAR(idle.rattle.Voice(0).modulationDepth, 0.2 + 0.8 * 0.01, 1e-12);

    loaded.loadResistance = 10.0;
    loaded.UpdateElectrical(Generator::kSampleStep);
    double sample = 0.0;
    loaded.RenderAudio(&sample, Generator::kSampleStep, kListener);
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(loaded.rattle.Voice(v).modulationDepth, 1.0) << "voice " << v + 1;
    }
    EXPECT_EQ(loaded.rattle.Voice(4).modulationDepth, 0.2);
}
