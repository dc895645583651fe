// The synthesiser's random numbers: a small fixed generator (xorshift64*) seeded by each recipe, so every sound
// comes out the same on every run and machine. One thread per generator.
#pragma once

#include <cstdint>

namespace assetgen {

class SynthRandom {
public:
    explicit SynthRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
        if (state == 0) {
            state = 1;
        }
    }

    uint64_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double Range(double low, double high) { return low + (high - low) * Uniform(); }
    float Bipolar() { return static_cast<float>(2.0 * Uniform() - 1.0); } // [-1, 1)
    int Below(int count) { return static_cast<int>(Uniform() * count); }  // 0 .. count - 1

private:
    uint64_t state;
};

} // namespace assetgen
