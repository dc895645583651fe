// Filters of the synthesiser, one sample per call: a one-pole smoother, biquad sections with fixed settings and a
// state-variable filter whose cutoff may move every sample. One thread per filter.
#pragma once

namespace assetgen {

// One-pole low-pass.
class OnePole {
public:
    OnePole() = default;
    explicit OnePole(double cutoffHz) { SetCutoff(cutoffHz); }
    void SetCutoff(double cutoffHz);
    float LowPass(float x) { return state += coefficient * (x - state); }

private:
    float coefficient = 1.0f;
    float state = 0.0f;
};

// A second-order section with the usual audio-cookbook designs, run in transposed direct form II.
class Biquad {
public:
    Biquad() = default; // passes the signal through
    static Biquad LowPass(double cutoffHz, double q);
    static Biquad HighPass(double cutoffHz, double q);
    static Biquad BandPass(double centreHz, double q); // 0 dB at the centre

    float Process(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

private:
    // The section b0 + b1 z⁻¹ + b2 z⁻² over a0 + a1 z⁻¹ + a2 z⁻², normalised by a0.
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
};

// State-variable filter in trapezoidal form: stable while its cutoff sweeps.
class StateVariableFilter {
public:
    struct Outputs {
        float low;
        float band;
        float high;
    };
    void Set(double cutoffHz, double q);
    Outputs Process(float x);

private:
    float g = 0.0f, k = 1.0f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
};

} // namespace assetgen
