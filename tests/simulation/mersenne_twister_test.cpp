// The engine's random generator gives the standard 32-bit Mersenne Twister sequence, and its uniform draws the
// two-word uniforms of that sequence.
#include "simulation/mersenne_twister.h"
#include "simulation/uniform_stream.h"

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

// The block-converted uniforms are the two-word form drawn one at a time, across several regenerations, and stay
// in [0, 1).
TEST(UniformStream, GivesTheTwoWordUniformsOfTheSequence) {
    for (uint32_t seed : {5489u, 0u, 0xffffffffu}) {
        UniformStream stream(seed);
        std::mt19937 standard(seed);
        for (int i = 0; i < 2000; ++i) {
            const uint32_t a = standard() >> 5;
            const uint32_t b = standard() >> 6;
            const double expected = (a * 67108864.0 + b) / 9007199254740992.0;
            const double u = stream();
            ASSERT_EQ(u, expected) << "seed " << seed << " draw " << i;
            ASSERT_GE(u, 0.0);
            ASSERT_LT(u, 1.0);
        }
    }
}
