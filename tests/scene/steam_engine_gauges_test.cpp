// The engine scene's gauges frame by frame: needles and texts snapped at build, damage-dependent parts, the
// hold-R reset of ENGINE SPEED, demon-mode speed scale, scythe, brake floor, sediment read-outs and the overflow
// arrow. The art is not loaded, so every sprite draws nothing; the tests read the objects' fields.
#include "../ui/ui_harness.h"

#include "scene/flame.h"
#include "scene/gauge_dials.h"
#include "scene/gauge_format.h"
#include "scene/static_object.h"
#include "scene/steam_engine_visualization.h"
#include "scene/tank_object.h"
#include "simulation/engine_events.h"
#include "simulation/host_channel.h"
#include "ui/button.h"
#include "ui/gauge_target.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/toggle.h"

#include "kos_key_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using uitest::UiHarness;

constexpr double kAmbient = 101325.0; // Pa
constexpr double kDegree = 0.017453292519943295;
// One revolution per minute, 2 pi / 60, so that speeds can be written in rpm while the state holds
// rad/s.
constexpr double kRpm = 0.104719755; // rad/s

// Counts the calls and does nothing else, so a test can show that an action on the scene did not
// trigger a repair.
class RecordingRepairs : public EngineRepairEventHandler {
public:
    void HandleRepair(HostChannel*, Varnholt*) override { ++count; }
    int count = 0;
};

// Reports demon mode as fully on from the first frame, with no blend to wait for.
class DemonMode : public apptest::PausableMode {
public:
    double GetDemonModeFactor() const override { return 1.0; }
};

double Degrees(const StaticObject* needle) {
    return needle->transform.angleZ / kDegree;
}

// Starts from a cold, intact boiler at ambient pressure, which the gauge reads as 0 psi. The io
// record points at the fixture's input and state, so a test changes the state directly, before
// Build to test the snapped start or between frames to test the reaction.
struct GaugeScene : ::testing::Test {
    GaugeScene() {
        state.ambientPressure = kAmbient;
        state.boilerPressure = kAmbient;
        // The state holds absolute pressures and the gauges show them above ambient, hence a limit
        // of 300 psi.
        state.burstPressure = kAmbient + 300.0 * kPascalPerPsi;
        state.damageTemperature = 773.15;
        state.waterTemperature = 293.15;
        state.boilerGasTemperature = 293.15;
        state.filterCaptureFraction = 0.9;
        state.filterRemaining = 1.0;
    }
    ~GaugeScene() override {
        // The destructor body runs before the members go, so the channel can still be drained.
        for (Message* message : TakeMessages()) {
            delete message;
        }
    }
    // Separate from the constructor because needles and texts take their starting values from the
    // state at this moment; tests fill in the state first.
    void Build() {
        scene = ui.Create<SteamEngineVisualization>();
        scene->Build({&io, nullptr, &channel, &repairs});
    }
    // Empties the channel and hands the messages to the caller, who must delete them.
    std::vector<Message*> TakeMessages() {
        std::vector<Message*> taken;
        while (Message* message = channel.PendingInput().messages.Pop()) {
            taken.push_back(message);
        }
        return taken;
    }

    UiHarness ui;
    EngineInput input;
    EngineState state;
    EngineIo io{&input, &state};
    HostChannel channel;
    RecordingRepairs repairs;
    SteamEngineVisualization* scene = nullptr;
};

TEST_F(GaugeScene, BuildShowsTheStateAtOnce) {
    state.boilerPressure = kAmbient + 350.0 * kPascalPerPsi;
    state.engineSpeed = 1400.0 * kRpm; // beyond the dial: the needle rests at its end
    state.burst = 1;
    state.boilerIntegrity = 0.0;
    // A fraction, shown in parts per million: 0.095001 becomes 95,001. This is high enough for the
    // warning mark and the matching interaction state.
    state.waterContamination = 0.095001;
    Build();
    EXPECT_NEAR(Degrees(scene->PressureNeedle), -40.0, 1e-3);
    EXPECT_NEAR(Degrees(scene->SpeedNeedle), -40.0, 1e-3);
    EXPECT_EQ(scene->PressureReadout->DisplayedValue, "350.00 PSI");
    EXPECT_EQ(scene->HealthReadout->DisplayedValue, "RUPTURED");
    EXPECT_EQ(scene->ContaminationReadout->DisplayedValue, "(!!) 95,001 PPM");
    EXPECT_EQ(scene->ContaminationReadout->InteractionState, 8);
    // A boiler loaded burst shows the last frame of the burst without playing it.
    EXPECT_EQ(TankObject::FrameIndex(scene->Tank->frameTime), 2);
    EXPECT_TRUE(scene->Tank->wasRuptured);

    // Half a second of frames would reveal a needle that had started elsewhere, or a burst
    // animation that had begun to play.
    ui.Step(30);
    EXPECT_NEAR(Degrees(scene->PressureNeedle), -40.0, 0.5); // no swing in
    EXPECT_NEAR(Degrees(scene->SpeedNeedle), -40.0, 0.5);
    EXPECT_EQ(TankObject::FrameIndex(scene->Tank->frameTime), 2);
}

TEST_F(GaugeScene, DamageShowsTheLimitAndWarnings) {
    state.boilerGasTemperature = 800.0; // above the temperature limit
    Build();
    ui.Step(20);
    // The dial runs from 220 degrees at fraction 0 to -40 at fraction 1. The pressure scale starts
    // at fraction 0.125, so 0 psi stands at 220 - 0.125 * 260 = 187.5.
    EXPECT_NEAR(Degrees(scene->PressureNeedle), 187.5, 0.5);
    EXPECT_EQ(scene->PressureReadout->Value, "0 PSI");
    EXPECT_TRUE(scene->PressureLimitNeedle->Hidden);
    EXPECT_EQ(scene->PressureReadout->SecondValue.find("LIMIT "), std::string::npos);
    EXPECT_TRUE(scene->HealthReadout->Disabled);
    EXPECT_EQ(scene->SteamTempReadout->Value, "526.85 \xB0"
                                              "C");
    // 800 K is above the limit of 773.15 K, yet with damage off the read-out gives no warning.
    EXPECT_EQ(scene->SteamTempReadout->InteractionState, 0);

    scene->Mortality->On = true; // the switch alone opens BOILER HEALTH
    ui.Step(20);
    EXPECT_EQ(input.flags[kFlagMortality], 1);
    EXPECT_FALSE(scene->HealthReadout->Disabled);

    // Swaps the player's switch for the engine's own damage flag, to show that either one alone
    // opens the read-out.
    scene->Mortality->On = false;
    state.damageOn = 1;
    ui.Step(20);
    EXPECT_FALSE(scene->HealthReadout->Disabled);
    EXPECT_FALSE(scene->PressureLimitNeedle->Hidden);
    EXPECT_EQ(scene->PressureReadout->SecondValue, "LIMIT 300.00 PSI\nMARKER 100.00 PSI");
    EXPECT_EQ(scene->PressureReadout->SecondValueLines, 2);
    EXPECT_EQ(scene->SteamTempReadout->Value, "(!!) 526.85 \xB0"
                                              "C");
    EXPECT_EQ(scene->SteamTempReadout->InteractionState, 8);
    // The limit needle: 300 of 350 psi on the upper 7/8 of the dial.
    EXPECT_NEAR(Degrees(scene->PressureLimitNeedle), DialAngle(0.125 + 0.75) / kDegree, 0.5);
}

TEST_F(GaugeScene, HoldingROverEngineSpeedQueuesOneReset) {
    Build();
    ui.app.cameraScale = 0.0005f; // the speed gauge on screen
    ui.Step();
    const koMath::Vector anchor = scene->SpeedReadout->HitButton->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    // Converts world units to pixels from the screen centre, which is what MoveMouse takes; the
    // divisor must match the camera scale set above.
    ui.MoveMouse(static_cast<int>(std::lround(anchor.x / 0.0005f)), static_cast<int>(std::lround(anchor.y / 0.0005f)));
    // The hovered object is worked out during a frame, so the check below needs one after the
    // mouse has moved.
    ui.Step();
    ASSERT_TRUE(scene->SpeedReadout->HitButton->ContainsHoveredObject());

    ui.HoldKey(koKey::kR);
    int resets = 0;
    int frameOfReset = -1;
    for (int frame = 0; frame < 120; ++frame) { // two seconds held
        ui.Step();
        for (Message* message : TakeMessages()) {
            resets += dynamic_cast<ResetMaxSpeedEvent*>(message) != nullptr ? 1 : 0;
            delete message;
            // Looks at the read-out in the very frame the first message arrives, before the
            // refresh time and the jolt have had time to die down.
            if (frameOfReset < 0) {
                frameOfReset = frame;
                EXPECT_GT(scene->SpeedReadout->FastRefreshTime, 0.9f); // the box refreshes every frame
                EXPECT_GT(scene->SpeedReadout->Bounce.position, 0.0);  // and jolts
            }
        }
    }
    // The key stays down for a second longer than the reset needs, so a hold that repeated would
    // show up as a second message.
    EXPECT_EQ(resets, 1);
    EXPECT_NEAR(frameOfReset, 60, 2);
    EXPECT_FALSE(scene->SpeedReadout->ResetRequested);
    EXPECT_EQ(repairs.count, 0);
}

TEST_F(GaugeScene, DemonModeWidensTheSpeedDial) {
    DemonMode demon;
    // Set before Build so that the needle snaps to its place on the widened dial.
    ui.app.currentMode = &demon;
    state.engineSpeed = 3500.0 * kRpm;
    Build();
    ui.Step(10);
    // 3500 of 7000 rpm is half the dial: 220 - 0.5 * 260 = 90 degrees.
    EXPECT_NEAR(Degrees(scene->SpeedNeedle), 90.0, 0.5);
    EXPECT_NEAR(scene->SpeedMarker->MarkerControl->Max / kRpm, 7000.0, 0.01);
    EXPECT_FLOAT_EQ(scene->Flame->transform.position.y, 0.002f); // the flame rises
    // The scale has to follow the mode from frame to frame, not just at build. This also takes the
    // application off the local mode object before it goes out of scope.
    ui.app.currentMode = &ui.mode;
    ui.Step();
    EXPECT_NEAR(scene->SpeedMarker->MarkerControl->Max / kRpm, 700.0, 0.01);
}

TEST_F(GaugeScene, ScytheNeedsThePeakSpeedAndPermission) {
    Build();
    ui.Step();
    EXPECT_TRUE(scene->Scythe->Hidden);
    state.allTimeMaximumSpeed = 3501.0 * kRpm;
    state.maximumSpeed = 0.0; // the ENGINE SPEED reset leaves the peak alone
    ui.Step();
    EXPECT_FALSE(scene->Scythe->Hidden);
    EXPECT_FALSE(scene->Mortality->IsHidden());
    // The peak speed stays in the state, so permission alone now hides both the scythe and the
    // mortality switch.
    scene->MortalityRevealAllowed = false;
    ui.Step();
    EXPECT_TRUE(scene->Scythe->Hidden);
    EXPECT_TRUE(scene->Mortality->IsHidden());
}

TEST_F(GaugeScene, BrakeCannotGoBelowTheBrakeStop) {
    input.brakeStop = 0.3;
    Build();
    ui.Step(60);
    EXPECT_NEAR(scene->Brake->LowerLimit, 0.3f, 0.01f);
    // No frame runs between this and the check, so the floor must already hold when the value is
    // read, not only after the next update.
    scene->Brake->Position = 0.0f;
    EXPECT_NEAR(scene->Brake->GetValue(), 0.3f, 0.01f);
}

TEST_F(GaugeScene, SedimentReadoutsOnlyWhenShownAndStacked) {
    state.waterContamination = 0.1;
    Build();
    ui.Step();
    EXPECT_TRUE(scene->SedimentReadout->Hidden);
    EXPECT_TRUE(scene->ContaminationReadout->Hidden);
    scene->SedimentReadoutsShown = true;
    ui.Step();
    EXPECT_FALSE(scene->SedimentReadout->Hidden);
    EXPECT_FALSE(scene->ContaminationReadout->Hidden);
    // Under the SEDIMENT text: its text start (0.0578, -0.00352) in the water's frame, 0.003 further left.
    EXPECT_NEAR(scene->ContaminationReadout->transform.position.x, 0.0548f, 1e-6f);
    // The read-out sits 0.02 below the SEDIMENT text: -0.00352 - 0.02 = -0.02352.
    EXPECT_NEAR(scene->ContaminationReadout->transform.position.y, -0.02352f, 1e-6f);
    // Water at 10 % contamination is tinted halfway towards the sediment's colour.
    const koMath::Vector clean = ShadeColor(&ui.app, scene->WaterSprite->Shade);
    const koMath::Vector sediment = ui.app.GetColor(10);
    EXPECT_NEAR(scene->WaterSprite->TintColor.x, 0.5f * (clean.x + sediment.x), 1e-5f);
    EXPECT_NEAR(scene->WaterSprite->TintColor.z, 0.5f * (clean.z + sediment.z), 1e-5f);
}

TEST_F(GaugeScene, OverflowArrowBlinksWhileWaterOverflows) {
    Build();
    ui.Step(30);
    EXPECT_LT(scene->OverflowArrow->Opacity, 0.001f);
    state.overflowRate = 0.01; // 2 half-turns a second: one blink per second
    float low = 1.0f;
    float high = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        ui.Step();
        // The first half second is left out while the arrow fades in. The remaining 90 frames
        // cover one and a half blinks, so both extremes must turn up.
        if (frame >= 30) {
            low = std::min(low, scene->OverflowArrow->Opacity);
            high = std::max(high, scene->OverflowArrow->Opacity);
        }
    }
    EXPECT_LT(low, 0.05f);
    EXPECT_GT(high, 0.95f);
    state.overflowRate = 0.0;
    ui.Step(60);
    EXPECT_LT(scene->OverflowArrow->Opacity, 0.001f);
    // The phase goes back to zero once the overflow ends, so the next one starts its blink from
    // the beginning.
    EXPECT_EQ(scene->OverflowPhase, 0.0);
}

} // namespace
