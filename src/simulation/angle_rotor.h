// Sine and cosine of an angle that moves by small steps from one call to the next, carried over by rotation
// instead of evaluated afresh. Simulation thread, once per audio sample; not part of the saved state (a fresh
// rotor starts from an exact pair).
#pragma once

#include <cmath>
#include <limits>

class AngleRotor {
public:
    struct SineCosine {
        double sin, cos;
    };

    // With d the step from the last angle, (s, c) turns by (sin d, cos d) from their Taylor series; the pair is
    // pulled back onto the unit circle by one Newton step on s^2 + c^2 = 1, k = (3 - s^2 - c^2) / 2. A step
    // larger than kMaxStep (a wrapped or jumping angle, the first call) and every kExactEvery-th call take the
    // library's sine and cosine, so the phase error the rotations gather stays at a few units in the last place.
    SineCosine At(double angleRad) {
        const double d = angleRad - angle_;
        angle_ = angleRad;
        if (!(std::fabs(d) <= kMaxStep) || ++rotations_ >= kExactEvery) {
            rotations_ = 0;
            pair_ = {std::sin(angleRad), std::cos(angleRad)};
            return pair_;
        }
        // |d| <= 1/16: the first left-out terms, d^11/11! and d^12/12!, are below 1e-20.
        const double d2 = d * d;
        const double sinD =
            d + d * d2 * (-1.0 / 6.0 + d2 * (1.0 / 120.0 + d2 * (-1.0 / 5040.0 + d2 * (1.0 / 362880.0))));
        const double cosD =
            1.0 +
            d2 * (-0.5 + d2 * (1.0 / 24.0 + d2 * (-1.0 / 720.0 + d2 * (1.0 / 40320.0 + d2 * (-1.0 / 3628800.0)))));
        const double s = pair_.sin * cosD + pair_.cos * sinD;
        const double c = pair_.cos * cosD - pair_.sin * sinD;
        const double k = 0.5 * (3.0 - (s * s + c * c));
        pair_ = {s * k, c * k};
        return pair_;
    }

private:
    static constexpr double kMaxStep = 0.0625; // rad
    static constexpr int kExactEvery = 64;     // calls

    double angle_ = std::numeric_limits<double>::quiet_NaN(); // rad, of the last call (NaN: none yet)
    SineCosine pair_ = {0.0, 1.0};
    int rotations_ = 0; // since the last exact pair
};
