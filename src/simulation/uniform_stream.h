// Uniform draws in [0, 1) with 53 bits, each from two consecutive 32-bit outputs of the Mersenne Twister (the
// first's top 27 bits over the second's top 26). A whole regeneration is converted at once, in a loop the
// compiler vectorises, so a draw is one load: the engine's sound draws about twenty a sample. One thread.
#pragma once

#include <cstdint>

#include "simulation/mersenne_twister.h"

class UniformStream {
public:
    explicit UniformStream(uint32_t seed = 5489u) : generator(seed) {}

    double operator()() {
        if (index == kBlock) {
            Refill();
        }
        return block[index++];
    }

private:
    static constexpr uint32_t kBlock = MersenneTwister::kN / 2; // draws per regeneration

    void Refill() {
        const uint32_t* words = generator.NextBlock();
        for (uint32_t i = 0; i < kBlock; ++i) {
            const uint32_t a = words[2 * i] >> 5;
            const uint32_t b = words[2 * i + 1] >> 6;
            block[i] = (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
        }
        index = 0;
    }

    MersenneTwister generator;
    double block[kBlock] = {};
    uint32_t index = kBlock;
};
