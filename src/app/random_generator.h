// Seeded random-number generator whose seed and state can be saved, and Beta-distributed draws from it. Each
// generator is used by one thread (its owner's).
#pragma once

#include <cstdint>

class Serializer;

// Minimal-standard linear congruential generator: state' = state * 16807 mod (2^31 - 1), state in
// 1..2147483646.
class RandomGenerator {
public:
    static constexpr uint32_t kModulus = 2147483647;
    static constexpr uint32_t kMultiplier = 16807;

    // The generator interface of the standard distributions: every draw lies in [min(), max()].
    using result_type = uint32_t;
    static constexpr result_type min() { return 1; }
    static constexpr result_type max() { return kModulus - 1; }
    result_type operator()() { return Next(); }

    // state = s mod (2^31 - 1), or 1 when that is 0; the seed is remembered as given.
    void Seed(uint32_t s);
    // Advances the state and returns it.
    uint32_t Next();
    // Uniform double in [0, 1) from two consecutive draws.
    double Uniform();
    // Gamma variate with the given shape and scale 1; shape must be positive and finite.
    double Gamma(double shape);
    // Seed, then state, each as UInt64. A loaded state outside 1..2147483646 is normalised as Seed does.
    void Serialize(Serializer* archive);

    uint32_t state = 1;
    uint64_t seed = 0;
};

// Beta sample with mean m (0..1) and spread s > 0: X / (X + Y), X = Gamma(m/s), Y = Gamma((1-m)/s). Returns 0 for
// m <= 0, 1 for m >= 1, and m itself where the parameters leave no usable distribution (s not positive and
// finite, a shape that underflows or overflows, both variates 0). Always finite and in [0, 1].
double SampleBeta(RandomGenerator* generator, double m, double s);
// A value in [min, max] whose expected value is `value`: the Beta sample of (value - min)/(max - min) mapped onto
// the range. At or beyond either end it returns that end exactly and draws nothing.
double SampleBetaInRange(RandomGenerator* generator, double value, double min, double max, double s);
