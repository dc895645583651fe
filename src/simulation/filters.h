// Audio-rate filters shared by the sound sources: cascaded one-pole low-pass and high-pass, a windowed biquad
// low-pass and a filtered-noise layer. Plain values owned by one user; stepped on the simulation thread once per
// audio sample.
#pragma once

#include <cmath>
#include <limits>

class Serializer;

constexpr double kAudioSampleRate = 44100.0;        // Hz
constexpr double kAudioTimeStep = 1.0 / 44100.0;    // s
constexpr double kTwoPiLowPass = 6.28318530718;     // the low-pass cascade is tuned with this rounding of 2 pi

// Four cascaded one-pole low-pass stages sharing one coefficient. Stage 4 is the output.
struct OnePoleFilter {
    // alpha = dt / (1/(2 pi f) + dt); f = 0 holds the stages still. The level gain is recomputed only when f
    // changes, because noise sources retune every sample.
    void SetCutoff(double cutoffHz, double dt);
    void SetCutoff(double cutoffHz) { SetCutoff(cutoffHz, kAudioTimeStep); }
    // Sets alpha alone, leaving cutoff and gain as they were: for filters whose gain nobody reads.
    void SetCoefficient(double cutoffHz, double dt);
    // Advances the four stages; returns stage 4.
    double Process(double x);
    double Output() const { return stage[3]; }
    // Saves the four stages only; the coefficient is set again by the owner.
    void Serialize(Serializer* archive);

    double stage[4] = {};
    double alpha = 0.0;
    double cutoff = 0.0; // Hz, for which gain was last computed
    double gain = 0.0;   // (0.577171 / (0.00561 sqrt(cutoff)))^2, level normalisation of noise sources
    double gainRoot = 0.0; // 0.577171 / (0.00561 sqrt(cutoff)), the square root of gain, kept for sources that
                           // scale by it (the root of a rounded square gives back the same double)
};

// Four cascaded one-pole high-pass stages. Stage 4 is the output.
struct HighPassFilter4 {
    // a = RC / (RC + 1/44100), RC = 1/(2 pi f); f = 0 gives a = 0.
    void SetCutoff(double cutoffHz);
    // Returns stage 4.
    double Process(double x);
    double Output() const { return stage[3]; }
    void Serialize(Serializer* archive);

    double previousInput = 0.0;
    double stage[4] = {};
    double coefficient = 0.0;
};

// White noise through a low-pass whose cutoff follows a smoothed target.
struct NoiseChannel {
    NoiseChannel();
    void SetTarget(double cutoffHz) { target = cutoffHz; }
    // One audio sample: smooths the target, retunes the noise filter to it and filters `whiteNoise`. Returns the
    // noise filter's output; users also read its stages and gain.
    double Process(double whiteNoise);
    // The same sample for users that read only the stages: the noise filter's gain (and the cutoff it was
    // computed for) are left as they were, saving its square root and division.
    double ProcessWithoutGain(double whiteNoise);
    void Serialize(Serializer* archive);

    OnePoleFilter smoother;    // 1000 Hz, smooths the target
    OnePoleFilter noiseFilter; // cutoff = smoothed target, every sample
    double target = 0.0;       // Hz
    // Smoothed cutoff (Hz) Process last tuned the noise filter to, coefficient and gain; NaN: none. A steady
    // target settles the smoothed cutoff, and retuning to the same cutoff changes nothing, so it is skipped.
    double tunedCutoff = std::numeric_limits<double>::quiet_NaN();
};

// Second-order low-pass whose output is held within +-window of a reference.
struct BiquadFilter {
    // Sets all six history values to x.
    void Reset(double x);
    // Low-pass design for cutoff f (Hz) and quality Q.
    void Design(double cutoffHz, double q);
    // Returns y[n], clamped to [reference - window, reference + window].
    double Process(double x, double reference);
    double Output() const { return y[2]; }

    double reciprocalA0 = 0.0; // 1 / (1 + alpha)
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double sampleRate = kAudioSampleRate; // Hz
    double window = 100.0;
    double x[3] = {}; // x[n-2], x[n-1], x[n]
    double y[3] = {}; // y[n-2], y[n-1], y[n]
};

// The per-sample calls of the noise layers are inline: the engine runs eight noise channels a sample, and their
// filter chains, laid side by side, overlap.
inline void OnePoleFilter::SetCoefficient(double cutoffHz, double dt) {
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

inline double OnePoleFilter::Process(double x) {
    const double b = 1.0 - alpha;
    stage[0] = b * stage[0] + alpha * x;
    stage[1] = b * stage[1] + alpha * stage[0];
    stage[2] = b * stage[2] + alpha * stage[1];
    stage[3] = b * stage[3] + alpha * stage[2];
    return stage[3];
}

inline double NoiseChannel::ProcessWithoutGain(double whiteNoise) {
    noiseFilter.SetCoefficient(smoother.Process(target), kAudioTimeStep);
    tunedCutoff = std::numeric_limits<double>::quiet_NaN(); // the gain was not retuned with the coefficient
    return noiseFilter.Process(whiteNoise);
}
