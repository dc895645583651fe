// Small vector helpers of the shape tessellator and the backdrop. Pure functions; any thread.
#pragma once

#include "kos_math.h"

#include <algorithm>
#include <cmath>

// M v for a column vector v.
inline koMath::Vector TransformVector(const koMath::Matrix& m, koMath::Vector v) {
    auto row = [&](const koMath::Vector& r) { return r.x * v.x + r.y * v.y + r.z * v.z + r.w * v.w; };
    return {row(m.rows[0]), row(m.rows[1]), row(m.rows[2]), row(m.rows[3])};
}

// (x, y) scaled to unit length with z and w cleared; the fallback when the length is 0 or not finite.
inline koMath::Vector Normalize2(koMath::Vector v, koMath::Vector fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return fallback;
    }
    return {v.x / length, v.y / length, 0.0f, 0.0f};
}

// clamp(x / length, 0, 1); a length that is not positive is a step at x = 0.
inline float Ramp(float x, float length) {
    if (!(length > 0.0f)) {
        return (x >= 0.0f) ? 1.0f : 0.0f;
    }
    return std::clamp(x / length, 0.0f, 1.0f);
}

// 6x^5 - 15x^4 + 10x^3: an ease from 0 to 1 with flat ends, for x in 0..1.
inline float SmootherStep(float x) {
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}
