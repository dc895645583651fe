// Frame-breakdown profiler: named channels keep a ring of how long a stretch of each frame took, and an
// optional comma-separated log receives one line per frame. Main thread only.
#pragma once

#include "kos_dynamic_array.h"
#include "kos_object.h"
#include "kos_timing_system.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class koBreakdownTimerChannel : public koObject {
public:
    // Sets the name and allocates the ring (at least one sample).
    void Allocate(const std::string& channelName, int32_t sampleCount);
    void Start(int64_t nowTicks);
    // Records (now - start) / frequency seconds when the channel is running.
    void End(int64_t nowTicks, int64_t frequency);
    double GetLastSample() const; // s; 0 before the first measurement

    const std::string& GetName() const { return name; }
    int32_t GetCapacity() const { return static_cast<int32_t>(samples.size()); }
    int32_t GetFilled() const { return filled; }
    uint64_t GetTotal() const { return total; }
    bool IsRunning() const { return running; }

private:
    std::string name;
    std::vector<double> samples; // s, ring
    int32_t writePosition = 0;
    int32_t filled = 0;
    uint64_t total = 0;
    bool running = false;
    int64_t startStamp = 0; // ticks
};

class koBreakdownTimer : public koObject {
public:
    // timing must outlive the profiler; by default the process's timing system.
    explicit koBreakdownTimer(koTimingSystem& timing = koTimingSystem::GetInstance()) : timing(timing) {}
    ~koBreakdownTimer();

    // The returned channel lives as long as the profiler. Null when memory runs out.
    koBreakdownTimerChannel* CreateChannel(const std::string& name, int32_t sampleCount);
    koBreakdownTimerChannel* FindChannel(const std::string& name) const; // first with that name, or null

    void SetLoggingEnabled(bool enabled) { loggingEnabled = enabled; }
    bool IsLoggingEnabled() const { return loggingEnabled; }
    // While logging is enabled: truncates path and writes the header line. A file that cannot be opened drops
    // every line silently.
    void OpenLogFile(const std::string& path);
    // While logging is enabled, a frame has started and the log is open: the frame number and every channel's
    // last sample.
    void WriteLastFrame();

    void StartFrame() { ++frameNumber; }
    void StartMeasurement(const std::string& name);
    void EndMeasurement(const std::string& name);
    void SkipMeasurement(const std::string& name); // records a near-zero sample for the frame
    void ClearFrameOrder() { frameOrder.clear(); }

    const std::vector<std::string>& GetFrameOrder() const { return frameOrder; }
    uint64_t GetFrameNumber() const { return frameNumber; }

private:
    koTimingSystem& timing;
    koDynamicArray<koBreakdownTimerChannel> channels;
    std::vector<std::string> frameOrder; // channels started this frame, in start order
    std::ofstream log;
    uint64_t frameNumber = 0;
    bool loggingEnabled = true;
};
