// Audio-rate filters: one-pole low-pass and high-pass cascades, the noise layer and the windowed biquad.
// Simulation thread, once per audio sample.
#include "simulation/filters.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "app/serializer.h"

namespace {

constexpr double kTwoPiLowPass = 6.28318530718; // the low-pass cascade is tuned with this rounding of 2 pi

void SerializeUnbounded(Serializer* archive, double& value, double defaultValue) {
    archive->SerializeDouble(value, defaultValue, -DBL_MAX, DBL_MAX);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// OnePoleFilter
// ---------------------------------------------------------------------------------------------------------------

void OnePoleFilter::SetCoefficient(double cutoffHz, double dt) {
    // A cutoff of 0 or a time step of zero or less (or NaN) holds the stages; an infinite step passes the input
    // straight through.
    if (cutoffHz == 0.0 || !(dt > 0.0)) {
        alpha = 0.0;
    } else if (std::isinf(dt)) {
        alpha = 1.0;
    } else {
        // dt / (RC + dt) with RC = 1/(2 pi f), multiplied through by 2 pi f: one division instead of two, which
        // matters because the noise sources retune every sample.
        const double wdt = kTwoPiLowPass * cutoffHz * dt;
        alpha = wdt / (1.0 + wdt);
    }
}

void OnePoleFilter::SetCutoff(double cutoffHz, double dt) {
    SetCoefficient(cutoffHz, dt);
    if (cutoffHz != 0.0 && cutoffHz != cutoff) {
        cutoff = cutoffHz;
        const double g = 0.577171 / (0.00561 * std::sqrt(cutoffHz));
        gain = g * g;
    }
}

double OnePoleFilter::Process(double x) {
    const double b = 1.0 - alpha;
    stage[0] = b * stage[0] + alpha * x;
    stage[1] = b * stage[1] + alpha * stage[0];
    stage[2] = b * stage[2] + alpha * stage[1];
    stage[3] = b * stage[3] + alpha * stage[2];
    return stage[3];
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
    noiseFilter.SetCutoff(smoothedCutoff, kAudioTimeStep);
    return noiseFilter.Process(whiteNoise);
}

double NoiseChannel::ProcessWithoutGain(double whiteNoise) {
    noiseFilter.SetCoefficient(smoother.Process(target), kAudioTimeStep);
    return noiseFilter.Process(whiteNoise);
}

void NoiseChannel::Serialize(Serializer* archive) {
    smoother.Serialize(archive);
    noiseFilter.Serialize(archive);
    SerializeUnbounded(archive, target, 0.0);
}

// ---------------------------------------------------------------------------------------------------------------
// BiquadFilter
// ---------------------------------------------------------------------------------------------------------------

void BiquadFilter::Reset(double value) {
    for (int i = 0; i < 3; ++i) {
        x[i] = value;
        y[i] = value;
    }
}

// Cookbook low-pass: w = 2 pi f / fs, alpha = sin w / (2Q); b0..b2 stay undivided, a0 is applied per sample.
void BiquadFilter::Design(double cutoffHz, double q) {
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
    y[2] = out <= low ? low : (out >= high ? high : out);
    return y[2];
}
