// The 32-bit Mersenne Twister (the same sequence as std::mt19937 for the same seed), with its state kept in
// 32-bit words and the regeneration written as plain loops the compiler can vectorise: each regeneration also
// tempers all 624 new words at once, so a draw is one load. The standard engine on this platform keeps 64-bit
// words and regenerates and tempers one word at a time. One thread.
#pragma once

#include <cstdint>

class MersenneTwister {
public:
    using result_type = uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xffffffffu; }

    explicit MersenneTwister(uint32_t seed = 5489u) {
        state[0] = seed;
        for (uint32_t i = 1; i < kN; ++i) {
            state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
        }
    }

    uint32_t operator()() {
        if (index == kN) {
            Regenerate();
        }
        return tempered[index++];
    }

    // The next kN draws at once, in order; draws left in the current block are skipped.
    const uint32_t* NextBlock() {
        Regenerate();
        index = kN;
        return tempered;
    }

    static constexpr uint32_t kN = 624; // state words, and draws per regeneration

private:
    static constexpr uint32_t kM = 397; // middle offset

    // Word i becomes word i + M xor the twisted pair (i, i + 1), indices modulo N, in order.
    static uint32_t Twist(uint32_t far, uint32_t upper, uint32_t lower) {
        const uint32_t y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }

    void Regenerate() {
        uint32_t i = 0;
        for (; i < kN - kM; ++i) {
            state[i] = Twist(state[i + kM], state[i], state[i + 1]);
        }
        for (; i < kN - 1; ++i) {
            state[i] = Twist(state[i + kM - kN], state[i], state[i + 1]);
        }
        state[kN - 1] = Twist(state[kM - 1], state[kN - 1], state[0]);
        for (i = 0; i < kN; ++i) {
            uint32_t y = state[i];
            y ^= y >> 11;
            y ^= (y << 7) & 0x9d2c5680u;
            y ^= (y << 15) & 0xefc60000u;
            tempered[i] = y ^ (y >> 18);
        }
        index = 0;
    }

    uint32_t state[kN];
    uint32_t tempered[kN] = {}; // the draws of the current state, in order
    uint32_t index = kN;
};
