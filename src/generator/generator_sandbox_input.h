// What the generator sandbox's control panel sets continuously: one time-stamped record written on the main
// thread every frame and read, interpolated, by the sandbox simulation on the simulation thread.
#pragma once

#include <cstdint>

class Serializer;

struct GeneratorSandboxInput {
    double rotorMass = 2.5;               // kg, generator rotor
    double excitation = 0.0;              // 0..1: rated power 0.0001 + 19.9999 x value W
    double clutchCapacity = 1.0;          // N m, torque scale of both gear couplings
    double feedWaterTemperature = 298.15; // K
    double feedWaterContamination = 0.0;  // mineral content of the feed water, 0..0.1
    double ambientTemperature = 298.15;   // K
    double ambientPressure = 101325.0;    // Pa
    uint8_t damageEnabled = 0;            // boiler damage on
    double blowby = 0.1;                  // 0..1
    double insulation = 0.95;             // 0..1
    double valveLeakage = 0.1;            // 0..1
    double flywheelMass = 5.0;            // kg
    double pistonFriction = 0.1;          // friction coefficient
    double pistonMass = 0.002;            // kg
    double exhaustFlow = 1.0;             // exhaust flow factor
    uint8_t masterEnable = 0;             // feedback controller master switch
    uint8_t waterLevelLoop = 0;           // pump from the water level
    uint8_t inletFlowLoop = 0;            // pump from the inlet flow
    uint8_t waterTemperatureLoop = 0;     // heat from the water temperature
    uint8_t steamPressureLoop = 0;        // heat from the steam pressure
    uint8_t reverserEngineLoop = 0;       // reverser from the engine speed
    uint8_t reverserGeneratorLoop = 0;    // reverser from the generator speed
    uint8_t brakeGeneratorLoop = 0;       // brake from the generator speed
    uint8_t brakeEngineLoop = 0;          // brake from the engine speed
    uint8_t dynamometerLoop = 0;          // excitation from the dynamometer
    double responsiveness = 1.0;          // gain multiplier of every loop, 0..10
    double smoothing = 1.0;               // output smoothing of every loop, 0..10
    double rangeEngagement = 0.0;         // 0..1, range stick depth in its gate
    int32_t rangeGear = 0;                // 0..6
    double splitterEngagement = 0.0;      // 0..1
    int32_t splitterGear = 0;             // 0..6
    uint8_t speedReadoutPinned = 0;       // GENERATOR SPEED read-out pinned
    int32_t excitationAccess = 0;         // interaction state of the excitation control; the panel writes 0

    // Doubles blend linearly; bytes and integers come from b when x >= 0.5, else from a.
    static void Lerp(double x, const GeneratorSandboxInput& a, const GeneratorSandboxInput& b,
                     GeneratorSandboxInput* out);
    // The saved form, in the archive's direction. Fields newer than an older file keep their values.
    void Serialize(Serializer& archive);
};
