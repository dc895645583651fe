// The campaign's pair of snapshot channels: input records from the interface (main thread) to the campaign
// simulation, state records back. Each queue has one producer thread and one consumer thread; the staging
// records belong to their producer and the read records to their consumer.
#pragma once

#include <cstdint>

#include "campaign/generator_dlc_input.h"
#include "campaign/generator_dlc_snapshot.h"
#include "simulation/snapshot_queue.h"

namespace campaign {

struct GeneratorDlcChannel {
    SnapshotQueue<GeneratorDlcInput> input;    // main thread publishes, simulation consumes
    SnapshotQueue<GeneratorDlcSnapshot> state; // simulation publishes, main thread consumes

    // Main thread: the interface's staging input and the state interpolated at the last ReadSnapshot.
    GeneratorDlcInput& StagingInput() { return input.PendingRecord(); }
    const GeneratorDlcSnapshot& CurrentState() const { return state.InterpolatedRecord(); }
    // Simulation thread: the input interpolated at the last ReadInput (the record that is saved) and the state
    // the next publication sends.
    GeneratorDlcInput& CurrentInput() { return input.InterpolatedRecord(); }
    GeneratorDlcSnapshot& StagingState() { return state.PendingRecord(); }

    // The staging record stamped t (ns) into its queue; false (dropped, nothing queued) while 512 wait.
    bool PublishInput(uint64_t t) { return input.Publish(t); }
    bool PublishState(uint64_t t) { return state.Publish(t); }
    // Interpolated reads at t (ns).
    void ReadInput(uint64_t t) { input.Consume(t); }
    void ReadSnapshot(uint64_t t) { state.Consume(t); }
};

} // namespace campaign
