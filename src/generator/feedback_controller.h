// The bank of nine PID loops that can drive the steam engine's heat, water pump, reverser and brake and the
// generator's load toward the markers on the engine's gauges or the generator's regulation speed. The owner
// enables loops, hands controls over through the engine's access states and applies the outputs it wants; the
// controller only computes. Simulation thread only.
#pragma once

#include "generator/pid_loop.h"

#include <cstdint>

class Generator;
class Serializer;
class Varnholt;

// A one-pole low-pass: smoothed <- (1 - c) smoothed + c value.
struct ControllerFilter {
    // Coefficient for a cutoff (Hz) at a rate (Hz): (1/rate) / (1/(2 pi cutoff) + 1/rate).
    void SetCutoff(double cutoffHz, double rateHz);
    void Feed(double newValue);

    double value = 0.0;
    double smoothed = 0.0;
    double coefficient = 1.4247585730565955e-5; // 0.1 Hz at 44100 Hz
    double rate = 44100.0;                      // Hz
};

class FeedbackController {
public:
    enum Loop : int {
        kHeatByTemperature = 0, // heat toward the water-temperature marker
        kHeatByPressure,        // heat toward the pressure marker
        kPumpByFlow,            // water pump toward the inlet-flow marker
        kPumpByLevel,           // water pump toward the level marker
        kReverserBySpeed,       // reverser toward the speed marker
        kReverserByGenerator,   // reverser toward 600 rpm of the generator
        kBrakeByGenerator,      // brake above 650 rpm of the generator
        kLoadByRotorSpeed,      // generator load toward 600 rpm of the rotor
        kBrakeBySpeed,          // brake above the speed marker
        kLoopCount,
    };
    static constexpr int kSamplesPerUpdate = 64;                           // audio samples per control step
    static constexpr double kUpdateInterval = kSamplesPerUpdate / 44100.0; // s, the dt owners pass to Update

    // Stores the pointers (not owned) and sets every loop's parameters for an update every samplesPerUpdate
    // audio samples (rate 44100 / samplesPerUpdate; a value below 1 counts as 1).
    void Setup(Varnholt* newEngine, Generator* newGenerator, double samplesPerUpdate);
    // One control step of dt seconds. Owners call it once every kSamplesPerUpdate audio samples with
    // dt = kUpdateInterval (AudioSampleStep does that counting). Nothing happens before Setup.
    void Update(double dt);
    // Call once per audio sample: runs Update(kUpdateInterval) on every kSamplesPerUpdate-th call and then
    // returns true.
    bool AudioSampleStep();
    // Filters, every loop's state (loop 7 from version 98, loop 8 from version 102), responsiveness and
    // smoothing. Parameters are not saved: Setup sets them.
    void Serialize(Serializer& archive);

    Generator* generator = nullptr; // not owned
    Varnholt* engine = nullptr;     // not owned
    PidLoop loops[kLoopCount];
    uint8_t enabled[kLoopCount] = {};    // written by the owner
    uint8_t switchedOn[kLoopCount] = {}; // written by the owner when a loop's enable flag rises; saved only
    double responsiveness = 1.0;         // gain multiplier given to every loop, 0..10
    double smoothing = 1.0;              // output smoothing control given to every loop, 0..10
    ControllerFilter speedFilter;        // engine speed, rad/s
    ControllerFilter pressureFilter;     // boiler pressure, Pa
    int32_t sampleCounter = 0;           // audio samples since the last control step (AudioSampleStep)
};
