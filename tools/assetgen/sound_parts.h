// Building blocks shared by the game's sound recipes: struck objects from their modes, swept noise, electrical hum
// and the finishing of one-shots. One thread.
#pragma once

#include "synth_signal.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

// One resonance of a struck object.
struct Mode {
    double frequencyHz;
    double decaySeconds; // time constant of the exponential fall
    float level;
};

// A struck object: its modes ringing from one hit, plus a contact click of noise lasting clickSeconds.
Signal StruckObject(const std::vector<Mode>& modes, double clickSeconds, float clickLevel, uint64_t seed);

// White noise through a band-pass whose centre follows centreHz(t) (re-tuned every few samples), shaped by
// level(t); seconds long.
Signal SweptNoise(double seconds, uint64_t seed, double q, const std::function<double(double)>& centreHz,
                  const std::function<float(double)>& level);

// Mains hum: the first harmonics of a fundamental that follows frequencyHz(t), shaped by level(t), with a buzz
// of the odd harmonics.
Signal Hum(double seconds, const std::function<double(double)>& frequencyHz, const std::function<float(double)>& level);

inline constexpr float kOneShotPeak = 0.89f; // about -1 dB full scale

// A one-shot made ready for the game: sub-audible drift removed, a short fade at each end and peak level peak.
void FinishOneShot(Signal* signal, float peak);

// A loop of length samples from a continuous bed that runs on crossfade samples past the end (cut with a
// crossfade) and events placed inside the loop whose tails may ring past it (wrapped round to the start); the
// sum is freed of DC, started at a zero crossing and brought to peak level peak.
Signal SeamlessLoop(Signal bed, Signal events, int length, int crossfade, float peak);

} // namespace assetgen
