// Note and chord text, arrangements and their rendering.
#include "synth_score.h"

#include "synth_random.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace assetgen {

namespace {

// The whitespace-separated tokens of text.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        // isspace is undefined for negative values, so each char goes through unsigned char first.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) == 0) {
            ++at;
        }
        if (at > start) {
            tokens.push_back(text.substr(start, at - start));
        }
    }
    return tokens;
}

// The pitch class of a letter and its accidental at text[*at], moving *at past them; -1 for no letter.
int PitchClass(std::string_view text, std::size_t* at) {
    // Semitones above C, indexed by the letter's distance from 'A', because octave numbers change
    // at C and not at A.
    static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    // Lower-case letters fail here too, so a rest's 'r' gives -1 and leaves *at where it was.
    if (*at >= text.size() || text[*at] < 'A' || text[*at] > 'G') {
        return -1;
    }
    int pitch = kLetters[text[*at] - 'A'];
    ++*at;
    // The accidental is taken before the caller reads the octave or chord quality: in "Bb7" the
    // 'b' turns 11 into 10 and "7" is left over.
    if (*at < text.size() && (text[*at] == '#' || text[*at] == 'b')) {
        pitch += text[*at] == '#' ? 1 : -1;
        ++*at;
    }
    return (pitch + 12) % 12;
}

// The length after a ':' in token, or fallback without one.
double Length(std::string_view token, double fallback) {
    const std::size_t colon = token.find(':');
    return colon == std::string_view::npos ? fallback
                                           : std::strtod(std::string(token.substr(colon + 1)).c_str(), nullptr);
}

} // namespace

std::vector<ScoreNote> ParseNotes(std::string_view text, double startBeat, float velocity, int transpose) {
    std::vector<ScoreNote> notes;
    double beat = startBeat;
    double beats = 1.0;
    for (const std::string_view token : Tokens(text)) {
        // A bare token takes over the previous length, a rest's included: "C4:2 D4 E4:1" gives
        // lengths 2, 2 and 1, starting 0, 2 and 4 beats after startBeat.
        beats = Length(token, beats);
        std::size_t at = 0;
        const int pitch = PitchClass(token, &at);
        if (pitch >= 0) {
            // atoi stops at the ':' of a length, so "4:2" reads as 4. MIDI octaves start at -1,
            // hence octave + 1: C4 is 12 × 5 + 0 = 60.
            const int octave = std::atoi(std::string(token.substr(at)).c_str());
            notes.push_back({beat, beats, static_cast<double>(12 * (octave + 1) + pitch + transpose), velocity});
        }
        // This stands outside the pitch test because a rest must move time on as well.
        beat += beats;
    }
    return notes;
}

std::vector<ChordSpan> ParseChords(std::string_view text, double startBeat, int transpose) {
    std::vector<ChordSpan> chords;
    double beat = startBeat;
    for (const std::string_view token : Tokens(text)) {
        std::size_t at = 0;
        const int root = PitchClass(token, &at);
        const std::string_view quality = token.substr(at, token.find(':') - at);
        ChordSpan chord;
        chord.beat = beat;
        // Unlike in ParseNotes, a missing length does not carry over; it is 4 beats whatever the
        // chord before had.
        chord.beats = Length(token, 4.0);
        // transpose % 12 lies in -11..11, and adding 12 keeps the sum from going negative before
        // the last remainder: G (7) moved by -9 gives 7 - 9 + 12 = 10, B flat.
        chord.root = (root + transpose % 12 + 12) % 12;
        if (quality == "m") {
            chord.intervals = {0, 3, 7};
        } else if (quality == "7") {
            chord.intervals = {0, 4, 7, 10};
        } else if (quality == "m7") {
            chord.intervals = {0, 3, 7, 10};
        } else if (quality == "maj7") {
            chord.intervals = {0, 4, 7, 11};
        } else if (quality == "dim") {
            chord.intervals = {0, 3, 6};
        } else if (quality == "sus4") {
            chord.intervals = {0, 5, 7};
        } else {
            // An empty quality and an unknown one both end up as a major triad.
            chord.intervals = {0, 4, 7};
        }
        chords.push_back(chord);
        beat += chord.beats;
    }
    return chords;
}

std::vector<int> ChordTones(const ChordSpan& chord, int low, int count) {
    std::vector<int> tones;
    // The search stops after five octaves, so it ends even when they hold fewer than count tones;
    // the result is then shorter than asked.
    for (int midi = low; static_cast<int>(tones.size()) < count && midi < low + 60; ++midi) {
        // The inner remainder is negative when midi lies below chord.root, hence the + 12. For A
        // minor (root 9) midi 48 gives 39 % 12 = 3, the minor third, so the lowest tone need not
        // be the root.
        const int interval = ((midi - chord.root) % 12 + 12) % 12;
        if (std::find(chord.intervals.begin(), chord.intervals.end(), interval) != chord.intervals.end()) {
            tones.push_back(midi);
        }
    }
    return tones;
}

int Arrangement::AddPart(Instrument instrument, float gain, float reverbSend) {
    Part part;
    part.instrument = instrument;
    part.gain = gain;
    part.reverbSend = reverbSend;
    parts.push_back(part);
    // The index is the part's handle in Add and AddDrum; it stays right because parts are appended
    // and not removed.
    return static_cast<int>(parts.size()) - 1;
}

int Arrangement::AddDrumPart(float gain, float reverbSend) {
    const int part = AddPart(Instrument::Piano, gain, reverbSend); // the instrument is not used
    parts.back().drums = true;
    return part;
}

void Arrangement::Add(int part, const ScoreNote& note) {
    parts[static_cast<std::size_t>(part)].notes.push_back(note);
}

void Arrangement::Add(int part, const std::vector<ScoreNote>& notes) {
    std::vector<ScoreNote>& target = parts[static_cast<std::size_t>(part)].notes;
    target.insert(target.end(), notes.begin(), notes.end());
}

void Arrangement::AddDrum(int part, Drum drum, double beat, float velocity) {
    parts[static_cast<std::size_t>(part)].hits.push_back({beat, drum, velocity});
}

void Arrangement::AddPattern(int part, Drum drum, std::string_view pattern, double startBeat, double stepBeats,
                             int times) {
    for (int repeat = 0; repeat < times; ++repeat) {
        for (std::size_t step = 0; step < pattern.size(); ++step) {
            const char c = pattern[step];
            const float velocity = c == 'X' ? 1.0f : c == 'x' ? 0.75f : c == 'o' ? 0.4f : 0.0f;
            if (velocity > 0.0f) {
                // The beat comes from the total step count instead of a running sum, so rounding
                // errors do not build up: with 16 steps of 0.25, step 4 of the second round falls
                // 20 × 0.25 = 5 beats after startBeat.
                const double beat = startBeat + (static_cast<double>(repeat * pattern.size() + step)) * stepBeats;
                AddDrum(part, drum, beat, velocity);
            }
        }
    }
}

Signal Arrangement::Render(const ReverbSettings& reverb) const {
    // Buffers are sized once for the whole piece (the last note's start plus the longest voice's ring) and the
    // part buffer is reused, so rendering never grows a buffer note by note.
    double lastBeat = 0.0;
    for (const Part& part : parts) {
        for (const ScoreNote& note : part.notes) {
            lastBeat = std::max(lastBeat, note.beat + note.beats);
        }
        for (const DrumHit& hit : part.hits) {
            lastBeat = std::max(lastBeat, hit.beat);
        }
    }
    constexpr double kLongestRing = 16.0; // s: a low bell's ring, the longest of the voices
    const int length = Samples(lastBeat * beatSeconds + kLongestRing);
    Signal dry;
    Signal send;
    Signal voice;
    dry.Reserve(length);
    send.Reserve(length);
    // Seeded anew in each call and drawn from in the order of parts, notes and hits, so inserting
    // a note changes the variation of what follows it.
    SynthRandom random(seed);
    for (const Part& part : parts) {
        voice.samples.assign(static_cast<std::size_t>(length), 0.0f);
        // Start times move by up to ±4 ms and velocities by up to ±6 %, as a player's would.
        const auto humanise = [&](double beat, float velocity, int* offset, float* level) {
            *offset = std::max(0, Samples(beat * beatSeconds + 0.004 * random.Bipolar()));
            *level = std::clamp(velocity * (1.0f + 0.06f * random.Bipolar()), 0.0f, 1.0f);
        };
        for (const ScoreNote& note : part.notes) {
            int offset = 0;
            float level = 0.0f;
            // A note on beat 0 could be moved to -4 ms, about -176 samples; humanise holds it at
            // 0, while later notes may start early.
            humanise(note.beat, note.velocity, &offset, &level);
            // A note is held for 95 % of its written length, so it lets go before the next one: a
            // beat at 120 beats per minute gives 0.475 s.
            const NoteSpec spec{MidiToHz(note.midi), note.beats * beatSeconds * 0.95, level, random.Next()};
            PlayNote(part.instrument, spec, &voice, offset);
        }
        for (const DrumHit& hit : part.hits) {
            int offset = 0;
            float level = 0.0f;
            humanise(hit.beat, hit.velocity, &offset, &level);
            PlayDrum(hit.drum, level, random.Next(), &voice, offset);
        }
        MixInto(&dry, voice, 0, part.gain);
        if (part.reverbSend > 0.0f) {
            // The send carries the part's gain as well, so turning a part down lowers its
            // reverberation in step: gain 0.5 and send 0.4 make 0.2.
            MixInto(&send, voice, 0, part.gain * part.reverbSend);
        }
    }
    ReverbSettings wetOnly = reverb;
    // The parts are already mixed into dry, so any dry level here would add the sends a second
    // time.
    wetOnly.dry = 0.0f;
    wetOnly.tailSeconds = 0.0; // the buffers already leave room for it
    Reverberate(&send, wetOnly);
    MixInto(&dry, send, 0);
    return dry;
}

void AddBlockChords(Arrangement* music, int part, const std::vector<ChordSpan>& chords, int low, int count,
                    float velocity) {
    for (const ChordSpan& chord : chords) {
        for (const int midi : ChordTones(chord, low, count)) {
            music->Add(part, ScoreNote{chord.beat, chord.beats, static_cast<double>(midi), velocity});
        }
    }
}

void AddArpeggio(Arrangement* music, int part, const std::vector<ChordSpan>& chords, int low, std::string_view pattern,
                 double stepBeats, float velocity) {
    for (const ChordSpan& chord : chords) {
        // Eight tones cover the digits '0' to '7'. Chords from ParseChords have at least three
        // intervals, so the five octaves searched hold 15 tones or more and each digit finds one.
        const std::vector<int> tones = ChordTones(chord, low, 8);
        // Adding 0.5 rounds to the nearest, so a quotient just under 12 is not cut to 11.
        const int steps = static_cast<int>(chord.beats / stepBeats + 0.5);
        for (int step = 0; step < steps; ++step) {
            const char c = pattern[static_cast<std::size_t>(step) % pattern.size()];
            if (c < '0' || c > '7') {
                continue;
            }
            const int midi = tones[static_cast<std::size_t>(c - '0')];
            // Each tone rings on for two steps, as a held-down broken chord does.
            music->Add(part, ScoreNote{chord.beat + step * stepBeats, 2.0 * stepBeats, static_cast<double>(midi),
                                       velocity * (step == 0 ? 1.0f : 0.85f)});
        }
    }
}

void AddBassLine(Arrangement* music, int part, const std::vector<ChordSpan>& chords, int low, std::string_view pattern,
                 double stepBeats, float velocity) {
    for (const ChordSpan& chord : chords) {
        // The chord's root within the twelve semitones from low up: low 28 and root 0 give 28 + 8
        // = 36.
        const int root = low + ((chord.root - low) % 12 + 12) % 12;
        const int third = root + (chord.intervals.size() > 1 ? chord.intervals[1] : 4);
        const int steps = static_cast<int>(chord.beats / stepBeats + 0.5);
        for (int step = 0; step < steps;) {
            const char c = pattern[static_cast<std::size_t>(step) % pattern.size()];
            int length = 1;
            // Dots after a note lengthen it: "R..F" holds the root for three steps and the fifth
            // for one. The run ends with the chord, so no note is held into the next one.
            while (step + length < steps && pattern[static_cast<std::size_t>(step + length) % pattern.size()] == '.') {
                ++length;
            }
            const int midi = c == 'F' ? root + 7 : c == 'O' ? root + 12 : c == 'T' ? third : root;
            // A dot gets this far just at the start of a chord, where there is no note to
            // lengthen; that stretch stays silent.
            if (c != '.') {
                music->Add(part, ScoreNote{chord.beat + step * stepBeats, length * stepBeats, static_cast<double>(midi),
                                           velocity});
            }
            step += length;
        }
    }
}

} // namespace assetgen
