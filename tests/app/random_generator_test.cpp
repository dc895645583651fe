// Random helpers: seeding, the generator's sequence, saving its state and the Beta draws.
#include "app/random_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/serializer.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(RandomGenerator, SeedingNormalisesTheState) {
    // The state must stay within 1 to 2147483646, because a multiplicative generator at 0 would
    // stay there. Seeds are reduced modulo 2147483647 and a result of 0 becomes 1: 4294967295 is
    // twice the modulus plus 1, giving 1, while 2147483647 gives 0 and so also 1. The seed field
    // keeps the number as passed.
    const struct {
        uint32_t seed;
        uint32_t state;
    } cases[] = {{0, 1}, {2147483647u, 1}, {5, 5}, {2147483648u, 1}, {4294967295u, 1}, {2147483646u, 2147483646u}};
    for (const auto& c : cases) {
        RandomGenerator generator;
        generator.Seed(c.seed);
        EXPECT_EQ(generator.state, c.state) << c.seed;
        EXPECT_EQ(generator.seed, c.seed);
    }
}

TEST(RandomGenerator, MinimalStandardSequenceAndCanonicalUniform) {
    RandomGenerator generator;
    // An unseeded generator starts at state 1, so its first value is the multiplier itself.
    EXPECT_EQ(generator.Next(), 16807u);
    RandomGenerator longRun;
    uint32_t value = 0;
    for (int i = 0; i < 10000; ++i) {
        value = longRun.Next();
    }
    EXPECT_EQ(value, 1043618065u); // the generator's classic check value

    RandomGenerator a, b;
    a.Seed(12345);
    b.Seed(12345);
    // Declarators in one declaration are evaluated left to right, so u1 is surely the first draw;
    // two calls inside one expression would have no fixed order.
    const double u1 = b.Next(), u2 = b.Next();
    const double r = 2147483646.0;
    // Uniform() spends two draws as digits in base r, the first one low. Each is shifted from 1..r
    // to 0..r-1, so the numerator runs from 0 to r * r - 1. The comparison is exact, which pins
    // the draw order as well.
    EXPECT_EQ(a.Uniform(), ((u1 - 1) + (u2 - 1) * r) / (r * r));
}

TEST(RandomGenerator, SavedStateContinuesTheSameSequence) {
    RandomGenerator original;
    original.Seed(777);
    // Moves the state away from the seed, so a load that restored only the seed would fail the
    // comparison below.
    original.Uniform();
    Serializer writer;
    writer.BeginWrite(3, 102);
    original.Serialize(&writer);
    // A 36-byte header, then 16 bytes for the generator: the seed and the state at 8 bytes each.
    ASSERT_EQ(writer.buffer.size(), 36u + 16);

    Serializer reader;
    reader.SetData(writer.buffer.data(), writer.buffer.size());
    reader.BeginRead();
    RandomGenerator loaded;
    loaded.Serialize(&reader);
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(loaded.seed, 777u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded.Gamma(0.7), original.Gamma(0.7));
    }
}

TEST(RandomGenerator, LoadedStateOutsideTheCycleIsNormalised) {
    // The state is stored in 64 bits and must be reduced before it is narrowed. For 2^40 + 5 the
    // remainder is 512 + 5 = 517, whereas cutting it to 32 bits first would leave 5.
    const struct {
        uint64_t stored;
        uint32_t state;
    } cases[] = {{0, 1},
                 {2147483647u, 1},
                 {2147483648u, 1},
                 {4294967294u, 1},
                 {(uint64_t{1} << 40) + 5, static_cast<uint32_t>(((uint64_t{1} << 40) + 5) % 2147483647u)},
                 {99, 99}};
    for (const auto& c : cases) {
        Serializer reader;
        uint8_t body[16] = {};
        // The state is the second 8-byte value. The body has no header, hence no BeginRead() here.
        std::memcpy(body + 8, &c.stored, 8);
        reader.SetData(body, sizeof(body));
        RandomGenerator generator;
        generator.Serialize(&reader);
        EXPECT_EQ(generator.state, c.state) << c.stored;
        EXPECT_NE(generator.Next(), 0u);
    }
}

TEST(SampleBeta, EndsReturnExactlyAndDrawNothing) {
    RandomGenerator generator;
    generator.Seed(42);
    // Values at or beyond an end return that end, so 5 gives 10 and 25 gives 20. The unchanged
    // state at the bottom proves that no random number was used.
    const struct {
        double value;
        double expected;
    } cases[] = {{10, 10}, {5, 10}, {20, 20}, {25, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(SampleBetaInRange(&generator, c.value, 10, 20, 0.1), c.expected) << c.value;
    }
    EXPECT_EQ(SampleBeta(&generator, 0.0, 0.1), 0.0);
    EXPECT_EQ(SampleBeta(&generator, 1.0, 0.1), 1.0);
    EXPECT_EQ(generator.state, 42u);
}

TEST(SampleBeta, MeanFollowsTheRequestedValue) {
    RandomGenerator generator;
    generator.Seed(2024);
    double sum = 0.0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        // 13 lies 0.3 of the way from 10 to 20. The fixed seed makes the average repeatable, so
        // the tolerance cannot fail now and then.
        const double v = SampleBetaInRange(&generator, 13.0, 10.0, 20.0, 0.05);
        ASSERT_TRUE(v >= 10.0 && v <= 20.0);
        sum += v;
    }
    EXPECT_NEAR(sum / kDraws, 13.0, 0.05);
}

TEST(SampleBeta, DegenerateParametersGiveFiniteValuesInRange) {
    // Covers not-a-number, means outside 0 to 1, and means so close to an end that a shape
    // parameter can vanish; 1 - 1e-16 rounds to the largest double below 1.
    const double means[] = {kNaN, -0.5, 1e-300, 0.3, 1 - 1e-16, 1.5};
    const double spreads[] = {0.0, -1.0, kNaN, kInf, 1e-320, 1e300, 1e-3};
    RandomGenerator generator;
    generator.Seed(9);
    for (double m : means) {
        for (double s : spreads) {
            const double v = SampleBeta(&generator, m, s);
            EXPECT_TRUE(std::isfinite(v) && v >= 0.0 && v <= 1.0) << "m " << m << " s " << s << " -> " << v;
        }
    }
    // With both ends equal, scaling the value into 0 to 1 would divide zero by zero, so the end
    // must be returned directly.
    EXPECT_EQ(SampleBetaInRange(&generator, 3.0, 3.0, 3.0, 0.1), 3.0); // empty range
    const double v = SampleBetaInRange(&generator, 0.5, 0.0, 1.0, 1e300);
    EXPECT_TRUE(v >= 0.0 && v <= 1.0);
}
