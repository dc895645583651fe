// Monotonic nanosecond clock the simulation host paces itself by; tests inject a fake one.
// Read on the simulation thread.
#pragma once

#include <chrono>
#include <cstdint>

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual int64_t NowNanoseconds() = 0; // ns from an arbitrary origin, never decreasing
};

class SteadyMonotonicClock : public MonotonicClock {
public:
    int64_t NowNanoseconds() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};
