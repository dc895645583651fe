// Per-sample step and sound model: the burner's heat ramp, the whistle's drive and its bounds, the flow-noise
// source's gate and monopole, the mechanical sounds fading out at high speed, and a dry boiler's vent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../app/wave_writer.h"
#include "engine_sound_rig.h"
#include "host_synthesizer.h"
#include "simulation/flow_noise_source.h"
#include "simulation/synthesizer.h"
#include "simulation/varnholt.h"

namespace {

constexpr double kSampleStep = 1.0 / 44100.0; // s
constexpr double kPsi = 6894.757;             // Pa
constexpr double kListener[4] = {0.134453, -0.0344, 0.5, 1.0};

// Samples until current heat reaches `target`, checking it never passes it; -1 after `limit`.
int RampSamples(Varnholt& m, double target, int limit) {
    m.target.heat = target;
    const double start = m.current.heat;
    for (int i = 1; i <= limit; ++i) {
        m.AudioSampleStep(kSampleStep, 0.0);
        const double h = m.current.heat;
        EXPECT_TRUE(target >= start ? h <= target : h >= target) << "overshoot at sample " << i;
        if (h == target) {
            return i;
        }
    }
    return -1;
}

// A synthesiser set up as the host sets it up, fed the model's channels sample by sample; what it plays is kept.
struct HostLikeSynthesizer {
    HostLikeSynthesizer() {
        synth.SetVolume(1.0f);
        SetUpAsHostSynthesizer(synth);
        synth.SetConvolutionMix(0.4f);
    }
    // One sample of the five channels (channel 2, the fade, held at 1).
    void Write(const std::array<double, 5>& c) {
        finite = finite && std::isfinite(c[0]) && std::isfinite(c[1]);
        loudest = std::max({loudest, std::fabs(c[0]), std::fabs(c[1])});
        for (int32_t k = 0; k < Synthesizer::kChannelCount; ++k) {
            synth.WriteInput(k == 2 ? 1.0 : c[k], k);
        }
        if (synth.FreeInput() <= 44100 - Synthesizer::kMaxPassSamples) {
            synth.RenderPassInline();
            std::vector<int16_t> out(Synthesizer::kMaxPassSamples);
            out.resize(synth.ReadOutput(Synthesizer::kMaxPassSamples, out.data(), nullptr));
            played.insert(played.end(), out.begin(), out.end());
        }
    }

    Synthesizer synth;
    std::vector<int16_t> played;
    bool finite = true;   // every channel value so far
    double loudest = 0.0; // largest channel value so far, Pa at the listener
};

} // namespace

TEST(VarnholtSampleStep, HeatRampsInRiseAndFallTime) {
    Varnholt m;
    EXPECT_EQ(RampSamples(m, 1.0, 1000), 221) << "0.005 s at 44,100 Hz";
    EXPECT_EQ(RampSamples(m, 0.25, 1000), 166) << "0.75 at 1 / 0.005 per second";
    m.parameters.burnerFallTime = 0.05;
    EXPECT_EQ(RampSamples(m, 0.0, 10000), 552) << "the fall time governs lowering";
}

TEST(VarnholtSampleStep, WhistleDriveFollowsTheChamberPressureUpToItsCap) {
    struct Case {
        double pressurePa;
        double drive;
    };
    const Case cases[] = {{0.0, 0.0}, {101325.0, 0.0025}, {5674200.0, 0.14}, {2e7, 0.14}};
    for (const Case& c : cases) {
        Varnholt m;
        m.AudioSampleStep(kSampleStep, 0.0); // tunes the resonators
        m.volumes[Varnholt::kWhistleChamber].Initialize(c.pressurePa, 7.5e-7, 298.15, {1.0, 0.0}, 5);
        for (WhistleResonator& r : m.whistle) {
            r.displacement = r.velocity = 0.0;
        }
        const UniformStream saved = m.random;
        const double u = m.UniformDraw();
        m.random = saved;
        m.WhistleStep();
        for (const WhistleResonator& r : m.whistle) {
            const double expected = c.drive * r.forceGain * (0.5 + 0.5 * u) / r.mass * kSampleStep;
            EXPECT_NEAR(r.velocity, expected, 1e-12 * std::fabs(expected) + 1e-300) << c.pressurePa;
        }
    }
}

TEST(VarnholtSampleStep, WhistleResonatorsStayWithinTheirBounds) {
    Varnholt m;
    m.AudioSampleStep(kSampleStep, 0.0); // tunes the resonators
    m.volumes[Varnholt::kWhistleChamber].Initialize(2e7, 7.5e-7, 600.0, {0.0, 1.0}, 5);
    for (int i = 0; i < 5000; ++i) {
        m.WhistleStep();
        for (const WhistleResonator& r : m.whistle) {
            ASSERT_LE(std::fabs(r.displacement), 1e-10);
            ASSERT_LE(std::fabs(r.velocity), 50000.0);
        }
    }
}

TEST(FlowNoiseSource, GatesNearlyNoFlowAndHearsNoSteadyFlow) {
    struct Case {
        const char* name;
        double flow;     // q per sample
        double velocity; // m/s, or a 50 Hz swing of this amplitude when `pulsing`
        bool pulsing;
        bool heard;
    };
    const Case cases[] = {
        {"no flow", 0.0, 20.0, true, false},
        {"gated trickle", 1e-10, 20.0, true, false},
        {"steady jet", 1.0, 20.0, false, false},
        {"pulsing jet", 1.0, 20.0, true, true},
    };
    for (const Case& c : cases) {
        FlowNoiseSource source;
        source.turbulenceGain = 0.0; // the monopole alone
        double last = 0.0;
        for (int i = 0; i < 44100; ++i) {
            const double v =
                c.pulsing ? c.velocity * std::sin(2.0 * 3.14159265358979 * 50.0 * i * kSampleStep) : c.velocity;
            last = source.Sample(v, c.flow, 1.2, 0.0, kSampleStep, kListener);
        }
        if (c.heard) {
            EXPECT_GT(std::fabs(source.lastMonopole) + std::fabs(last), 1e-9) << c.name;
        } else {
            EXPECT_LT(std::fabs(last), 1e-12) << c.name;
        }
    }
}

TEST(FlowNoiseSource, ListenerCloserThanACentimetreHearsItAtOne) {
    const double source[4] = {0.1, 0.2, 0.0, 0.0};
    const double near[4] = {0.1, 0.2, 0.001, 0.0};
    const double far[4] = {0.1, 0.2, 1.0, 0.0};
    EXPECT_DOUBLE_EQ(ListenerLevel(source, near), 1.0 / (6.28318530718 * 0.01));
    EXPECT_DOUBLE_EQ(ListenerLevel(source, far), 1.0 / 6.28318530718);
}

// With the joints loaded, the brake on and the piston moving, the mechanical sounds are heard at 100 rad/s and
// vanish above 3500 rpm.
TEST(VarnholtSound, MechanicalSoundsVanishAboveTheirSpeedLimit) {
    for (const auto& [speed, heard] : {std::pair{100.0, true}, std::pair{400.0, false}}) {
        Varnholt m;
        m.target.brake = 1.0;
        m.current.brake = 1.0;
        qor_scs::RigidBody& crank = m.bodies[Varnholt::kCrank];
        crank.angularVelocity = crank.previousAngularVelocity = speed;
        m.bodies[Varnholt::kPiston].velocityY = m.bodies[Varnholt::kPiston].previousVelocityY = 1.0;
        m.bodies[Varnholt::kSlideValve].velocityX = m.bodies[Varnholt::kSlideValve].previousVelocityX = 0.5;
        for (int j = 0; j < 6; ++j) {
            m.jointLoads[j] = m.previousJointLoads[j] = 20.0;
        }
        double loudest = 0.0;
        for (int i = 0; i < 4410; ++i) {
            crank.angle += speed * kSampleStep;
            crank.previousAngle = crank.angle;
            m.AudioSampleStep(kSampleStep, 0.0);
            double channels[5] = {};
            m.RenderAudio(channels, kListener);
            if (i > 2205) {
                loudest = std::max(loudest, std::fabs(channels[0]));
            }
        }
        if (heard) {
            EXPECT_GT(loudest, 1e-6) << speed;
        } else {
            EXPECT_LT(loudest, 1e-12) << speed;
        }
    }
}

TEST(VarnholtSound, DryBoilerVentingAtThousandsOfPsiIsHeardAndBounded) {
    // A boiler boiled dry: a trace of water under steam at 7,000 psi and 4,400 K, the relief valve then set to
    // lift at once. Its vent goes through the synthesiser as the host sets it up.
    EngineSoundRig rig;
    Varnholt& m = *rig.model;
    m.waterMoles = 1e-4;
    m.volumes[Varnholt::kBoilerSteam].Initialize(101325.0 + 7000.0 * kPsi, m.SteamSpaceVolume(), 4400.0, {0.0, 1.0},
                                                 5);
    HostLikeSynthesizer synth;
    std::vector<int16_t>& played = synth.played;
    const auto render = [&](double seconds) {
        played.clear();
        rig.RunWithSound(seconds, [&](const std::array<double, 5>& c) { synth.Write(c); });
    };
    render(0.2);
    const double before = m.BoilerPressure();
    rig.Input().reliefSetting = 1.0;
    render(0.5);
    EXPECT_LT(m.BoilerPressure(), 0.7 * before) << "the valve vents";
    EXPECT_TRUE(synth.finite);
    ASSERT_GT(played.size(), 20000u);
    double energy = 0.0;
    int32_t peak = 0;
    for (int16_t s : played) {
        energy += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
    }
    const double rms = std::sqrt(energy / static_cast<double>(played.size()));
    EXPECT_GT(rms, 300.0) << "the vent hisses";
    EXPECT_LT(peak, 32766) << "below full scale";
}

TEST(VarnholtSound, BoilerHeatedDryWithTheValveDisabledVentsAudiblyOnceEnabled) {
    // The way a player gets there: a fresh engine with the burner full on, no feed water and the relief valve
    // DISABLED until the gauge passes 7,000 psi; then the valve is set to lift at once. Everything the model sounds
    // on the way goes through a synthesiser set up as the host sets it, so the leveller arrives at the vent with
    // the history a game would give it. The vent is kept as a wave file for a listen.
    EngineSoundRig rig;
    Varnholt& m = *rig.model;
    rig.Input().heat = 1.0;
    rig.Input().waterInlet = 0.0;
    rig.Input().reliefSetting = 0.0;
    HostLikeSynthesizer synth;
    std::vector<int16_t>& played = synth.played;
    const auto sink = [&](const std::array<double, 5>& c) { synth.Write(c); };
    double heatedFor = 0.0; // s
    while ((m.BoilerPressure() - 101325.0) < 7000.0 * kPsi && heatedFor < 1200.0) {
        played.clear();
        rig.RunWithSound(0.5, sink);
        heatedFor += 0.5;
    }
    ASSERT_GE(m.BoilerPressure() - 101325.0, 7000.0 * kPsi) << "after " << heatedFor << " s of heating";
    const auto rms = [&](size_t from, size_t to) {
        double energy = 0.0;
        for (size_t i = from; i < to; ++i) {
            energy += static_cast<double>(played[i]) * played[i];
        }
        return std::sqrt(energy / static_cast<double>(std::max<size_t>(to - from, 1)));
    };
    const size_t lift = played.size(); // the last half second before it is the dry boiler's own sound
    const double quiet = rms(0, lift);
    const double before = m.BoilerPressure();
    rig.Input().reliefSetting = 1.0;
    // Slices of 50 ms; the boiler's gauge pressure at the end of each.
    constexpr size_t kSlice = 2205;
    std::vector<double> gauge;
    while (gauge.size() < 20) {
        rig.RunWithSound(0.05, sink);
        gauge.push_back(m.BoilerPressure() - 101325.0);
    }
    const std::string wave = TempWavePath("dry_boiler_vent");
    EXPECT_TRUE(WriteWave(wave, played));
    std::printf("heated %.0f s to %.0f psi, vented to %.0f psi: %s\n", heatedFor, (before - 101325.0) / kPsi,
                gauge.back() / kPsi, wave.c_str());
    EXPECT_LT(gauge.back(), 0.3 * before) << "the valve vents";
    EXPECT_TRUE(synth.finite);
    ASSERT_GE(played.size(), lift + gauge.size() * kSlice - Synthesizer::kMaxPassSamples);
    // While the boiler still holds more than 1,000 psi the vent hisses well above the dry boiler's own sound.
    int heard = 0;
    for (size_t k = 0; k < gauge.size() && gauge[k] > 1000.0 * kPsi; ++k) {
        const double level = rms(lift + k * kSlice, std::min(lift + (k + 1) * kSlice, played.size()));
        EXPECT_GT(level, std::max(300.0, 4.0 * quiet)) << "the vent hisses, at " << k * 0.05 << " s";
        ++heard;
    }
    EXPECT_GE(heard, 3) << "slices above 1,000 psi";
    int32_t peak = 0;
    for (size_t i = lift; i < played.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int32_t>(played[i])));
    }
    EXPECT_LT(peak, 32766) << "below full scale";
    std::printf("dry boiler %.0f rms; vent %.0f rms over its first 50 ms, peak %d; loudest channel value %g\n",
                quiet, rms(lift, lift + kSlice), peak, synth.loudest);
}
