// Per-audio-sample step of the steam-engine model: control smoothing, feed pump, interpolation of the
// mechanism between physics steps, the thermodynamic step and the relief valve. Simulation thread, nine
// times per physics step.
#include <algorithm>
#include <cmath>

#include "simulation/model_math.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

using namespace varnholt;

namespace {

constexpr double kStarterCutoutSpeed = 5.23598775;          // rad/s (50 rpm)
constexpr double kSlowSmoothing = 442.0;                    // samples
constexpr double kFastSmoothing = 221.5;                    // samples
constexpr double kOverflowMemory = 0.000022675222784063853; // per sample (one second)
constexpr double kBurstDecay = 0.9999773247772159;          // per sample

double Blend(double a, double b, double t) {
    return (1.0 - t) * a + t * b;
}

} // namespace

void Varnholt::AudioSampleStep(double dt, double fraction) {
    exhaustOutflow = reliefOutflow = whistleOutflow = drainOutflow = burstOutflow = 0.0;
    UpdateWaterLevels();

    feedPump.waterInlet = current.waterInlet;
    feedPump.drainSwitch = current.drain > 0.5 ? 1.0 : 0.0;
    feedPump.Update(dt);
    pumpWaterFlow = feedPump.waterFlow;

    UpdateControls(dt);

    const qor_scs::RigidBody& piston = bodies[kPiston];
    const qor_scs::RigidBody& valve = bodies[kSlideValve];
    interpolatedPistonY = Blend(piston.previousPositionY, piston.positionY, fraction);
    interpolatedPistonVelocity = Blend(piston.previousVelocityY, piston.velocityY, fraction);
    interpolatedValveX = Blend(valve.previousPositionX, valve.positionX, fraction);

    ThermodynamicStep(dt, interpolatedPistonY + kPistonTopAbovePin);

    const double speed = std::fabs(bodies[kCrank].angularVelocity);
    maximumSpeed = std::max(maximumSpeed, speed);
    allTimeMaximumSpeed = std::max(allTimeMaximumSpeed, speed);
    reliefValve.Update(dt);
}

// Moves the current control values toward their targets, one sample at a time.
void Varnholt::UpdateControls(double dt) {
    if (target.heat > current.heat) {
        current.heat = std::min(target.heat, current.heat + dt / parameters.burnerRiseTime);
    } else {
        current.heat = std::max(target.heat, current.heat - dt / parameters.burnerFallTime);
    }
    current.heat = Clamp01(current.heat);

    target.brake = ClampLow(target.brake, current.brakeStop, 1.0);
    current.brake = ClampLow(current.brake + (target.brake - current.brake) / kSlowSmoothing, current.brakeStop, 1.0);
    current.brakeStop = Clamp01(current.brakeStop + (target.brakeStop - current.brakeStop) / kSlowSmoothing);

    current.throttle += (target.throttle - current.throttle) / kFastSmoothing;
    current.whistle += (target.whistle - current.whistle) / kFastSmoothing;
    current.waterInlet += (target.waterInlet - current.waterInlet) / kFastSmoothing;
    current.drain += (target.drain - current.drain) / kFastSmoothing;
    current.whistleVoicing += (target.whistleVoicing - current.whistleVoicing) / kFastSmoothing;
    const double engaged = std::fabs(bodies[kCrank].angularVelocity) < kStarterCutoutSpeed ? 1.0 : 0.0;
    current.starter += (target.starter * engaged - current.starter) / kFastSmoothing;
    current.reverser += (target.reverser - current.reverser) / kSlowSmoothing;
    current.reliefSetting += (target.reliefSetting - current.reliefSetting) / kSlowSmoothing;
    current.overflow += (overflowFlag - current.overflow) * kOverflowMemory;
    burstIntensity *= kBurstDecay;
}
