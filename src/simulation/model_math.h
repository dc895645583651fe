// Small numeric helpers of the engine model. Pure functions, any thread.
#pragma once

// Clamp that maps a value not greater than lo (and NaN) to lo and one not less than hi to hi.
constexpr double ClampLow(double value, double lo, double hi) {
    if (!(value > lo)) {
        return lo;
    }
    return value >= hi ? hi : value;
}

constexpr double Clamp01(double value) {
    return ClampLow(value, 0.0, 1.0);
}
