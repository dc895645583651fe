// Ambient loops of the campaign's landscape: the forest and the town, by day and by night. Each loop is a bed
// of noise (cut with a crossfade) and scattered events (wrapped round the end), so it repeats without a seam;
// 24 s is long enough that the events' pattern is not noticed.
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
#include <numbers>
#include <utility>

namespace assetgen {

namespace {

constexpr double kLoopSeconds = 24.0;
constexpr double kCrossfadeSeconds = 1.5;
constexpr float kAmbiencePeak = 0.7f; // beds sit under the game's other sounds

// A slow random swell 0..1 (a sum of unrelated slow sines), for wind gusts and the ebb of a crowd.
float Swell(double t, double rate, double seed) {
    const double s = SineOfCycles(rate * t + seed) + 0.6 * SineOfCycles(rate * 2.31 * t + 2.0 * seed) +
                     0.4 * SineOfCycles(rate * 0.43 * t + 3.0 * seed);
    return static_cast<float>(0.5 + 0.25 * s);
}

// Wind: low noise through a gently wandering band, gusting.
Signal Wind(double seconds, uint64_t seed, double centreHz, float level) {
    return SweptNoise(
        seconds, seed, 0.6, [=](double t) { return centreHz * (0.8 + 0.4 * Swell(t, 0.05, 1.0)); },
        [=](double t) { return level * (0.3f + Swell(t, 0.07, static_cast<double>(seed))); });
}

// A sine sweeping from f0 to f1 over seconds with a round envelope: the stroke of a bird's note.
Signal Chirp(double f0, double f1, double seconds, float level) {
    Signal out(seconds);
    double phase = 0.0;
    for (int i = 0; i < out.Size(); ++i) {
        const double u = i / double(out.Size());
        const double window = SineOfCycles(0.5 * u);
        out.samples[static_cast<std::size_t>(i)] =
            level * static_cast<float>(window * window * (SineOfCycles(phase) + 0.1 * SineOfCycles(2.0 * phase)));
        phase += (f0 + (f1 - f0) * u) / kSampleRate;
    }
    return out;
}

// One bird's call, of one of three kinds: a run of falling chirps, a whistled phrase of a few gliding notes, or a
// trill.
Signal BirdCall(SynthRandom* random, int kind) {
    Signal out;
    if (kind == 0) {
        const int notes = 3 + random->Below(4);
        const double top = random->Range(3800.0, 5200.0);
        for (int n = 0; n < notes; ++n) {
            MixInto(&out, Chirp(top, top * 0.6, 0.05, 0.5f), Samples(n * random->Range(0.09, 0.12)));
        }
    } else if (kind == 1) {
        double at = 0.0;
        double pitch = random->Range(2000.0, 2800.0);
        for (int n = 0; n < 3 + random->Below(3); ++n) {
            const double next = pitch * random->Range(0.85, 1.25);
            const double length = random->Range(0.1, 0.25);
            MixInto(&out, Chirp(pitch, next, length, 0.45f), Samples(at));
            at += length + random->Range(0.02, 0.08);
            pitch = next;
        }
    } else {
        const double pitch = random->Range(4200.0, 5600.0);
        const double length = random->Range(0.6, 1.1);
        Signal trill = Chirp(pitch, pitch * 0.95, length, 0.35f);
        for (int i = 0; i < trill.Size(); ++i) {
            const double t = i / double(kSampleRate);
            trill.samples[static_cast<std::size_t>(i)] *= static_cast<float>(0.5 + 0.5 * SineOfCycles(24.0 * t));
        }
        MixInto(&out, trill, 0);
    }
    return out;
}

// A cricket's song over the whole loop: trains of three short pulses of a high tone, repeated at its own pace.
Signal Crickets(SynthRandom* random, int count, double seconds, float level) {
    Signal out(seconds);
    for (int c = 0; c < count; ++c) {
        const double pitch = random->Range(3800.0, 4800.0);
        const double every = random->Range(0.35, 0.6);
        const Signal pulse = Chirp(pitch, pitch, 0.018, level * static_cast<float>(random->Range(0.4, 1.0)));
        for (double at = random->Range(0.0, every); at < seconds; at += every * random->Range(0.97, 1.03)) {
            for (int p = 0; p < 3; ++p) {
                MixInto(&out, pulse, Samples(at + 0.03 * p));
            }
        }
    }
    return out;
}

// An owl: a soft hoot with a breathy low formant.
Signal Hoot(double seconds, float level) {
    Signal out(seconds);
    double phase = 0.0;
    for (int i = 0; i < out.Size(); ++i) {
        const double u = i / double(out.Size());
        const double window = SineOfCycles(0.5 * std::pow(u, 0.6));
        out.samples[static_cast<std::size_t>(i)] =
            level * static_cast<float>(window * (SineOfCycles(phase) + 0.15 * SineOfCycles(2.0 * phase)));
        phase += (370.0 + 25.0 * SineOfCycles(0.5 * u)) / kSampleRate;
    }
    return out;
}

// Hooves on cobbles: a horse's four-beat walk for seconds, each footfall a dull knock.
Signal Hooves(SynthRandom* random, double seconds, float level) {
    Signal out;
    const double stride = 0.55;
    for (double at = 0.0; at < seconds; at += stride) {
        const double offsets[4] = {0.0, 0.12, 0.28, 0.4};
        for (int f = 0; f < 4; ++f) {
            const Signal knock = StruckObject({{random->Range(700.0, 900.0), 0.012, 0.5f}, {1900.0, 0.006, 0.3f}},
                                              0.004, 0.4f, random->Next());
            const float fade = static_cast<float>(std::sin(std::numbers::pi * at / seconds));
            MixInto(&out, knock, Samples(at + offsets[f] + random->Range(0.0, 0.015)), level * fade);
        }
    }
    return out;
}

// The murmur of a crowd in the street: several talkers, each noise through a wandering vowel-like band, switched
// by a syllable rhythm.
Signal Murmur(SynthRandom* random, double seconds, int talkers, float level) {
    Signal out(seconds);
    for (int talker = 0; talker < talkers; ++talker) {
        const double voice = random->Range(0.8, 1.3);
        const double rate = random->Range(3.0, 5.0);
        const double offset = random->Range(0.0, 10.0);
        const Signal talk = SweptNoise(
            seconds, random->Next(), 4.0, [=](double t) { return voice * (500.0 + 200.0 * SineOfCycles(0.9 * t)); },
            [=](double t) {
                const double syllable = 0.5 + 0.5 * SineOfCycles(rate * t + offset);
                return static_cast<float>(syllable * syllable) * Swell(t, 0.08, offset);
            });
        MixInto(&out, talk, 0, level);
    }
    return out;
}

constexpr double kBedSeconds = kLoopSeconds + kCrossfadeSeconds;

} // namespace

Signal ForestDayLoop() {
    SynthRandom random(300);
    Signal bed = Wind(kBedSeconds, 301, 500.0, 0.3f);
    MixInto(
        &bed,
        SweptNoise(
            kBedSeconds, 302, 0.8, [](double) { return 3500.0; }, [](double t) { return 0.12f * Swell(t, 0.11, 4.0); }),
        0);
    Signal events;
    for (double at = 0.2; at < kLoopSeconds; at += random.Range(0.6, 2.2)) {
        const float distance = static_cast<float>(random.Range(0.25, 1.0));
        MixInto(&events, BirdCall(&random, random.Below(3)), Samples(at), 2.0f * distance);
    }
    Reverberate(&events, {.roomSize = 0.82f, .damping = 0.45f, .wet = 0.5f, .dry = 0.8f, .tailSeconds = 1.0});
    return SeamlessLoop(std::move(bed), std::move(events), Samples(kLoopSeconds), Samples(kCrossfadeSeconds),
                        kAmbiencePeak);
}

Signal ForestNightLoop() {
    SynthRandom random(310);
    Signal bed = Wind(kBedSeconds, 311, 300.0, 0.35f);
    Signal events = Crickets(&random, 4, kLoopSeconds, 0.12f);
    for (const double at : {3.0, 14.5}) {
        MixInto(&events, Hoot(0.45, 0.45f), Samples(at));
        MixInto(&events, Hoot(0.25, 0.35f), Samples(at + 0.9));
        MixInto(&events, Hoot(0.5, 0.4f), Samples(at + 1.25));
    }
    Reverberate(&events, {.roomSize = 0.85f, .damping = 0.5f, .wet = 0.4f, .dry = 0.85f, .tailSeconds = 1.2});
    return SeamlessLoop(std::move(bed), std::move(events), Samples(kLoopSeconds), Samples(kCrossfadeSeconds),
                        kAmbiencePeak);
}

Signal CityDayLoop() {
    SynthRandom random(320);
    Signal bed = SweptNoise(
        kBedSeconds, 321, 0.5, [](double t) { return 180.0 + 60.0 * Swell(t, 0.06, 2.0); },
        [](double t) { return 0.6f * (0.5f + Swell(t, 0.05, 3.0)); });
    MixInto(&bed, Murmur(&random, kBedSeconds, 6, 0.25f), 0);
    Signal events;
    MixInto(&events, Hooves(&random, 6.0, 0.35f), Samples(2.0));
    MixInto(&events, Hooves(&random, 5.0, 0.25f), Samples(13.0));
    for (const double at : {9.0, 9.9, 20.0}) {
        PlayNote(Instrument::Bell, {MidiToHz(at < 15.0 ? 69 : 64), 0.3, 0.2f, 1}, &events, Samples(at));
    }
    Reverberate(&events, {.roomSize = 0.8f, .damping = 0.4f, .wet = 0.35f, .dry = 0.9f, .tailSeconds = 1.2});
    return SeamlessLoop(std::move(bed), std::move(events), Samples(kLoopSeconds), Samples(kCrossfadeSeconds),
                        kAmbiencePeak);
}

Signal CityNightLoop() {
    SynthRandom random(330);
    Signal bed = Wind(kBedSeconds, 331, 250.0, 0.35f);
    MixInto(
        &bed,
        Hum(
            kBedSeconds, [](double) { return 100.0; }, [](double t) { return 0.06f * (0.7f + Swell(t, 0.1, 5.0)); }),
        0);
    Signal events = Crickets(&random, 2, kLoopSeconds, 0.05f);
    // A dog barking a few streets away.
    for (const double at : {4.0, 4.35, 5.1}) {
        const Signal bark = SweptNoise(
            0.14, random.Next(), 3.0, [](double t) { return 900.0 - 1500.0 * t; },
            [](double t) { return 0.5f * Strike(t, 0.01, 0.05); });
        MixInto(&events, bark, Samples(at));
        Signal voice;
        PlayNote(Instrument::Brass, {random.Range(300.0, 360.0), 0.08, 0.6f, 1}, &voice, 0);
        MixInto(&events, voice, Samples(at), 0.6f);
    }
    // A locomotive whistle far off: a chord of three pipes swelling and fading.
    Signal whistle;
    for (const int pitch : {70, 74, 77}) {
        PlayNote(Instrument::Flute, {MidiToHz(pitch), 2.2, 0.35f, static_cast<uint64_t>(pitch)}, &whistle, 0);
    }
    Biquad distance = Biquad::LowPass(1800.0, 0.7);
    for (float& s : whistle.samples) {
        s = distance.Process(s);
    }
    MixInto(&events, whistle, Samples(13.0), 0.5f);
    Reverberate(&events, {.roomSize = 0.9f, .damping = 0.5f, .wet = 0.6f, .dry = 0.6f, .tailSeconds = 2.0});
    return SeamlessLoop(std::move(bed), std::move(events), Samples(kLoopSeconds), Samples(kCrossfadeSeconds),
                        kAmbiencePeak);
}

} // namespace assetgen
