// The angle rotor against the library's sine and cosine: angles moving by the steps the sound's angles take, with
// wraps and jumps between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "simulation/angle_rotor.h"

TEST(AngleRotor, FollowsMovingAnglesWithinRounding) {
    struct Case {
        const char* name;
        double stepRad;      // per call
        double wobbleRad;    // amplitude of a slow change of the step
        double jumpEveryRad; // the angle is wrapped back by 2 pi each time it passes this (0: never)
    };
    const Case cases[] = {
        {"still", 0.0, 0.0, 0.0},
        {"crank at speed", 1.1e-3, 5e-4, 0.0},
        {"crank reversing", 0.0, 2e-3, 0.0},
        {"wrapped crank", 2e-3, 0.0, 3.14159},
        {"largest rotated step", 0.0625, 0.0, 0.0},
        {"steps past the rotated range", 0.07, 0.01, 0.0},
    };
    for (const Case& c : cases) {
        AngleRotor rotor;
        double angle = 0.3;
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i) {
            angle += c.stepRad + c.wobbleRad * std::sin(i * 1e-4);
            if (c.jumpEveryRad > 0.0 && angle > c.jumpEveryRad) {
                angle -= 2.0 * 3.141592653589793;
            }
            const AngleRotor::SineCosine p = rotor.At(angle);
            worst = std::max({worst, std::fabs(p.sin - std::sin(angle)), std::fabs(p.cos - std::cos(angle))});
        }
        EXPECT_LT(worst, 1e-14) << c.name;
    }
}

TEST(AngleRotor, FirstAndNonFiniteAnglesAreExact) {
    AngleRotor rotor;
    const AngleRotor::SineCosine first = rotor.At(1.0);
    EXPECT_EQ(first.sin, std::sin(1.0));
    EXPECT_EQ(first.cos, std::cos(1.0));
    const AngleRotor::SineCosine nan = rotor.At(std::nan(""));
    EXPECT_TRUE(std::isnan(nan.sin) && std::isnan(nan.cos));
    const AngleRotor::SineCosine after = rotor.At(1.0 + 1e-3);
    EXPECT_EQ(after.sin, std::sin(1.0 + 1e-3)) << "a NaN angle leaves no NaN pair to rotate";
}
