// Tasks about the steam engine and the generator: setting controls, filling and draining the boiler, heating,
// starting the engine and the generator, shifting gears and repairing the boiler. Each sets the access states
// of the controls it is about when it starts and finishes. Simulation thread only.
#pragma once

#include <cstdint>

#include "campaign/held_condition_task.h"
#include "campaign/task.h"
#include "simulation/engine_input.h"

namespace campaign {

// Type 5: boiler integrity above 0.99; points at the marketplace on the two easiest difficulties.
class RepairEngineTask : public Task {
public:
    RepairEngineTask();
    void OnStart() override;
    bool IsComplete() const override;
};

// Type 7: heat within 0.005 of 100 % for 900 game s; the heat is then locked at 100 %.
class SetHeatTask : public HeldConditionTask {
public:
    SetHeatTask();
    void OnStart() override;
    void OnFinished() override;
    bool ConditionHolds() const override;
};

// Type 8: boiler water at 100 degrees C.
class Reach100CTask : public Task {
public:
    Reach100CTask();
    bool IsComplete() const override;
};

// Type 9: the crank turning at 50 rpm or more, either way; done in the step it first does.
class StartTheSteamEngineTask : public HeldConditionTask {
public:
    StartTheSteamEngineTask();
    void OnStart() override;
    void OnFinished() override;
    bool ConditionHolds() const override;
};

// Type 10: the generator in range gear 6 with both couplings more than half engaged, for 360 game s.
class ShiftToSixthGearTask : public HeldConditionTask {
public:
    ShiftToSixthGearTask();
    void OnStart() override;
    void OnFinished() override;
    bool ConditionHolds() const override;
};

// Base of the tasks that want one control brought to a value: complete when the setting is within the tolerance;
// on finishing the setting is put exactly on the value.
class ControlTargetTask : public Task {
public:
    static constexpr int32_t kUnchanged = -1; // access state left as it is

    struct Goal {
        ControlSlot slot;
        double value;
        double tolerance;
        int32_t startAccess;  // given at start, or kUnchanged
        int32_t finishAccess; // given at finish, or kUnchanged
    };

    ControlTargetTask(int32_t type, const char* text, const Goal& goal) : Task(type, text), goal(goal) {}
    void OnStart() override;
    bool IsComplete() const override;
    void OnFinished() override;

    Goal goal;
};

// Type 22: water valve fully open (neither highlighted nor locked).
class OpenWaterValveTask : public ControlTargetTask {
public:
    OpenWaterValveTask();
};

// Type 23: water valve closed, then locked.
class CloseWaterValveTask : public ControlTargetTask {
public:
    CloseWaterValveTask();
};

// Type 26: drain valve closed, then locked.
class CloseDrainValveTask : public ControlTargetTask {
public:
    CloseDrainValveTask();
};

// Type 27: throttle fully closed, then locked.
class CloseThrottleValveTask : public ControlTargetTask {
public:
    CloseThrottleValveTask();
};

// Type 28: reverser within 0.05 of neutral, then locked.
class SetReverserNeutralTask : public ControlTargetTask {
public:
    SetReverserNeutralTask();
};

// Base of the boiler fill tasks: the fill volume (water plus sediment) must pass the target in the direction
// fixed at start, so a task started above its target waits for the level to fall.
class FillSteamEngineTask : public Task {
public:
    FillSteamEngineTask(int32_t type, const char* text, double targetVolume)
        : Task(type, text), targetVolume(targetVolume) {}
    void OnStart() override; // fixes the direction
    bool IsComplete() const override;
    // rising.
    void Serialize(Serializer* archive) override;

    double targetVolume = 0.0; // m^3
    bool rising = false;       // the level started below the target
};

// Type 24: fill to 40 cc; hints the water valve and the whistle.
class FillSteamEngine40ccTask : public FillSteamEngineTask {
public:
    FillSteamEngine40ccTask();
    void OnStart() override;
    void OnFinished() override;
};

// Type 25: drain to 10 cc; hints drain valve, starter, reverser and throttle, then frees the starter and locks
// the other three.
class FillSteamEngine10ccTask : public FillSteamEngineTask {
public:
    FillSteamEngine10ccTask();
    void OnStart() override;
    void OnFinished() override;
};

// Type 29: boiler pressure below ambient + 1 psi; highlights the whistle until done.
class EqualizePressureTask : public Task {
public:
    EqualizePressureTask();
    void OnStart() override;
    void OnFinished() override;
    bool IsComplete() const override;
};

// Type 39: the generator's rotor at 500 rpm or more, either way.
class StartTheGeneratorTask : public Task {
public:
    StartTheGeneratorTask();
    bool IsComplete() const override;
};

} // namespace campaign
