// The feedback controller's loop table, control step and saving.
#include "generator/feedback_controller.h"

#include "app/serializer.h"
#include "generator/generator.h"
#include "simulation/varnholt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// Computes control outputs for the engine and generator with nine PID loops and leaves them in the
// loops, without writing to either machine. Setup has to come first: it supplies the engine
// pointer, the loop parameters and the filter coefficients for the control rate. Each Update then
// filters speed and pressure, gathers the current control, measurement and target of every loop,
// decides which loops are active and steps them all. The parameter table, the slot table and the
// gathered inputs are indexed by the same loop number, so their rows must stay in the order of the
// Loop enum.
constexpr double kAudioRate = 44100.0;         // Hz
constexpr double kPidPeriod = 0.0001;          // s
constexpr double kLargeErrorCutoff = 10.0;     // Hz
constexpr double kSmallErrorCutoff = 5.0;      // Hz
constexpr double kSpeedFilterCutoff = 0.5;     // Hz
constexpr double kPressureFilterCutoff = 10.0; // Hz

constexpr double kRegulationSpeed = 62.831853;              // rad/s, 600 rpm
constexpr double kBrakeMargin = 5.23598775;                 // rad/s, 50 rpm: the generator brake acts from 650 rpm
constexpr double kReverseThreshold = -0.104719755;          // rad/s, -1 rpm: the generator counts as turning backwards
constexpr double kSpeedBrakeMargin = 1.04719755;            // rad/s, 10 rpm above the speed marker
constexpr double kStandstill = 0.523598775;                 // rad/s, 5 rpm: below it the speed loops are inhibited
constexpr double kPumpInhibitPressure = 1723688.6973773947; // Pa above ambient, 250 psi
constexpr double kRatedLoadScale = 20.0;                    // W of rated load power per unit of loop 7's control

constexpr int32_t kLoadLoopVersion = 98;
constexpr int32_t kSpeedBrakeLoopVersion = 102;

// One row of the loop table.
struct LoopParameters {
    // Gains are per unit of the loop's own measurement: the reverser rows give about 0.0955 *
    // 5.236 = 0.5 of control for an error of 50 rpm. The brake and load rows are negative because
    // more brake or load slows the machine, so the control must move the opposite way for the same
    // error.
    double kp;
    double ki;
    // In the measurement's unit, so the rows differ by many orders of magnitude; the pressure
    // row's 68947.5 Pa is 10 psi.
    double errorThreshold;
    double outputMinimum;
    double outputMaximum;
    // The heat rows start this range at 0, so their integral cannot build up a negative share
    // while the boiler is above its target.
    double integralMinimum;
    double integralMaximum;
    // DBL_MAX means no limit in practice; only the two pump rows narrow it.
    double errorClamp;
    bool oneSided;
};

// clang-format off
constexpr LoopParameters kLoopTable[FeedbackController::kLoopCount] = {
    // kp                     ki                      threshold               out min out max integral range     clamp    one-sided
    {0.1,                    0.075,                  2.0,                    0.0,   1.0,    0.0,      DBL_MAX,  DBL_MAX, false}, // heat / temperature
    {1.450377903970577e-6,   7.251889519852885e-7,   68947.54789509579,      0.0,   1.0,    0.0,      DBL_MAX,  DBL_MAX, false}, // heat / pressure
    {59999999.999999985,     29999999.999999993,     1.6666666666666671e-9,  -1.0,  1.0,    -DBL_MAX, DBL_MAX,  5e-7,    false}, // pump / flow
    {999999.9999999999,      499999.99999999994,     1.0000000000000002e-7,  -1.0,  1.0,    -DBL_MAX, DBL_MAX,  5e-7,    false}, // pump / level
    {0.09549296596425384,    0.07161972447319039,    5.23598775,             -1.0,  1.0,    -DBL_MAX, DBL_MAX,  DBL_MAX, false}, // reverser / speed
    {0.09549296596425384,    0.07161972447319039,    5.23598775,             -1.0,  1.0,    -DBL_MAX, DBL_MAX,  DBL_MAX, false}, // reverser / generator
    {-2.0,                   0.0,                    10.4719755,             -1.0,  1.0,    -DBL_MAX, DBL_MAX,  DBL_MAX, true},  // brake / generator
    {-0.09549296596425384,   -0.07161972447319039,   5.23598775,             -1.0,  1.0,    -DBL_MAX, DBL_MAX,  DBL_MAX, false}, // load / rotor speed
    {-2.0,                   0.0,                    10.4719755,             -1.0,  1.0,    -DBL_MAX, DBL_MAX,  DBL_MAX, true},  // brake / speed
};
// clang-format on

// The engine control slot each loop drives (loop 7 drives the generator's load, always handed over).
constexpr int kLoopSlot[FeedbackController::kLoopCount] = {
    kSlotHeat, kSlotHeat, kSlotWater, kSlotWater, kSlotReverser, kSlotReverser, kSlotBrake, -1, kSlotBrake};

// Slot -1 has to be answered before the array is read. For a real slot, access states 4 and 5 both
// count as handed over.
bool HandedOver(const Varnholt& engine, int slot) {
    if (slot < 0) {
        return true;
    }
    const int32_t state = engine.controlStates[slot];
    return state == 4 || state == 5;
}

} // namespace

void ControllerFilter::SetCutoff(double cutoffHz, double rateHz) {
    rate = rateHz;
    const double step = 1.0 / rateHz;
    // Positive arguments give a value between 0 and 1, so smoothed stays a weighted mean of its
    // old value and the input. At 44100 / 64 = 689.06 Hz the 0.5 Hz speed filter gets about 0.0045
    // and the 10 Hz pressure filter about 0.084.
    coefficient = step / (1.0 / (2.0 * std::numbers::pi * cutoffHz) + step);
}

void ControllerFilter::Feed(double newValue) {
    value = newValue;
    smoothed = (1.0 - coefficient) * smoothed + coefficient * value;
}

// Sets parameters only, leaving loop states and filter values as they are. Either pointer may be
// null: without an engine Update does nothing, and without a generator it works with zero
// readings.
void FeedbackController::Setup(Varnholt* newEngine, Generator* newGenerator, double samplesPerUpdate) {
    engine = newEngine;
    generator = newGenerator;
    const double samples = (samplesPerUpdate >= 1.0) ? samplesPerUpdate : 1.0; // NaN too
    const double rate = kAudioRate / samples;
    for (int i = 0; i < kLoopCount; ++i) {
        const LoopParameters& p = kLoopTable[i];
        PidLoop& loop = loops[i];
        loop.period = kPidPeriod;
        loop.kp = p.kp;
        loop.ki = p.ki;
        loop.kd = 0.0;
        loop.errorThreshold = p.errorThreshold;
        loop.largeErrorCutoff = kLargeErrorCutoff;
        loop.smallErrorCutoff = kSmallErrorCutoff;
        loop.rate = rate;
        loop.outputMinimum = p.outputMinimum;
        loop.outputMaximum = p.outputMaximum;
        loop.integralMinimum = p.integralMinimum;
        loop.integralMaximum = p.integralMaximum;
        loop.errorClamp = p.errorClamp;
        loop.oneSided = p.oneSided ? 1 : 0;
    }
    // The filters run once per control step, so their coefficients are for the control rate too.
    speedFilter.SetCutoff(kSpeedFilterCutoff, rate);
    pressureFilter.SetCutoff(kPressureFilterCutoff, rate);
}

bool FeedbackController::AudioSampleStep() {
    // The first 63 calls only count; the 64th resets the counter and runs the step. It returns
    // true even if Update had no engine to work on.
    if (++sampleCounter < kSamplesPerUpdate) {
        return false;
    }
    sampleCounter = 0;
    Update(kUpdateInterval);
    return true;
}

void FeedbackController::Update(double dt) {
    if (engine == nullptr) {
        return;
    }
    const Varnholt& e = *engine;
    const double ambient = e.parameters.ambientPressure;
    const double pressure = e.volumes[Varnholt::kBoilerSteam].Pressure();
    // Both filters are fed on every step, whether or not a loop uses them, so a loop that becomes
    // active finds current readings.
    speedFilter.Feed(e.bodies[Varnholt::kCrank].angularVelocity);
    pressureFilter.Feed(pressure);
    const double speed = speedFilter.smoothed;

    // Without a generator these readings are 0, which makes rotorStill true below and inhibits the
    // load loop.
    const double generatorSpeed = (generator != nullptr) ? generator->filteredSpeed : 0.0;
    const double rotorSpeed = (generator != nullptr) ? std::abs(generator->rotor.angularVelocity) : 0.0;
    // Turns watts back into the 0..1 control the loop works in: 5 W gives 0.25, and 20 W or more
    // gives 1.
    const double loadControl =
        (generator != nullptr) ? std::clamp(generator->RatedLoadPower() / kRatedLoadScale, 0.0, 1.0) : 0.0;

    const EngineControls& t = e.target;
    struct Inputs {
        double b; // the control now
        double c; // the measurement
        double x; // the target
    };
    // Targets are brought into the terms of their measurements. The pressure marker is relative to
    // ambient while the boiler pressure is absolute, so ambient is added. A speed target takes the
    // direction of rotation: at -30 rad/s with the marker at 40 the target is -40, which keeps a
    // reversing engine in reverse. The generator's target flips only below -1 rpm, so jitter
    // around standstill does not change it.
    const Inputs inputs[kLoopCount] = {
        {t.heat, e.WaterTemperature(), t.waterTemperatureTarget},
        {t.heat, pressureFilter.smoothed, ambient + t.pressureTarget},
        {t.waterInlet, e.waterInflow, t.inflowTarget},
        {t.waterInlet, e.BoilerFillVolume(), t.waterLevelTarget},
        {t.reverser, speed, (speed < 0.0) ? -t.speedTarget : t.speedTarget},
        {t.reverser, generatorSpeed, (generatorSpeed < kReverseThreshold) ? -kRegulationSpeed : kRegulationSpeed},
        {t.brake, generatorSpeed, kRegulationSpeed + kBrakeMargin},
        {loadControl, rotorSpeed, kRegulationSpeed},
        {t.brake, speed, std::abs(t.speedTarget) + kSpeedBrakeMargin},
    };

    // Uses the unfiltered pressure, so the pump loops are inhibited in the same step in which the
    // limit is reached.
    const bool pumpInhibited = pressure >= ambient + kPumpInhibitPressure;
    const bool engineStill = std::abs(speed) < kStandstill;
    const bool rotorStill = std::abs(generatorSpeed) < kStandstill;
    for (int i = 0; i < kLoopCount; ++i) {
        PidLoop& loop = loops[i];
        // Copied on every step, so a change by the owner takes effect at the next one.
        loop.responsiveness = responsiveness;
        loop.smoothing = smoothing;
        bool inhibited = false;
        switch (i) {
        case kPumpByFlow:
        case kPumpByLevel:
            inhibited = pumpInhibited;
            break;
        case kReverserBySpeed:
        case kReverserByGenerator:
        case kBrakeByGenerator:
        case kBrakeBySpeed:
            // The two loops that measure the generator also go by the engine's own filtered speed
            // here; only the load loop looks at the generator's.
            inhibited = engineStill;
            break;
        case kLoadByRotorSpeed:
            inhibited = rotorStill;
            break;
        // The heat loops land here and are never inhibited.
        default:
            break;
        }
        // The owner's enable flag, the handed-over control and the absence of an inhibition are
        // all required. Step is called for inactive loops too, so they still receive the current
        // control, measurement and target.
        const bool active = HandedOver(e, kLoopSlot[i]) && enabled[i] != 0 && !inhibited;
        loop.Step(dt, inputs[i].b, inputs[i].c, inputs[i].x, active);
    }
}

// The order of these calls is the save layout, so moving or inserting one breaks existing saves
// unless it is version-gated.
void FeedbackController::Serialize(Serializer& archive) {
    archive.SerializeDouble(speedFilter.value, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeDouble(speedFilter.smoothed, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeDouble(pressureFilter.value, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeDouble(pressureFilter.smoothed, 0.0, -DBL_MAX, DBL_MAX);
    for (int i = 0; i < kLoopCount; ++i) {
        // Loops added later carry the version that introduced them; the others use 0, which every
        // save satisfies.
        const int32_t since = (i == kLoadByRotorSpeed) ? kLoadLoopVersion
                              : (i == kBrakeBySpeed)   ? kSpeedBrakeLoopVersion
                                                       : 0;
        // Scoped to one iteration, so a loop's version applies to its own two flags and state and
        // not to the fields after it.
        Serializer::VersionGate gate(archive, since);
        archive.SerializeBool(enabled[i]);
        archive.SerializeBool(switchedOn[i]);
        loops[i].SerializeState(archive);
    }
    archive.SerializeDouble(responsiveness, 1.0, 0.0, 10.0);
    archive.SerializeDouble(smoothing, 1.0, 0.0, 10.0);
}
