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

// Recorded with this test's run after the gas's powers, the moving of gas and the solver's row estimate were
// rewritten; regenerate by printing the figures of RunMinute() at 17 digits. The tolerances (relative) are
// those a change of the last bits keeps: the fast powers are within two or three units in the last place of the
// exact ones, yet near equal pressure the flow law's r^(5/7) - r cancels, so such a change moves a nearly closed
// lane's flow by up to 1e-7 and, over a minute, the crank's phase a little. Measured over the variants of that
// round (each change alone and together, against the recorded run): the boiler's pressure and the water's
// temperature, which sum up the minute, moved by at most 2.5e-6; the crank's speed by 7e-6 and the exhaust per
// revolution by 6.5e-5; the channels' levels by 4.7e-4; the cylinder's moles at the last instant, which swing
// with the crank's phase, by 2.1e-3. Each tolerance is about twice its figure's spread or more and far below what
// is audible (1e-3 of a level is 0.01 dB) or visible (2e-5 of the boiler's pressure is 24 Pa); a change of what
// the model does (a flow law, a filter's tuning, a solver that converges elsewhere) moves these figures by more.
TEST(EngineMinute, StaysWithinToleranceOfRecordedFigures) {
    constexpr double kSummed = 2e-5;   // boiler pressure, water temperature
    constexpr double kAveraged = 5e-4; // crank speed, exhaust per revolution
    constexpr double kLevels = 1e-3;   // the channels' levels
    constexpr double kPhase = 1e-2;    // the cylinder's moles at one instant
    const MinuteFigures f = RunMinute();
    const auto expectClose = [&](double actual, double expected, double tolerance, const char* what) {
        EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << what;
    };
    expectClose(f.crankSpeed, 46.833572472810083, kAveraged, "crank speed");
    expectClose(f.boilerPressure, 1180131.6449067916, kSummed, "boiler pressure");
    expectClose(f.waterTemperature, 460.96209534527975, kSummed, "water temperature");
    expectClose(f.cylinderMoles, 0.00054396728450784482, kPhase, "cylinder moles");
    expectClose(f.exhaustPerRevolution, 0.0034602292109273979, kAveraged, "exhaust per revolution");
    expectClose(f.channelRms[0], 0.00072535061291742562, kLevels, "channel 0 level");
    expectClose(f.channelRms[1], 0.016095293782484109, kLevels, "channel 1 level");
    for (int k = 2; k < 5; ++k) {
        EXPECT_EQ(f.channelRms[k], 0.0) << "channel " << k << " is not sounded by the engine alone";
    }
}
