// A fixed minute of the running engine (warm-up, 25 s running, 5 s of whistle, 20 s at half throttle) with its sound, compared with the figures the model gave when they were
// recorded. The model draws its noise from a fixed seed, so the run is the same every time; faster maths that
// is not bit-identical (bounded-error powers, rotation recurrences) must stay within the tolerances below.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine_sound_rig.h"

namespace {

struct MinuteFigures {
    double crankSpeed;                // rad/s at the end
    double boilerPressure;            // Pa at the end
    double waterTemperature;          // K at the end
    double cylinderMoles;             // mol at the end
    double exhaustPerRevolution;      // mol/s over the last revolution
    std::array<double, 5> channelRms; // over the last 50 s, whistle blown for 5 s of them
};

MinuteFigures RunMinute() {
    EngineSoundRig rig;
    rig.OpenUp();
    rig.Run(5.0);
    rig.Crank(0.5, 0.05);
    rig.Run(4.5);
    std::array<double, 5> sumSquares = {};
    long samples = 0;
    const auto sink = [&](const std::array<double, 5>& c) {
        for (int k = 0; k < 5; ++k) {
            sumSquares[k] += c[k] * c[k];
        }
        ++samples;
    };
    rig.RunWithSound(25.0, sink);
    rig.Input().whistle = 1.0;
    rig.RunWithSound(5.0, sink);
    rig.Input().whistle = 0.0;
    rig.Input().throttle = 0.5;
    rig.RunWithSound(20.0, sink);

    const Varnholt& model = *rig.model;
    MinuteFigures f{};
    f.crankSpeed = model.bodies[Varnholt::kCrank].angularVelocity;
    f.boilerPressure = model.BoilerPressure();
    f.waterTemperature = model.WaterTemperature();
    f.cylinderMoles = model.volumes[Varnholt::kCylinder].moles;
    f.exhaustPerRevolution = model.exhaustPerRevolution;
    for (int k = 0; k < 5; ++k) {
        f.channelRms[k] = std::sqrt(sumSquares[k] / static_cast<double>(samples));
    }
    return f;
}

} // namespace

// Recorded with this test's run before the noise filters' coefficients and the solver's division by the
// diagonal were rewritten; regenerate by printing the figures of RunMinute(). The tolerance is one part in a
// thousand: a change of one rounding per solver row (the multiplication by 1 / D in place of the division) moved
// the mechanism's figures by up to 1e-4 (the cylinder's moles at the last instant, where the crank's phase after
// a minute shows) and the quieter channel's level by 3e-4, while the rewritten noise coefficients alone moved
// nothing but the levels, by 5e-15. A change of what the model does (a flow law, a filter's tuning, a
// solver that converges elsewhere) moves these figures by more.
TEST(EngineMinute, StaysWithinToleranceOfRecordedFigures) {
    constexpr double kTolerance = 1e-3; // relative
    const MinuteFigures f = RunMinute();
    const auto expectClose = [&](double actual, double expected, const char* what) {
        EXPECT_NEAR(actual, expected, std::fabs(expected) * kTolerance) << what;
    };
    expectClose(f.crankSpeed, 46.833697871677593, "crank speed");
    expectClose(f.boilerPressure, 1180131.5224654258, "boiler pressure");
    expectClose(f.waterTemperature, 460.96222161767338, "water temperature");
    expectClose(f.cylinderMoles, 0.00054420879831938566, "cylinder moles");
    expectClose(f.exhaustPerRevolution, 0.0034603629153562151, "exhaust per revolution");
    expectClose(f.channelRms[0], 0.00072561138891694967, "channel 0 level");
    expectClose(f.channelRms[1], 0.016095300336528496, "channel 1 level");
    for (int k = 2; k < 5; ++k) {
        EXPECT_EQ(f.channelRms[k], 0.0) << "channel " << k << " is not sounded by the engine alone";
    }
}
