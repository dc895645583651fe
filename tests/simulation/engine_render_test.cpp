// Headless run of the whole engine through the synthesiser: 30 simulated seconds of a cold start, the starter,
// the throttle and the whistle rendered to a 16-bit mono WAV file in the build tree ("engine_render.wav" in the
// test's working directory), then checked for level, clipping and the bands its sources should fill.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "engine_sound_rig.h"
#include "host_synthesizer.h"
#include "simulation/synthesizer.h"

namespace {

constexpr int32_t kRate = 44100; // Hz

// Minimal RIFF/WAVE writer: PCM, one channel, 16 bits, little-endian host.
bool WriteMonoWav(const char* path, std::span<const int16_t> samples) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, file); };
    const auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, file); };
    std::fwrite("RIFF", 1, 4, file);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, file);
    u32(dataBytes);
    const bool ok = std::fwrite(samples.data(), 2, samples.size(), file) == samples.size();
    return std::fclose(file) == 0 && ok;
}

// Share of the power of the samples [from, to) s that lies between lowHz and highHz (Goertzel at every DFT bin
// of the segment in that band).
double BandShare(const std::vector<int16_t>& s, double from, double to, double lowHz, double highHz) {
    const size_t a = static_cast<size_t>(from * kRate);
    const size_t b = static_cast<size_t>(to * kRate);
    double total = 0.0;
    for (size_t i = a; i < b; ++i) {
        total += double(s[i]) * s[i];
    }
    double band = 0.0;
    const double n = static_cast<double>(b - a);
    for (double f = lowHz; f <= highHz; f += 1.0 / (to - from)) {
        const double w = 2.0 * std::cos(2.0 * M_PI * f / kRate);
        double p = 0.0, q = 0.0;
        for (size_t i = a; i < b; ++i) {
            const double r = s[i] + w * p - q;
            q = p;
            p = r;
        }
        band += (p * p + q * q - w * p * q) * 2.0 / n;
    }
    return total > 0.0 ? band / total : 0.0;
}

// Strongest modulation frequency (Hz, 0.5 to 40) of the sound's 5 ms energy envelope over [from, to) s.
double EnvelopePeak(const std::vector<int16_t>& s, double from, double to) {
    const int block = kRate / 200;
    std::vector<double> envelope;
    for (size_t i = static_cast<size_t>(from * kRate); i + block <= static_cast<size_t>(to * kRate); i += block) {
        double e = 0.0;
        for (int k = 0; k < block; ++k) {
            e += double(s[i + k]) * s[i + k];
        }
        envelope.push_back(e);
    }
    double mean = 0.0;
    for (double e : envelope) {
        mean += e / envelope.size();
    }
    double best = 0.0, bestPower = -1.0;
    for (double f = 0.5; f <= 40.0; f += 0.05) {
        double re = 0.0, im = 0.0;
        for (size_t k = 0; k < envelope.size(); ++k) {
            re += (envelope[k] - mean) * std::cos(2.0 * M_PI * f * k / 200.0);
            im += (envelope[k] - mean) * std::sin(2.0 * M_PI * f * k / 200.0);
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

} // namespace

TEST(EngineRender, ColdStartStarterThrottleAndWhistle) {
    EngineSoundRig rig;
    Synthesizer synthesizer;
    SetUpAsHostSynthesizer(synthesizer);
    synthesizer.SetAudioQuality(0.02);

    std::vector<int16_t> out;
    out.reserve(31 * kRate);
    int pending = 0;
    const auto sink = [&](const std::array<double, 5>& c) {
        synthesizer.WriteInput(c[0], 0);
        synthesizer.WriteInput(c[1], 1);
        synthesizer.WriteInput(1.0, 2);
        synthesizer.WriteInput(0.0, 3);
        synthesizer.WriteInput(0.0, 4);
        if (++pending == Synthesizer::kMaxPassSamples) {
            synthesizer.RenderPassInline();
            int16_t block[Synthesizer::kMaxPassSamples];
            uint8_t flag = 0;
            const int32_t read = synthesizer.ReadOutput(pending, block, &flag);
            out.insert(out.end(), block, block + read);
            pending = 0;
        }
    };

    rig.OpenUp();
    EngineInput& input = rig.Input();
    rig.RunWithSound(3.0, sink);
    input.starter = 1.0;
    rig.RunWithSound(7.0, sink);
    input.starter = 0.0;
    double crankRate = 0.0; // Hz, mean over the running window
    const int steps = static_cast<int>(10.0 / EngineRig::kPhysicsStep);
    for (int i = 0; i < steps; ++i) {
        rig.StepWithSound(sink);
        crankRate += std::fabs(rig.model->bodies[Varnholt::kCrank].angularVelocity) / (2.0 * M_PI) / steps;
    }
    input.whistle = 1.0;
    rig.RunWithSound(4.0, sink);
    input.whistle = 0.0;
    rig.RunWithSound(6.0, sink);

    ASSERT_GE(out.size(), size_t(29 * kRate));
    EXPECT_TRUE(WriteMonoWav("engine_render.wav", out));

    double sumSquares = 0.0;
    size_t clipped = 0;
    for (int16_t s : out) {
        sumSquares += double(s) * s;
        clipped += (s >= 32767 || s <= -32767) ? 1 : 0;
    }
    const double rms = std::sqrt(sumSquares / out.size());
    EXPECT_GT(rms, 100.0) << "not silent";
    EXPECT_LT(clipped, out.size() / 1000) << "not clipped";

    const double whistleShare = BandShare(out, 21.0, 23.0, 250.0, 800.0);
    const double runningShare = BandShare(out, 17.0, 19.0, 250.0, 800.0);
    const double peak = EnvelopePeak(out, 12.0, 20.0);
    printf("rms %.1f clipped %zu whistle %.3f running %.3f crank %.2f Hz envelope peak %.2f Hz\n", rms, clipped,
           whistleShare, runningShare, crankRate, peak);
    EXPECT_GT(whistleShare, 0.5) << "the whistle chord fills its band";
    EXPECT_GT(whistleShare, 3.0 * runningShare);
    EXPECT_GE(std::round(peak / crankRate), 1.0);
    EXPECT_NEAR(peak / crankRate, std::round(peak / crankRate), 0.15) << "the sound beats at the crank rate";
}
