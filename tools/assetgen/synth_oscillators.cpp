// Oscillators and noise sources.
#include "synth_oscillators.h"

#include "synth_signal.h"

namespace assetgen {

namespace {

// The polyBLEP residual at phase t (cycles) for a jump at phase 0 with phase increment dt.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

void Oscillator::SetFrequency(double frequencyHz) {
    increment = frequencyHz / kSampleRate;
}

void Oscillator::Advance() {
    phase += increment;
    if (phase >= 1.0) {
        phase -= 1.0; // increments stay below one cycle
    }
}

float Oscillator::Sine() {
    const float value = SineOfCycles(phase);
    Advance();
    return value;
}

float Oscillator::Saw() {
    const double value = 2.0 * phase - 1.0 - PolyBlep(phase, increment);
    Advance();
    return static_cast<float>(value);
}

float Oscillator::Square(double width) {
    double falling = phase + 1.0 - width;
    if (falling >= 1.0) {
        falling -= 1.0;
    }
    const double value = (phase < width ? 1.0 : -1.0) + PolyBlep(phase, increment) - PolyBlep(falling, increment);
    Advance();
    return static_cast<float>(value);
}

float BrownNoise::Next() {
    level = 0.998f * level + 0.04f * white.Next();
    return level * 1.5f;
}

} // namespace assetgen
