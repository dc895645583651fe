// Monotonic nanosecond clock the simulation host paces itself by, and the wait between its passes; tests inject a
// fake one. Read on the simulation thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual int64_t NowNanoseconds() = 0; // ns from an arbitrary origin, never decreasing
    // Blocks the calling thread for about `ns` of this clock's time (a timed sleep, never a spin).
    virtual void WaitNanoseconds(int64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }
};

class SteadyMonotonicClock : public MonotonicClock {
public:
    int64_t NowNanoseconds() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};
