// The two powers of a gas of five degrees of freedom (gamma = 7/5) that the engine's volumes take every sample,
// without the library's general power: r^(5/7) in the subsonic orifice law and x^(7/5) in the adiabatic change
// of volume. Any thread (pure functions).
#pragma once

#include <algorithm>

// For r in [0.5, 1] (an orifice's pressure ratio above the critical 0.528): within relative 2.2e-16 of the exact
// power (two units in the last place at most, checked against a long-double power), and never above 1, so equal
// pressures move nothing.
//
// y = r^(5/7) solves y^7 = r^5. A fifth-degree polynomial, the Chebyshev fit of r^(5/7) on [0.5, 1], starts
// within 5.9e-7; one Halley step for y^7 = c,
//   y' = y - 2 y (y^7 - c) / (8 y^7 + 6 c),
// cubes the relative error (times about 4), far below rounding. The correction is small, so its own rounding
// does not count; what is left is the rounding of y^7 - c, under half an ulp of y.
inline double FiveSeventhsPower(double r) {
    const double y = ((((0.06184957636101218 * r - 0.30167978344274865) * r + 0.6414091329107512) * r -
                       0.833508872211284) * r + 1.354599215513929) * r + 0.07733109331920184;
    const double y2 = y * y;
    const double y7 = y2 * y2 * y2 * y;
    const double r2 = r * r;
    const double c = r2 * r2 * r;
    return std::min(y - 2.0 * y * (y7 - c) / (8.0 * y7 + 6.0 * c), 1.0);
}

// For x in [0.8, 1.25] (a volume's change within one sample): within relative 2.7e-16 of the exact power (under
// three units in the last place; the library's exp(1.4 log x) is within 1.5e-16).
//
// y = x^(7/5) solves y^5 = x^7: a fourth-degree polynomial, the Chebyshev fit on [0.8, 1.25], starts within
// 4.5e-7, and one Halley step for y^5 = c, y' = y - 2 y (y^5 - c) / (6 y^5 + 4 c), takes it below rounding.
inline double SevenFifthsPower(double x) {
    const double y = (((0.02141084377294025 * x - 0.14230265919716473) * x + 0.578489152017954) * x +
                      0.5842940055323322) * x - 0.041891553125307554;
    const double y2 = y * y;
    const double y5 = y2 * y2 * y;
    const double x2 = x * x;
    const double c = x2 * x2 * x2 * x;
    return y - 2.0 * y * (y5 - c) / (6.0 * y5 + 4.0 * c);
}
