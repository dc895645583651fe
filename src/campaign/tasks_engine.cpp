// Engine and generator tasks: their tests on the engine model and the access states they give its controls.
// Simulation thread only.
#include "campaign/tasks_engine.h"

#include <cmath>

#include "campaign/generator_dlc_simulation.h"
#include "campaign/task_engine_access.h"
#include "campaign/task_fields.h"

namespace campaign {

namespace {

// Turns the state of the steam engine and generator into task results and guides the player's
// controls along the way. Starting a task typically hints or highlights its controls, the tests
// then compare a setting or a physical value with a threshold, and finishing frees or locks those
// controls. Where the goal is a setting, finishing also writes the exact value, because the test
// accepts a near miss. Everything goes through the task's simulation pointer, so it must be set
// before a task is started, tested or finished.
constexpr double kSettingTolerance = 0.005;
constexpr double kStartedEngineSpeed = 5.23598775; // rad/s, 50 rpm
constexpr double kBoilingPoint = 373.15;           // K
constexpr double kRepairedIntegrity = 0.99;
constexpr double kTaskOnePsi = 6894.754789509579; // Pa
constexpr int32_t kTopRangeGear = 6;
constexpr double kEngagedDepth = 0.5;

// Gives a mutable engine even from a const task, which the const tests use for reading only.
// Neither pointer is checked, so both must be set.
Varnholt& EngineOf(const Task& task) {
    return *task.simulation->engine;
}

} // namespace

// ---- Type 5

RepairEngineTask::RepairEngineTask() : Task(5, "Repair boiler") {}

// Assigns the flag either way, so starting this task also clears a hint that was still showing
// when the tab is already known or the difficulty is above 1.
void RepairEngineTask::OnStart() {
    // The marketplace hint only on EASY and NORMAL, and only until the player has found the tab.
    simulation->marketplaceAttention = !(simulation->marketplaceVisited || simulation->difficulty > 1);
}

bool RepairEngineTask::IsComplete() const {
    return EngineOf(*this).boilerIntegrity > kRepairedIntegrity;
}

// ---- Type 7

SetHeatTask::SetHeatTask() : HeldConditionTask(7, "Set heat setting to 100%", 900.0) {}

void SetHeatTask::OnStart() {
    SetControlAccess(EngineOf(*this), kSlotHeat, kAccessHinted);
}

// A setting of 0.996 passes the test, so the exact 1.0 is written here; otherwise the lock would
// hold the heat slightly below full.
void SetHeatTask::OnFinished() {
    Varnholt& engine = EngineOf(*this);
    SetControlAccess(engine, kSlotHeat, kAccessLocked);
    SetControlSetting(engine, kSlotHeat, 1.0);
}

// Compares the player's setting, not the heat the boiler has reached.
bool SetHeatTask::ConditionHolds() const {
    return std::fabs(ControlSetting(EngineOf(*this), kSlotHeat) - 1.0) <= kSettingTolerance;
}

// ---- Type 8

// The game's character set has the degree sign as the single byte 0xB0.
Reach100CTask::Reach100CTask()
    : Task(8, "Start boiling water (reach 100 \xB0"
              "C)") {}

bool Reach100CTask::IsComplete() const {
    return EngineOf(*this).WaterTemperature() >= kBoilingPoint;
}

// ---- Type 9

StartTheSteamEngineTask::StartTheSteamEngineTask() : HeldConditionTask(9, "Start the engine (reach 50 RPM)", 0.0) {}

void StartTheSteamEngineTask::OnStart() {
    SetControlAccess(EngineOf(*this), kSlotStarter, kAccessHighlighted);
}

void StartTheSteamEngineTask::OnFinished() {
    SetControlAccess(EngineOf(*this), kSlotStarter, kAccessFree);
}

// The absolute value lets a crank running in reverse count: -6 rad/s passes, 5 rad/s does not.
bool StartTheSteamEngineTask::ConditionHolds() const {
    return std::fabs(EngineOf(*this).bodies[Varnholt::kCrank].angularVelocity) >= kStartedEngineSpeed;
}

// ---- Type 10

ShiftToSixthGearTask::ShiftToSixthGearTask()
    : HeldConditionTask(10, "Sequentially shift from first to sixth gear", 360.0) {}

void ShiftToSixthGearTask::OnStart() {
    simulation->gearAccess = kAccessFree;
}

void ShiftToSixthGearTask::OnFinished() {
    simulation->gearAccess = kAccessFree;
}

// The gear number alone is not enough: with gear 6 selected but an engagement at exactly 0.5, the
// condition still fails.
bool ShiftToSixthGearTask::ConditionHolds() const {
    const Generator& generator = simulation->generator;
    return generator.rangeGear == kTopRangeGear && generator.rangeEngagement > kEngagedDepth &&
           generator.splitterEngagement > kEngagedDepth;
}

// ---- Control targets (types 22, 23, 26, 27, 28)

void ControlTargetTask::OnStart() {
    if (goal.startAccess != kUnchanged) {
        SetControlAccess(EngineOf(*this), goal.slot, goal.startAccess);
    }
}

bool ControlTargetTask::IsComplete() const {
    return std::fabs(ControlSetting(EngineOf(*this), goal.slot) - goal.value) <= goal.tolerance;
}

// Access is changed first and the setting written last, straight into the engine's target. A
// reverser accepted at 0.04 therefore ends at exactly 0, also when the finish access is left
// unchanged.
void ControlTargetTask::OnFinished() {
    Varnholt& engine = EngineOf(*this);
    if (goal.finishAccess != kUnchanged) {
        SetControlAccess(engine, goal.slot, goal.finishAccess);
    }
    SetControlSetting(engine, goal.slot, goal.value);
}

// Leaves the valve's access state alone at both ends, but finishing still puts the setting on
// exactly 1.0.
OpenWaterValveTask::OpenWaterValveTask()
    : ControlTargetTask(22, "Open water valve to 100%", {kSlotWater, 1.0, kSettingTolerance, kUnchanged, kUnchanged}) {}

CloseWaterValveTask::CloseWaterValveTask()
    : ControlTargetTask(23, "Close water valve",
                        {kSlotWater, 0.0, kSettingTolerance, kAccessHighlighted, kAccessLocked}) {}

CloseDrainValveTask::CloseDrainValveTask()
    : ControlTargetTask(26, "Close drain valve",
                        {kSlotDrain, 0.0, kSettingTolerance, kAccessHighlighted, kAccessLocked}) {}

// This control runs the other way from the valves: 1.0 is the closed position.
CloseThrottleValveTask::CloseThrottleValveTask()
    : ControlTargetTask(27, "Close throttle valve",
                        {kSlotThrottle, 1.0, kSettingTolerance, kAccessHighlighted, kAccessLocked}) {}

// The wider tolerance accepts settings from -0.05 to 0.05.
SetReverserNeutralTask::SetReverserNeutralTask()
    : ControlTargetTask(28, "Set reverser to neutral position",
                        {kSlotReverser, 0.0, 0.05, kAccessHighlighted, kAccessLocked}) {}

// ---- Boiler fill (types 24, 25)

void FillSteamEngineTask::OnStart() {
    // A level exactly on the target gives false, and the test then passes at once because the
    // volume is not above the target.
    rising = EngineOf(*this).BoilerFillVolume() < targetVolume;
}

// With a target of 4e-5 m^3, a start at 3e-5 waits for the level to rise to 4e-5, while a start at
// 5e-5 waits for it to fall there.
bool FillSteamEngineTask::IsComplete() const {
    const double volume = EngineOf(*this).BoilerFillVolume();
    return rising ? volume >= targetVolume : volume <= targetVolume;
}

// The direction has to be saved because it cannot be recomputed on load: the level may have moved
// since the start. The target is not saved, as the constructor supplies it.
void FillSteamEngineTask::Serialize(Serializer* archive) {
    TaskBool(archive, rising);
}

FillSteamEngine40ccTask::FillSteamEngine40ccTask() : FillSteamEngineTask(24, "Fill boiler to 40 cc", 4e-5) {}

// Overriding hides the base version, so it is called explicitly; without it the direction would
// keep its default of false and an empty boiler would count as filled.
void FillSteamEngine40ccTask::OnStart() {
    FillSteamEngineTask::OnStart();
    Varnholt& engine = EngineOf(*this);
    SetControlAccess(engine, kSlotWater, kAccessHinted);
    SetControlAccess(engine, kSlotWhistle, kAccessHinted);
}

void FillSteamEngine40ccTask::OnFinished() {
    SetControlAccess(EngineOf(*this), kSlotWater, kAccessFree);
}

FillSteamEngine10ccTask::FillSteamEngine10ccTask() : FillSteamEngineTask(25, "Drain boiler to 10 cc", 1e-5) {}

void FillSteamEngine10ccTask::OnStart() {
    FillSteamEngineTask::OnStart();
    Varnholt& engine = EngineOf(*this);
    for (ControlSlot slot : {kSlotDrain, kSlotStarter, kSlotReverser, kSlotThrottle}) {
        SetControlAccess(engine, slot, kAccessHinted);
    }
}

// The three locked controls keep whatever setting they have at this moment, since no value is
// written here. The starter is left usable.
void FillSteamEngine10ccTask::OnFinished() {
    Varnholt& engine = EngineOf(*this);
    SetControlAccess(engine, kSlotStarter, kAccessFree);
    for (ControlSlot slot : {kSlotReverser, kSlotDrain, kSlotThrottle}) {
        SetControlAccess(engine, slot, kAccessLocked);
    }
}

// ---- Type 29

EqualizePressureTask::EqualizePressureTask() : Task(29, "Release the pressure in the boiler") {}

void EqualizePressureTask::OnStart() {
    SetControlAccess(EngineOf(*this), kSlotWhistle, kAccessHighlighted);
}

void EqualizePressureTask::OnFinished() {
    SetControlAccess(EngineOf(*this), kSlotWhistle, kAccessFree);
}

// The limit follows the ambient pressure: at 101325 Pa outside, the boiler must be below about
// 108220 Pa. The comparison is strict.
bool EqualizePressureTask::IsComplete() const {
    const Varnholt& engine = EngineOf(*this);
    return BoilerGasPressure(engine) < AmbientPressure(engine) + kTaskOnePsi;
}

// ---- Type 39

StartTheGeneratorTask::StartTheGeneratorTask() : Task(39, "Start the generator (reach 500 RPM)") {}

// Tests the generator's own rotor, not the crank, and accepts either direction of rotation.
bool StartTheGeneratorTask::IsComplete() const {
    return std::fabs(simulation->generator.rotor.angularVelocity) >= Generator::kBandLow;
}

} // namespace campaign
