// Host channel records: their interpolation, publish copies and consume hand-overs (see host_channel.h for
// which thread runs what).
#include "simulation/host_channel.h"

namespace {

double Mix(double x, double a, double b) {
    return a + (b - a) * x;
}

void MoveMessages(MessageQueue* from, MessageQueue* to) {
    while (Message* message = from->Pop()) {
        to->Push(message);
    }
}

} // namespace

PacingRecordRing::PacingRecordRing() : records(new PacingRecord[16]) {}

void PacingRecordRing::Grow(int32_t capacity) {
    std::unique_ptr<PacingRecord[]> grown(new PacingRecord[capacity]);
    for (int32_t i = 0; i < count; ++i) {
        grown[i] = At(i);
    }
    records = std::move(grown);
    mask = capacity - 1;
    start = 0;
}

void PacingRecordRing::Append(const PacingRecord& record) {
    if (count > mask) {
        Grow((mask + 1) * 2);
    }
    records[(start + count) & mask] = record;
    count += 1;
}

void PacingRecordRing::AssignFrom(const PacingRecordRing& other) {
    count = 0;
    start = 0;
    if (mask < other.mask) {
        records.reset(new PacingRecord[other.mask + 1]);
        mask = other.mask;
    }
    for (int32_t i = 0; i < other.count; ++i) {
        records[i] = other.At(i);
    }
    count = other.count;
}

void PacingRecordRing::AppendFrom(const PacingRecordRing& other, int32_t limit) {
    for (int32_t i = 0; i < other.count; ++i) {
        if (count >= limit) {
            start = (start + 1) & mask;
            count -= 1;
        }
        Append(other.At(i));
    }
}

void HostInputEntry::Lerp(double x, const HostInputEntry& older, const HostInputEntry& newer, HostInputEntry* out) {
    out->volume = Mix(x, older.volume, newer.volume);
    out->audioQuality = Mix(x, older.audioQuality, newer.audioQuality);
}

void HostInputEntry::TakeFrom(HostInputEntry& pendingEntry) {
    volume = pendingEntry.volume;
    audioQuality = pendingEntry.audioQuality;
    messages.AssignFrom(pendingEntry.messages);
    pendingEntry.messages.Clear();
}

void HostInputEntry::HandOverTo(HostInputEntry* interpolated) {
    MoveMessages(&messages, &interpolated->messages);
}

void HostOutputEntry::Lerp(double x, const HostOutputEntry& older, const HostOutputEntry& newer, HostOutputEntry* out) {
    out->loadMean = Mix(x, older.loadMean, newer.loadMean);
    out->loadMinimum = Mix(x, older.loadMinimum, newer.loadMinimum);
    out->loadMaximum = Mix(x, older.loadMaximum, newer.loadMaximum);
    out->stepTimeMean = Mix(x, older.stepTimeMean, newer.stepTimeMean);
    out->stepTimeMinimum = Mix(x, older.stepTimeMinimum, newer.stepTimeMinimum);
    out->stepTimeMaximum = Mix(x, older.stepTimeMaximum, newer.stepTimeMaximum);
    out->synthesizerBufferedInput = Mix(x, older.synthesizerBufferedInput, newer.synthesizerBufferedInput);
    out->synthesizerBufferedOutput = Mix(x, older.synthesizerBufferedOutput, newer.synthesizerBufferedOutput);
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
    pendingEntry.pacing.Clear();
}

void HostOutputEntry::HandOverTo(HostOutputEntry* interpolated) {
    MoveMessages(&messages, &interpolated->messages);
    interpolated->pacing.AppendFrom(pacing, kMainSidePacingLimit);
    pacing.Clear();
}
