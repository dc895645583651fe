// Random helpers of the engine's math library on the C library's rand.
#include "kos_math.h"

#include <algorithm>
#include <cstdlib>

float koMath::UniformRandom(float range) {
    constexpr float kCap = 0.9999f;
    const float unit = static_cast<float>(std::rand() % 32767) / 32766.0f;
    return std::min(unit, kCap) * range;
}

int koMath::UniformRandomInt(int n) {
    return (n > 0) ? std::rand() % n : 0;
}
