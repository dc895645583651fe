// Frame timing: the length of each frame from a monotonic clock and a low-pass-filtered frame length from
// which the engine reports its frame rate. Main thread only.
#pragma once

#include <cstdint>

// A monotonic tick source. The engine uses the system's steady clock; tests hand in a fake.
class koMonotonicClock {
public:
    virtual ~koMonotonicClock() = default;
    virtual int64_t ReadTicks() = 0;         // never decreases
    virtual int64_t GetFrequency() = 0;      // ticks per second, positive
    virtual uint64_t ReadCycleCounter() = 0; // processor time-stamp counter, or 0 where there is none

    // The process's steady clock (nanosecond ticks); lives for the whole process.
    static koMonotonicClock& GetSystemClock();
};

class koTimingSystem {
public:
    static constexpr float kInitialFrameRate = 1024.0f; // reported until the first update
    static constexpr uint32_t kFastFilterFrames = 1000; // frames filtered at the fast cut-off

    // The process's timing system on the system clock: created on first use, never deleted.
    static koTimingSystem& GetInstance();

    // clock must outlive the timing system.
    explicit koTimingSystem(koMonotonicClock& clock);

    // Starts counting frames again from now; the smoothed duration is kept.
    void Initialize();
    // Once per frame: measures the frame since the last update and feeds it to the filter.
    void Update();
    // Makes the next frame start now, so time spent since the last update is not counted.
    void RestartFrame();

    double GetFrameDuration() const;                                // s, the last frame, unfiltered
    double GetSmoothedDuration() const { return smoothedDuration; } // s
    float GetFrameRate() const { return frameRate; }                // Hz, 1 / smoothed duration
    uint32_t GetFrameCount() const { return frameCount; }
    uint64_t GetFrameCycles() const { return frameCycles; } // time-stamp counter ticks of the last frame
    int64_t GetTime() const;                                // raw clock ticks
    int64_t GetFrequency() const;                           // ticks per second

private:
    static constexpr double kTimeUnit = 1000000.0; // microseconds per second

    koMonotonicClock& clock;
    uint32_t frameCount = 0;
    int64_t lastClockValue = 0; // ticks
    uint64_t frameDuration = 0; // us
    uint64_t lastCycleCount = 0;
    uint64_t frameCycles = 0;
    double smoothedDuration = 0.0;       // s
    double pendingTime = 0.0;            // s not yet fed to the filter; 0 or slightly negative between updates
    float frameRate = kInitialFrameRate; // Hz
};
