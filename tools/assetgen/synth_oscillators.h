// Oscillators and noise sources of the synthesiser, advanced one sample per call. One thread per object.
#pragma once

#include "synth_random.h"

#include <cmath>

namespace assetgen {

// sin(2π x) for a phase x in cycles, to within 1e-7: the phase is folded into a quarter cycle by symmetry and the
// sine's odd series taken to the eleventh power. Several times cheaper than the library's sine, which dominated
// the rendering time, and the same on every machine.
inline float SineOfCycles(double x) {
    // Nearest whole cycle by truncation (a single instruction; the plain x86-64 build has no inline floor).
    double r = x - static_cast<double>(static_cast<long long>(x >= 0.0 ? x + 0.5 : x - 0.5)); // -0.5..0.5
    if (r > 0.25) {
        r = 0.5 - r;
    } else if (r < -0.25) {
        r = -0.5 - r;
    }
    const double z = 6.283185307179586 * r; // -π/2..π/2
    const double z2 = z * z;
    return static_cast<float>(
        z * (1.0 + z2 * (-1.0 / 6.0 + z2 * (1.0 / 120.0 +
                                            z2 * (-1.0 / 5040.0 + z2 * (1.0 / 362880.0 + z2 * (-1.0 / 39916800.0)))))));
}

// A phase accumulator with the classic waveforms; the band-limited saw and square smooth their jumps with
// polynomial corrections (polyBLEP) so high notes do not alias into hiss.
class Oscillator {
public:
    Oscillator() = default;
    explicit Oscillator(double frequencyHz, double startPhase = 0.0) : phase(startPhase) { SetFrequency(frequencyHz); }

    void SetFrequency(double frequencyHz); // may change every sample

    // Each returns the current sample (−1..1) and advances the phase.
    float Sine();
    float Saw();
    float Square(double width = 0.5); // width: fraction of the cycle spent high

private:
    void Advance();

    double phase = 0.0;     // cycles, 0..1
    double increment = 0.0; // cycles per sample
};

// White noise, −1..1.
class WhiteNoise {
public:
    explicit WhiteNoise(uint64_t seed) : random(seed) {}
    float Next() { return random.Bipolar(); }

private:
    SynthRandom random;
};

// Brown noise (−6 dB per octave): leaky integrated white noise; about ±1 at its peaks.
class BrownNoise {
public:
    explicit BrownNoise(uint64_t seed) : white(seed) {}
    float Next();

private:
    WhiteNoise white;
    float level = 0.0f;
};

} // namespace assetgen
