// Filters.
#include "synth_filters.h"

#include "synth_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

// Cutoffs are kept below the Nyquist limit so every design stays stable.
double Omega(double hz) {
    return 2.0 * std::numbers::pi * std::clamp(hz, 1.0, 0.49 * kSampleRate) / kSampleRate;
}

} // namespace

void OnePole::SetCutoff(double cutoffHz) {
    // A constant input's remaining distance shrinks by exp(-w) per sample, so the coefficient
    // stays between 0 and 1 and the state cannot overshoot.
    coefficient = static_cast<float>(1.0 - std::exp(-Omega(cutoffHz)));
}

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0(static_cast<float>(b0 / a0)), b1(static_cast<float>(b1 / a0)), b2(static_cast<float>(b2 / a0)),
      a1(static_cast<float>(a1 / a0)), a2(static_cast<float>(a2 / a0)) {}

// The cookbook designs, with w = 2π f / rate, c = cos w and α = sin w / 2Q.
Biquad Biquad::LowPass(double cutoffHz, double q) {
    const double w = Omega(cutoffHz), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    // At 0 Hz both coefficient sums are 2 - 2c, so the gain there is 1 whatever q is.
    return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
}

Biquad Biquad::HighPass(double cutoffHz, double q) {
    const double w = Omega(cutoffHz), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
}

Biquad Biquad::BandPass(double centreHz, double q) {
    const double w = Omega(centreHz), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return {alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha};
}

void StateVariableFilter::Set(double cutoffHz, double q) {
    // The tangent places the cutoff exactly despite the trapezoidal rule's frequency warping;
    // Omega's clamp holds its argument at or below 0.49π, short of the pole at π/2.
    g = static_cast<float>(std::tan(0.5 * Omega(cutoffHz)));
    k = static_cast<float>(1.0 / q);
    // These solve the feedback loop in advance, so Process needs no iteration. ic1 and ic2 are
    // left alone, which lets the cutoff move mid-note without a restart.
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

StateVariableFilter::Outputs StateVariableFilter::Process(float x) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    // The high output is what remains of the input, so low + k * band + high equals x.
    return {v2, v1, x - k * v1 - v2};
}

} // namespace assetgen
