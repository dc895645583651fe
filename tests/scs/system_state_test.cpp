// The working state's cached rotation: the cosine and sine it hands out are the library's for the body's current
// angle, bit for bit, over the angles a running crank reaches (it turns without wrapping) and again after others.
#include <gtest/gtest.h>

#include <cmath>

#include "scs/system_state.h"

namespace qor_scs {
namespace {

TEST(SystemStateRotation, EqualsTheLibrarysCosineAndSineBitForBit) {
    SystemState state;
    state.Resize(2, 1);
    state.activeBodyCount = 2;
    const double angles[] = {0.0,   -0.0,       1e-300,     0.5,  -2.0, 3.141592653589793, 1e3, -4.2e4,
                             7.5e5, 123456.789, 1e9 + 0.25, 1e22, 2e-8, 0.785398,          1e3};
    for (const double theta : angles) {
        state.angle[1] = theta;
        double c = 2.0, s = 2.0;
        state.Rotation(1, &c, &s);
        EXPECT_EQ(c, std::cos(theta)) << theta;
        EXPECT_EQ(s, std::sin(theta)) << theta;
        EXPECT_EQ(std::signbit(s), std::signbit(std::sin(theta))) << theta;
    }
}

} // namespace
} // namespace qor_scs
