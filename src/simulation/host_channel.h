// The simulation host's channel pair: input entries (volume, audio quality, messages) from the main thread to
// the simulation thread, and output entries (load figures, messages, pacing records) back.
// Publish/Pending on the producing thread, Consume/Interpolated on the consuming thread of each direction.
#pragma once

#include <cstdint>

#include "simulation/growable_ring.h"
#include "simulation/message.h"
#include "simulation/snapshot_queue.h"

// One pacing pass of the host, as the debug overlay plots it.
struct PacingRecord {
    double speedFactor = 0.0;       // real-to-simulated time ratio
    double load = 0.0;              // mean step duration / physics step length
    double synthesizerLoad = 0.0;   // worker time per sample / sample length
    double audioClockOffset = 0.0;  // s, audio clock minus the host's target clock
    double audioEventCount = 0.0;   // count
    double audioPlayPosition = 0.0; // samples in the device ring
    double audioWritePosition = 0.0;
    double audioSamplesCopied = 0.0; // samples moved by the last update
};
static_assert(sizeof(PacingRecord) == 64, "pacing records are eight doubles");

using PacingRecordRing = GrowableRing<PacingRecord>;

struct HostInputEntry {
    double volume = 1.0;       // 0..1, output volume of the synthesiser
    double audioQuality = 0.5; // 0..1, fraction of the impulse response convolved
    MessageQueue messages;     // moved, not interpolated

    static void Lerp(double x, const HostInputEntry& older, const HostInputEntry& newer, HostInputEntry* out);
    void TakeFrom(HostInputEntry& pendingEntry);
    void HandOverTo(HostInputEntry* interpolated);
};

struct HostOutputEntry {
    // Pacing records the main side keeps (the overlay plots that many). It also bounds the records that wait in
    // the pending entry while the main side takes nothing and publishes fail.
    static constexpr int32_t kMainSidePacingLimit = 1024;

    double loadMean = 0.0; // step time / physics step length
    double loadMinimum = 0.0;
    double loadMaximum = 0.0;
    double stepTimeMean = 0.0; // s
    double stepTimeMinimum = 0.0;
    double stepTimeMaximum = 0.0;
    double synthesizerBufferedInput = 0.0;  // s
    double synthesizerBufferedOutput = 0.0; // s
    MessageQueue messages;                  // moved
    PacingRecordRing pacing;                // moved

    static void Lerp(double x, const HostOutputEntry& older, const HostOutputEntry& newer, HostOutputEntry* out);
    // Simulation thread, on the pending entry: appends a pass's record, keeping the newest kMainSidePacingLimit.
    void AddPacing(const PacingRecord& record) { pacing.PushKeepingNewest(record, kMainSidePacingLimit); }
    void TakeFrom(HostOutputEntry& pendingEntry);
    // Consumer: moves the messages and pacing records on. A pacing ring grown by a burst is given back, so that
    // the queue's records do not each keep the largest burst they ever carried.
    void HandOverTo(HostOutputEntry* interpolated);
};

class HostChannel {
public:
    // Main thread: the record the next PublishInput sends; post messages to the simulation here.
    HostInputEntry& PendingInput() { return input.PendingRecord(); }
    // Simulation thread: the input interpolated at the last ConsumeInput, with the messages it took in.
    HostInputEntry& InterpolatedInput() { return input.InterpolatedRecord(); }
    // Simulation thread: the record the next PublishOutput sends; post messages to the main thread here.
    HostOutputEntry& PendingOutput() { return output.PendingRecord(); }
    // Main thread: the output interpolated at the last ConsumeOutput, with its messages and pacing records.
    HostOutputEntry& InterpolatedOutput() { return output.InterpolatedRecord(); }

    bool PublishInput(uint64_t t) { return input.Publish(t); }   // main thread, t in ns
    void ConsumeInput(uint64_t t) { input.Consume(t); }          // simulation thread
    bool PublishOutput(uint64_t t) { return output.Publish(t); } // simulation thread
    void ConsumeOutput(uint64_t t) { output.Consume(t); }        // main thread

    const SnapshotQueue<HostInputEntry>& InputQueue() const { return input; }
    const SnapshotQueue<HostOutputEntry>& OutputQueue() const { return output; }

private:
    SnapshotQueue<HostInputEntry> input;
    SnapshotQueue<HostOutputEntry> output;
};
