// The training assistant at the engine: every 64 audio samples his controller loops run the controls that are
// still his (access state 4 or 5), the markers he looks after move toward his targets, and the safety valve
// follows his pressure target.
#include <algorithm>
#include <cmath>

#include "campaign/generator_dlc_simulation.h"
#include "campaign/npc_trainer.h"
#include "campaign/task_engine_access.h"

namespace campaign::wvdlc {

namespace {

constexpr double kPsi = 6894.754789509579;                // Pa
constexpr double kWorkingPressure = 206842.64368528736;   // Pa above ambient (30 psi)
constexpr double kLevelTarget = 1e-5;                     // m³ of boiler fill (10 cc)
constexpr double kBrakeLoopSpeed = 2.0943951;             // rad/s of the crank (20 rpm)
constexpr double kSpeedMarkerTarget = 6.2831853;          // rad/s (60 rpm)
constexpr double kSpeedMarkerRate = 1.04719755;           // rad/s per s
constexpr double kTemperatureMarkerRate = 10.0;           // K per s
constexpr double kLevelMarkerRate = 5e-6;                 // m³ per s
constexpr double kPressureMarkerRate = 50.0 * kPsi;       // Pa per s
constexpr double kDecoupledHold = 5.0;                    // s the generator loop keeps the reverser
constexpr double kReliefMargin = 68947.54789509579;       // Pa below the burst pressure (10 psi)
constexpr double kReliefAboveTarget = 13789.509579019157; // Pa above the pressure target (2 psi)
constexpr double kReliefScale = 2068426.4368528735;       // Pa, the valve's 0..300 psi scale
constexpr double kControllerSmoothing = 3.0;
constexpr double kBrakeEngaged = 0.01;
constexpr double kWaterValveExponent = 0.2;

bool IsAssisted(const Varnholt& engine, ControlSlot slot) {
    const int32_t state = engine.controlStates[slot];
    return state == 4 || state == 5;
}

// value moved toward target by at most step.
double MoveToward(double value, double target, double step) {
    return value + std::clamp(target - value, -step, step);
}

} // namespace

void MrPellow::Update64(double realSeconds) {
    if (simulation == nullptr || simulation->engine == nullptr) {
        return;
    }
    const Varnholt& engine = *simulation->engine;
    const double dt = realSeconds;
    if (!reverserHoldArmed) {
        reverserHold = 0.0;
        reverserHoldArmed = true;
    }
    if (simulation->generator.IsDisengaged()) {
        reverserHold = kDecoupledHold;
    }
    levelTarget = kLevelTarget;

    // A loop's switched-on flag is raised only in the call in which it becomes enabled.
    const auto enable = [this](FeedbackController::Loop loop, bool on) {
        controller.switchedOn[loop] = (on && controller.enabled[loop] == 0) ? 1 : 0;
        controller.enabled[loop] = on ? 1 : 0;
    };
    enable(FeedbackController::kPumpByLevel, IsAssisted(engine, kSlotWater));
    const bool broken = engine.burst != 0;
    if (broken) {
        enable(FeedbackController::kHeatByPressure, false);
        pressureTarget = AmbientPressure(engine);
    } else {
        pressureTarget = kWorkingPressure;
        enable(FeedbackController::kHeatByPressure, IsAssisted(engine, kSlotHeat));
    }
    enable(FeedbackController::kBrakeByGenerator,
           std::abs(engine.bodies[Varnholt::kCrank].angularVelocity) >= kBrakeLoopSpeed);
    const bool engineSpeedLoop = !broken && reverserHold == 0.0;
    const bool generatorSpeedLoop = !broken && reverserHold != 0.0;
    enable(FeedbackController::kReverserBySpeed, engineSpeedLoop);
    enable(FeedbackController::kReverserByGenerator, generatorSpeedLoop);

    MoveMarkers(dt);
    controller.smoothing = kControllerSmoothing;
    controller.Update(dt);
    reverserHold = std::max(reverserHold - dt, 0.0);
    WriteControls();
}

void MrPellow::MoveMarkers(double dt) {
    Varnholt& engine = *simulation->engine;
    struct Marker {
        ControlSlot slot;
        double target;
        double rate;
    };
    const Marker markers[] = {
        {kSlotBoilerPressureGauge, pressureTarget, kPressureMarkerRate},
        {kSlotWaterTemperatureGauge, temperatureTarget, kTemperatureMarkerRate},
        {kSlotWaterLevelGauge, levelTarget, kLevelMarkerRate},
        {kSlotEngineSpeedGauge, kSpeedMarkerTarget, kSpeedMarkerRate},
    };
    for (const Marker& marker : markers) {
        if (IsAssisted(engine, marker.slot)) {
            SetControlSetting(engine, marker.slot,
                              MoveToward(ControlSetting(engine, marker.slot), marker.target, dt * marker.rate));
        }
    }
}

void MrPellow::WriteControls() {
    Varnholt& engine = *simulation->engine;
    const auto output = [this](FeedbackController::Loop loop, double low, double high) {
        return controller.enabled[loop] != 0 ? std::clamp(controller.loops[loop].output, low, high) : 0.0;
    };
    // Writes a control he still holds and marks it as his.
    const auto write = [&engine](ControlSlot slot, double value, int32_t access = 4) {
        if (IsAssisted(engine, slot)) {
            SetControlSetting(engine, slot, value);
            SetControlAccess(engine, slot, access);
        }
    };

    write(kSlotHeat, output(FeedbackController::kHeatByPressure, 0.0, 1.0));
    write(kSlotBoilerPressureGauge, pressureTarget);
    write(kSlotThrottle, 0.0);
    const double pump = output(FeedbackController::kPumpByLevel, 0.0, 1.0);
    write(kSlotWater, std::clamp(std::pow(pump, kWaterValveExponent), 0.0, 1.0));
    write(kSlotWaterLevelGauge, levelTarget);

    const double braking = output(FeedbackController::kBrakeByGenerator, 0.0, 1.0);
    write(kSlotBrake, std::min(std::max(braking, ControlSetting(engine, kSlotBrakeStop)), 1.0),
          braking > kBrakeEngaged ? 5 : 4);
    const double reverser = controller.enabled[FeedbackController::kReverserBySpeed] != 0
                                ? output(FeedbackController::kReverserBySpeed, -1.0, 1.0)
                                : output(FeedbackController::kReverserByGenerator, -1.0, 1.0);
    write(kSlotReverser, reverser);

    // The safety valve opens a little above his pressure target and never above the boiler's burst pressure.
    if (IsAssisted(engine, kSlotPrvSetPoint)) {
        const double setPoint =
            std::min(std::max(engine.BurstPressure() - kReliefMargin, 0.0), pressureTarget + kReliefAboveTarget);
        SetControlSetting(engine, kSlotPrvSetPoint, std::clamp(1.0 - setPoint / kReliefScale, 0.0, 1.0));
    }
}

} // namespace campaign::wvdlc
