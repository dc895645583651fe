// Writing music for the synthesiser: notes and chords parsed from short text lines, and an arrangement of parts
// (an instrument each, or drums) rendered into one buffer with a shared reverberation. One thread.
#pragma once

#include "synth_instruments.h"
#include "synth_reverb.h"
#include "synth_signal.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

struct ScoreNote {
    double beat = 0.0;  // start, in beats from the piece's start
    double beats = 1.0; // length
    double midi = 60.0; // pitch, MIDI note number
    float velocity = 0.8f;
};

// A line of notes played one after another from startBeat: tokens "<letter>[#|b]<octave>[:<beats>]" (C4 is
// middle C) or "r[:<beats>]" for a rest; a token without a length keeps the previous one. Every pitch is moved
// by transpose semitones.
std::vector<ScoreNote> ParseNotes(std::string_view text, double startBeat, float velocity, int transpose = 0);

struct ChordSpan {
    double beat = 0.0;
    double beats = 4.0;
    int root = 0;               // pitch class, 0 = C
    std::vector<int> intervals; // semitones above the root, the root (0) first
};

// Chords one after another from startBeat: tokens "<letter>[#|b][m|7|m7|maj7|dim|sus4]:<beats>", e.g.
// "C:4 Am:2 G7:2". Every root is moved by transpose semitones.
std::vector<ChordSpan> ParseChords(std::string_view text, double startBeat, int transpose = 0);

// The chord's tones from the lowest at or above low upward, count of them, wrapping into higher octaves.
std::vector<int> ChordTones(const ChordSpan& chord, int low, int count);

class Arrangement {
public:
    Arrangement(double beatsPerMinute, uint64_t seed) : beatSeconds(60.0 / beatsPerMinute), seed(seed) {}

    double BeatSeconds() const { return beatSeconds; }

    // A part plays one instrument at gain and sends reverbSend of itself to the shared reverberation.
    int AddPart(Instrument instrument, float gain, float reverbSend);
    int AddDrumPart(float gain, float reverbSend);

    void Add(int part, const ScoreNote& note);
    void Add(int part, const std::vector<ScoreNote>& notes);
    void AddDrum(int part, Drum drum, double beat, float velocity);
    // A drum line from a step pattern, one character per step ('X' accent, 'x' hit, 'o' soft, anything else a
    // rest), repeated times from startBeat.
    void AddPattern(int part, Drum drum, std::string_view pattern, double startBeat, double stepBeats, int times);

    // Every part rendered (start times and velocities gently humanised), with the reverberation of the sends
    // (reverb's room size, damping and wet level; the dry parts are mixed in at their gains).
    // The buffer runs on past the last note's end by the longest ring any voice can have, 16 s.
    Signal Render(const ReverbSettings& reverb) const;

private:
    struct DrumHit {
        double beat;
        Drum drum;
        float velocity;
    };
    struct Part {
        bool drums = false;
        Instrument instrument = Instrument::Piano;
        float gain = 1.0f;
        float reverbSend = 0.0f;
        std::vector<ScoreNote> notes;
        std::vector<DrumHit> hits;
    };

    double beatSeconds; // s
    uint64_t seed;
    std::vector<Part> parts;
};

// Accompaniment written from a chord line:
// Sustained chords of count tones from low upward.
void AddBlockChords(Arrangement* music, int part, const std::vector<ChordSpan>& chords, int low, int count,
                    float velocity);
// Broken chords: step beats apart, the pattern's digits index the chord's tones from low upward.
void AddArpeggio(Arrangement* music, int part, const std::vector<ChordSpan>& chords, int low, std::string_view pattern,
                 double stepBeats, float velocity);
// A bass line: the root on each beat given in the pattern ('R' root, 'F' fifth, 'O' octave, 'T' third, '.' rest),
// one character per stepBeats, held until the next step, in the octave from low.
void AddBassLine(Arrangement* music, int part, const std::vector<ChordSpan>& chords, int low, std::string_view pattern,
                 double stepBeats, float velocity);

} // namespace assetgen
