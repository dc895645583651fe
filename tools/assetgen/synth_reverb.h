// A small room reverberation for the synthesiser: eight damped feedback combs in parallel feeding four
// all-passes in series (the classic Schroeder layout), mono, fixed delays so the result is the same on every run.
#pragma once

#include "synth_signal.h"

namespace assetgen {

struct ReverbSettings {
    float roomSize = 0.8f;    // comb feedback 0..1: longer tails as it nears 1
    float damping = 0.3f;     // 0..1: how fast the tail loses its highs
    float wet = 0.25f;        // level of the reverberation
    float dry = 1.0f;         // level of the signal itself
    double tailSeconds = 2.0; // silence appended so the tail can ring out
};

// Replaces signal by dry × signal + wet × its reverberation; the buffer grows by the tail.
void Reverberate(Signal* signal, const ReverbSettings& settings);

} // namespace assetgen
