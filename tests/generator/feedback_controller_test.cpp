// The feedback controller: bumpless take-over, the one-sided brake loops, the output smoothing's cutoffs at the
// control rate, integration over real time, the inhibits, anti-windup, responsiveness 0 and the saved loops'
// version gates.
#include "generator/feedback_controller.h"

#include "generator/generator.h"
#include "serializer_round_trip.h"
#include "simulation/varnholt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

using Loop = FeedbackController::Loop;

constexpr double kRate = 44100.0 / FeedbackController::kSamplesPerUpdate; // Hz, control steps
constexpr double kAmbient = 101325.0;                                     // Pa

// Output smoothing coefficient of a cutoff (Hz) at the control rate.
double CoefficientFor(double cutoffHz) {
    return (1.0 / kRate) / (1.0 / (2.0 * std::numbers::pi * cutoffHz) + 1.0 / kRate);
}

class FeedbackControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine->parameters.ambientPressure = kAmbient;
        // A boiler at a modest pressure, so that no inhibit applies unless a test asks for one.
        engine->volumes[Varnholt::kBoilerSteam].Initialize(kAmbient + 100000.0, 1e-4, 400.0, {0.0, 1.0}, 5);
        SetEngineSpeed(20.0);
        controller.Setup(engine.get(), &generator, FeedbackController::kSamplesPerUpdate);
    }

    // The crank turning at w (rad/s), with the controller's speed filter already settled there.
    void SetEngineSpeed(double w) {
        engine->bodies[Varnholt::kCrank].angularVelocity = w;
        controller.speedFilter.smoothed = w;
    }
    void SetGeneratorSpeed(double w) {
        generator.filteredSpeed = w;
        generator.rotor.angularVelocity = w;
    }
    void HandOver(int slot) { engine->controlStates[slot] = 4; }
    void RunFor(double seconds) {
        for (double t = 0.0; t < seconds; t += FeedbackController::kUpdateInterval) {
            controller.Update(FeedbackController::kUpdateInterval);
        }
    }

    std::unique_ptr<Varnholt> engine = std::make_unique<Varnholt>();
    Generator generator;
    FeedbackController controller;
};

TEST_F(FeedbackControllerTest, InactiveLoopTracksItsControlAndTakesOverWithoutAJump) {
    struct Case {
        Loop loop;
        double control;                 // the control's value while the player has it
        std::function<void()> prepare;  // a small error in the loop's measurement
        std::function<void()> handOver; // gives the control to the loop
        double directionAfter;          // sign the output moves once active
    };
    const Case cases[] = {
        {Loop::kHeatByTemperature, 0.3,
         [&] {
             engine->SetWaterTemperature(400.0);
             engine->target.waterTemperatureTarget = 401.0;
         },
         [&] { HandOver(kSlotHeat); }, +1.0},
        {Loop::kReverserBySpeed, 0.5, [&] { engine->target.speedTarget = 22.0; }, [&] { HandOver(kSlotReverser); },
         +1.0},
        {Loop::kLoadByRotorSpeed, 0.4, // 14400 / 1800 / 20 = 0.4 of the rated load power's scale
         [&] {
             generator.loadResistance = 1800.0;
             SetGeneratorSpeed(64.0); // slightly fast: more load
         },
         [] {}, +1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loop));
        engine->target.heat = c.control;
        engine->target.reverser = c.control;
        c.prepare();
        if (c.loop != Loop::kLoadByRotorSpeed) {
            controller.enabled[c.loop] = 1; // enabled, but the player still holds the control
        }
        RunFor(1.0);
        EXPECT_DOUBLE_EQ(controller.loops[c.loop].output, c.control);

        c.handOver();
        controller.enabled[c.loop] = 1;
        controller.Update(FeedbackController::kUpdateInterval);
        EXPECT_NEAR(controller.loops[c.loop].output, c.control, 0.005) << "no jump when taking over";
        RunFor(0.5);
        EXPECT_GT((controller.loops[c.loop].output - c.control) * c.directionAfter, 0.0) << "then it regulates";
    }
}

TEST_F(FeedbackControllerTest, BrakeLoopsBrakeOnlyAboveTheirTarget) {
    struct Case {
        Loop loop;
        std::function<void(double)> setSpeed; // rad/s of the measured speed
        double below;
        double above;
    };
    const Case cases[] = {
        {Loop::kBrakeByGenerator, [&](double w) { SetGeneratorSpeed(w); }, 60.0, 80.0}, // target 650 rpm
        {Loop::kBrakeBySpeed, [&](double w) { SetEngineSpeed(w); }, 10.0, 30.0},        // marker + 10 rpm
    };
    HandOver(kSlotBrake);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loop));
        controller.enabled[c.loop] = 1;
        c.setSpeed(c.below);
        RunFor(2.0);
        EXPECT_EQ(controller.loops[c.loop].output, 0.0);
        EXPECT_EQ(controller.loops[c.loop].rawOutput, 0.0);
        c.setSpeed(c.above);
        RunFor(1.0);
        EXPECT_GT(controller.loops[c.loop].output, 0.9);
        c.setSpeed(c.below);
        RunFor(2.0);
        EXPECT_LT(controller.loops[c.loop].output, 0.01) << "releases once below again";
    }
}

TEST_F(FeedbackControllerTest, OutputSmoothingHasItsCutoffsAtTheControlRate) {
    // Called once per audio sample, the controller steps every 64th sample: a saturating step of the raw output
    // reaches 63 % of the way within about one time constant of 10 Hz, 15.9 ms.
    PidLoop& loop = controller.loops[Loop::kReverserBySpeed];
    HandOver(kSlotReverser);
    controller.enabled[Loop::kReverserBySpeed] = 1;
    engine->target.speedTarget = 200.0; // a large error: full output at once
    int samples = 0;
    while (loop.output < 1.0 - std::exp(-1.0) && samples < 44100) {
        controller.AudioSampleStep();
        ++samples;
    }
    const double seconds = samples / 44100.0;
    EXPECT_GT(seconds, 0.0159 * 0.9);
    EXPECT_LT(seconds, 0.0159 * 1.25);
    EXPECT_NEAR(loop.smoothingCoefficient, CoefficientFor(10.0), 1e-15);

    // The error falls below the threshold: the 10 Hz cutoff holds for the hold time, then drops to 5 Hz.
    engine->target.speedTarget = 21.0;
    RunFor(0.9);
    EXPECT_NEAR(loop.smoothingCoefficient, CoefficientFor(10.0), 1e-15);
    RunFor(0.2);
    EXPECT_NEAR(loop.smoothingCoefficient, CoefficientFor(5.0), 1e-15);

    // A larger smoothing value lowers the cutoff by e^(smoothing - 1).
    controller.smoothing = 2.0;
    controller.Update(FeedbackController::kUpdateInterval);
    EXPECT_NEAR(loop.smoothingCoefficient, CoefficientFor(5.0 / std::exp(1.0)), 1e-15);
}

TEST(PidLoopTest, IntegratesOverTheRealElapsedTimeWhateverTheCallRate) {
    for (const double dt : {1.0 / 44100.0, 64.0 / 44100.0, 0.01}) {
        PidLoop loop;
        loop.period = 0.0001;
        loop.ki = 0.1;
        loop.rate = 1.0 / dt;
        for (double t = 0.0; t < 1.0 - 1e-12; t += dt) {
            loop.Step(dt, 0.0, 0.0, 0.5, true); // a constant error of 0.5
        }
        EXPECT_NEAR(loop.integral, 0.5, 0.5 * 0.01) << dt;
        EXPECT_NEAR(loop.rawOutput, 0.05, 0.05 * 0.01) << dt;
    }
}

TEST_F(FeedbackControllerTest, InhibitedLoopsStayInactiveAndTrackTheirControl) {
    struct Case {
        Loop loop;
        int slot;
        std::function<void(bool)> condition; // true: inhibiting
    };
    const Case cases[] = {
        {Loop::kPumpByFlow, kSlotWater,
         [&](bool on) {
             engine->volumes[Varnholt::kBoilerSteam].Initialize(kAmbient + (on ? 1800000.0 : 100000.0), 1e-4, 500.0,
                                                                {0.0, 1.0}, 5);
         }},
        {Loop::kPumpByLevel, kSlotWater,
         [&](bool on) {
             engine->volumes[Varnholt::kBoilerSteam].Initialize(kAmbient + (on ? 1800000.0 : 100000.0), 1e-4, 500.0,
                                                                {0.0, 1.0}, 5);
         }},
        {Loop::kReverserBySpeed, kSlotReverser, [&](bool on) { SetEngineSpeed(on ? 0.3 : 20.0); }},
        {Loop::kLoadByRotorSpeed, -1, [&](bool on) { SetGeneratorSpeed(on ? 0.3 : 20.0); }},
    };
    engine->target.waterInlet = 0.4;
    engine->target.reverser = 0.4;
    engine->target.inflowTarget = 1e-6; // far from the flow and level the engine has
    engine->target.waterLevelTarget = 1e-3;
    engine->target.speedTarget = 60.0;
    generator.loadResistance = 1800.0; // 0.4 of the load scale
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loop));
        controller = FeedbackController();
        controller.Setup(engine.get(), &generator, FeedbackController::kSamplesPerUpdate);
        if (c.slot >= 0) {
            HandOver(c.slot);
        }
        controller.enabled[c.loop] = 1;
        c.condition(true);
        RunFor(0.5);
        EXPECT_DOUBLE_EQ(controller.loops[c.loop].output, 0.4);
        c.condition(false);
        RunFor(0.5);
        EXPECT_GT(std::abs(controller.loops[c.loop].output - 0.4), 0.05) << "acts once the inhibit is gone";
    }
}

TEST_F(FeedbackControllerTest, IntegralCannotWindUpWhileSaturated) {
    PidLoop& loop = controller.loops[Loop::kReverserBySpeed];
    HandOver(kSlotReverser);
    controller.enabled[Loop::kReverserBySpeed] = 1;
    engine->target.speedTarget = 200.0;
    RunFor(20.0);
    EXPECT_EQ(loop.rawOutput, 1.0);
    EXPECT_LE(loop.integral * loop.ki, 1.0 + 1e-12);

    engine->target.speedTarget = 0.0; // now too fast: the reverser must come back at once
    RunFor(0.02);
    EXPECT_LT(loop.rawOutput, 0.0);
}

TEST_F(FeedbackControllerTest, ResponsivenessZeroSilencesActiveLoopsAndKeepsTheIntegral) {
    PidLoop& loop = controller.loops[Loop::kReverserBySpeed];
    HandOver(kSlotReverser);
    controller.enabled[Loop::kReverserBySpeed] = 1;
    engine->target.speedTarget = 25.0;
    RunFor(0.5);
    const double integral = loop.integral;
    ASSERT_NE(integral, 0.0);
    controller.responsiveness = 0.0;
    RunFor(2.0);
    EXPECT_EQ(loop.rawOutput, 0.0);
    EXPECT_NEAR(loop.output, 0.0, 1e-6);
    EXPECT_EQ(loop.integral, integral);
}

TEST_F(FeedbackControllerTest, AudioSampleStepRunsOneControlStepPer64Samples) {
    for (int i = 0; i < FeedbackController::kSamplesPerUpdate - 1; ++i) {
        EXPECT_FALSE(controller.AudioSampleStep());
    }
    EXPECT_EQ(controller.speedFilter.value, 0.0);
    EXPECT_TRUE(controller.AudioSampleStep());
    EXPECT_EQ(controller.speedFilter.value, 20.0);
}

TEST(FeedbackControllerSaveTest, LoadLoopsArriveWithTheirVersions) {
    struct Case {
        int32_t version;
        bool loadLoopRestored;
        bool speedBrakeLoopRestored;
    };
    const Case cases[] = {{97, false, false}, {98, true, false}, {101, true, false}, {102, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FeedbackController saved;
        for (int i = 0; i < FeedbackController::kLoopCount; ++i) {
            saved.enabled[i] = 1;
            saved.loops[i].integral = 10.0 + i;
            saved.loops[i].holdTimer = 0.5f;
        }
        saved.responsiveness = 2.0;
        saved.speedFilter.smoothed = 3.0;

        FeedbackController loaded;
        for (int i = 0; i < FeedbackController::kLoopCount; ++i) {
            loaded.loops[i].integral = -1.0;
        }
        ASSERT_TRUE(gentest::RoundTrip(
            c.version, [&](Serializer& a) { saved.Serialize(a); }, [&](Serializer& a) { loaded.Serialize(a); }));
        for (int i = 0; i <= Loop::kBrakeByGenerator; ++i) {
            EXPECT_EQ(loaded.loops[i].integral, 10.0 + i);
            EXPECT_EQ(loaded.enabled[i], 1);
            EXPECT_EQ(loaded.loops[i].holdTimer, 0.5f);
        }
        EXPECT_EQ(loaded.loops[Loop::kLoadByRotorSpeed].integral, c.loadLoopRestored ? 17.0 : -1.0);
        EXPECT_EQ(loaded.enabled[Loop::kLoadByRotorSpeed], c.loadLoopRestored ? 1 : 0);
        EXPECT_EQ(loaded.loops[Loop::kBrakeBySpeed].integral, c.speedBrakeLoopRestored ? 18.0 : -1.0);
        EXPECT_EQ(loaded.responsiveness, 2.0);
        EXPECT_EQ(loaded.speedFilter.smoothed, 3.0);
    }
}

} // namespace
