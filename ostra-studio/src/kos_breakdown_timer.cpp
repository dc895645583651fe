// Frame-breakdown profiler channels and the comma-separated breakdown log. Main thread only.
#include "kos_breakdown_timer.h"

#include <algorithm>

// Times named sections of a frame, keeps each channel's recent durations in a ring and writes the
// latest ones as a row of a log. StartMeasurement stamps a channel, EndMeasurement stores the
// elapsed seconds, and WriteLastFrame reads them back through GetLastSample. Create the channels
// before OpenLogFile: header and rows walk the same list, so a later channel would have values
// without a heading.
void koBreakdownTimerChannel::Allocate(const std::string& channelName, int32_t sampleCount) {
    name = channelName;
    samples.assign(static_cast<size_t>(std::max(sampleCount, 1)), 0.0);
    writePosition = 0;
    filled = 0;
}

void koBreakdownTimerChannel::Start(int64_t nowTicks) {
    startStamp = nowTicks;
    running = true;
}

void koBreakdownTimerChannel::End(int64_t nowTicks, int64_t frequency) {
    // An End without a Start, or a second End, stores nothing.
    if (!running) {
        return;
    }
    const int32_t capacity = GetCapacity();
    // Ticks over ticks per second give seconds: 5000 ticks at a frequency of 10000000 are 0.0005.
    // A full ring overwrites its oldest sample.
    samples[writePosition] = static_cast<double>(nowTicks - startStamp) / static_cast<double>(frequency);
    filled = std::min(filled + 1, capacity);
    writePosition = (writePosition + 1) % capacity;
    ++total;
    running = false;
}

double koBreakdownTimerChannel::GetLastSample() const {
    const int32_t capacity = GetCapacity();
    // writePosition is the next slot to fill, so the latest sample lies one before it; adding
    // capacity keeps the index from going negative. With capacity 4 and writePosition 0 it is slot
    // 3.
    return (filled > 0) ? samples[(writePosition + capacity - 1) % capacity] : 0.0;
}

koBreakdownTimer::~koBreakdownTimer() {
    log.close();
    frameOrder.clear();
    channels.Clear();
}

koBreakdownTimerChannel* koBreakdownTimer::CreateChannel(const std::string& name, int32_t sampleCount) {
    koBreakdownTimerChannel* channel = channels.New();
    if (channel != nullptr) {
        channel->Allocate(name, sampleCount);
    }
    return channel;
}

koBreakdownTimerChannel* koBreakdownTimer::FindChannel(const std::string& name) const {
    for (int32_t i = 0; i < channels.GetCount(); ++i) {
        if (channels[i]->GetName() == name) {
            return channels[i];
        }
    }
    return nullptr;
}

void koBreakdownTimer::OpenLogFile(const std::string& path) {
    if (!loggingEnabled) {
        return;
    }
    log.open(path, std::ios::out | std::ios::trunc);
    log << "Frame";
    for (int32_t i = 0; i < channels.GetCount(); ++i) {
        log << ", " << channels[i]->GetName();
    }
    log << "\n";
}

void koBreakdownTimer::WriteLastFrame() {
    if (!loggingEnabled || frameNumber == 0 || !log.is_open()) {
        return;
    }
    log << frameNumber;
    for (int32_t i = 0; i < channels.GetCount(); ++i) {
        // A channel not measured since the last row repeats its old value; one never measured
        // gives 0.
        log << ", " << channels[i]->GetLastSample();
    }
    log << "\n";
}

void koBreakdownTimer::StartMeasurement(const std::string& name) {
    // The name is recorded even if no channel has it.
    frameOrder.push_back(name);
    if (koBreakdownTimerChannel* channel = FindChannel(name)) {
        channel->Start(timing.GetTime());
    }
}

void koBreakdownTimer::EndMeasurement(const std::string& name) {
    if (koBreakdownTimerChannel* channel = FindChannel(name)) {
        channel->End(timing.GetTime(), timing.GetFrequency());
    }
}

void koBreakdownTimer::SkipMeasurement(const std::string& name) {
    // Stores a duration near zero, so the log does not repeat the channel's previous one.
    StartMeasurement(name);
    EndMeasurement(name);
}
