// Per-audio-sample step of the steam-engine model, in its fixed order: statistics, feed pump, control
// smoothing, whistle tuning and resonators, starter, the sound's noise generators, the piston and slide-valve
// filters, the thermodynamic step, highest speeds, the relief valve and the piston-seal wear.
// Simulation thread, nine times per physics step.
#include <algorithm>
#include <cmath>

#include "simulation/common_controls_extension.h"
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
constexpr double kSampleRate = 44100.0;                     // Hz
constexpr double kSampleStep = 1.0 / 44100.0;               // s

// Whistle: two five-note chords in units of 16 Hz, the pressure at which the resonators reach full stiffness,
// the pressure scale of the drive and its cap, and the resonators' velocity bound.
constexpr double kChordA[Varnholt::kWhistleResonatorCount] = {23.875, 29.3125, 33.6875, 38.75, 46.5};
constexpr double kChordB[Varnholt::kWhistleResonatorCount] = {16.05875, 22.139375, 30.8675, 44.40375, 64.860625};
constexpr double kWhistleFullStiffnessPressure = 1925175.0; // Pa
constexpr double kWhistleDriveScale = 4.053e7;              // Pa
constexpr double kWhistleDriveCap = 0.14;
constexpr double kWhistleVelocityLimit = 50000.0;

double Blend(double a, double b, double t) {
    return (1.0 - t) * a + t * b;
}

double TuningValue(const CommonControlsExtension* controls, int index) {
    return controls != nullptr ? controls->inputValues[index] : 0.0;
}

} // namespace

void Varnholt::AudioSampleStep(double dt, double fraction) {
    starter.SetSampleRate(static_cast<int32_t>(kSampleRate));
    exhaustOutflow = reliefOutflow = whistleOutflow = drainOutflow = burstOutflow = 0.0;
    HandOverStatistics();
    UpdateWaterLevels();

    feedPump.waterInlet = current.waterInlet;
    feedPump.drainSwitch = current.drain > 0.5 ? 1.0 : 0.0;
    feedPump.Update(kSampleStep);
    pumpWaterFlow = feedPump.waterFlow;

    UpdateControls(dt);
    TuneWhistle();
    WhistleStep();

    starter.command = current.starter;
    starter.targetCopy = target.starter;
    if (commonControls != nullptr) {
        starter.previewSpeed = commonControls->inputValues[2] * 10.0;
    }
    starter.Step(kSampleStep);

    StepNoiseBeforeThermodynamics(fraction);
    FilterPistonAndValve(fraction);
    ThermodynamicStep(kSampleStep, interpolatedPistonY + kPistonTopAbovePin);
    StepNoiseAfterThermodynamics(fraction);

    const double speed = std::fabs(bodies[kCrank].angularVelocity);
    maximumSpeed = std::max(maximumSpeed, speed);
    allTimeMaximumSpeed = std::max(allTimeMaximumSpeed, speed);
    reliefValve.Update(dt);
    WearPistonSeal(dt);
}

// Statistics for the common controls: the whistle blown under pressure, the lowest boiler pressure, the highest
// speed, and the water lost and revolutions since the last hand-over.
void Varnholt::HandOverStatistics() {
    if (commonControls == nullptr) {
        return;
    }
    const double pressure = BoilerPressure();
    if (current.whistle > 0.1 && pressure > kTwentyPsi) {
        commonControls->whistleFlag = 1;
    }
    commonControls->minimumPressure = std::min(commonControls->minimumPressure, pressure);
    commonControls->maximumSpeed = std::max(commonControls->maximumSpeed, std::fabs(bodies[kCrank].angularVelocity));
    commonControls->waterBoiled += waterLost;
    commonControls->revolutions += revolutionsNotHandedOver;
    waterLost = 0.0;
    revolutionsNotHandedOver = 0;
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
    const double engaged = std::fabs(bodies[kCrank].angularVelocity) < kStarterCutoutSpeed ? 1.0 : 0.0;
    current.starter += (target.starter * engaged - current.starter) / kFastSmoothing;
    current.whistle += (target.whistle - current.whistle) / kFastSmoothing;
    current.waterInlet += (target.waterInlet - current.waterInlet) / kFastSmoothing;
    current.drain += (target.drain - current.drain) / kFastSmoothing;
    current.reverser += (target.reverser - current.reverser) / kSlowSmoothing;
    current.whistleVoicing += (target.whistleVoicing - current.whistleVoicing) / kFastSmoothing;
    current.reliefSetting += (target.reliefSetting - current.reliefSetting) / kSlowSmoothing;
    current.overflow += (overflowFlag - current.overflow) * kOverflowMemory;
    burstIntensity *= kBurstDecay;
}

// Each resonator i is a mass m = 0.2 / f on a spring of stiffness (2 pi f)^2 m, with f blended from the chord
// (demon blend c) toward its custom frequency by the voicing k, and damping sqrt(k m) / 2500. The frequency is
// blended every sample, so tuning changes act at once; the resonator is retuned whenever it changed.
void Varnholt::TuneWhistle() {
    const double c = DemonBlend();
    const double k = current.whistleVoicing;
    for (int i = 0; i < kWhistleResonatorCount; ++i) {
        WhistleResonator& r = whistle[i];
        const double levelTarget = k * whistleCustomLevel[i] + (1.0 - k);
        r.level += (levelTarget - r.level) / kFastSmoothing;
        const double f = Blend(kChordA[i], kChordB[i], c) * 16.0 * (1.0 - k) + k * whistleCustomFrequency[i];
        if (f == whistleTunedFrequency[i]) {
            continue;
        }
        whistleTunedFrequency[i] = f;
        r.mass = (400.0 / f) * 0.0005;
        r.forceGain = (400.0 / f) * 0.000005;
        const double w = kTwoPi * f;
        r.stiffness = w * w * r.mass;
        r.damping = std::sqrt(r.stiffness * r.mass) / 2500.0;
    }
}

// a = (drive F (0.5 + 0.5 u) - x K (0.5 + 0.5 b) - v D) / m: the chamber pressure P drives every resonator
// (drive = P / 4.053e7, at most 0.14) with one shared random factor, and stiffens it from half at no pressure
// to full at 1925175 Pa (b), raising the pitch as the pressure builds.
void Varnholt::WhistleStep() {
    const double pressure = volumes[kWhistleChamber].Pressure();
    const double b = ClampLow(pressure / kWhistleFullStiffnessPressure, 0.0, 1.0);
    const double drive = ClampLow(pressure / kWhistleDriveScale, 0.0, kWhistleDriveCap);
    const double u = UniformDraw();
    const double dt = kSampleStep;
    for (WhistleResonator& r : whistle) {
        const double force = drive * r.forceGain * (0.5 + 0.5 * u) - r.displacement * r.stiffness * (0.5 + 0.5 * b) -
                             r.velocity * r.damping;
        r.velocity = std::clamp(r.velocity + force / r.mass * dt, -kWhistleVelocityLimit, kWhistleVelocityLimit);
        r.displacement =
            std::clamp(r.displacement + r.velocity * dt, -whistleDisplacementLimit, whistleDisplacementLimit);
    }
}

// Piston position through three windowed biquads (the window is 0 unless the tuning values open it, and then
// the output is the position itself); the slide valve's filters are reset to its position every sample.
void Varnholt::FilterPistonAndValve(double fraction) {
    const qor_scs::RigidBody& piston = bodies[kPiston];
    const qor_scs::RigidBody& valve = bodies[kSlideValve];
    interpolatedPistonY = Blend(piston.previousPositionY, piston.positionY, fraction);
    interpolatedValveX = Blend(valve.previousPositionX, valve.positionX, fraction);

    const double t1 = TuningValue(commonControls, 0);
    const double t2 = TuningValue(commonControls, 1);
    const double t3 = TuningValue(commonControls, 2);
    const double p = interpolatedPistonY;
    const double cutoff = 50.0 + 2950.0 * t1;
    const double q = 0.5 + 4.5 * t2;
    BiquadFilter* filters = sound.pistonFilters;
    if (cutoff != sound.pistonFilterCutoff || q != sound.pistonFilterQ) {
        sound.pistonFilterCutoff = cutoff;
        sound.pistonFilterQ = q;
        filters[0].Design(cutoff, q);
        for (int i = 1; i < 3; ++i) {
            filters[i].reciprocalA0 = filters[0].reciprocalA0;
            filters[i].a1 = filters[0].a1;
            filters[i].a2 = filters[0].a2;
            filters[i].b0 = filters[0].b0;
            filters[i].b1 = filters[0].b1;
            filters[i].b2 = filters[0].b2;
        }
    }
    double x = p;
    for (int i = 0; i < 3; ++i) {
        filters[i].window = 0.00254 * t3;
        x = filters[i].Process(x, p);
    }
    sound.filteredPistonPosition = x;
    for (BiquadFilter& filter : sound.valveFilters) {
        filter.Reset(interpolatedValveX);
    }
}

// The seal wears with the side force times the sliding speed.
void Varnholt::WearPistonSeal(double dt) {
    const double wear = std::fabs(sound.sideForce.Output()) * std::fabs(bodies[kPiston].velocityY) *
                        parameters.pistonFrictionCoefficient * parameters.sealWearRate * dt;
    pistonSealCondition = Clamp01(pistonSealCondition - wear);
}
