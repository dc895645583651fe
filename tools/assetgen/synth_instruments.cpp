// Instrument voices and drums. Each voice renders into a span of the output buffer sized from its envelope, so
// nothing is computed after a note has died away.
#include "synth_instruments.h"

#include "synth_envelope.h"
#include "synth_filters.h"
#include "synth_oscillators.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The span of out from offset holding seconds of sound.
float* Span(Signal* out, int offset, double seconds, int* count) {
    *count = Samples(seconds);
    out->Reserve(offset + *count);
    return out->samples.data() + offset;
}

// Plucked string: a noise burst circulating in a delay line one period long. The two-point average in the loop
// takes the highs away first, as a real string loses them, and delays by half a sample; a first-order all-pass
// supplies the rest of the fractional period so the pitch is true. Released notes are damped quickly.
void Pluck(const NoteSpec& n, Signal* out, int offset) {
    int count = 0;
    float* y = Span(out, offset, std::min(n.holdSeconds, 3.0) + 0.25, &count);
    const double period = kSampleRate / n.frequencyHz;
    const int length = std::max(2, static_cast<int>(period - 0.6));
    const double fraction = period - 0.5 - length; // 0.1..1.1 samples
    const auto allPass = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
    std::vector<float> line(static_cast<std::size_t>(length));
    WhiteNoise noise(n.seed);
    OnePole brightness(1500.0 + 4000.0 * n.velocity);
    for (float& s : line) {
        s = brightness.LowPass(noise.Next());
    }
    const int held = Samples(n.holdSeconds);
    std::size_t at = 0;
    float previous = 0.0f, allPassIn = 0.0f, allPassOut = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float current = line[at];
        const float averaged = 0.5f * (current + previous);
        allPassOut = allPass * averaged + allPassIn - allPass * allPassOut;
        allPassIn = averaged;
        line[at] = (i < held ? 0.996f : 0.9f) * allPassOut;
        previous = current;
        if (++at == line.size()) {
            at = 0;
        }
        y[i] += 0.6f * n.velocity * current * Strike(i / double(kSampleRate), 0.002, 10.0);
    }
}

// Struck tine: carrier at f, modulator at f with an index falling from 3 to 0.3, plus a short bright strike
// at 14 f. Higher notes die sooner.
void Piano(const NoteSpec& n, Signal* out, int offset) {
    const double decay = std::clamp(1.8 * 220.0 / n.frequencyHz, 0.35, 2.5);
    const double length = std::min(n.holdSeconds, 4.0 * decay) + 0.3;
    int count = 0;
    float* y = Span(out, offset, length, &count);
    Oscillator modulator(n.frequencyHz);
    Oscillator tine(14.0 * n.frequencyHz);
    StrikeEnvelope body(0.002, decay);
    StrikeEnvelope brightness(0.0, 0.25);
    StrikeEnvelope strike(0.0005, 0.02);
    StrikeEnvelope release(0.0, 0.08);
    const int held = Samples(n.holdSeconds);
    double phase = 0.0;
    const double increment = n.frequencyHz / kSampleRate;
    for (int i = 0; i < count; ++i) {
        const double index = 0.3 + 2.7 * n.velocity * brightness.Next();
        const float tone = SineOfCycles(phase + index / kTwoPi * modulator.Sine());
        const float click = 0.15f * tine.Sine() * strike.Next();
        const float damper = i < held ? 1.0f : release.Next();
        y[i] += 0.5f * n.velocity * (tone * body.Next() + click) * damper;
        phase += increment;
        if (phase >= 1.0) {
            phase -= 1.0;
        }
    }
}

// Bell: carrier f, modulator 3.5 f (inharmonic), the index and the level falling together.
void Bell(const NoteSpec& n, Signal* out, int offset) {
    const double decay = std::clamp(2.5 * 500.0 / n.frequencyHz, 0.4, 2.0);
    int count = 0;
    float* y = Span(out, offset, 5.0 * decay, &count);
    Oscillator modulator(3.5 * n.frequencyHz);
    StrikeEnvelope level(0.001, decay);
    StrikeEnvelope brightness(0.0, 0.4 * decay);
    double phase = 0.0;
    const double increment = n.frequencyHz / kSampleRate;
    for (int i = 0; i < count; ++i) {
        const double index = 1.8 * brightness.Next();
        y[i] += 0.45f * n.velocity * level.Next() * SineOfCycles(phase + index / kTwoPi * modulator.Sine());
        phase += increment;
        if (phase >= 1.0) {
            phase -= 1.0;
        }
    }
}

// Pad: three saws detuned by a few cents through a low-pass at a few times the pitch; slow swell and release.
void Pad(const NoteSpec& n, Signal* out, int offset) {
    const Adsr envelope{0.35f, 0.5f, 0.8f, 0.9f};
    int count = 0;
    float* y = Span(out, offset, envelope.Length(n.holdSeconds), &count);
    Oscillator saws[3] = {Oscillator(n.frequencyHz * 0.9965, 0.1), Oscillator(n.frequencyHz, 0.5),
                          Oscillator(n.frequencyHz * 1.0035, 0.8)};
    Biquad filter = Biquad::LowPass(std::min(4.0 * n.frequencyHz, 3000.0), 0.7);
    for (int i = 0; i < count; ++i) {
        const float raw = saws[0].Saw() + saws[1].Saw() + saws[2].Saw();
        y[i] += 0.12f * n.velocity * filter.Process(raw) * envelope.At(i / double(kSampleRate), n.holdSeconds);
    }
}

// Bass: saw plus a sine an octave down, through a low-pass that closes from 8 f to 2 f after the pluck.
void Bass(const NoteSpec& n, Signal* out, int offset) {
    const Adsr envelope{0.005f, 0.3f, 0.6f, 0.08f};
    int count = 0;
    float* y = Span(out, offset, envelope.Length(n.holdSeconds), &count);
    Oscillator saw(n.frequencyHz);
    Oscillator sub(0.5 * n.frequencyHz);
    StateVariableFilter filter;
    for (int i = 0; i < count; ++i) {
        const double t = i / double(kSampleRate);
        if (i % 32 == 0) {
            filter.Set(n.frequencyHz * (2.0 + 6.0 * std::exp(-t / 0.12)), 0.9);
        }
        const float tone = filter.Process(saw.Saw()).low + 0.6f * sub.Sine();
        y[i] += 0.35f * n.velocity * tone * envelope.At(t, n.holdSeconds);
    }
}

// Flute: fundamental with weak second and third partials, breath noise around the pitch, vibrato after 0.25 s.
void Flute(const NoteSpec& n, Signal* out, int offset) {
    const Adsr envelope{0.06f, 0.1f, 0.85f, 0.12f};
    int count = 0;
    float* y = Span(out, offset, envelope.Length(n.holdSeconds), &count);
    WhiteNoise noise(n.seed);
    Biquad breath = Biquad::BandPass(n.frequencyHz * 2.0, 2.0);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = i / double(kSampleRate);
        const double vibrato = 1.0 + 0.004 * std::clamp((t - 0.25) / 0.3, 0.0, 1.0) * SineOfCycles(5.2 * t);
        const double tone = SineOfCycles(phase) + 0.18 * SineOfCycles(2.0 * phase) + 0.07 * SineOfCycles(3.0 * phase);
        const float air = 0.25f * breath.Process(noise.Next()) * (1.0f + 2.0f * Strike(t, 0.01, 0.08));
        y[i] += 0.4f * n.velocity * (static_cast<float>(tone) + air) * envelope.At(t, n.holdSeconds);
        phase += n.frequencyHz * vibrato / kSampleRate;
        if (phase >= 1.0) {
            phase -= 1.0;
        }
    }
}

// Brass: a saw whose low-pass opens with the attack (the "blat") and settles a little darker.
void Brass(const NoteSpec& n, Signal* out, int offset) {
    const Adsr envelope{0.04f, 0.2f, 0.8f, 0.12f};
    int count = 0;
    float* y = Span(out, offset, envelope.Length(n.holdSeconds), &count);
    Oscillator saw(n.frequencyHz);
    Oscillator second(n.frequencyHz * 1.003, 0.3);
    StateVariableFilter filter;
    for (int i = 0; i < count; ++i) {
        const double t = i / double(kSampleRate);
        const float level = envelope.At(t, n.holdSeconds);
        if (i % 32 == 0) {
            filter.Set(n.frequencyHz * (1.5 + (3.0 + 3.0 * n.velocity) * level), 1.1);
        }
        y[i] += 0.3f * n.velocity * filter.Process(0.6f * saw.Saw() + 0.4f * second.Saw()).low * level;
    }
}

// Organ: drawbar partials 0.5, 1, 2, 3 and 4 times the pitch, a click at the key-down and a gentle tremolo.
void Organ(const NoteSpec& n, Signal* out, int offset) {
    const Adsr envelope{0.008f, 0.05f, 1.0f, 0.06f};
    constexpr double kPartials[5] = {0.5, 1.0, 2.0, 3.0, 4.0};
    constexpr double kLevels[5] = {0.5, 1.0, 0.6, 0.35, 0.25};
    int count = 0;
    float* y = Span(out, offset, envelope.Length(n.holdSeconds), &count);
    double phase = 0.0;
    WhiteNoise noise(n.seed);
    OnePole click(3000.0);
    for (int i = 0; i < count; ++i) {
        const double t = i / double(kSampleRate);
        double tone = 0.0;
        for (int p = 0; p < 5; ++p) {
            if (kPartials[p] * n.frequencyHz < 0.45 * kSampleRate) {
                tone += kLevels[p] * SineOfCycles(kPartials[p] * phase);
            }
        }
        const double tremolo = 1.0 + 0.08 * SineOfCycles(6.0 * t);
        const float key = 0.3f * click.LowPass(noise.Next()) * Strike(t, 0.0005, 0.006);
        y[i] += 0.15f * n.velocity * (static_cast<float>(tone * tremolo) + key) * envelope.At(t, n.holdSeconds);
        phase += n.frequencyHz / kSampleRate;
        if (phase >= 2.0) {
            phase -= 2.0; // two cycles: the sub-octave partial needs them
        }
    }
}

// Reed: two narrow pulses a few cents apart (the beating of an accordion's paired reeds), softened by a low-pass.
void Reed(const NoteSpec& n, Signal* out, int offset) {
    const Adsr envelope{0.03f, 0.1f, 0.85f, 0.1f};
    int count = 0;
    float* y = Span(out, offset, envelope.Length(n.holdSeconds), &count);
    Oscillator a(n.frequencyHz);
    Oscillator b(n.frequencyHz * 1.006, 0.4);
    Biquad filter = Biquad::LowPass(std::min(5.0 * n.frequencyHz, 5000.0), 0.8);
    for (int i = 0; i < count; ++i) {
        const float pulses = a.Square(0.3) + b.Square(0.3);
        y[i] += 0.18f * n.velocity * filter.Process(pulses) * envelope.At(i / double(kSampleRate), n.holdSeconds);
    }
}

// Marimba: a bar's fundamental and its fourth partial (about 4 f), which dies much faster.
void Marimba(const NoteSpec& n, Signal* out, int offset) {
    int count = 0;
    float* y = Span(out, offset, 1.2, &count);
    Oscillator fundamental(n.frequencyHz);
    Oscillator partial(3.93 * n.frequencyHz);
    StrikeEnvelope bar(0.001, 0.25);
    StrikeEnvelope overtone(0.0005, 0.03);
    for (int i = 0; i < count; ++i) {
        y[i] += 0.5f * n.velocity * (fundamental.Sine() * bar.Next() + 0.35f * partial.Sine() * overtone.Next());
    }
}

} // namespace

double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

void PlayNote(Instrument instrument, const NoteSpec& note, Signal* out, int offset) {
    switch (instrument) {
    case Instrument::Pluck:
        return Pluck(note, out, offset);
    case Instrument::Piano:
        return Piano(note, out, offset);
    case Instrument::Bell:
        return Bell(note, out, offset);
    case Instrument::Pad:
        return Pad(note, out, offset);
    case Instrument::Bass:
        return Bass(note, out, offset);
    case Instrument::Flute:
        return Flute(note, out, offset);
    case Instrument::Brass:
        return Brass(note, out, offset);
    case Instrument::Organ:
        return Organ(note, out, offset);
    case Instrument::Reed:
        return Reed(note, out, offset);
    case Instrument::Marimba:
        return Marimba(note, out, offset);
    }
}

void PlayDrum(Drum drum, float velocity, uint64_t seed, Signal* out, int offset) {
    WhiteNoise noise(seed);
    int count = 0;
    switch (drum) {
    case Drum::Kick: {
        // A sine swept from 160 Hz down to 50 Hz with a short click on top.
        float* y = Span(out, offset, 0.4, &count);
        double phase = 0.0;
        for (int i = 0; i < count; ++i) {
            const double t = i / double(kSampleRate);
            phase += (50.0 + 110.0 * std::exp(-t / 0.03)) / kSampleRate;
            const double body = SineOfCycles(phase) * Strike(t, 0.001, 0.12);
            y[i] += velocity * static_cast<float>(0.8 * body + 0.2 * noise.Next() * Strike(t, 0.0002, 0.003));
        }
        return;
    }
    case Drum::Snare: {
        // A 190 Hz drum head and the rattle of the wires (noise above 1.5 kHz).
        float* y = Span(out, offset, 0.35, &count);
        Oscillator head(190.0);
        Biquad wires = Biquad::HighPass(1500.0, 0.7);
        for (int i = 0; i < count; ++i) {
            const double t = i / double(kSampleRate);
            y[i] += velocity * (0.4f * head.Sine() * Strike(t, 0.001, 0.04) +
                                0.45f * wires.Process(noise.Next()) * Strike(t, 0.001, 0.09));
        }
        return;
    }
    case Drum::ClosedHat: {
        float* y = Span(out, offset, 0.12, &count);
        Biquad filter = Biquad::HighPass(7000.0, 0.7);
        for (int i = 0; i < count; ++i) {
            y[i] += 0.35f * velocity * filter.Process(noise.Next()) * Strike(i / double(kSampleRate), 0.0005, 0.025);
        }
        return;
    }
    case Drum::Clap: {
        // Three hands a few milliseconds apart, then the room.
        float* y = Span(out, offset, 0.3, &count);
        Biquad filter = Biquad::BandPass(1200.0, 1.2);
        for (int i = 0; i < count; ++i) {
            const double t = i / double(kSampleRate);
            const float level =
                std::max({Strike(t, 0.0005, 0.006), Strike(t - 0.011, 0.0005, 0.006), Strike(t - 0.022, 0.0005, 0.06)});
            y[i] += 0.8f * velocity * filter.Process(noise.Next()) * level;
        }
        return;
    }
    case Drum::Tom: {
        float* y = Span(out, offset, 0.5, &count);
        double phase = 0.0;
        for (int i = 0; i < count; ++i) {
            const double t = i / double(kSampleRate);
            phase += (95.0 + 40.0 * std::exp(-t / 0.05)) / kSampleRate;
            y[i] += 0.7f * velocity * SineOfCycles(phase) * Strike(t, 0.001, 0.15);
        }
        return;
    }
    case Drum::Crash: {
        // Six square waves at unrelated pitches (the metallic clang) with high noise, ringing for a second.
        float* y = Span(out, offset, 2.5, &count);
        constexpr double kPitches[6] = {317.0, 465.0, 583.0, 741.0, 953.0, 1207.0};
        Oscillator metal[6];
        for (int p = 0; p < 6; ++p) {
            metal[p].SetFrequency(kPitches[p] * 2.3);
        }
        Biquad filter = Biquad::HighPass(5000.0, 0.7);
        for (int i = 0; i < count; ++i) {
            float clang = 0.0f;
            for (Oscillator& o : metal) {
                clang += o.Square();
            }
            y[i] += 0.12f * velocity * filter.Process(0.15f * clang + noise.Next()) *
                    Strike(i / double(kSampleRate), 0.001, 0.5);
        }
        return;
    }
    case Drum::Shaker: {
        float* y = Span(out, offset, 0.12, &count);
        Biquad filter = Biquad::BandPass(6000.0, 1.5);
        for (int i = 0; i < count; ++i) {
            y[i] += 0.5f * velocity * filter.Process(noise.Next()) * Strike(i / double(kSampleRate), 0.015, 0.025);
        }
        return;
    }
    }
}

} // namespace assetgen
