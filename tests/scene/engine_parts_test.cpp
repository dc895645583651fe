// Tank cracks and rupture frames, the gate valve, the flame's ramps and tongues, and the pump's arrows and
// controls.
#include "app/settings.h"
#include "scene/flame.h"
#include "scene/static_object.h"
#include "scene/tank_object.h"
#include "scene/valve_object.h"
#include "scene/water_pump_visualization.h"
#include "scene_test_support.h"
#include "ui/radial_slider.h"

#include <cmath>
#include <memory>

namespace {

// Drives scene parts by hand: a test adds an object under the fixture's root, sets its public
// fields, calls Update, Process or Animate with chosen time steps, and reads back transforms,
// opacities or slider values. PartsFixture adds stderr capture to the shared scene fixture;
// PumpFixture extends it with settings and with an input and a state that the pump works on every
// frame. Loops of short steps stand for elapsed time, so the frame counts are part of what is
// checked. Calls with a step of 0 recompute the pose without moving anything on.
struct PartsFixture : scenetest::SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        testing::internal::CaptureStderr(); // every sprite model is missing here
    }
    // Drops the captured text. GoogleTest allows one open capture of stderr at a time, so the
    // capture begun in SetUp has to end before the next test starts.
    void TearDown() override { testing::internal::GetCapturedStderr(); }
};

TEST(TankObject, IntegrityPicksTheCrackOverlay) {
    const struct {
        float integrity;
        int32_t crack;
    } cases[] = {{1.0f, -1}, {0.75f, -1}, {0.7499f, 0}, {0.5f, 0}, {0.4999f, 1}, {0.25f, 1}, {0.2f, 2}, {0.0f, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(TankObject::CrackIndex(c.integrity), c.crack) << c.integrity;
    }
}

TEST_F(PartsFixture, TankShowsOneCrackOverlayAtATime) {
    TankObject* tank = root->AddChild<TankObject>();
    // 0.3 lies between 0.25 and 0.5, so CrackIndex gives 1 and the other two overlays must be
    // hidden.
    tank->integrity = 0.3f;
    tank->Update(0.0f);
    EXPECT_TRUE(tank->cracks[0]->Hidden);
    EXPECT_FALSE(tank->cracks[1]->Hidden);
    EXPECT_TRUE(tank->cracks[2]->Hidden);
    // Going back above 0.75 has to hide the overlay shown a moment ago, so Update must reset all
    // the overlays and not just reveal one.
    tank->integrity = 0.9f;
    tank->Update(0.0f);
    for (StaticObject* crack : tank->cracks) {
        EXPECT_TRUE(crack->Hidden);
    }
}

TEST_F(PartsFixture, RuptureStepsThroughTheFramesOncePerFrameAndRepairRestarts) {
    TankObject* tank = root->AddChild<TankObject>();
    tank->ruptured = true;
    // The index reaches 2 on the second call and holds there for the next two, so it is not a
    // plain count of the calls.
    const int32_t expected[] = {1, 2, 2, 2};
    for (int32_t frame : expected) {
        tank->Process(1.0f / 60.0f);
        tank->Update(1.0f / 60.0f);
        EXPECT_EQ(TankObject::FrameIndex(tank->frameTime), frame);
    }
    // About 17 seconds of frames: frameTime must stop growing even though the tank stays ruptured.
    for (int i = 0; i < 1000; ++i) {
        tank->Process(1.0f / 60.0f);
    }
    EXPECT_LT(tank->frameTime, 11.0f) << "the animation stops after ten frames";
    tank->Process(0.0f); // a frame of length 0 returns at once
    // Clearing the flag does not touch frameTime; the next Process does. That call needs a length
    // above 0, because a zero step returns before the reset.
    tank->ruptured = false;
    tank->Process(1.0f / 60.0f);
    EXPECT_EQ(tank->frameTime, 0.0f);
    // Converting NaN to an integer is undefined in C++, so FrameIndex has to deal with it before
    // any cast.
    EXPECT_EQ(TankObject::FrameIndex(NAN), 0);
}

TEST_F(PartsFixture, TankLevelsLoadOnceAndClampSavedValues) {
    TankObject* tank = root->AddChild<TankObject>();
    EXPECT_EQ(tank->boilerLevel, 3);
    EXPECT_EQ(tank->insulationLevel, 0);
    // Pairs of the level given and the level kept: the range is 0 to 3, so 17 becomes 3 and -2
    // becomes 0.
    for (const auto& [given, stored] : {std::pair{1, 1}, std::pair{17, 3}, std::pair{-2, 0}}) {
        tank->SetBoilerLevel(given);
        tank->SetInsulationLevel(given);
        EXPECT_EQ(tank->boilerLevel, stored) << given;
        EXPECT_EQ(tank->insulationLevel, stored) << given;
    }
    EXPECT_EQ(tank->boiler->Model, nullptr) << "made without a name: no model until the frames exist";
    EXPECT_EQ(tank->boiler->DemonModel, nullptr);
}

TEST_F(PartsFixture, ValveGateRisesAndGripsTurnWithTheOpening) {
    ValveObject* valve = root->AddChild<ValveObject>();
    valve->Update(0.0f);
    EXPECT_NEAR(valve->gateTransform.position.y, -0.0043165013f, 1e-9f);
    valve->SetOpeningTarget(1.0);
    // Two seconds let the follower settle on its target. It only approaches the end position,
    // hence the wider tolerance than for the closed gate.
    for (int frame = 0; frame < 120; ++frame) {
        valve->Update(1.0f / 60.0f);
    }
    EXPECT_NEAR(valve->gateTransform.position.y, -0.0018027018f, 1e-6f);
    EXPECT_NEAR(valve->GetGateHeight(), -0.0018027018f, 1e-6f);
    // Writing the follower's position skips the motion, and the zero step below then rebuilds the
    // grips' matrix for exactly this opening, although the target is still 1.0.
    valve->openingFollower.position = 0.05; // a quarter turn of the grips
    valve->Update(0.0f);
    // With w = 0 the vector is a direction, so the matrix's translation has no effect. After a
    // quarter turn the x axis lies along z; fabs accepts either sense of rotation.
    const koMath::Vector x = koMath::MatMultVec(valve->gripsMatrix, {1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(x.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(x.z), 1.0f, 1e-5f);
}

TEST_F(PartsFixture, FlameRampsAtHalfPerSecond) {
    Flame* flame = root->AddChild<Flame>();
    flame->targetIntensity = 1.0f;
    // 19 steps of 0.1 s at 0.5 per second give 0.95. The twentieth reaches 1.0, so the ramp is
    // linear and does not slow down near its target.
    for (int i = 0; i < 19; ++i) {
        flame->Process(0.1f);
    }
    EXPECT_NEAR(flame->intensity, 0.95f, 1e-5f);
    flame->Process(0.1f);
    EXPECT_NEAR(flame->intensity, 1.0f, 1e-5f);
    flame->targetIntensity = 0.0f;
    // Falling uses the same rate: 0.5 s takes off 0.25.
    flame->Process(0.5f);
    EXPECT_NEAR(flame->intensity, 0.75f, 1e-5f);
}

TEST_F(PartsFixture, FlameTonguesRiseWithinTheirRangesAndFade) {
    Flame* flame = root->AddChild<Flame>();
    const struct {
        float intensity, top, minRise, maxRise, spread;
    } cases[] = {{0.0f, 0.01f, 0.025f, 0.05f, 0.005f}, {1.0f, 0.03f, 0.05f, 0.1f, 0.007f}};
    for (const auto& c : cases) {
        flame->intensity = c.intensity;
        // With the target equal to the intensity, no ramp can shift the ranges under test.
        flame->targetIntensity = c.intensity;
        // Passing true gives every tongue new values. Without that, speeds drawn below 0.05 for
        // the first row would fail the second row's minimum.
        flame->Animate(0.0f, true);
        EXPECT_FLOAT_EQ(flame->Top(), c.top);
        for (int i = 0; i < Flame::kTongues; ++i) {
            const Transform& t = flame->tongues[i]->transform;
            EXPECT_GE(flame->riseSpeed[i], c.minRise);
            EXPECT_LT(flame->riseSpeed[i], c.maxRise);
            EXPECT_LE(std::fabs(t.position.x), c.spread);
            EXPECT_GE(t.position.y, -0.01f);
            EXPECT_LE(t.position.y, c.top);
            // Exact comparison is right here: widening a float to double loses nothing, and the
            // angle is meant to be the stored one.
            EXPECT_EQ(t.angleY, static_cast<double>(flame->spinAngle[i]));
            if (c.intensity == 0.0f) {
                EXPECT_EQ(flame->tongues[i]->Opacity, 0.0f) << "no flame: the tongues move unseen";
            }
        }
    }
    // A tongue at the burner is largest and fully bright.
    Transform& first = flame->tongues[0]->transform;
    first.SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
    // No rise speed and no elapsed time: the tongue stays where it was put, so opacity and scale
    // depend on height alone. The intensity is still 1 from the last row, which puts the top at
    // 0.03.
    flame->riseSpeed[0] = 0.0f;
    flame->Animate(0.0f, false);
    EXPECT_FLOAT_EQ(flame->tongues[0]->Opacity, 1.0f);
    EXPECT_FLOAT_EQ(first.scale.x, 2.5f);
    // A tongue exactly at the top does not restart until it passes it.
    first.SetPosition({0.001f, 0.03f, 0.0f, 1.0f});
    // A restart would give the tongue a new height, so an unchanged 0.03 shows that none happened.
    // The opacity has fallen from 1 at the burner to 0 here.
    flame->Animate(0.0f, false);
    EXPECT_FLOAT_EQ(first.position.y, 0.03f);
    EXPECT_FLOAT_EQ(flame->tongues[0]->Opacity, 0.0f);
}

TEST_F(PartsFixture, TongueTurnsAboutItsVerticalAxis) {
    Flame* flame = root->AddChild<Flame>();
    flame->intensity = 1.0f;
    flame->Animate(0.0f, true);
    StaticObject* tongue = flame->tongues[3];
    const double a = tongue->transform.angleY;
    const float s = tongue->transform.scale.x;
    const koMath::Vector p = tongue->transform.position;
    const koMath::Vector x = tongue->transform.LocalToWorld({1.0f, 0.0f, 0.0f, 1.0f});
    // The local point (1, 0, 0) is scaled by s and turned by a, landing at s cos a, 0, -s sin a
    // from the tongue's position. The z check leaves out p.z, so it also relies on the tongue
    // standing at z = 0.
    EXPECT_NEAR(x.x, p.x + s * static_cast<float>(std::cos(a)), 1e-5f);
    EXPECT_NEAR(x.y, p.y, 1e-6f) << "a turn about y keeps heights";
    EXPECT_NEAR(x.z, -s * static_cast<float>(std::sin(a)), 1e-5f);
    const koMath::Vector up = tongue->transform.LocalToWorld({0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_NEAR(up.x, p.x, 1e-6f);
    EXPECT_NEAR(up.y, p.y + s, 1e-5f);
}

struct PumpFixture : PartsFixture {
    void SetUp() override {
        PartsFixture::SetUp();
        // The controls take their direction, drag mode and visibility from these settings, so they
        // are in place before the pump is built and run.
        app.settings = std::make_unique<Settings>();
        pump = root->AddChild<WaterPumpVisualization>();
        // The pump gets pointers to the fixture's members, so a test can change input or state
        // later without building again.
        pump->Build({&input, &state});
    }
    // The flow stays in the state after the call. Each frame runs Update before Process, and 120
    // frames make two seconds.
    void Run(double flow, int frames) {
        state.pumpWaterFlow = flow;
        for (int i = 0; i < frames; ++i) {
            pump->Update(1.0f / 60.0f);
            pump->Process(1.0f / 60.0f);
        }
    }
    EngineInput input;
    EngineState state;
    WaterPumpVisualization* pump = nullptr;
};

TEST_F(PumpFixture, ArrowsPulseWithTheDirectionOfTheFlow) {
    float inflowPeak = 0.0f;
    state.pumpWaterFlow = 1e-7;
    for (int i = 0; i < 120; ++i) {
        // The opacity pulses, so a single reading could fall in a trough; stepping one frame at a
        // time catches the peak.
        Run(1e-7, 1);
        inflowPeak = std::max(inflowPeak, pump->inflowArrow->Opacity);
        EXPECT_EQ(pump->drainArrow->Opacity, 0.0f);
    }
    EXPECT_GT(inflowPeak, 0.9f);
    EXPECT_TRUE(pump->flowing);

    float drainPeak = 0.0f;
    for (int i = 0; i < 120; ++i) {
        // The inflow arrow is not checked inside this loop because it fades out from its last
        // opacity; only after the two seconds must it be nearly gone.
        Run(-1e-7, 1);
        drainPeak = std::max(drainPeak, pump->drainArrow->Opacity);
    }
    EXPECT_GT(drainPeak, 0.9f);
    EXPECT_LT(pump->inflowArrow->Opacity, 0.01f);
}

TEST_F(PumpFixture, ThresholdFlowIsStillAndThePhaseResets) {
    Run(1e-7, 30);
    EXPECT_NE(pump->pumpPhase, 0.0);
    // A flow equal to the threshold counts as still, so the comparison has to be strict.
    Run(WaterPumpVisualization::kFlowingThreshold, 1);
    EXPECT_FALSE(pump->flowing);
    Run(WaterPumpVisualization::kFlowingThreshold, 120);
    EXPECT_EQ(pump->pumpPhase, 0.0);
    EXPECT_LT(pump->inflowArrow->Opacity, 0.001f);
}

TEST_F(PumpFixture, DrainValveTurnsWithTheDrainOpeningAndTheInletFollowsWater) {
    state.pumpDrainState = 1.0;
    // The input must stay within 0 to 1, so 1.3 arrives there as 1.0.
    pump->waterControl->Position = 1.3f; // overshooting while dragged
    Run(0.0, 120);
    EXPECT_EQ(input.waterInlet, 1.0);
    // Open is -135 degrees and closed, checked below, is -45: the drain valve turns by a quarter.
    EXPECT_NEAR(pump->drainValve->transform.angleZ, -2.3561944901925, 1e-3);
    EXPECT_EQ(pump->inletValve->openingFollower.target, 1.0);
    state.pumpDrainState = 0.0;
    // The sync puts the valve at its new angle at once; the single frame that follows would be too
    // short for the turn.
    pump->SyncFromSimulation();
    Run(0.0, 1);
    EXPECT_NEAR(pump->drainValve->transform.angleZ, -0.7853981633975, 1e-6);
}

} // namespace

namespace {

TEST_F(PumpFixture, HeldDrainSwitchesAtTheMidpointAndTheHandleFollowsTheHand) {
    pump->drainControl->KeyboardActive = true; // engaged
    const struct {
        float position;
        double drain;
    } cases[] = {{0.6f, 1.0}, {0.5f, 1.0}, {0.49f, 0.0}, {0.1f, 0.0}, {0.9f, 1.0}};
    for (const auto& c : cases) {
        // The input only takes 0 or 1, while the handle's target follows the raw position: 0.6
        // gives a drain of 1.0 and a handle target of 0.6.
        pump->drainControl->Position = c.position;
        Run(0.0, 1);
        EXPECT_EQ(input.drain, c.drain) << c.position;
        EXPECT_FLOAT_EQ(static_cast<float>(pump->drainHandle.target), c.position);
    }
    // Let go, the control shows the input's switch again.
    pump->drainControl->KeyboardActive = false;
    input.drain = 0.0;
    Run(0.0, 1);
    EXPECT_EQ(pump->drainControl->GetValue(), 0.0f);
}

TEST_F(PumpFixture, LockedControlsShowTheEngineSettings) {
    // These nonzero states lock the two controls, so the engine's targets override the sliders and
    // reach the input; 0 unlocks.
    state.controlStates[kSlotWater] = 5;
    state.controlStates[kSlotDrain] = 6;
    state.waterInletTarget = 0.25;
    state.drainTarget = 1.0;
    Run(0.0, 2);
    EXPECT_FLOAT_EQ(pump->waterControl->GetValue(), 0.25f);
    EXPECT_EQ(input.waterInlet, 0.25);
    EXPECT_EQ(pump->drainControl->GetValue(), 1.0f);
    // Unlocked, the player's setting stays.
    state.controlStates[kSlotWater] = 0;
    state.waterInletTarget = 0.75;
    // 0.5 differs from the engine's 0.75 on purpose, so the input shows which of the two was used.
    pump->waterControl->SetValue(0.5f);
    Run(0.0, 1);
    EXPECT_EQ(input.waterInlet, 0.5);
}

TEST_F(PumpFixture, SettingsTurnAndShowTheControls) {
    app.settings->reverseValves = 1;
    app.settings->radialControls = 0;
    app.settings->autohideControls = 0;
    Run(0.0, 1);
    EXPECT_EQ(pump->waterControl->Direction, -1.0f);
    EXPECT_EQ(pump->drainControl->Direction, -1.0f) << "the drain turns its own way regardless";
    EXPECT_EQ(pump->waterControl->DragMode, RadialSlider::kLinear);
    EXPECT_TRUE(pump->waterControl->Enabled);
    // The second pass flips all three settings, which shows that the controls follow them on each
    // run and do not keep their first values.
    app.settings->reverseValves = 0;
    app.settings->radialControls = 1;
    app.settings->autohideControls = 1;
    Run(0.0, 1);
    EXPECT_EQ(pump->waterControl->Direction, 1.0f);
    EXPECT_EQ(pump->waterControl->DragMode, RadialSlider::kRotary);
    EXPECT_FALSE(pump->drainControl->Enabled);
}

TEST_F(PumpFixture, SyncSnapsTheControlsToTheInput) {
    input.waterInlet = 0.7;
    input.drain = 1.0;
    // The sync takes the interaction state from the input's slots, whereas the locks tested above
    // come from the engine state's.
    input.controlStates[kSlotWater] = 5;
    app.settings->autohideControls = 0;
    pump->SyncFromSimulation();
    // The value passes through a float, and 0.7f widened to double differs from 0.7 by about 1e-8,
    // too much for this comparison.
    EXPECT_DOUBLE_EQ(pump->waterControl->KnobSpring.position, 0.7f);
    EXPECT_EQ(pump->waterControl->KnobSpring.velocity, 0.0);
    EXPECT_EQ(pump->drainControl->KnobSpring.position, 1.0);
    EXPECT_EQ(pump->waterControl->InteractionState, 5);
    EXPECT_EQ(pump->waterControl->EnabledAmount.value, 1.0f) << "shown at once";
}

} // namespace
