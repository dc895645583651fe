// Small numeric helpers shared by the campaign models: smoothing curves, difficulty blending, unbiased integer
// draws and the price bounds. Pure functions; any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/random_generator.h"

namespace campaign {

constexpr double kMinPricePerJoule = 2.777777777777778e-8;  // $/J, 0.10 $/kWh
constexpr double kMaxPricePerJoule = 1.1111111111111111e-6; // $/J, 4.00 $/kWh
constexpr double kJoulesPerKwh = 3600000.0;

// Difficulty values: 0 EASY, 1 NORMAL, 2 HARD, 3 EXPERT, 4 not yet chosen.
constexpr int32_t kDifficultyNotChosen = 4;

// Clamps to [0, 1]; NaN gives 0.
inline double Clamp01(double v) {
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

// value mod modulus in [0, modulus) for a positive modulus, negative values included.
inline double PositiveMod(double value, double modulus) {
    const double r = std::fmod(value, modulus);
    return r < 0.0 ? r + modulus : r;
}

// Season position of game time t (s): 0 at mid-spring .. 4, continuous and wrapping, five days a season.
inline double SeasonPosition(double t) {
    return PositiveMod(t / 86400.0 / 5.0 - 0.5 + 4.0, 4.0);
}

// Hour of the day 0..24 (not rounded) at game time t (s).
inline double HourOfDay(double t) {
    return PositiveMod(t / 3600.0, 24.0);
}

// Smootherstep 6v^5 - 15v^4 + 10v^3 of v clamped to [0, 1].
inline double SmoothStep(double v) {
    const double x = Clamp01(v);
    return x * x * x * (x * (x * 6.0 - 15.0) + 10.0);
}

// The weight a difficulty gives the second value of a blend: EASY 0, NORMAL 0.25, HARD 0.5, EXPERT 1, not chosen
// 0.5. A difficulty outside 0..4 counts as the nearest one.
inline double DifficultyWeight(int32_t difficulty) {
    constexpr double kWeights[5] = {0.0, 0.25, 0.5, 1.0, 0.5};
    return kWeights[std::clamp(difficulty, 0, kDifficultyNotChosen)];
}

// a at EASY, b at EXPERT, between them as DifficultyWeight says.
inline double DifficultyBlend(int32_t difficulty, double a, double b) {
    const double w = DifficultyWeight(difficulty);
    return (1.0 - w) * a + w * b;
}

// Uniform real in [a, b) from two draws.
inline double UniformReal(RandomGenerator* random, double a, double b) {
    return a + (b - a) * random->Uniform();
}

// Uniform integer in [a, b] (a <= b), unbiased: draws beyond the largest whole multiple of the range are rejected.
inline int64_t UniformInteger(RandomGenerator* random, int64_t a, int64_t b) {
    const uint64_t range = static_cast<uint64_t>(b - a) + 1;
    constexpr uint64_t kDraws = RandomGenerator::kModulus - 1; // values 1..2^31-2
    if (range <= 1 || range > kDraws) {
        return a;
    }
    const uint64_t bucket = kDraws / range;
    const uint64_t limit = bucket * range;
    uint64_t r = 0;
    do {
        r = random->Next() - 1;
    } while (r >= limit);
    return a + static_cast<int64_t>(r / bucket);
}

} // namespace campaign
