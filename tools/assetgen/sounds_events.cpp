// Event sounds: the gear shifting in and out, the power line's cables, the boiler repair, the campaign's
// notifications, power cuts and reconnections, and the fireworks' bursts.
#include "sound_parts.h"
#include "sound_recipes.h"
#include "synth_envelope.h"
#include "synth_filters.h"
#include "synth_instruments.h"
#include "synth_oscillators.h"
#include "synth_random.h"
#include "synth_reverb.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace assetgen {

namespace {

// Cuts a one-shot to seconds and finishes it.
Signal Finished(Signal out, double seconds) {
    out.samples.resize(static_cast<std::size_t>(Samples(seconds)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

// A short tune of bell notes (MIDI pitches) stepSeconds apart, in a small room.
Signal Chime(std::initializer_list<int> pitches, double stepSeconds, Instrument instrument) {
    Signal out;
    int index = 0;
    for (const int pitch : pitches) {
        PlayNote(instrument, {MidiToHz(pitch), 0.3, 0.8f, static_cast<uint64_t>(index)}, &out,
                 Samples(index * stepSeconds));
        ++index;
    }
    Reverberate(&out, {.roomSize = 0.7f, .damping = 0.4f, .wet = 0.2f, .dry = 1.0f, .tailSeconds = 0.6});
    return out;
}

// A heavy metal part knocked home: a low thump and the ring of the part.
Signal Clunk(double pitch, double ring, uint64_t seed) {
    return StruckObject({{pitch * 0.25, 0.05, 1.0f},
                         {pitch, ring, 0.5f},
                         {pitch * 2.41, ring * 0.6, 0.35f},
                         {pitch * 3.83, ring * 0.4, 0.2f}},
                        0.006, 0.7f, seed);
}

} // namespace

Signal ShiftInSound() {
    return Finished(Clunk(620.0, 0.09, 100), 0.42);
}

Signal ShiftOutSound() {
    // Lighter and higher than the engagement, with the slip of the teeth before it.
    Signal out = SweptNoise(
        0.06, 101, 1.5, [](double) { return 2500.0; }, [](double t) { return 0.3f * Strike(t, 0.02, 0.015); });
    MixInto(&out, Clunk(880.0, 0.05, 102), Samples(0.03), 0.8f);
    return Finished(out, 0.32);
}

Signal PowerlineInstallSound(int variant) {
    // A cable pulled from the reel (a swish of its length through the air) and its hook clipping on.
    const auto seed = static_cast<uint64_t>(110 + variant);
    const double pace = 0.18 + 0.05 * variant;
    Signal out = SweptNoise(
        pace + 0.05, seed, 1.1, [=](double t) { return 700.0 + 2200.0 * t / pace; },
        [=](double t) { return static_cast<float>(std::sin(3.14159 * std::min(t / pace, 1.0))) * 0.6f; });
    const Signal hook = StruckObject(
        {{1800.0 + 250.0 * variant, 0.03, 0.5f}, {4100.0, 0.015, 0.35f}, {6300.0 - 400.0 * variant, 0.01, 0.2f}}, 0.003,
        0.7f, seed + 10);
    MixInto(&out, hook, Samples(pace));
    return Finished(out, pace + 0.25);
}

Signal PowerlineBreakSound() {
    // A taut cable snaps: the crack, the twang of both ends whipping (a plucked wire falling in pitch) and the
    // sparks of the live end.
    SynthRandom random(120);
    Signal out = SweptNoise(
        0.08, 121, 0.6, [](double) { return 2000.0; }, [](double t) { return Strike(t, 0.0005, 0.012); });
    Signal twang;
    PlayNote(Instrument::Pluck, {95.0, 0.9, 1.0f, 122}, &twang, 0);
    PlayNote(Instrument::Pluck, {71.0, 0.7, 0.8f, 123}, &twang, Samples(0.02));
    MixInto(&out, twang, Samples(0.005), 0.9f);
    for (int spark = 0; spark < 25; ++spark) {
        const double at = 0.02 + 0.5 * random.Uniform() * random.Uniform();
        const Signal crackle = StruckObject({{random.Range(3000.0, 8000.0), 0.0015, 0.3f}}, 0.002, 0.8f, random.Next());
        MixInto(&out, crackle, Samples(at), static_cast<float>(random.Range(0.2, 0.6)));
    }
    return Finished(out, 1.0);
}

Signal PowerlineSnipSound() {
    // Two bites of the cutters: steel jaws meeting, the second firmer.
    Signal out;
    for (int bite = 0; bite < 2; ++bite) {
        const Signal snip =
            StruckObject({{3200.0 + 300.0 * bite, 0.012, 0.5f}, {5900.0, 0.008, 0.3f}, {1250.0, 0.02, 0.25f}}, 0.004,
                         0.9f, 130 + static_cast<uint64_t>(bite));
        MixInto(&out, snip, Samples(0.13 * bite), bite == 0 ? 0.7f : 1.0f);
    }
    return Finished(out, 0.36);
}

Signal BoilerRepairSound() {
    // Metal work on the boiler shell: hammer blows on plate (the shell's low, long-ringing modes), a ratchet
    // wrench tightening the last bolt and the hiss of the seams taking pressure again.
    SynthRandom random(140);
    Signal out;
    const double blows[4] = {0.0, 0.42, 0.78, 1.25};
    for (int blow = 0; blow < 4; ++blow) {
        const double detune = random.Range(0.97, 1.03);
        const Signal plate = StruckObject({{310.0 * detune, 0.35, 0.6f},
                                           {718.0 * detune, 0.25, 0.45f},
                                           {1131.0 * detune, 0.18, 0.35f},
                                           {1795.0 * detune, 0.12, 0.3f},
                                           {2651.0 * detune, 0.08, 0.2f}},
                                          0.008, 1.0f, random.Next());
        MixInto(&out, plate, Samples(blows[blow]), blow == 3 ? 1.0f : 0.75f);
    }
    for (int click = 0; click < 7; ++click) {
        const Signal pawl = StruckObject({{2300.0, 0.006, 0.4f}, {3900.0, 0.004, 0.3f}}, 0.002, 0.5f, random.Next());
        MixInto(&out, pawl, Samples(1.75 + 0.07 * click + 0.01 * (click % 2)), 0.45f);
    }
    const Signal hiss = SweptNoise(
        0.9, 141, 0.5, [](double t) { return 5000.0 - 1500.0 * t; },
        [](double t) { return 0.12f * Strike(t, 0.15, 0.3); });
    MixInto(&out, hiss, Samples(2.3));
    Reverberate(&out, {.roomSize = 0.6f, .damping = 0.5f, .wet = 0.15f, .dry = 1.0f, .tailSeconds = 0.5});
    return Finished(out, 3.3);
}

Signal CableRowConnectSound() {
    // A row of cables comes live: the contactor's clack, the line's hum swelling and a little arc.
    Signal out = Clunk(1100.0, 0.03, 150);
    const Signal hum = Hum(
        0.8, [](double) { return 100.0; },
        [](double t) { return 0.6f * std::min(1.0f, static_cast<float>(t / 0.25)) * Strike(t - 0.3, 0.001, 0.25); });
    MixInto(&out, hum, Samples(0.02));
    const Signal arc = SweptNoise(
        0.1, 151, 2.0, [](double t) { return 4500.0 - 8000.0 * t; },
        [](double t) { return 0.5f * Strike(t, 0.002, 0.03) * static_cast<float>(0.5 + 0.5 * std::sin(2400.0 * t)); });
    MixInto(&out, arc, Samples(0.01));
    return Finished(out, 0.85);
}

Signal TaskCompletedSound() {
    return Finished(Chime({72, 76, 79, 84}, 0.09, Instrument::Bell), 1.5);
}

Signal TaskFailedSound() {
    // Falling minor steps on a struck tine, ending low.
    Signal out;
    const int pitches[3] = {67, 63, 60};
    for (int i = 0; i < 3; ++i) {
        PlayNote(Instrument::Piano, {MidiToHz(pitches[i]), i == 2 ? 0.7 : 0.18, 0.85f, 1}, &out, Samples(0.2 * i));
        PlayNote(Instrument::Piano, {MidiToHz(pitches[i] - 12), i == 2 ? 0.7 : 0.18, 0.5f, 1}, &out, Samples(0.2 * i));
    }
    Reverberate(&out, {.roomSize = 0.7f, .damping = 0.4f, .wet = 0.15f, .dry = 1.0f, .tailSeconds = 0.5});
    return Finished(out, 1.45);
}

Signal NewLetterSound() {
    // An envelope slipped through the door, then the bell: two notes, high then lower.
    Signal out = SweptNoise(
        0.25, 160, 0.8, [](double t) { return 1500.0 + 3000.0 * t / 0.25; },
        [](double t) { return 0.5f * static_cast<float>(std::sin(3.14159 * std::min(t / 0.25, 1.0))); });
    MixInto(&out, Chime({88, 84}, 0.16, Instrument::Bell), Samples(0.2), 0.9f);
    return Finished(out, 1.35);
}

Signal OutageSound(bool planned) {
    // The breaker drops (a clack), the town's hum sags in pitch and dies away. Planned cuts announce themselves
    // with a falling chime over a softer hum instead of the breaker.
    Signal out = planned ? Chime({79, 76, 72}, 0.16, Instrument::Bell) : Clunk(760.0, 0.05, 170);
    const float level = planned ? 0.35f : 0.8f;
    const Signal hum = Hum(
        1.6, [](double t) { return 100.0 - 45.0 * std::min(t / 1.4, 1.0); },
        [=](double t) { return level * static_cast<float>(std::exp(-t / 0.5)); });
    MixInto(&out, hum, Samples(0.01));
    return Finished(out, planned ? 1.6 : 1.7);
}

Signal ReconnectSound(bool planned) {
    // The reverse of a cut: the breaker closes (or the chime rises) and the hum spins up to speed.
    Signal out = planned ? Chime({72, 76, 79}, 0.16, Instrument::Bell) : Clunk(980.0, 0.04, 180);
    const float level = planned ? 0.35f : 0.7f;
    const Signal hum = Hum(
        1.5, [](double t) { return 55.0 + 45.0 * std::min(t / 0.9, 1.0); },
        [=](double t) { return level * std::min(1.0f, static_cast<float>(t / 0.5)) * Strike(t - 0.9, 0.001, 0.3); });
    MixInto(&out, hum, Samples(0.03));
    return Finished(out, 1.6);
}

Signal ReminderSound() {
    // Two ticks of a clock, then a soft double ding.
    Signal out;
    for (int tick = 0; tick < 2; ++tick) {
        MixInto(&out, StruckObject({{3100.0, 0.004, 0.5f}, {5200.0, 0.003, 0.3f}}, 0.002, 0.3f, 190 + tick),
                Samples(0.16 * tick), 0.5f);
    }
    MixInto(&out, Chime({81, 81}, 0.22, Instrument::Bell), Samples(0.36), 0.8f);
    return Finished(out, 1.3);
}

Signal FireworksSound(int variant) {
    // A shell bursting over the town: the boom (a falling low thump with a crack on top), the crackle of the
    // stars burning out and the echo off the houses. 1 adds the whistle of falling sparks; 2 is two shells.
    SynthRandom random(200 + static_cast<uint64_t>(variant));
    Signal out;
    const int shells = variant == 2 ? 2 : 1;
    for (int shell = 0; shell < shells; ++shell) {
        const double at = 0.38 * shell;
        Signal boom(1.2);
        double phase = 0.0;
        BrownNoise rumble(random.Next());
        WhiteNoise crack(random.Next());
        for (int i = 0; i < boom.Size(); ++i) {
            const double t = i / double(kSampleRate);
            phase += (38.0 + 70.0 * std::exp(-t / 0.05)) / kSampleRate;
            boom.samples[static_cast<std::size_t>(i)] = 0.8f * SineOfCycles(phase) * Strike(t, 0.002, 0.25) +
                                                        0.9f * rumble.Next() * Strike(t, 0.003, 0.3) +
                                                        0.6f * crack.Next() * Strike(t, 0.0005, 0.01);
        }
        MixInto(&out, boom, Samples(at), shell == 0 ? 1.0f : 0.7f);
    }
    const int stars = variant == 0 ? 90 : 50;
    for (int star = 0; star < stars; ++star) {
        const double at = 0.15 + random.Range(0.0, 1.0) * random.Range(0.3, 1.8);
        const Signal pop = StruckObject({{random.Range(1500.0, 6000.0), 0.002, 0.3f}}, 0.003, 0.9f, random.Next());
        MixInto(&out, pop, Samples(at), static_cast<float>(random.Range(0.2, 0.7)));
    }
    if (variant == 1) {
        Signal whistle(1.3);
        Oscillator tone;
        for (int i = 0; i < whistle.Size(); ++i) {
            const double t = i / double(kSampleRate);
            tone.SetFrequency(2600.0 - 1200.0 * t);
            whistle.samples[static_cast<std::size_t>(i)] = 0.08f * tone.Sine() * Strike(t, 0.2, 0.4);
        }
        MixInto(&out, whistle, Samples(0.25));
    }
    Reverberate(&out, {.roomSize = 0.88f, .damping = 0.5f, .wet = 0.35f, .dry = 1.0f, .tailSeconds = 1.5});
    return Finished(out, variant == 2 ? 3.6 : 3.2);
}

} // namespace assetgen
