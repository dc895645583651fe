// Generator snapshot interpolation.
#include <gtest/gtest.h>

#include "generator/generator_snapshot.h"

// Gear numbers and the ratio that belongs to them come whole from one input, since a blended ratio
// would match no gear.
TEST(GeneratorSnapshotTest, GearsSwitchAtHalfwayAndContinuousFieldsBlend) {
    GeneratorSnapshot a;
    a.gearIndex = 0;
    a.rangeGear = 1;
    a.splitterGear = 1;
    a.rangeRatio = 1.0;
    a.rotorAngle = 10.0;
    a.energy = 100.0;
    GeneratorSnapshot b = a;
    b.gearIndex = 5;
    b.rangeGear = 2;
    b.splitterGear = 2;
    b.rangeRatio = 2.0;
    b.rotorAngle = 20.0; // unwrapped: no shortest-way blending
    b.energy = 200.0;

    GeneratorSnapshot out;
    // A quarter of the way gives 10 + 0.25 * 10 = 12.5 for the angle, while the gears still come
    // from a.
    GeneratorSnapshot::Interpolate(0.25, a, b, &out);
    EXPECT_EQ(out.rangeGear, 1);
    EXPECT_EQ(out.gearIndex, 0);
    EXPECT_DOUBLE_EQ(out.rangeRatio, 1.0);
    EXPECT_DOUBLE_EQ(out.rotorAngle, 12.5);
    EXPECT_DOUBLE_EQ(out.energy, 125.0);

    // Exactly 0.5 already counts as b's side.
    GeneratorSnapshot::Interpolate(0.5, a, b, &out);
    EXPECT_EQ(out.rangeGear, 2);
    EXPECT_EQ(out.splitterGear, 2);
    EXPECT_DOUBLE_EQ(out.rangeRatio, 2.0);

    // Writing into one of the inputs is allowed.
    GeneratorSnapshot::Interpolate(0.75, a, b, &a);
    // 10 + 0.75 * 10 holds only if a's old angle is read before it is overwritten.
    EXPECT_DOUBLE_EQ(a.rotorAngle, 17.5);
    // The blend left a non-zero gear and angle in a, so the zeros below must come from Clear.
    a.Clear();
    EXPECT_EQ(a.rangeGear, 0);
    EXPECT_DOUBLE_EQ(a.rotorAngle, 0.0);
}
