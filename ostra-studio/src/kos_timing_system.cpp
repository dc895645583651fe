// Frame timing on a monotonic clock with a fixed-step low-pass filter of the frame length. Main thread only.
#include "kos_timing_system.h"

#include <algorithm>
#include <chrono>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

class SteadyClock : public koMonotonicClock {
public:
    int64_t ReadTicks() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t GetFrequency() override { return 1000000000; }
    uint64_t ReadCycleCounter() override {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return 0;
#endif
    }
};

// Whole microseconds in a tick difference, without forming ticks x 1,000,000 (which overflows after about
// 2.5 hours of nanosecond ticks). A negative difference counts as 0.
uint64_t TicksToMicroseconds(int64_t ticks, int64_t frequency) {
    if (ticks <= 0) {
        return 0;
    }
    const uint64_t perSecond = static_cast<uint64_t>(frequency);
    const uint64_t whole = static_cast<uint64_t>(ticks) / perSecond;
    const uint64_t rest = static_cast<uint64_t>(ticks) % perSecond;
    return whole * 1000000u + rest * 1000000u / perSecond;
}

} // namespace

koMonotonicClock& koMonotonicClock::GetSystemClock() {
    static SteadyClock clock;
    return clock;
}

koTimingSystem& koTimingSystem::GetInstance() {
    static koTimingSystem* const instance = new koTimingSystem(koMonotonicClock::GetSystemClock());
    return *instance;
}

koTimingSystem::koTimingSystem(koMonotonicClock& clock)
    : clock(clock), lastClockValue(clock.ReadTicks()), lastCycleCount(clock.ReadCycleCounter()) {}

void koTimingSystem::Initialize() {
    lastClockValue = clock.ReadTicks();
    lastCycleCount = clock.ReadCycleCounter();
    frameCount = 0;
    frameDuration = 0;
    frameCycles = 0;
    frameRate = kInitialFrameRate;
}

// The frame length d goes through a one-pole low-pass filter stepped at h = 0.1 ms of real time:
//   a = h / (1 / (2 pi f) + h),  s <- s (1 - a) + a d  once per h of the frame,
// with cut-off f = 100 Hz for the first 1000 frames (time constant about 1.6 ms) and 0.1 Hz afterwards (about
// 1.6 s). At most 1 s of real time is fed per frame; the leftover fraction of a step carries over.
void koTimingSystem::Update() {
    constexpr double kStep = 0.0001;              // s
    constexpr double kMaxPending = 1.0;           // s
    constexpr double kTwoPi = 6.2831854820251465; // 2 pi rounded to single precision
    constexpr double kFastCutoff = 100.0;         // Hz
    constexpr double kSlowCutoff = 0.1;           // Hz

    frameCount = (frameCount == UINT32_MAX) ? frameCount : frameCount + 1;
    const int64_t now = clock.ReadTicks();
    frameDuration = TicksToMicroseconds(now - lastClockValue, clock.GetFrequency());
    lastClockValue = now;
    const uint64_t cycles = clock.ReadCycleCounter();
    frameCycles = cycles - lastCycleCount;
    lastCycleCount = cycles;

    const double d = static_cast<double>(frameDuration) / kTimeUnit;
    if (frameCount <= 1) {
        smoothedDuration = d;
    } else {
        pendingTime = std::min(pendingTime + d, kMaxPending);
        const double cutoff = (frameCount <= kFastFilterFrames) ? kFastCutoff : kSlowCutoff;
        const double a = kStep / (1.0 / (kTwoPi * cutoff) + kStep);
        while (pendingTime > 0.0) {
            pendingTime -= kStep;
            smoothedDuration = smoothedDuration * (1.0 - a) + a * d;
        }
    }
    if (smoothedDuration > 0.0) {
        frameRate = static_cast<float>(1.0 / smoothedDuration);
    }
}

void koTimingSystem::RestartFrame() {
    lastClockValue = clock.ReadTicks();
}

double koTimingSystem::GetFrameDuration() const {
    return static_cast<double>(frameDuration) / kTimeUnit;
}

int64_t koTimingSystem::GetTime() const {
    return clock.ReadTicks();
}

int64_t koTimingSystem::GetFrequency() const {
    return clock.GetFrequency();
}
