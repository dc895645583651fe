// Whole-buffer operations of the sound synthesiser.
#include "synth_signal.h"

#include "synth_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

// A negative span gives a negative count; 0.004 s is 176.4 and so 176 samples.
int Samples(double seconds) {
    return static_cast<int>(std::lround(seconds * kSampleRate));
}

void Signal::Reserve(int count) {
    if (count > Size()) {
        samples.resize(static_cast<std::size_t>(count), 0.0f);
    }
}

void MixInto(Signal* target, const Signal& source, int offset, float gain) {
    // A negative offset puts the source's start before the target's: at -100, source sample 100
    // lands on target sample 0.
    const int first = std::max(0, -offset);
    if (first >= source.Size()) {
        return;
    }
    target->Reserve(offset + source.Size());
    float* out = target->samples.data() + offset;
    for (int i = first; i < source.Size(); ++i) {
        out[i] += gain * source.samples[static_cast<std::size_t>(i)];
    }
}

void Normalize(Signal* signal, float peak) {
    float largest = 0.0f;
    for (const float s : signal->samples) {
        largest = std::max(largest, std::abs(s));
    }
    // An empty or silent buffer has no peak to scale, and the division below would be by zero.
    if (largest <= 0.0f) {
        return;
    }
    const float scale = peak / largest;
    for (float& s : signal->samples) {
        s *= scale;
    }
}

void HighPass(Signal* signal, double cutoffHz) {
    Biquad filter = Biquad::HighPass(cutoffHz, std::numbers::sqrt2 / 2.0);
    for (float& s : signal->samples) {
        s = filter.Process(s);
    }
}

void FadeEdges(Signal* signal, double inSeconds, double outSeconds) {
    const int size = signal->Size();
    // Fading at least one sample brings the ends to exactly 0 even for a span of zero and keeps
    // the divisor above 0; the upper bound keeps a short sound in range.
    const int in = std::min(size, std::max(1, Samples(inSeconds)));
    const int out = std::min(size, std::max(1, Samples(outSeconds)));
    for (int i = 0; i < in; ++i) {
        signal->samples[static_cast<std::size_t>(i)] *= static_cast<float>(i) / in;
    }
    for (int i = 0; i < out; ++i) {
        signal->samples[static_cast<std::size_t>(size - 1 - i)] *= static_cast<float>(i) / out;
    }
}

void CrossfadeLoop(Signal* signal, int length, int crossfade) {
    signal->Reserve(length + crossfade);
    std::vector<float>& s = signal->samples;
    for (int i = 0; i < crossfade; ++i) {
        // sin² + cos² = 1 holds the power of unrelated sounds steady. The angle runs from near 0
        // to near 90 degrees, so the loop opens almost wholly with what followed its end and turns
        // into its own head.
        const double angle = 0.5 * std::numbers::pi * (i + 0.5) / crossfade;
        const auto head = static_cast<std::size_t>(i);
        s[head] = static_cast<float>(s[head] * std::sin(angle) + s[head + length] * std::cos(angle));
    }
    s.resize(static_cast<std::size_t>(length));
}

void WrapLoop(Signal* signal, int length) {
    std::vector<float>& s = signal->samples;
    s.resize(std::max(s.size(), static_cast<std::size_t>(length)), 0.0f);
    for (std::size_t i = static_cast<std::size_t>(length); i < s.size(); ++i) {
        // The remainder folds in as many rounds as needed: with length 100, sample 250 is added to
        // sample 50. Reads lie at or past length and writes before it, so nothing is folded twice.
        s[i % static_cast<std::size_t>(length)] += s[i];
    }
    s.resize(static_cast<std::size_t>(length));
}

void SettleLoop(Signal* signal) {
    std::vector<float>& s = signal->samples;
    if (s.empty()) {
        return;
    }
    double sum = 0.0;
    for (const float v : s) {
        sum += v;
    }
    // The mean has to go before the search: a loop lying wholly above zero would have no crossing
    // to start from.
    const auto mean = static_cast<float>(sum / static_cast<double>(s.size()));
    for (float& v : s) {
        v -= mean;
    }
    // The nearest sample, looking both ways round the loop, that follows a step from below zero to zero or above.
    const std::size_t n = s.size();
    for (std::size_t distance = 0; distance < n / 2; ++distance) {
        for (const std::size_t start : {distance, n - distance}) {
            const std::size_t at = start % n;
            if (s[(at + n - 1) % n] < 0.0f && s[at] >= 0.0f) {
                // Rotation keeps the order round the loop, so the join between end and start is
                // just another pair of neighbours.
                std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), s.end());
                return;
            }
        }
    }
}

std::vector<int16_t> ToPcm16(const Signal& signal) {
    std::vector<int16_t> pcm(signal.samples.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const long value = std::lround(static_cast<double>(signal.samples[i]) * 32767.0);
        // Clamping before the narrowing keeps an overshoot from wrapping to the other sign: 1.2
        // gives 39320 and is stored as 32767.
        pcm[i] = static_cast<int16_t>(std::clamp(value, -32767L, 32767L));
    }
    return pcm;
}

} // namespace assetgen
