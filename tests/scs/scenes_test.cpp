// Whole mechanisms stepped for 10 simulated seconds at the host's rate: constraint errors stay bounded and the
// result does not depend on the order in which bodies and constraints were registered.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "tests/scs/scenes.h"

namespace qor_scs::test_scenes {
namespace {

constexpr int kTenSeconds = 49000; // steps of 1/4900 s

struct SceneCase {
    const char* name;
    std::function<std::unique_ptr<Scene>(Order)> make;
    double maximumError; // m
};

const SceneCase kSceneCases[] = {
    {"Pendulum", [](Order o) { return std::make_unique<Pendulum>(o); }, 1e-4},
    {"SliderCrank", [](Order o) { return std::make_unique<SliderCrank>(o); }, 1e-4},
    {"GearedPair", [](Order o) { return std::make_unique<GearedPair>(o); }, 1e-6},
    {"Chain", [](Order o) { return std::make_unique<Chain>(10, o); }, 1e-3},
};

TEST(Scenes, ConstraintErrorStaysBoundedForTenSeconds) {
    for (const SceneCase& c : kSceneCases) {
        SCOPED_TRACE(c.name);
        auto scene = c.make(Order::kForward);
        double worst = 0.0;
        for (int second = 0; second < 10; ++second) {
            scene->Run(kTenSeconds / 10);
            worst = std::max(worst, scene->ConstraintError());
        }
        EXPECT_LT(worst, c.maximumError);
        EXPECT_EQ(scene->system.GetLastDroppedRows(), 0);
        EXPECT_NEAR(scene->system.GetSimulatedTime(), 10.0, 1e-9);
    }
}

// Reversing the body order swaps every two-body row's blocks and renumbers the columns; only the order of a few
// floating-point sums changes. Over long runs such rounding eventually flips the sweep count at which the
// solver meets its tolerance, so the comparison covers the first 100 steps, where it must agree to rounding.
TEST(Scenes, BodyRegistrationOrderChangesNothing) {
    for (const SceneCase& c : kSceneCases) {
        SCOPED_TRACE(c.name);
        auto forward = c.make(Order::kForward);
        auto reversed = c.make(Order::kReversed);
        forward->Run(100);
        reversed->Run(100);
        ASSERT_EQ(forward->system.GetRigidBodyCount(), reversed->system.GetRigidBodyCount());
        for (int i = 0; i < forward->system.GetRigidBodyCount(); ++i) {
            // Body i of the forward scene is the same member as body n-1-i of the reversed one.
            const RigidBody& a = *forward->system.GetRigidBody(i);
            const RigidBody& b = *reversed->system.GetRigidBody(reversed->system.GetRigidBodyCount() - 1 - i);
            EXPECT_NEAR(a.positionX, b.positionX, 1e-12);
            EXPECT_NEAR(a.positionY, b.positionY, 1e-12);
            EXPECT_NEAR(a.angle, b.angle, 1e-12);
        }
    }
}

TEST(Scenes, PendulumSwingsBelowItsPivot) {
    Pendulum pendulum;
    pendulum.Run(4900 / 4);
    EXPECT_LT(pendulum.rod.positionY, -0.1); // it has fallen, held at its pin
    EXPECT_NEAR(std::hypot(pendulum.rod.positionX, pendulum.rod.positionY), 0.5, 1e-4);
}

TEST(Scenes, GearLocksAtItsRatio) {
    GearedPair pair;
    pair.Run(4900);
    EXPECT_NEAR(pair.RatioError(), 0.0, 1e-6);
    // The gear's impulse is lambda on the pinion and -ratio lambda on the wheel, so I0 w0 + I1 w1 / ratio is
    // kept: 0.01 x 30 = 0.01 x 15 + 0.09 x 5 / 3.
    EXPECT_NEAR(pair.pinion.angularVelocity, 15.0, 1e-6);
    EXPECT_NEAR(pair.wheel.angularVelocity, 5.0, 1e-6);
}

TEST(Scenes, EngineMechanismRunsWithoutError) {
    EngineMechanism engine;
    engine.Run(4900);
    EXPECT_LT(engine.ConstraintError(), 1e-3);
    EXPECT_EQ(engine.system.GetDroppedRowCount(), 0);
    EXPECT_TRUE(std::isfinite(engine.flywheel.angularVelocity));
}

} // namespace
} // namespace qor_scs::test_scenes
