// Engine state record: interpolation for the interface and the accumulation of emissions over skipped
// snapshots. Runs on the thread that consumes the state channel (the main thread).
#include "simulation/engine_state.h"

namespace {

using PoseField = BodyPose EngineState::*;
using DoubleField = double EngineState::*;

constexpr PoseField kPoses[] = {
    &EngineState::crank,        &EngineState::connectingRod, &EngineState::piston,     &EngineState::radiusLink,
    &EngineState::eccentricRod, &EngineState::valveRod,      &EngineState::slideValve, &EngineState::sheave,
};

// Order is free here, but membership matters: a double added to EngineState and listed neither
// here nor in kNearerDoubles is never written by Lerp, and out keeps its old value. No assertion
// checks this. Values that are really switches blend too, so starterEngaged going from 0 to 1
// reads 0.3 at t = 0.3.
constexpr DoubleField kLinearDoubles[] = {
    &EngineState::starterAngle,
    &EngineState::starterEngaged,
    &EngineState::pumpWaterFlow,
    &EngineState::pumpSmoothedWaterFlow,
    &EngineState::pumpDrainState,
    &EngineState::boilerFillVolume,
    &EngineState::waterVolume,
    &EngineState::waterLevel,
    &EngineState::sedimentLevel,
    &EngineState::sedimentMass,
    &EngineState::filterRemaining,
    &EngineState::waterInflow,
    &EngineState::waterContamination,
    &EngineState::sedimentTemperature,
    &EngineState::engineSpeed,
    &EngineState::boilerTemperatureTerm,
    &EngineState::reliefValveLift,
    &EngineState::overflow,
    &EngineState::overflowRate,
    &EngineState::burnerPower,
    &EngineState::brakePower,
    &EngineState::admissionOpening,
    &EngineState::exhaustOpening,
    &EngineState::boilerPressure,
    &EngineState::burstPressure,
    &EngineState::ambientPressure,
    &EngineState::waterTemperature,
    &EngineState::boilerGasTemperature,
    &EngineState::fuelRate,
    &EngineState::temperatureTrend,
    &EngineState::pressureTrend,
    &EngineState::waterVolumeTrend,
    &EngineState::damageTemperature,
    &EngineState::boilerIntegrity,
    &EngineState::pistonSealCondition,
    &EngineState::burnerPowerCopy,
    &EngineState::energyInput,
    &EngineState::energyOutput,
    &EngineState::pistonSideForce,
    &EngineState::pistonGuideForceY,
    &EngineState::pistonPinForceX,
    &EngineState::pistonPinForceY,
    &EngineState::heatTarget,
    &EngineState::heat,
    &EngineState::heatOffset,
    &EngineState::drainTarget,
    &EngineState::waterInletTarget,
    &EngineState::throttleTarget,
    &EngineState::whistleTarget,
    &EngineState::reliefSettingTarget,
    &EngineState::starterTarget,
    &EngineState::brakeTarget,
    &EngineState::brakeStopTarget,
    &EngineState::reverserTarget,
    &EngineState::reverserAngle,
    &EngineState::pressureTarget,
    &EngineState::waterTemperatureTarget,
    &EngineState::waterLevelTarget,
    &EngineState::inflowTarget,
    &EngineState::speedTarget,
};

// Copied whole from one snapshot, so the reader sees a value that was actually published and never
// one in between.
constexpr DoubleField kNearerDoubles[] = {
    &EngineState::exhaustPerRevolution,
    &EngineState::filterCaptureFraction,
    &EngineState::maximumSpeed,
    &EngineState::allTimeMaximumSpeed,
};

} // namespace

// Every field is computed from the same field of a and b. With boilerPressure at 100000 in a and
// 200000 in b, t = 0.25 gives 0.75 * 100000 + 0.25 * 200000 = 125000. The emission arrays are left
// out on purpose, because out holds running sums in them that blending would overwrite.
void EngineState::Lerp(double t, const EngineState& a, const EngineState& b, EngineState* out) {
    for (PoseField pose : kPoses) {
        BodyPose::Lerp(t, a.*pose, b.*pose, &(out->*pose));
    }
    for (DoubleField field : kLinearDoubles) {
        out->*field = (1.0 - t) * (a.*field) + t * (b.*field);
    }
    // An array element cannot be named by a DoubleField pointer, so the jet speeds need their own
    // loop. For t within 0..1 the blend stays between its two inputs and so keeps their limits.
    for (int j = 0; j < kOutletCount; ++j) {
        out->jetSpeed[j] = (1.0 - t) * a.jetSpeed[j] + t * b.jetSpeed[j];
    }
    const EngineState& nearer = t >= 0.5 ? b : a;
    for (DoubleField field : kNearerDoubles) {
        out->*field = nearer.*field;
    }
    out->burst = nearer.burst;
    out->damageOn = nearer.damageOn;
    out->damageForced = nearer.damageForced;
    for (int i = 0; i < kControlSlotCount; ++i) {
        out->controlStates[i] = nearer.controlStates[i];
    }
}

// Emissions are amounts per snapshot, so they must be added rather than sampled: three snapshots
// of 0.002, 0.001 and 0.003 leave 0.006 in other, even if the reader displays only the last. This
// snapshot is not emptied, so handing it over twice would count its steam twice.
void EngineState::AccumulateInto(EngineState* other) const {
    for (int j = 0; j < kOutletCount; ++j) {
        other->gasEmission[j] += gasEmission[j];
        other->visibleSteamEmission[j] += visibleSteamEmission[j];
    }
}

// Starts a new sum: without this call after the totals are used, AccumulateInto would keep adding
// to amounts already taken. The jet speeds stay, since they are momentary values and not sums.
void EngineState::ClearBlocks() {
    for (int j = 0; j < kOutletCount; ++j) {
        gasEmission[j] = 0.0;
        visibleSteamEmission[j] = 0.0;
    }
}
