// The event music the town plays while something is on, each a loop: the bandstand concert (a march-like tune
// in two strains), the New Year's song (the traditional farewell melody, verse and chorus) and the sports
// ground (stadium organ, drums and the crowd). Loops are rendered in a circle, so the notes ringing past the end
// sound again at the start and the joint cannot be heard.
#include "sound_parts.h"
#include "sound_recipes.h"
#include "synth_score.h"

#include <cmath>
#include <string>
#include <utility>

namespace assetgen {

namespace {

constexpr float kMusicPeak = 0.8f;

// The rendered arrangement as a loop of beats beats.
Signal MusicLoop(const Arrangement& music, double beats, const ReverbSettings& reverb) {
    return SeamlessLoop(Signal(), music.Render(reverb), Samples(beats * music.BeatSeconds()), 0, kMusicPeak);
}

} // namespace

Signal ConcertLoop() {
    // Bandstand music in G: first strain on the cornet, second on the flute with the cornet answering; the band
    // plays oom-pah under both.
    constexpr int kKey = 7; // written in C, sounding in G
    Arrangement music(116.0, 400);
    const int cornet = music.AddPart(Instrument::Brass, 1.4f, 0.25f);
    const int flute = music.AddPart(Instrument::Flute, 1.0f, 0.3f);
    const int accordion = music.AddPart(Instrument::Reed, 0.35f, 0.2f);
    const int tuba = music.AddPart(Instrument::Bass, 0.7f, 0.1f);
    const int drums = music.AddDrumPart(0.5f, 0.15f);

    music.Add(cornet, ParseNotes("E4:.5 G4 C5:1 E5 C5 D5:1.5 B4:.5 G4:1 F4 E4:.5 F4 G4 A4 G4:1 E4 C5:2 Bb4:1 G4 "
                                 "A4:.5 C5 F5:1 E5:.5 D5 C5:1 E5 G4 C5 E5 D5:.5 E5 F5 D5 B4:1 G4 C5:3 r:1",
                                 0.0, 0.8f, kKey));
    music.Add(flute, ParseNotes("A5:1 C6 E6:1.5 D6:.5 B5:1 G5 E5:2 F5:.5 A5 C6 F6 E6:1 C6 G5:3 E5:1 "
                                "F5:.5 A5 D6:1 F6 D6 G6 F6 D6 B5 C6 E6 G6 E6 D6:2 G5:2",
                                32.0, 0.75f, kKey - 12));
    music.Add(cornet, ParseNotes("r:5 G4:.5 A4 B4:2 r:5 E4:.5 F4 G4:2 r:5 A4:.5 B4 C5:2 r:8", 32.0, 0.5f, kKey));

    const auto chords =
        ParseChords("C:4 G7:4 C:4 C7:4 F:4 C:4 G7:4 C:4 Am:4 Em:4 F:4 C:4 Dm:4 G7:4 C:4 G7:4", 0.0, kKey);
    AddBassLine(&music, tuba, chords, 36, "R.F.", 1.0, 0.85f);
    AddArpeggio(&music, accordion, chords, 60, ".0.1", 1.0, 0.6f); // the "pah" on the off-beats
    AddArpeggio(&music, accordion, chords, 60, ".2.2", 1.0, 0.5f);
    music.AddPattern(drums, Drum::Kick, "x...x...", 0.0, 0.5, 16);
    music.AddPattern(drums, Drum::Snare, "..o...o.", 0.0, 0.5, 16);
    music.AddPattern(drums, Drum::ClosedHat, "..x...x.", 0.0, 0.5, 16);
    music.AddDrum(drums, Drum::Crash, 0.0, 0.5f);
    music.AddDrum(drums, Drum::Crash, 32.0, 0.5f);
    return MusicLoop(music, 64.0, {.roomSize = 0.8f, .damping = 0.4f, .wet = 0.3f});
}

Signal NewYearLoop() {
    // The old farewell song in F at a swaying pace: the verse on the accordion over strings, the chorus on the
    // brass with the flute an octave above and bells; the verse's pick-up closes the loop.
    constexpr int kKey = 5;
    Arrangement music(76.0, 410);
    const int accordion = music.AddPart(Instrument::Reed, 0.8f, 0.3f);
    const int brass = music.AddPart(Instrument::Brass, 1.3f, 0.3f);
    const int flute = music.AddPart(Instrument::Flute, 0.5f, 0.35f);
    const int bells = music.AddPart(Instrument::Bell, 0.25f, 0.4f);
    const int strings = music.AddPart(Instrument::Pad, 0.3f, 0.4f);
    const int bass = music.AddPart(Instrument::Bass, 0.6f, 0.1f);
    const int drums = music.AddDrumPart(0.35f, 0.2f);

    const char* verse = "C5:1.5 C5:.5 C5:1 E5 D5:1.5 C5:.5 D5:1 E5 C5:1.5 C5:.5 E5:1 G5 A5:3 A5:1 "
                        "G5:1.5 E5:.5 E5:1 C5 D5:1.5 C5:.5 D5:1 E5 C5:1.5 A4:.5 A4:1 G4 C5:3";
    const char* chorus = "A5:1 G5:1.5 E5:.5 E5:1 C5 D5:1.5 C5:.5 D5:1 A5 G5:1.5 E5:.5 E5:1 G5 A5:3 C6:1 "
                         "G5:1.5 E5:.5 E5:1 C5 D5:1.5 C5:.5 D5:1 E5 C5:1.5 A4:.5 A4:1 G4 C5:3 G4:1";
    music.Add(accordion, ParseNotes(verse, 0.0, 0.8f, kKey - 12));
    music.Add(brass, ParseNotes(chorus, 31.0, 0.8f, kKey - 12));
    music.Add(flute, ParseNotes(chorus, 31.0, 0.6f, kKey));
    for (int bar = 8; bar < 16; bar += 2) {
        music.Add(bells, ScoreNote{bar * 4.0, 2.0, 72.0 + kKey + 12, 0.5f});
        music.Add(bells, ScoreNote{bar * 4.0 + 2.0, 2.0, 79.0 + kKey, 0.4f});
    }
    const char* strain = "C:4 G7:4 C:4 F:4 C:4 G7:4 F:2 G7:2 C:4 ";
    const auto chords = ParseChords(std::string(strain) + strain, 0.0, kKey);
    AddBlockChords(&music, strings, chords, 53, 4, 0.6f);
    AddBassLine(&music, bass, chords, 36, "R.F.", 1.0, 0.75f);
    music.AddPattern(drums, Drum::Kick, "x...", 32.0, 1.0, 8);
    music.AddPattern(drums, Drum::Shaker, ".o.o", 32.0, 1.0, 8);
    return MusicLoop(music, 64.0, {.roomSize = 0.85f, .damping = 0.35f, .wet = 0.35f});
}

Signal SportsEventLoop() {
    // The sports ground: the crowd's roar rising and falling, the stadium organ's call and its answer, the
    // crowd clapping along to the drum, then a held organ climb under a cheer.
    constexpr double kBeats = 48.0;
    Arrangement music(120.0, 420);
    const int organ = music.AddPart(Instrument::Organ, 0.9f, 0.35f);
    const int drums = music.AddDrumPart(0.8f, 0.35f);
    const int claps = music.AddDrumPart(0.6f, 0.4f);
    const char* call = "C5:.5 Eb5 G5 Ab5 G5:1 r:1 F5:.5 G5 Ab5 Bb5 C6:2 ";
    music.Add(organ, ParseNotes(call, 0.0, 0.85f));
    music.Add(organ, ParseNotes(call, 16.0, 0.85f));
    AddBlockChords(&music, organ, ParseChords("Cm:4 Ab:4 Bb:4 G:4", 32.0), 55, 4, 0.7f);
    music.Add(organ, ParseNotes("C5:1 D5 Eb5 F5 G5 Ab5 Bb5 B5 C6:4 G5:4", 32.0, 0.8f));
    for (const double bar : {8.0, 24.0}) {
        music.AddPattern(drums, Drum::Tom, "X.X.X.XX", bar, 0.5, 2);
        music.AddPattern(claps, Drum::Clap, "x.x.x.xx", bar, 0.5, 2);
        music.AddPattern(claps, Drum::Clap, "o.o.o.oo", bar + 0.02, 0.5, 2);
    }
    music.AddPattern(drums, Drum::Kick, "X...X...", 32.0, 0.5, 4);
    music.AddDrum(drums, Drum::Crash, 32.0, 0.9f);
    Signal played = music.Render({.roomSize = 0.88f, .damping = 0.4f, .wet = 0.5f});

    const double seconds = kBeats * music.BeatSeconds();
    const double cheerAt = 32.0 * music.BeatSeconds();
    const double crossfade = 1.0;
    const Signal roar = SweptNoise(
        seconds + crossfade, 421, 0.5, [](double t) { return 900.0 + 300.0 * std::sin(0.7 * t); },
        [=](double t) {
            const double cheer = std::exp(-std::pow((t - cheerAt - 2.0) / 2.5, 2.0));
            return static_cast<float>(0.35 + 0.08 * std::sin(0.9 * t) + 0.8 * cheer);
        });
    return SeamlessLoop(roar, std::move(played), Samples(seconds), Samples(crossfade), kMusicPeak);
}

} // namespace assetgen
