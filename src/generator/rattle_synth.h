// Bank of struck resonators that makes the generator rotor's whine and rattle: each voice is a damped spring
// kicked once per cycle of its own oscillator, whose rate follows the rotor speed. Simulation thread only;
// nothing allocates after the voices are added.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/followers.h"
#include "simulation/mersenne_twister.h"

// One resonator and the oscillator that kicks it.
struct RattleVoice {
    // Parameters of one voice, in the order the voice table lists them.
    struct Parameters {
        SpringFollower::Settings spring;  // position, velocity, frequency (Hz), damping, limits, bounce, speed limit
        double kickAmplitude = 0.0;       // r
        double kickRandomness = 0.0;      // t: a kick is scaled by (1 - t) + t u
        double outputRandomDepth = 0.0;   // per-call random amplitude modulation of the output
        double speedReference = 1.0;      // drive speed at which the oscillator runs at the reference rate
        double referenceRate = 0.0;       // a, Hz
        double restRate = 0.0;            // b, Hz at drive speed 0
        double modulationFrequency = 0.0; // Hz
        double modulationDepth = 0.0;     // m, 0..1
        double outputGain = 0.0;
        double outputCutoff = 0.0; // Hz
    };

    // One step of dt seconds: oscillator, kick, spring, output smoothing.
    void Step(double dt);
    // Uniform in [0, 1) from the voice's own generator.
    double Uniform();

    double outputRandomDepth = 0.0;
    double kickRandomness = 0.0;  // t
    double kickAmplitude = 0.0;   // r
    double springFrequency = 0.0; // f, Hz
    double oscillatorPhase = 0.0; // phi, rad, kept in [0, 2 pi)
    double driveSpeed = 0.0;      // s
    double speedReference = 1.0;
    double referenceRate = 0.0;       // a, Hz
    double restRate = 0.0;            // b, Hz
    double modulationFrequency = 0.0; // Hz
    double modulationDepth = 0.0;     // m
    double modulationPhase = 0.0;     // psi, rad, not wrapped
    double springOutput = 0.0;        // spring position after the last step
    double smoothedOutput = 0.0;      // y
    double outputGain = 0.0;
    double outputCutoff = 0.0; // Hz
    SpringFollower spring;
    MersenneTwister random{5489u};
};

class RattleSynth {
public:
    static constexpr double kSampleRate = 44100.0;           // Hz, audio samples and spring steps per second
    static constexpr double kSampleStep = 1.0 / kSampleRate; // s, one audio sample and one spring step

    // Builds a voice from `parameters` at the current drive speed and appends it. Allocates: set-up only.
    void AddVoice(const RattleVoice::Parameters& parameters);
    // Stores the drive speed and hands it to every voice.
    void SetSpeed(double speed);
    // Advances every voice by dt seconds (one audio sample, 1/44100 s, in use).
    void Update(double dt);
    // Adds gain x sum of the voices' outputs to *sample.
    void Render(double* sample);
    // Deletes every voice.
    void Clear();

    size_t VoiceCount() const { return voices.size(); }
    RattleVoice& Voice(size_t i) { return *voices[i]; }
    const RattleVoice& Voice(size_t i) const { return *voices[i]; }

    double driveSpeed = 0.0;
    double gain = 1.0;
    int32_t sampleRate = 44100; // Hz, informative

private:
    std::vector<std::unique_ptr<RattleVoice>> voices; // in insertion order
};
