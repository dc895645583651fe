// Rattle synthesiser: struck resonators stepped once per audio sample on the simulation thread.
#include "generator/rattle_synth.h"

#include "app/math_constants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMaximumRate = 4000.0; // Hz, fastest oscillator
constexpr double kSoftKickRate = 60.0;  // Hz, oscillators slower than this kick more softly
constexpr double kOutputScale = 100.0;  // spring position to output

} // namespace

// u = word / 2^32, in [0, 1).
double RattleVoice::Uniform() {
    return static_cast<double>(random()) * (1.0 / 4294967296.0);
}

// Oscillator rate g = b + (a - b) s / s_ref within 0..4000 Hz; one kick per cycle when the phase crosses pi,
// of strength ((1 - m) cos^2 psi + sin^2 psi) f r h^2 ((1 - t) + t u) with h = clamp(g / 60, 0, 1); the spring
// then rings and its position is smoothed by a one-pole low-pass at the output cutoff.
void RattleVoice::Step(double dt) {
    modulationPhase += kTwoPi * modulationFrequency * dt;
    const double g = std::clamp(restRate + (referenceRate - restRate) * driveSpeed / speedReference, 0.0, kMaximumRate);
    const double h = std::clamp(g / kSoftKickRate, 0.0, 1.0);

    const double previousPhase = oscillatorPhase;
    oscillatorPhase += kTwoPi * g * dt;
    if (oscillatorPhase >= std::numbers::pi && previousPhase < std::numbers::pi) {
        const double s = std::sin(modulationPhase);
        const double s2 = s * s;
        const double strength = (1.0 - modulationDepth) * (1.0 - s2) + s2;
        spring.velocity +=
            strength * springFrequency * kickAmplitude * h * h * ((1.0 - kickRandomness) + kickRandomness * Uniform());
    }
    if (oscillatorPhase >= kTwoPi) {
        oscillatorPhase = std::fmod(oscillatorPhase, kTwoPi);
    }

    spring.Update(dt);
    springOutput = spring.position;
    const double c = dt / (1.0 / (kTwoPi * outputCutoff) + dt);
    smoothedOutput = c * kOutputScale * springOutput + (1.0 - c) * smoothedOutput;
}

void RattleSynth::AddVoice(const RattleVoice::Parameters& parameters) {
    auto voice = std::make_unique<RattleVoice>();
    voice->spring.Configure(parameters.spring);
    // One spring step per audio sample: the spring's step 1.0 / stepRate is the very double kSampleStep that
    // the owners pass as dt, so the accumulated time is used up exactly by one step.
    voice->spring.stepRate = kSampleRate;
    voice->kickAmplitude = parameters.kickAmplitude;
    voice->kickRandomness = parameters.kickRandomness;
    voice->outputRandomDepth = parameters.outputRandomDepth;
    voice->springFrequency = parameters.spring.frequency;
    voice->speedReference = parameters.speedReference;
    voice->referenceRate = parameters.referenceRate;
    voice->restRate = parameters.restRate;
    voice->modulationFrequency = parameters.modulationFrequency;
    voice->modulationDepth = parameters.modulationDepth;
    voice->outputGain = parameters.outputGain;
    voice->outputCutoff = parameters.outputCutoff;
    voice->driveSpeed = driveSpeed;
    voices.push_back(std::move(voice));
}

void RattleSynth::SetSpeed(double speed) {
    driveSpeed = speed;
    for (auto& voice : voices) {
        voice->driveSpeed = speed;
    }
}

void RattleSynth::Update(double dt) {
    for (auto& voice : voices) {
        voice->Step(dt);
    }
}

void RattleSynth::Render(double* sample) {
    double sum = 0.0;
    for (auto& voice : voices) {
        const double depth = voice->outputRandomDepth;
        sum += ((1.0 - depth) + depth * voice->Uniform()) * voice->outputGain * voice->smoothedOutput;
    }
    *sample += gain * sum;
}

void RattleSynth::Clear() {
    voices.clear();
}
