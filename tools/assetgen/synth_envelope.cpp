// Envelopes.
#include "synth_envelope.h"

#include "synth_signal.h"

#include <cmath>

namespace assetgen {

// Computes note levels in two ways. Adsr::At and Strike work from the time alone and may be asked
// in any order, while StrikeEnvelope counts its own samples, so Next must run exactly once per
// sample from the note's start.
float Adsr::At(double t, double holdSeconds) const {
    const auto gate = [this](double u) {
        if (u < attack) {
            return static_cast<float>(u / attack);
        }
        if (u < attack + decay) {
            return static_cast<float>(1.0 - (1.0 - sustain) * (u - attack) / decay);
        }
        return sustain;
    };
    if (t < 0.0) {
        return 0.0f;
    }
    if (t < holdSeconds) {
        return gate(t);
    }
    const double released = (t - holdSeconds) / release;
    // The fall starts from the level reached at holdSeconds, not from sustain: with attack 0.01
    // and a hold of 0.005 it starts at 0.5, so an early release makes no jump.
    return released >= 1.0 ? 0.0f : gate(holdSeconds) * static_cast<float>(1.0 - released);
}

float Strike(double t, double attack, double decay) {
    if (t < 0.0) {
        return 0.0f;
    }
    if (t < attack) {
        return static_cast<float>(t / attack);
    }
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

StrikeEnvelope::StrikeEnvelope(double attackSeconds, double decaySeconds)
    : attackSamples(Samples(attackSeconds)), factor(std::exp(-1.0 / (decaySeconds * kSampleRate))) {}

float StrikeEnvelope::Next() {
    if (at < attackSamples) {
        return static_cast<float>(at++) / static_cast<float>(attackSamples);
    }
    const double value = level;
    level *= factor;
    return static_cast<float>(value);
}

} // namespace assetgen
