// State of the steam-engine model's sound: the noise layers and filters of the joints, brake, piston and slide
// valve, the six flow sources, the piston and slide-valve smoothing filters and the outflow smoothing.
// A member of the engine model; simulation thread, once per audio sample.
#pragma once

#include "simulation/angle_rotor.h"
#include "simulation/filters.h"
#include "simulation/flow_noise_source.h"
#include "simulation/noise_channel_bank.h"

struct EngineSound {
    enum Flow : int { kExhaust = 0, kWhistle, kRelief, kBurst, kBlowBy, kDrain, kFlowCount };
    enum Outflow : int { kOutExhaust = 0, kOutRelief, kOutWhistle, kOutDrain, kOutBurst, kOutflowCount };
    static constexpr int kJointCount = 5; // crank pin, reverser pivot, radius joint, valve-rod joint, valve joint
    // The noise channels stepped side by side: the joints' (0 .. kJointCount - 1), then the cylinder's.
    static constexpr int kCylinderChannel = kJointCount;
    static constexpr int kMechanismChannels = kJointCount + 1;

    EngineSound();
    // Cutoffs of the fixed filters; also after loading, since the archive carries the high-pass coefficients.
    void SetFixedCutoffs();

    NoiseChannel mechanicalNoise;       // rumble, brighter with speed
    HighPassFilter4 mechanicalHighPass; // 200 Hz, on stage 3 of the rumble
    double roughness = 0.0;             // 0.6..1, flywheel roughness at the current angle
    AngleRotor flywheelRotor;           // the crank's angle, for the roughness
    OnePoleFilter pistonVelocity;       // 500 Hz, m/s
    OnePoleFilter sideForce;            // 500 Hz, N
    OnePoleFilter crankSpeed;           // 1000 Hz, |rad/s|
    double cavityProfile = 1.0;         // 0..1, cylinder resonance at the current gas length
    AngleRotor cavityRotors[2];         // 10 pi z and 20 z, z the gas length's share of 3 cm, for the profile
    OnePoleFilter cavityFilter;         // 10 Hz, on the cavity profile
    HighPassFilter4 cylinderHighPass;   // 10 Hz
    OnePoleFilter valveVelocity;        // 100 Hz, m/s
    NoiseChannel valveNoise;
    HighPassFilter4 valveHighPass;                       // 6000 Hz
    NoiseChannelBank<kMechanismChannels> mechanismNoise; // the joints' channels and the cylinder's
    HighPassFilter4 jointHighPass;                       // 200 Hz, on the sum of the joint noises
    FlowNoiseSource flows[kFlowCount];
    BiquadFilter pistonFilters[3];       // cascade smoothing the piston position
    BiquadFilter valveFilters[3];        // reset to the slide-valve position every sample
    double filteredPistonPosition = 0.0; // m, output of the piston cascade
    double pistonFilterCutoff = 0.0;     // Hz and quality the piston cascade was last designed for (0: never)
    double pistonFilterQ = 0.0;

    // Outflows (mol per sample) smoothed for the state, with their magnitudes, and the crank speed (rad/s).
    double smoothedOutflow[kOutflowCount] = {};
    double slowExhaustOutflow = 0.0; // the exhaust outflow smoothed twice
    double outflowMagnitude[kOutflowCount] = {};
    double smoothedCrankSpeed = 0.0;
};
