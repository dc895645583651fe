// State record of the steam-engine model: body poses, boiler and gauge values, control echoes and the
// per-outlet steam emissions. Filled on the simulation thread, read on the main thread through a snapshot
// channel.
#pragma once

#include <cstdint>

#include "simulation/body_pose.h"
#include "simulation/engine_input.h"

// The seven steam outlets of the emission blocks.
enum EmissionOutlet : int {
    kOutletExhaust = 0,
    kOutletRelief,
    kOutletWhistle,
    kOutletWhistleSecond,
    kOutletDrain,
    kOutletBurst,
    kOutletBlowBy,
    kOutletCount,
};

struct EngineState {
    BodyPose crank;
    BodyPose connectingRod;
    BodyPose piston;
    BodyPose radiusLink;
    BodyPose eccentricRod;
    BodyPose valveRod;
    BodyPose slideValve;
    BodyPose sheave;
    double starterAngle = 0.0;          // rad
    double starterEngaged = 0.0;        // 1 while the starter gear is engaged
    double pumpWaterFlow = 0.0;         // kg/s
    double pumpSmoothedWaterFlow = 0.0; // kg/s
    double pumpDrainState = 0.0;        // 0..1
    double exhaustPerRevolution = 0.0;  // kg per second of exhaust, averaged over a revolution (nearer)
    double boilerFillVolume = 0.0;      // m^3, water plus sediment
    double waterVolume = 0.0;           // m^3
    double waterLevel = 0.0;            // m, above the gauge zero
    double sedimentLevel = 0.0;         // m, above the gauge zero
    double sedimentMass = 0.0;          // kg
    double filterRemaining = 0.0;       // 0..1
    double filterCaptureFraction = 0.0; // (nearer)
    double waterInflow = 0.0;           // m^3/s, smoothed
    double waterContamination = 0.0;    // dissolved minerals per water mass, 0..1
    double sedimentTemperature = 0.0;   // K
    double engineSpeed = 0.0;           // rad/s, |crank angular velocity|
    double maximumSpeed = 0.0;          // rad/s (nearer)
    double allTimeMaximumSpeed = 0.0;   // rad/s (nearer)
    double boilerTemperatureTerm = 0.0;
    double reliefValveLift = 0.0;
    double overflow = 0.0;                          // smoothed overflow flag
    double overflowRate = 0.0;                      // kg/s
    double burnerPower = 0.0;                       // W
    double brakePower = 0.0;                        // W
    double admissionOpening = 0.0;                  // 0..1
    double exhaustOpening = 0.0;                    // 0..1
    double boilerPressure = 0.0;                    // Pa
    double burstPressure = 0.0;                     // Pa absolute
    double ambientPressure = 0.0;                   // Pa
    double waterTemperature = 0.0;                  // K
    double boilerGasTemperature = 0.0;              // K
    double fuelRate = 0.0;                          // kg/s
    double temperatureTrend = 0.0;                  // K/s
    double pressureTrend = 0.0;                     // Pa/s
    double waterVolumeTrend = 0.0;                  // m^3/s
    double damageTemperature = 0.0;                 // K
    uint8_t burst = 0;                              // (nearer)
    double boilerIntegrity = 1.0;                   // 0..1
    double pistonSealCondition = 1.0;               // 0..1
    uint8_t damageOn = 0;                           // (nearer)
    uint8_t damageForced = 0;                       // (nearer)
    double gasEmission[kOutletCount] = {};          // m^3 at atmospheric conditions; accumulated, not interpolated
    double visibleSteamEmission[kOutletCount] = {}; // m^3; accumulated, not interpolated
    double jetSpeed[kOutletCount] = {};             // clamped to [-7, 7]
    double burnerPowerCopy = 0.0;                   // W, as burnerPower
    double energyInput = 0.0;                       // J, the model's EnergyStatistic
    double energyOutput = 0.0;                      // J
    double pistonSideForce = 0.0;                   // N
    double pistonGuideForceY = 0.0;                 // N
    double pistonPinForceX = 0.0;                   // N
    double pistonPinForceY = 0.0;                   // N
    double heatTarget = 0.0;
    double heat = 0.0;
    double heatOffset = 0.0; // m
    double drainTarget = 0.0;
    double waterInletTarget = 0.0;
    double throttleTarget = 0.0;
    double whistleTarget = 0.0;
    double reliefSettingTarget = 0.0;
    double starterTarget = 0.0;
    double brakeTarget = 0.0;
    double brakeStopTarget = 0.0;
    double reverserTarget = 0.0;
    double reverserAngle = 0.0;                    // rad
    double pressureTarget = 689475.4789509579;     // Pa
    double waterTemperatureTarget = 403.15;        // K
    double waterLevelTarget = 1e-5;                // m^3
    double inflowTarget = 0.0;                     // m^3/s
    double speedTarget = 15.70796325;              // rad/s
    int32_t controlStates[kControlSlotCount] = {}; // (nearer)

    // Linear fields blend, nearer fields come from b when t >= 0.5; the emission blocks of out are untouched.
    static void Lerp(double t, const EngineState& a, const EngineState& b, EngineState* out);

    // Adds this snapshot's emissions, outlet by outlet, into other's.
    void AccumulateInto(EngineState* other) const;

    // Empties both emission blocks.
    void ClearBlocks();

    // Channel hand-over: a consumed snapshot passes its emissions on to the reader's record.
    void HandOverTo(EngineState* interpolated) const { AccumulateInto(interpolated); }
};
