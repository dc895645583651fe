// Flow-noise sources stepped side by side: the same samples as single sources, and the same saved bytes.
#include "simulation/flow_noise_bank.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/generator/serializer_round_trip.h"

namespace {

constexpr int kLanes = 6;

// Lanes tuned apart as the engine's are: speed ranges, cutoffs (one whose turbulence cutoff starts at zero, so
// its noise filter holds and keeps its gain), gains, areas and places.
void Tune(FlowNoiseBank<kLanes>& bank, FlowNoiseSource (&single)[kLanes]) {
    for (int c = 0; c < kLanes; ++c) {
        const double flowCutoff = 500.0 + 900.0 * c;
        const double area = 1e-6 * (1 + 3 * c);
        bank.SetFlowCutoff(c, flowCutoff);
        single[c].SetFlowCutoff(flowCutoff);
        bank.SetArea(c, area);
        single[c].SetArea(area);
        for (int i = 0; i < 2; ++i) {
            bank.position[c][i] = single[c].position[i] = 0.01 * (c + 1) * (i == 0 ? 1.0 : -1.0);
        }
    }
    bank.SetSlowCutoff(0, 1000.0);
    single[0].SetSlowCutoff(1000.0);
    bank.maximumSpeed[0] = single[0].maximumSpeed = 1.0;
    bank.minimumCutoff[0] = single[0].minimumCutoff = 10.0;
    bank.minimumCutoff[2] = single[2].minimumCutoff = 0.0;
    bank.maximumCutoff[2] = single[2].maximumCutoff = 0.0;
    bank.turbulenceGain[3] = single[3].turbulenceGain = 0.05;
    bank.normalizationWeight[3] = single[3].normalizationWeight = 0.0;
    bank.monopoleGain[4] = single[4].monopoleGain = 0.3;
}

// Inputs per lane and sample: pulsing jets, one that stops for a while (zero flow and speed), one gated by a
// trickle, densities and noise that differ per lane.
void Inputs(int i, int c, double* v, double* q, double* rho, double* noise) {
    const bool still = c == 2 && i >= 800 && i < 1600;
    *q = still ? 0.0 : c == 5 ? 3e-9 : 1e-4 * (1.0 + std::sin(0.01 * i * (c + 1)));
    *v = still ? 0.0 : (c + 1) * 5.0 * (1.0 + std::sin(2.0 * 3.14159265358979 * 50.0 * i / 44100.0 * (c + 1)));
    *rho = 0.5 + 0.2 * c;
    *noise = ((i * (37 + c)) % 11) / 5.5 - 1.0;
}

} // namespace

TEST(FlowNoiseBank, StepsEveryLaneExactlyAsASingleSource) {
    FlowNoiseBank<kLanes> bank;
    FlowNoiseSource single[kLanes];
    Tune(bank, single);
    const double listener[4] = {0.1, -0.05, 0.5, 1.0};
    for (int i = 0; i < 3000; ++i) {
        double v[kLanes], q[kLanes], rho[kLanes], noise[kLanes], pressure[kLanes];
        for (int c = 0; c < kLanes; ++c) {
            Inputs(i, c, &v[c], &q[c], &rho[c], &noise[c]);
        }
        if (i == 1000) {
            bank.maximumCutoff[2] = single[2].maximumCutoff = 3000.0;
        }
        bank.Step(v, q, rho, noise, listener, pressure);
        for (int c = 0; c < kLanes; ++c) {
            const double expected = single[c].Sample(v[c], q[c], rho[c], noise[c], kAudioTimeStep, listener);
            ASSERT_EQ(pressure[c], expected) << i << " " << c;
            ASSERT_EQ(bank.lastMonopole[c], single[c].lastMonopole) << i << " " << c;
            ASSERT_EQ(bank.gainRoot[c], single[c].turbulenceNoise.noiseFilter.gainRoot) << i << " " << c;
        }
    }
    EXPECT_NE(bank.lastTurbulence[1], 0.0); // the turbulence was heard, not only the monopole
    EXPECT_NE(bank.gainRoot[2], 0.0);       // the lane that started at zero cutoff was retuned
}

// A lane saves and loads in FlowNoiseSource's format: a bank's bytes load into a single source, which then
// samples on exactly as the lane, and a single source's bytes load into another bank's lane.
TEST(FlowNoiseBank, SavesALaneInTheSingleSourceFormat) {
    FlowNoiseBank<kLanes> bank;
    FlowNoiseSource unused[kLanes];
    Tune(bank, unused);
    const double listener[4] = {0.1, -0.05, 0.5, 1.0};
    double v[kLanes], q[kLanes], rho[kLanes], noise[kLanes], pressure[kLanes];
    for (int i = 0; i < 500; ++i) {
        for (int c = 0; c < kLanes; ++c) {
            Inputs(i, c, &v[c], &q[c], &rho[c], &noise[c]);
        }
        bank.Step(v, q, rho, noise, listener, pressure);
    }

    FlowNoiseSource loaded[kLanes];
    Tune(bank, loaded);
    FlowNoiseBank<kLanes> reloaded;
    Tune(reloaded, unused);
    for (int c = 0; c < kLanes; ++c) {
        ASSERT_TRUE(gentest::RoundTrip(
            102, [&](Serializer& out) { bank.Serialize(c, &out); }, [&](Serializer& in) { loaded[c].Serialize(&in); }));
        ASSERT_TRUE(gentest::RoundTrip(
            102, [&](Serializer& out) { loaded[c].Serialize(&out); },
            [&](Serializer& in) { reloaded.Serialize(c, &in); }));
        EXPECT_EQ(loaded[c].lastTurbulence, bank.lastTurbulence[c]) << c;
    }
    for (int i = 500; i < 700; ++i) {
        for (int c = 0; c < kLanes; ++c) {
            Inputs(i, c, &v[c], &q[c], &rho[c], &noise[c]);
        }
        double again[kLanes];
        bank.Step(v, q, rho, noise, listener, pressure);
        reloaded.Step(v, q, rho, noise, listener, again);
        for (int c = 0; c < kLanes; ++c) {
            ASSERT_EQ(loaded[c].Sample(v[c], q[c], rho[c], noise[c], kAudioTimeStep, listener), pressure[c]) << i;
            ASSERT_EQ(again[c], pressure[c]) << i << " " << c;
        }
    }
}
