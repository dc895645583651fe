// Interface sounds: clicks, hovers and presses (a few milliseconds, dry), the pause panel, confirmations and
// refusals, page flips, money and the signature.
#include "sound_parts.h"
#include "sound_recipes.h"
#include "synth_envelope.h"
#include "synth_filters.h"
#include "synth_instruments.h"
#include "synth_oscillators.h"
#include "synth_random.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Signal ClickSound() {
    // A small plastic key: a bright contact click and a short knock of the key body.
    Signal out = StruckObject({{2100.0, 0.004, 0.6f}, {3400.0, 0.0025, 0.35f}, {900.0, 0.006, 0.3f}}, 0.003, 0.5f, 11);
    out.samples.resize(static_cast<std::size_t>(Samples(0.045)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal HoverSound() {
    // The faintest tick: one high mode and a breath of noise.
    Signal out = StruckObject({{4600.0, 0.0035, 0.5f}, {6900.0, 0.002, 0.2f}}, 0.0015, 0.25f, 12);
    out.samples.resize(static_cast<std::size_t>(Samples(0.03)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal RatchetSound() {
    // Four pawl clicks over a toothed wheel, each a little softer and the teeth a little further apart.
    Signal out(0.16);
    double at = 0.0;
    for (int tooth = 0; tooth < 4; ++tooth) {
        const Signal click =
            StruckObject({{2500.0 + 90.0 * tooth, 0.005, 0.6f}, {4200.0, 0.003, 0.35f}, {1300.0, 0.008, 0.25f}}, 0.002,
                         0.6f, 20 + tooth);
        MixInto(&out, click, Samples(at), 1.0f - 0.15f * tooth);
        at += 0.018 + 0.004 * tooth;
    }
    out.samples.resize(static_cast<std::size_t>(Samples(0.16)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal SlideOpenSound() {
    // A panel sliding on its rails (noise whose colour rises with the speed) that stops with a soft knock.
    Signal out = SweptNoise(
        0.42, 30, 1.2, [](double t) { return 500.0 + 4000.0 * std::min(t / 0.3, 1.0); },
        [](double t) { return std::sin(3.14159 * std::min(t / 0.32, 1.0)) * (t < 0.32 ? 1.0f : 0.0f); });
    const Signal stop = StruckObject({{180.0, 0.03, 0.9f}, {410.0, 0.02, 0.4f}, {1250.0, 0.01, 0.2f}}, 0.004, 0.4f, 31);
    MixInto(&out, stop, Samples(0.3), 0.8f);
    out.samples.resize(static_cast<std::size_t>(Samples(0.45)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal ConfirmSound() {
    // Two wooden notes rising a fifth.
    Signal out;
    PlayNote(Instrument::Marimba, {MidiToHz(84), 0.1, 0.8f, 1}, &out, 0);
    PlayNote(Instrument::Marimba, {MidiToHz(91), 0.1, 0.9f, 2}, &out, Samples(0.07));
    out.samples.resize(static_cast<std::size_t>(Samples(0.4)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal DisabledButtonSound() {
    // Two dull knocks on a blocked key: low, muffled and close together.
    Signal out;
    for (int knock = 0; knock < 2; ++knock) {
        const Signal thud =
            StruckObject({{150.0, 0.025, 0.9f}, {330.0, 0.012, 0.4f}, {620.0, 0.006, 0.2f}}, 0.003, 0.3f, 40 + knock);
        MixInto(&out, thud, Samples(0.09 * knock), knock == 0 ? 1.0f : 0.8f);
    }
    out.samples.resize(static_cast<std::size_t>(Samples(0.24)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal RejectedTransactionSound() {
    // The refusal of a cash register: two falling buzzes (a muffled square) after the clack of its lever.
    Signal out = StruckObject({{900.0, 0.01, 0.6f}, {2300.0, 0.006, 0.4f}}, 0.004, 0.6f, 50);
    const double pitches[2] = {MidiToHz(52), MidiToHz(47)};
    for (int tone = 0; tone < 2; ++tone) {
        Signal buzz(0.18);
        Oscillator square(pitches[tone]);
        Biquad muffle = Biquad::LowPass(1400.0, 0.8);
        const Adsr envelope{0.005f, 0.05f, 0.8f, 0.03f};
        for (int i = 0; i < buzz.Size(); ++i) {
            buzz.samples[static_cast<std::size_t>(i)] =
                0.5f * muffle.Process(square.Square(0.4)) * envelope.At(i / double(kSampleRate), 0.14);
        }
        MixInto(&out, buzz, Samples(0.04 + 0.2 * tone));
    }
    out.samples.resize(static_cast<std::size_t>(Samples(0.48)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal PageFlipSound(int variant) {
    // A page lifted (a faint swish), swept over (rising, then falling noise) and laid down with a flap, with the
    // crinkle of the paper throughout. The variants differ in pace and paper.
    SynthRandom random(60 + static_cast<uint64_t>(variant));
    const double length = 0.28 + 0.06 * variant;
    const double peakAt = length * (0.45 + 0.1 * random.Uniform());
    const double brightness = 2200.0 + 600.0 * variant;
    Signal out = SweptNoise(
        length, 61 + static_cast<uint64_t>(variant), 0.9,
        [=](double t) { return 900.0 + brightness * std::sin(3.14159 * std::min(t / length, 1.0)); },
        [=](double t) {
            const double rise = std::clamp(t / peakAt, 0.0, 1.0);
            const double fall = std::clamp((length - t) / (length - peakAt), 0.0, 1.0);
            return static_cast<float>(rise * rise * fall);
        });
    for (int crinkle = 0; crinkle < 10 + 4 * variant; ++crinkle) {
        const double at = random.Range(0.02, length * 0.9);
        const Signal tick = StruckObject({{random.Range(2500.0, 6000.0), 0.002, 0.15f}}, 0.0015, 0.25f, random.Next());
        MixInto(&out, tick, Samples(at), 0.5f);
    }
    const Signal flap = SweptNoise(
        0.06, 64 + static_cast<uint64_t>(variant), 0.7, [](double) { return 450.0; },
        [](double t) { return Strike(t, 0.002, 0.015); });
    MixInto(&out, flap, Samples(length - 0.05), 2.0f);
    out.samples.resize(static_cast<std::size_t>(Samples(length + 0.02)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

namespace {

// A coin landing: the ring of a small metal disc (its modes are far from harmonic) with a bright contact click.
Signal Coin(SynthRandom* random, float level) {
    const double base = random->Range(1900.0, 2600.0);
    const double ring = random->Range(0.06, 0.16);
    return StruckObject({{base, ring, 0.5f * level},
                         {base * 2.32, ring * 0.7, 0.35f * level},
                         {base * 3.91, ring * 0.45, 0.25f * level},
                         {base * 5.66, ring * 0.3, 0.15f * level}},
                        0.002, 0.5f * level, random->Next());
}

// A bank note snapped taut and rustled: bursts of bright noise.
Signal Bill(SynthRandom* random) {
    const uint64_t seed = random->Next();
    const double snap = random->Range(0.02, 0.06);
    return SweptNoise(
        0.32, seed, 0.8, [](double t) { return 3000.0 + 2500.0 * std::exp(-t / 0.1); },
        [=](double t) {
            const float rustle = 0.35f * Strike(t, 0.03, 0.08) * static_cast<float>(0.6 + 0.4 * std::sin(70.0 * t));
            return rustle + Strike(t - snap, 0.001, 0.02);
        });
}

} // namespace

Signal MoneySound(int variant) {
    // 0: a few coins dropped on a counter; 1: a bank note and one coin; 2: a cascade of coins.
    SynthRandom random(70 + static_cast<uint64_t>(variant));
    Signal out;
    if (variant == 1) {
        MixInto(&out, Bill(&random), 0);
        MixInto(&out, Coin(&random, 1.0f), Samples(0.18), 0.7f);
    } else {
        const int coins = variant == 0 ? 4 : 9;
        double at = 0.0;
        for (int coin = 0; coin < coins; ++coin) {
            MixInto(&out, Coin(&random, 1.0f - 0.5f * coin / coins), Samples(at));
            at += random.Range(0.025, variant == 0 ? 0.09 : 0.05);
        }
    }
    out.samples.resize(static_cast<std::size_t>(Samples(variant == 2 ? 0.75 : 0.6)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

Signal SignatureSound() {
    // A pen on paper: strokes of scratchy noise whose pitch follows the pen's speed, with tiny pauses between.
    SynthRandom random(80);
    Signal out;
    double at = 0.02;
    while (at < 0.8) {
        const double stroke = random.Range(0.06, 0.16);
        const double pitch = random.Range(2800.0, 4200.0);
        const double wobble = random.Range(8.0, 16.0);
        const Signal line = SweptNoise(
            stroke, random.Next(), 2.5, [=](double t) { return pitch * (1.0 + 0.25 * std::sin(6.2832 * wobble * t)); },
            [=](double t) { return static_cast<float>(std::sin(3.14159 * t / stroke)); });
        MixInto(&out, line, Samples(at), static_cast<float>(random.Range(0.6, 1.0)));
        at += stroke + random.Range(0.0, 0.04);
    }
    out.samples.resize(static_cast<std::size_t>(Samples(0.9)));
    FinishOneShot(&out, kOneShotPeak);
    return out;
}

} // namespace assetgen
