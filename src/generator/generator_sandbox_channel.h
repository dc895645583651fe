// The generator sandbox's pair of snapshot channels: input records from the panel (main thread) to the
// simulation, state records back. Each queue has one producer thread and one consumer thread.
#pragma once

#include <cstdint>

#include "generator/generator_sandbox_input.h"
#include "generator/generator_sandbox_snapshot.h"
#include "simulation/snapshot_queue.h"

struct GeneratorSandboxChannel {
    SnapshotQueue<GeneratorSandboxInput> input;    // main thread publishes, simulation consumes
    SnapshotQueue<GeneratorSandboxSnapshot> state; // simulation publishes, main thread consumes

    // Main thread: the panel's staging input and the state interpolated at the last ReadState.
    GeneratorSandboxInput& StagingInput() { return input.PendingRecord(); }
    const GeneratorSandboxSnapshot& CurrentState() const { return state.InterpolatedRecord(); }
    // Simulation thread: the input interpolated at the last ConsumeInput and the state the next publish sends.
    GeneratorSandboxInput& CurrentInput() { return input.InterpolatedRecord(); }
    GeneratorSandboxSnapshot& StagingState() { return state.PendingRecord(); }

    // The staging record stamped t (ns) into its queue; false (dropped, nothing queued) while 512 wait.
    bool PublishInput(uint64_t t) { return input.Publish(t); }
    bool PublishState(uint64_t t) { return state.Publish(t); }
    void ConsumeInput(uint64_t t) { input.Consume(t); }
    void ReadState(uint64_t t) { state.Consume(t); }
};
