// Shared building blocks of the sound recipes.
#include "sound_parts.h"

#include "synth_envelope.h"
#include "synth_filters.h"
#include "synth_oscillators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr int kRetuneSamples = 16; // a moving filter is re-tuned this often

} // namespace

// Adds one decaying sine per mode, then a burst of softened noise over the start. The seed fixes
// the noise, so equal arguments give equal samples.
Signal StruckObject(const std::vector<Mode>& modes, double clickSeconds, float clickLevel, uint64_t seed) {
    double longest = clickSeconds;
    for (const Mode& mode : modes) {
        // After six time constants a mode has fallen to about 0.25 % of its level, so it can end
        // there: a decay of 0.012 s needs 0.072 s.
        longest = std::max(longest, 6.0 * mode.decaySeconds);
    }
    Signal out(longest);
    for (const Mode& mode : modes) {
        // Close to half the sample rate and above, a sine can no longer be represented and would
        // fold back as a wrong pitch.
        if (mode.frequencyHz >= 0.45 * kSampleRate) {
            continue;
        }
        Oscillator tone(mode.frequencyHz);
        StrikeEnvelope envelope(0.0003, mode.decaySeconds);
        const int count = std::min(out.Size(), Samples(6.0 * mode.decaySeconds));
        for (int i = 0; i < count; ++i) {
            out.samples[static_cast<std::size_t>(i)] += mode.level * tone.Sine() * envelope.Next();
        }
    }
    WhiteNoise noise(seed);
    OnePole soften(9000.0);
    const int clickCount = std::min(out.Size(), Samples(clickSeconds));
    for (int i = 0; i < clickCount; ++i) {
        // Squared below, so the click drops quickly and runs out near zero: halfway through it is
        // at a quarter.
        const float fall = 1.0f - static_cast<float>(i) / clickCount;
        out.samples[static_cast<std::size_t>(i)] += clickLevel * soften.LowPass(noise.Next()) * fall * fall;
    }
    return out;
}

Signal SweptNoise(double seconds, uint64_t seed, double q, const std::function<double(double)>& centreHz,
                  const std::function<float(double)>& level) {
    Signal out(seconds);
    WhiteNoise noise(seed);
    StateVariableFilter filter;
    for (int i = 0; i < out.Size(); ++i) {
        const double t = i / double(kSampleRate);
        // True for sample 0 as well, so the filter is tuned before its first use. The level is
        // still evaluated for every sample.
        if (i % kRetuneSamples == 0) {
            filter.Set(centreHz(t), q);
        }
        out.samples[static_cast<std::size_t>(i)] = filter.Process(noise.Next()).band * level(t);
    }
    return out;
}

Signal Hum(double seconds, const std::function<double(double)>& frequencyHz,
           const std::function<float(double)>& level) {
    constexpr float kHarmonics[6] = {1.0f, 0.6f, 0.45f, 0.25f, 0.2f, 0.12f};
    Signal out(seconds);
    double phase = 0.0;
    for (int i = 0; i < out.Size(); ++i) {
        const double t = i / double(kSampleRate);
        float value = 0.0f;
        for (int h = 0; h < 6; ++h) {
            value += kHarmonics[h] * SineOfCycles((h + 1) * phase);
        }
        out.samples[static_cast<std::size_t>(i)] = 0.3f * value * level(t);
        // Summing up phase keeps the wave continuous while the frequency changes; computing it
        // from frequency times t would jump.
        phase += frequencyHz(t) / kSampleRate;
        // Phase counts cycles, and each harmonic is a whole multiple of it, so dropping one full
        // cycle is inaudible.
        if (phase >= 1.0) {
            phase -= 1.0;
        }
    }
    return out;
}

// Normalising comes last because the filter and the fades both change the peak.
void FinishOneShot(Signal* signal, float peak) {
    HighPass(signal, 25.0);
    FadeEdges(signal, 0.0005, 0.01);
    Normalize(signal, peak);
}

// Both parts are filtered before they are looped, since a filter started afresh at sample 0 would
// disturb the seam. The peak is set on the finished sum.
Signal SeamlessLoop(Signal bed, Signal events, int length, int crossfade, float peak) {
    HighPass(&bed, 30.0);
    CrossfadeLoop(&bed, length, crossfade);
    HighPass(&events, 30.0);
    WrapLoop(&events, length);
    MixInto(&bed, events, 0);
    SettleLoop(&bed);
    Normalize(&bed, peak);
    return bed;
}

} // namespace assetgen
