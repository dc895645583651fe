// Mono sample buffers of the sound synthesiser and the operations on whole buffers: mixing, normalising, edge
// fades, DC removal, the cutting of seamless loops and the conversion to 16-bit samples. One thread per buffer.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100; // Hz, the rate of every sound the game loads

// Whole samples in a span of seconds (rounded to the nearest).
int Samples(double seconds);

// A mono buffer of float samples, full scale ±1.
struct Signal {
    Signal() = default;
    explicit Signal(double seconds) : samples(static_cast<std::size_t>(Samples(seconds))) {}

    int Size() const { return static_cast<int>(samples.size()); }
    // Grows the buffer with silence to hold at least count samples.
    void Reserve(int count);

    std::vector<float> samples;
};

// Adds source × gain into target from sample offset on (offsets before 0 drop the leading samples); the target
// grows to fit.
void MixInto(Signal* target, const Signal& source, int offset, float gain = 1.0f);

// Scales the buffer so that its largest magnitude is peak; silence stays silent.
void Normalize(Signal* signal, float peak);

// Removes the DC component and sub-audible drift with a second-order high-pass at cutoffHz.
void HighPass(Signal* signal, double cutoffHz);

// Linear fades over the first inSeconds and the last outSeconds, so a one-shot starts and ends at rest.
void FadeEdges(Signal* signal, double inSeconds, double outSeconds);

// Loops. A loop's last sample must lead into its first as any sample leads into the next.
// CrossfadeLoop keeps the first length samples of a signal that runs on past them by at least crossfade samples:
// the head is faded (equal power, for uncorrelated beds of noise) into what followed the end, so the first sample
// of the loop is the one that came after its last.
void CrossfadeLoop(Signal* signal, int length, int crossfade);
// WrapLoop folds everything past length back onto the start (a circular render): sounds placed in [0, length)
// whose tails ring past the end are heard again at the start, as if the loop had been playing before.
void WrapLoop(Signal* signal, int length);
// Removes the mean of a loop and rotates it to start at the upward zero crossing nearest its start.
void SettleLoop(Signal* signal);

// 16-bit samples, rounded; values beyond full scale are clamped (normalised buffers have none).
std::vector<int16_t> ToPcm16(const Signal& signal);

} // namespace assetgen
