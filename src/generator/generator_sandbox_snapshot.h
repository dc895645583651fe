// What the generator sandbox's panel shows: one time-stamped record published by the sandbox simulation every
// state tick (simulation thread) and read, interpolated at render time, by the panel (main thread).
#pragma once

#include <cstdint>

#include "generator/generator_snapshot.h"
#include "simulation/body_pose.h"

struct GeneratorSandboxSnapshot {
    double rotorSpeed = 0.0;      // rad/s, |rotor angular velocity|
    double outputPower = 0.0;     // W, generator power through a 0.5 Hz four-stage low-pass
    double ratedPower = 0.0;      // W, 0.0001..20; 0 before the first input
    double efficiency = 0.0;      // 0..1, through a 100 Hz four-stage low-pass
    double inputEnergy = 0.0;     // J of fuel burnt since the last efficiency reset
    double outputEnergy = 0.0;    // J delivered since the last efficiency reset
    double storedEnergy = 0.0;    // J, kinetic energy of flywheel and rotor now
    double excitationLevel = 0.0; // 0..1, the rated power as an excitation setting
    BodyPose enginePose;          // the engine's crankshaft-and-flywheel body
    GeneratorSnapshot generator;
    int32_t loadAccess = 0; // 4 while the dynamometer loop drives the load, else 0

    // Doubles and the pose blend linearly, the generator by its own rule, the access state from the nearer record.
    static void Lerp(double x, const GeneratorSandboxSnapshot& a, const GeneratorSandboxSnapshot& b,
                     GeneratorSandboxSnapshot* out);
};
