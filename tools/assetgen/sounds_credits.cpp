// The end-credits theme: a song-form piece in D, about two and a half minutes, as long as the credits roll.
// Form (bars of four beats at 96 beats a minute): intro 4, A 8 (flute), A' 8 (band joins), B 8 (horn, in the
// relative minor), A 8 (flute and bells, full band), C 8 (new tune), break 4 (piano, up a tone), A' 8 in E
// (everyone), outro 6 ending on a held chord.
#include "sound_parts.h"
#include "sound_recipes.h"
#include "synth_score.h"

#include <string>
#include <vector>

namespace assetgen {

namespace {

constexpr double kBeatsPerMinute = 96.0;
constexpr int kBar = 4; // beats
constexpr float kCreditsPeak = 0.8f;

// The tunes, written in C.
constexpr const char* kThemeA = "E4:1 G4 C5:1.5 B4:.5 A4:2 E4:1 A4 F4:1 A4 C5 D5 B4:3 G4:1 "
                                "E5:1.5 D5:.5 C5:1 G4 A4:1 C5 E5:2 D5:1 C5 A4 F4 G4:2 B4:1 D5";
constexpr const char* kThemeAEnding = "E4:1 G4 C5:1.5 B4:.5 A4:2 E4:1 A4 F4:1 A4 C5 D5 B4:3 G4:1 "
                                      "E5:1 G5 E5 C5 D5:1.5 C5:.5 A4:2 F5:1 E5 D5 B4 C5:4";
constexpr const char* kChordsA = "C:4 Am:4 F:4 G:4 C:4 Am:4 Dm:4 G:4";
constexpr const char* kChordsAEnding = "C:4 Am:4 F:4 G:4 C:4 Am:4 Dm:2 G7:2 C:4";
constexpr const char* kThemeB = "C5:1.5 B4:.5 A4:1 E4 G4:1.5 A4:.5 B4:2 A4:1 C5 F5:1.5 E5:.5 E5:2 G4:2 "
                                "F5:1.5 E5:.5 D5:1 A4 C5:1.5 B4:.5 A4:2 A4:1 B4 C5 D5 D5:2 B4:1 G4";
constexpr const char* kChordsB = "Am:4 Em:4 F:4 C:4 Dm:4 Am:4 F:4 G:4";
constexpr const char* kThemeC = "C5:.5 D5 E5:1 F5 A5 G5:2 D5:2 E5:.5 F5 G5:1 B4 E5 C5:3 A4:1 "
                                "D5:1 F5 A5 G5 F5:1 E5 D5 B4 E5:1 C5 G4 E5 D5:3 r:1";
constexpr const char* kChordsC = "F:4 G:4 Em:4 Am:4 Dm:4 G:4 C:4 G7:4";
constexpr const char* kChordsIntro = "C:4 Am:4 F:4 G:4";

// The instruments of the band and their parts in the arrangement.
struct Band {
    int flute, horn, bells, pluck, piano, strings, bass, drums;
};

Band MakeBand(Arrangement* music) {
    Band band{};
    band.flute = music->AddPart(Instrument::Flute, 1.0f, 0.35f);
    band.horn = music->AddPart(Instrument::Brass, 1.1f, 0.35f);
    band.bells = music->AddPart(Instrument::Bell, 0.3f, 0.5f);
    band.pluck = music->AddPart(Instrument::Pluck, 0.35f, 0.3f);
    band.piano = music->AddPart(Instrument::Piano, 0.4f, 0.35f);
    band.strings = music->AddPart(Instrument::Pad, 0.35f, 0.45f);
    band.bass = music->AddPart(Instrument::Bass, 0.6f, 0.1f);
    band.drums = music->AddDrumPart(0.45f, 0.2f);
    return band;
}

// How much of the band accompanies a section.
enum class Backing { PianoOnly, Light, Full };

void Accompany(Arrangement* music, const Band& band, const std::vector<ChordSpan>& chords, Backing backing) {
    AddArpeggio(music, band.piano, chords, 55, "01232123", 0.5, backing == Backing::PianoOnly ? 0.95f : 0.45f);
    if (backing == Backing::PianoOnly) {
        return;
    }
    AddBlockChords(music, band.strings, chords, 52, 4, backing == Backing::Full ? 0.6f : 0.45f);
    AddBassLine(music, band.bass, chords, 38, backing == Backing::Full ? "R..RF..T" : "R...F...", 0.5, 0.8f);
    if (backing == Backing::Full) {
        AddArpeggio(music, band.pluck, chords, 62, "0.1.2.1.", 0.5, 0.5f);
        const double start = chords.front().beat;
        const int bars = static_cast<int>((chords.back().beat + chords.back().beats - start) / kBar);
        music->AddPattern(band.drums, Drum::Kick, "X...x.x.", start, 0.5, bars);
        music->AddPattern(band.drums, Drum::Snare, "..x...x.", start, 0.5, bars);
        music->AddPattern(band.drums, Drum::ClosedHat, "xoxoxoxo", start, 0.5, bars);
    } else {
        const double start = chords.front().beat;
        const int bars = static_cast<int>((chords.back().beat + chords.back().beats - start) / kBar);
        music->AddPattern(band.drums, Drum::Shaker, "oxoxoxox", start, 0.5, bars);
        music->AddPattern(band.drums, Drum::Kick, "x.......", start, 0.5, bars);
    }
}

} // namespace

Signal CreditsTheme() {
    Arrangement music(kBeatsPerMinute, 500);
    const Band band = MakeBand(&music);
    double bar = 0.0;
    const auto at = [&bar] { return bar * kBar; };
    constexpr int kD = 2; // the piece is written in C and sounds a tone higher; the last section another tone up
    constexpr int kE = 4;

    // Intro: the piano alone, the strings fading in.
    Accompany(&music, band, ParseChords(kChordsIntro, at(), kD), Backing::PianoOnly);
    AddBlockChords(&music, band.strings, ParseChords(kChordsIntro, at() + 8.0, kD), 52, 3, 0.3f);
    bar += 4;
    // A: the flute's tune, lightly accompanied.
    music.Add(band.flute, ParseNotes(kThemeA, at(), 0.75f, kD));
    Accompany(&music, band, ParseChords(kChordsA, at(), kD), Backing::Light);
    bar += 8;
    // A': the tune again, now closing; the drums come in.
    music.Add(band.flute, ParseNotes(kThemeAEnding, at(), 0.8f, kD));
    Accompany(&music, band, ParseChords(kChordsAEnding, at(), kD), Backing::Full);
    bar += 8;
    // B: the horn in the relative minor.
    music.Add(band.horn, ParseNotes(kThemeB, at(), 0.7f, kD - 12));
    Accompany(&music, band, ParseChords(kChordsB, at(), kD), Backing::Light);
    bar += 8;
    // A: flute with bells an octave up, the full band.
    music.Add(band.flute, ParseNotes(kThemeA, at(), 0.85f, kD));
    music.Add(band.bells, ParseNotes(kThemeA, at(), 0.5f, kD + 12));
    Accompany(&music, band, ParseChords(kChordsA, at(), kD), Backing::Full);
    bar += 8;
    // C: a new tune shared by flute and horn.
    music.Add(band.flute, ParseNotes(kThemeC, at(), 0.8f, kD));
    music.Add(band.horn, ParseNotes(kThemeC, at(), 0.5f, kD - 12));
    Accompany(&music, band, ParseChords(kChordsC, at(), kD), Backing::Full);
    bar += 8;
    // Break: the piano alone in the new key.
    Accompany(&music, band, ParseChords(kChordsIntro, at(), kE), Backing::PianoOnly);
    bar += 4;
    // A' in E: everyone.
    music.Add(band.flute, ParseNotes(kThemeAEnding, at(), 0.9f, kE));
    music.Add(band.horn, ParseNotes(kThemeAEnding, at(), 0.55f, kE - 12));
    music.Add(band.bells, ParseNotes(kThemeAEnding, at(), 0.45f, kE + 12));
    Accompany(&music, band, ParseChords(kChordsAEnding, at(), kE), Backing::Full);
    bar += 8;
    // Outro: the first phrase's echo over slowing chords, then the tonic held to the end.
    music.Add(band.flute, ParseNotes("E4:1 G4 C5:2 A4:4 F4:2 G4:2 E4:8 r:4", at(), 0.6f, kE));
    Accompany(&music, band, ParseChords("C:4 Am:4 F:2 G:2", at(), kE), Backing::Light);
    const auto last = ParseChords("C:12", at() + 12.0, kE);
    AddBlockChords(&music, band.strings, last, 52, 5, 0.6f);
    AddBlockChords(&music, band.piano, last, 48, 4, 0.5f);
    AddBassLine(&music, band.bass, last, 38, "R", 12.0, 0.7f);
    music.AddDrum(band.drums, Drum::Crash, at() + 12.0, 0.5f);
    bar += 6;

    Signal out = music.Render({.roomSize = 0.86f, .damping = 0.4f, .wet = 0.35f});
    const double seconds = at() * music.BeatSeconds() + 3.5;
    out.samples.resize(static_cast<std::size_t>(Samples(seconds)));
    HighPass(&out, 25.0);
    FadeEdges(&out, 0.001, 2.5);
    Normalize(&out, kCreditsPeak);
    return out;
}

} // namespace assetgen
