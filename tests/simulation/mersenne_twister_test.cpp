// The engine's random generator gives the standard 32-bit Mersenne Twister sequence.
#include "simulation/mersenne_twister.h"

#include <gtest/gtest.h>

#include <random>

TEST(MersenneTwister, GivesTheStandardSequenceAcrossSeveralRegenerations) {
    for (uint32_t seed : {5489u, 0u, 0xffffffffu}) {
        MersenneTwister ours(seed);
        std::mt19937 standard(seed);
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(ours(), standard()) << "seed " << seed << " draw " << i;
        }
    }
    // The standard's own check value: the 10,000th draw of the default seed.
    MersenneTwister generator;
    for (int i = 0; i < 9999; ++i) {
        generator();
    }
    EXPECT_EQ(generator(), 4123659995u);
}
