// Amplitude and control envelopes of the synthesiser, evaluated at a time in seconds from the note's start.
#pragma once

namespace assetgen {

// Attack, decay to the sustain level while the note is held, release after it.
struct Adsr {
    float attack = 0.01f; // s
    float decay = 0.1f;   // s
    float sustain = 0.7f; // level 0..1
    float release = 0.2f; // s

    float At(double t, double holdSeconds) const;
    double Length(double holdSeconds) const { return holdSeconds + release; } // s until silent
};

// A linear rise over attack seconds followed by an exponential fall with the time constant decay.
float Strike(double t, double attack, double decay);

// Strike's shape sample by sample at the synthesiser's rate: the fall is a running product, so a voice pays no
// exponential per sample.
class StrikeEnvelope {
public:
    StrikeEnvelope(double attackSeconds, double decaySeconds);
    float Next();

private:
    int attackSamples;
    int at = 0;
    double level = 1.0;
    double factor; // per sample
};

} // namespace assetgen
