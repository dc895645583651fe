// The synthesiser's instruments: pitched voices (plucked and struck strings, bells, sustained pads, bass, wind,
// brass, organ, reed) and a drum kit, each rendered note by note into a buffer. One thread per buffer.
#pragma once

#include "synth_signal.h"

#include <cstdint>

namespace assetgen {

enum class Instrument {
    Pluck,   // plucked string (a delay line fed back through a smoothing filter)
    Piano,   // struck tine: two-operator FM with a falling brightness
    Bell,    // inharmonic FM bell with a long ring
    Pad,     // three detuned saws through a low-pass, slow swell
    Bass,    // saw and sub-octave sine with a closing filter
    Flute,   // near-sine with breath noise and delayed vibrato
    Brass,   // saw whose filter opens with the attack
    Organ,   // drawbar organ: a few sine partials with a key click
    Reed,    // two detuned narrow pulses (accordion-like)
    Marimba, // wooden bar: sine with a fast-decaying fourth partial
};

struct NoteSpec {
    double frequencyHz = 440.0;
    double holdSeconds = 0.5; // time the key is held; the release follows
    float velocity = 0.8f;    // 0..1
    uint64_t seed = 1;        // for the voices that use noise
};

// Adds one note into out from sample offset on; the buffer grows to hold the note's release.
void PlayNote(Instrument instrument, const NoteSpec& note, Signal* out, int offset);

enum class Drum { Kick, Snare, ClosedHat, Clap, Tom, Crash, Shaker };

// Adds one drum hit (velocity 0..1) into out from sample offset on.
void PlayDrum(Drum drum, float velocity, uint64_t seed, Signal* out, int offset);

// Frequency of a MIDI note number (69 = A 440 Hz).
double MidiToHz(double midi);

} // namespace assetgen
