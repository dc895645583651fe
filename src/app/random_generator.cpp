// Seeded generator and Beta draws. Used by the generator's owner thread only.
#include "app/random_generator.h"

#include <cmath>
#include <limits>
#include <random>

#include "app/serializer.h"

namespace {

// Steps a saved linear congruential state and builds uniform, gamma and Beta draws on it. Seed and
// Serialize both normalise the state, since 0 would multiply to 0 forever. Each variate advances
// that one state, so the order of draws matters.
uint32_t NormalizedState(uint64_t value) {
    const uint32_t state = static_cast<uint32_t>(value % RandomGenerator::kModulus);
    return state == 0 ? 1 : state;
}

// Fraction for a mean t in [0, 1]: the ends (and NaN) draw nothing.
double BetaFraction(RandomGenerator* generator, double t, double s) {
    // The negated test also catches NaN, for which every ordered comparison is false.
    if (!(t > 0.0)) {
        return 0.0;
    }
    if (t >= 1.0) {
        return 1.0;
    }
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // For t = 0.25 and s = 0.5 the shapes are 0.5 and 1.5, whose mean 0.5 / 2 is t again.
    const double alpha = t / s;
    const double beta = (1.0 - t) / s;
    if (!(s > 0.0) || !(alpha > 0.0 && alpha < kInfinity) || !(beta > 0.0 && beta < kInfinity)) {
        return t;
    }
    const double x = generator->Gamma(alpha);
    const double y = generator->Gamma(beta);
    const double sum = x + y;
    if (!(sum > 0.0) || !(sum < kInfinity)) {
        return t;
    }
    return x / sum;
}

} // namespace

void RandomGenerator::Seed(uint32_t s) {
    state = NormalizedState(s);
    seed = s;
}

uint32_t RandomGenerator::Next() {
    // The product can reach about 3.6e13, so it needs 64 bits before the modulus.
    state = static_cast<uint32_t>(uint64_t{state} * kMultiplier % kModulus);
    return state;
}

// ((u1 - 1) + (u2 - 1) * 2147483646) / 2147483646^2, the canonical real of two draws.
double RandomGenerator::Uniform() {
    return std::generate_canonical<double, std::numeric_limits<double>::digits>(*this);
}

double RandomGenerator::Gamma(double shape) {
    // Made anew for each call, so no value cached by the distribution escapes the saved state.
    std::gamma_distribution<double> distribution(shape, 1.0);
    return distribution(*this);
}

void RandomGenerator::Serialize(Serializer* archive) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    archive->SerializeUInt64(seed, 0, kMax);
    uint64_t storedState = state;
    archive->SerializeUInt64(storedState, 0, kMax);
    state = NormalizedState(storedState);
}

double SampleBeta(RandomGenerator* generator, double m, double s) {
    return BetaFraction(generator, m, s);
}

double SampleBetaInRange(RandomGenerator* generator, double value, double min, double max, double s) {
    const double t = (value - min) / (max - min);
    const double f = BetaFraction(generator, t, s);
    // This blend gives min exactly for f = 0 and max exactly for f = 1.
    return (1.0 - f) * min + f * max;
}
