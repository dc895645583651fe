// A hand-driven monotonic clock for timing tests: microsecond ticks advanced by the test.
#pragma once

#include "kos_timing_system.h"

class FakeClock : public koMonotonicClock {
public:
    int64_t ReadTicks() override { return ticks; }
    int64_t GetFrequency() override { return frequency; }
    uint64_t ReadCycleCounter() override { return static_cast<uint64_t>(ticks) * 3; }

    void AdvanceSeconds(double seconds) { ticks += static_cast<int64_t>(seconds * static_cast<double>(frequency)); }

    int64_t ticks = 5000;
    int64_t frequency = 1000000;
};
