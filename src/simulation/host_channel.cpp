// Host channel records: their interpolation, publish copies and consume hand-overs (see host_channel.h for
// which thread runs what).
#include "simulation/host_channel.h"

namespace {

// The weight x is not clamped: 0 gives a, and a value outside 0..1 extrapolates. With a = 2, b = 6
// and x = 0.25 the result is 3.
double MixChannel(double x, double a, double b) {
    return a + (b - a) * x;
}

// Passes on the pointers oldest first, behind what `to` already holds. The queues must differ, or
// a non-empty one would never drain; a null entry would end the loop early.
void MoveMessages(MessageQueue* from, MessageQueue* to) {
    while (Message* message = from->Pop()) {
        to->Push(message);
    }
}

} // namespace

// Leaves out->messages alone, so messages already handed over survive each new interpolation.
void HostInputEntry::Lerp(double x, const HostInputEntry& older, const HostInputEntry& newer, HostInputEntry* out) {
    out->volume = MixChannel(x, older.volume, newer.volume);
    out->audioQuality = MixChannel(x, older.audioQuality, newer.audioQuality);
}

void HostInputEntry::TakeFrom(HostInputEntry& pendingEntry) {
    volume = pendingEntry.volume;
    audioQuality = pendingEntry.audioQuality;
    // Overwrites this record's queue without freeing anything, so its earlier messages must have
    // been handed over by now.
    messages.AssignFrom(pendingEntry.messages);
    // Both queues hold the same pointers here; without this the next publish would send them again
    // and they could be freed twice.
    pendingEntry.messages.Clear();
}

void HostInputEntry::HandOverTo(HostInputEntry* interpolated) {
    MoveMessages(&messages, &interpolated->messages);
}

void HostOutputEntry::Lerp(double x, const HostOutputEntry& older, const HostOutputEntry& newer, HostOutputEntry* out) {
    out->loadMean = MixChannel(x, older.loadMean, newer.loadMean);
    out->loadMinimum = MixChannel(x, older.loadMinimum, newer.loadMinimum);
    out->loadMaximum = MixChannel(x, older.loadMaximum, newer.loadMaximum);
    out->stepTimeMean = MixChannel(x, older.stepTimeMean, newer.stepTimeMean);
    out->stepTimeMinimum = MixChannel(x, older.stepTimeMinimum, newer.stepTimeMinimum);
    out->stepTimeMaximum = MixChannel(x, older.stepTimeMaximum, newer.stepTimeMaximum);
    out->synthesizerBufferedInput = MixChannel(x, older.synthesizerBufferedInput, newer.synthesizerBufferedInput);
    out->synthesizerBufferedOutput = MixChannel(x, older.synthesizerBufferedOutput, newer.synthesizerBufferedOutput);
}

void HostOutputEntry::TakeFrom(HostOutputEntry& pendingEntry) {
    loadMean = pendingEntry.loadMean;
    loadMinimum = pendingEntry.loadMinimum;
    loadMaximum = pendingEntry.loadMaximum;
    stepTimeMean = pendingEntry.stepTimeMean;
    stepTimeMinimum = pendingEntry.stepTimeMinimum;
    stepTimeMaximum = pendingEntry.stepTimeMaximum;
    synthesizerBufferedInput = pendingEntry.synthesizerBufferedInput;
    synthesizerBufferedOutput = pendingEntry.synthesizerBufferedOutput;
    messages.AssignFrom(pendingEntry.messages);
    pacing.AssignFrom(pendingEntry.pacing);
    pendingEntry.messages.Clear();
    // Clearing keeps the grown storage, so later passes can add records without allocating.
    pendingEntry.pacing.Clear();
}

void HostOutputEntry::HandOverTo(HostOutputEntry* interpolated) {
    MoveMessages(&messages, &interpolated->messages);
    // Copies the records, dropping the oldest beyond the limit: 1000 held plus 100 arriving leaves
    // the newest 1024.
    interpolated->pacing.AppendFrom(pacing, kMainSidePacingLimit);
    pacing.ClearAndShrink();
}
