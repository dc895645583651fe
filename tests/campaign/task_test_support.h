// Shared fixture of the task tests: the campaign rig's set-up simulation with its engine, tasks bound to it and run one
// step at a time the way the story progress runs them, and a save round trip of a task's own fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/serializer.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/task.h"
#include "campaign/task_catalogue.h"
#include "campaign_rig.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

namespace campaign {

class TaskTest : public ::testing::Test {
public:
    // A new task of the type, bound to the simulation and started.
    std::unique_ptr<Task> Start(int32_t type) {
        std::unique_ptr<Task> task = CreateTask(type);
        EXPECT_NE(task, nullptr);
        task->simulation = sim;
        task->OnStart();
        return task;
    }

    template <class T> std::unique_ptr<T> StartAs(int32_t type) {
        return std::unique_ptr<T>(static_cast<T*>(Start(type).release()));
    }

    // One step of a running task: update, then (until it is done) the failure test, which wins, and the
    // completion test, with the finishing calls a mission makes.
    static void Step(Task& task, double gameDt) {
        task.Update(gameDt);
        if (task.done) {
            return;
        }
        const bool failed = task.IsFailed();
        const bool complete = task.IsComplete();
        if (failed || complete) {
            task.done = true;
            task.failed = failed;
            if (failed) {
                task.OnFailed();
            }
            task.OnFinished();
        }
    }

    // Moves the campaign clock to `clock` and steps the task once by the time passed (at least 1 s).
    void StepTo(Task& task, double clock) {
        const double dt = clock - Clock();
        Clock() = clock;
        Step(task, dt > 0.0 ? dt : 1.0);
    }

    double& Clock() { return sim->city.state.clock; }

    // Boiler water plus sediment in m^3 (the sediment is removed).
    void SetFillVolume(double cubicMetres) {
        engine->sedimentMass = 0.0;
        engine->waterMoles = cubicMetres * 1000.0 / varnholt::kMolarMassWater;
    }

    // Boiler gas pressure in Pa above the engine's ambient pressure.
    void SetBoilerGauge(double pascals) {
        GasSystem& steam = engine->volumes[Varnholt::kBoilerSteam];
        const double p = engine->parameters.ambientPressure + pascals;
        steam.energy = p * steam.degreesOfFreedom / 2.0 * steam.volume;
    }

    void SetPowered(bool on) { sim->powered = on ? 1 : 0; }

    CampaignRig rig;
    Varnholt* engine = rig.engine.get();
    GeneratorDlcSimulation* sim = rig.simulation.get();
};

// The task's own fields written in a file of `version`, then read into a fresh task of the same type.
inline std::unique_ptr<Task> RoundTrip(Task& task, int32_t version = Serializer::kCurrentVersion) {
    Serializer writer;
    writer.BeginWrite(Serializer::kKindOther, version);
    task.Serialize(&writer);
    EXPECT_FALSE(writer.HasFailed());
    std::unique_ptr<Task> copy = CreateTask(task.type);
    copy->simulation = task.simulation;
    Serializer reader;
    reader.SetData(writer.Data(), writer.Size());
    reader.BeginRead();
    copy->Serialize(&reader);
    EXPECT_FALSE(reader.HasFailed());
    return copy;
}

} // namespace campaign
