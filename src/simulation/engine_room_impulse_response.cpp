// Deterministic construction of the built-in impulse response (see the header for what it models).
#include "simulation/engine_room_impulse_response.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kImpulseSampleRate = 44100.0; // Hz
constexpr double kTailDecaySamples = 3900.0; // amplitude e-folding of the reverberant tail
constexpr double kPeak = 30000.0;            // largest magnitude after scaling

// xorshift64*: a fixed generator, so the table is the same on every machine and build.
struct NoiseSource {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    double Next() { // uniform in [-1, 1)
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t bits = (state * 0x2545F4914F6CDD1Dull) >> 11;
        return static_cast<double>(bits) * (2.0 / 9007199254740992.0) - 1.0;
    }
};

// One-pole low-pass coefficient for a cutoff in Hz.
double OnePole(double cutoffHz) {
    return 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / kImpulseSampleRate);
}

std::array<int16_t, kEngineRoomImpulseResponseLength> Build() {
    std::vector<double> h(kEngineRoomImpulseResponseLength); // 355 kB: kept off the calling thread's stack
    NoiseSource noise;
    // Band shaping of the tail: 80 Hz high-pass and two 3.2 kHz low-pass poles (a small steel-walled room).
    const double highPass = OnePole(80.0), lowPass = OnePole(3200.0);
    double hpState = 0.0, lp1 = 0.0, lp2 = 0.0;
    // Body modes: frequency (Hz), amplitude, decay (samples).
    struct Mode {
        double frequency, amplitude, decay;
    };
    constexpr Mode kModes[] = {{173.0, 0.55, 1400.0}, {611.0, 0.35, 700.0}};
    for (int32_t n = 0; n < kEngineRoomImpulseResponseLength; ++n) {
        const double white = noise.Next();
        hpState += highPass * (white - hpState);
        lp1 += lowPass * ((white - hpState) - lp1);
        lp2 += lowPass * (lp1 - lp2);
        double value = 2.2 * lp2 * std::exp(-n / kTailDecaySamples);
        for (const Mode& mode : kModes) {
            value += mode.amplitude * std::exp(-n / mode.decay) *
                     std::sin(2.0 * std::numbers::pi * mode.frequency * n / kImpulseSampleRate);
        }
        h[n] = value;
    }
    h[0] = 1.0; // the direct sound
    double peak = 0.0;
    for (double v : h) {
        peak = std::max(peak, std::fabs(v));
    }
    std::array<int16_t, kEngineRoomImpulseResponseLength> table{};
    for (int32_t n = 0; n < kEngineRoomImpulseResponseLength; ++n) {
        table[n] = static_cast<int16_t>(std::lround(h[n] / peak * kPeak));
    }
    return table;
}

} // namespace

std::span<const int16_t> EngineRoomImpulseResponse() {
    static const std::array<int16_t, kEngineRoomImpulseResponseLength> table = Build();
    return table;
}
