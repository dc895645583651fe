// Audio-rate filters: one-pole low-pass and high-pass cascades, the noise layer and the windowed biquad.
// Simulation thread, once per audio sample.
#include "simulation/filters.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "app/serializer.h"

namespace {

void SerializeUnbounded(Serializer* archive, double& value, double defaultValue) {
    archive->SerializeDouble(value, defaultValue, -DBL_MAX, DBL_MAX);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// OnePoleFilter
// ---------------------------------------------------------------------------------------------------------------

void OnePoleFilter::SetCutoff(double cutoffHz, double dt) {
    SetCoefficient(cutoffHz, dt);
    // A cutoff of 0 skips this step, which would divide by zero, and leaves gain and cutoff from
    // the last nonzero tuning. Returning to that same cutoff therefore needs no new root.
    if (cutoffHz != 0.0 && cutoffHz != cutoff) {
        cutoff = cutoffHz;
        // At 10000 Hz the root is 100, so gainRoot is 0.577171 / 0.561, about 1.029, and gain
        // about 1.058.
        gainRoot = 0.577171 / (0.00561 * std::sqrt(cutoffHz));
        gain = gainRoot * gainRoot;
    }
}

void OnePoleFilter::Serialize(Serializer* archive) {
    for (double& s : stage) {
        SerializeUnbounded(archive, s, 0.0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// HighPassFilter4
// ---------------------------------------------------------------------------------------------------------------

void HighPassFilter4::SetCutoff(double cutoffHz) {
    // With a coefficient of 0 each stage computes to 0, so this setting silences the output
    // instead of passing the input through.
    if (cutoffHz == 0.0) {
        coefficient = 0.0;
        return;
    }
    const double rc = 1.0 / (2.0 * std::numbers::pi * cutoffHz);
    coefficient = rc / (rc + kAudioTimeStep);
}

double HighPassFilter4::Process(double x) {
    const double a = coefficient;
    double input = x;
    double previous = previousInput;
    for (double& s : stage) {
        // The next stage differences this stage's new output against its old one, so the old value
        // is kept before it is overwritten. From rest with a = 0.5, an input of 1 gives stages
        // 0.5, 0.25, 0.125 and 0.0625.
        const double old = s;
        s = a * (s + input - previous);
        previous = old;
        input = s;
    }
    previousInput = x;
    return stage[3];
}

void HighPassFilter4::Serialize(Serializer* archive) {
    SerializeUnbounded(archive, previousInput, 0.0);
    for (double& s : stage) {
        SerializeUnbounded(archive, s, 0.0);
    }
    SerializeUnbounded(archive, coefficient, 1.0);
}

// ---------------------------------------------------------------------------------------------------------------
// NoiseChannel
// ---------------------------------------------------------------------------------------------------------------

NoiseChannel::NoiseChannel() {
    smoother.SetCutoff(1000.0, kAudioTimeStep);
}

double NoiseChannel::Process(double whiteNoise) {
    const double smoothedCutoff = smoother.Process(target);
    // NaN compares unequal to everything, so the first sample, and the first after
    // ProcessWithoutGain, retunes both coefficient and gain.
    if (smoothedCutoff != tunedCutoff) {
        noiseFilter.SetCutoff(smoothedCutoff, kAudioTimeStep);
        tunedCutoff = smoothedCutoff;
    }
    return noiseFilter.Process(whiteNoise);
}

// No coefficient is saved: the smoother keeps its constructor tuning, and tunedCutoff still
// describes the noise filter's present coefficient after a load.
void NoiseChannel::Serialize(Serializer* archive) {
    smoother.Serialize(archive);
    noiseFilter.Serialize(archive);
    SerializeUnbounded(archive, target, 0.0);
}

// ---------------------------------------------------------------------------------------------------------------
// BiquadFilter
// ---------------------------------------------------------------------------------------------------------------

void BiquadFilter::Reset(double value) {
    // The design has unit gain at zero frequency, so a constant input equal to this value
    // continues without a transient while it lies inside the window.
    for (int i = 0; i < 3; ++i) {
        x[i] = value;
        y[i] = value;
    }
}

// Cookbook low-pass: w = 2 pi f / fs, alpha = sin w / (2Q); b0..b2 stay undivided, a0 is applied per sample.
void BiquadFilter::Design(double cutoffHz, double q) {
    // History is untouched, so retuning continues from the current signal. At a quarter of the
    // sample rate with q = 0.5, alpha is 1 and b0, b1, b2 are 0.5, 1, 0.5; halved by reciprocalA0
    // they sum to 1.
    const double w = cutoffHz * 2.0 * std::numbers::pi / sampleRate;
    const double cosW = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    reciprocalA0 = 1.0 / (1.0 + alpha);
    a1 = -2.0 * cosW;
    a2 = 1.0 - alpha;
    b0 = (1.0 - cosW) / 2.0;
    b1 = 1.0 - cosW;
    b2 = (1.0 - cosW) / 2.0;
}

double BiquadFilter::Process(double input, double reference) {
    x[0] = x[1];
    x[1] = x[2];
    x[2] = input;
    y[0] = y[1];
    y[1] = y[2];
    const double out = (b0 * x[2] + b1 * x[1] + b2 * x[0] - a1 * y[1] - a2 * y[0]) * reciprocalA0;
    const double low = reference - window;
    const double high = reference + window;
    // The held value enters the history, so later feedback starts from the limit: with reference
    // 500 and window 100, a result of 650 is stored as 600.
    y[2] = out <= low ? low : (out >= high ? high : out);
    return y[2];
}
