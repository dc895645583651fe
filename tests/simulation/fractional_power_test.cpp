// The gas's powers, r^(5/7) of the subsonic orifice law and x^(7/5) of the adiabatic change of volume, against
// the long-double library power over the ranges they serve.
#include <gtest/gtest.h>

#include <cmath>

#include "simulation/fractional_power.h"

// Every ratio from the critical 0.528 (and a little below) up to 1, densely and at the ends, within relative
// 2.2e-16; equal pressures give exactly 1.
TEST(FractionalPower, FiveSeventhsWithinTwoUnitsInTheLastPlace) {
    double worst = 0.0;
    double worstAt = 0.0;
    const auto check = [&](double r) {
        const long double exact = std::pow(static_cast<long double>(r), 5.0L / 7.0L);
        const double error = static_cast<double>(std::fabs((FiveSeventhsPower(r) - exact) / exact));
        if (error > worst) {
            worst = error;
            worstAt = r;
        }
    };
    constexpr int kSteps = 200000;
    for (int i = 0; i <= kSteps; ++i) {
        check(0.5 + 0.5 * i / kSteps);
    }
    for (double r : {0.5, 0.52828178834, std::nextafter(1.0, 0.0), 1.0 - 1e-9, 1.0 - 1e-12}) {
        check(r);
    }
    EXPECT_LE(worst, 2.2e-16) << "at r = " << worstAt;
    EXPECT_EQ(FiveSeventhsPower(1.0), 1.0);
}

// Volume ratios within a sample, 0.8 to 1.25, within relative 2.7e-16; an unchanged volume gives exactly 1.
TEST(FractionalPower, SevenFifthsWithinThreeUnitsInTheLastPlace) {
    double worst = 0.0;
    double worstAt = 0.0;
    constexpr int kSteps = 200000;
    for (int i = 0; i <= kSteps; ++i) {
        const double x = 0.8 + 0.45 * i / kSteps;
        const long double exact = std::pow(static_cast<long double>(x), 7.0L / 5.0L);
        const double error = static_cast<double>(std::fabs((SevenFifthsPower(x) - exact) / exact));
        if (error > worst) {
            worst = error;
            worstAt = x;
        }
    }
    EXPECT_LE(worst, 2.7e-16) << "at x = " << worstAt;
    EXPECT_EQ(SevenFifthsPower(1.0), 1.0);
}
