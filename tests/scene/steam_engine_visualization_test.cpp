// The engine scene built on a real application headless: the build's starting state, the exchange between the
// controls and the engine's input and state, spring-back, the snap after a load, the repair handler and the part
// setters.
#include "../ostra-studio/scene_file_fixtures.h"
#include "../ui/ui_harness.h"

#include "kos_key_codes.h"
#include "scene/cylinder_visualization.h"
#include "scene/static_object.h"
#include "scene/steam_engine_visualization.h"
#include "scene/water_pump_visualization.h"
#include "simulation/engine_events.h"
#include "simulation/host_channel.h"
#include "simulation/varnholt.h"
#include "ui/button.h"
#include "ui/gauge_target.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/slider.h"
#include "ui/toggle.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// A double, so the cases that put it into a control's float Position cast it first; the cast keeps
// it NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The scene over an engine's input and state records, built and activated on the interface harness. The art is
// not loaded, so every sprite model is missing (reported once per name on stderr, which the fixture swallows).
class EngineSceneTest : public ::testing::Test {
protected:
    // GoogleTest allows one stderr capture at a time, so each capture begun here has to be ended
    // in TearDown before the next test can start its own.
    void SetUp() override { testing::internal::CaptureStderr(); }
    // Fetching the text is what ends the capture. The result is dropped, so anything the code
    // under test prints to stderr is not seen in the test log.
    void TearDown() override { testing::internal::GetCapturedStderr(); }

    // Builds the scene, far from the pointer, which rests at the screen centre; it joins at the next frame.
    void CreateScene(koMath::Vector position) {
        // The harness creates the scene and the fixture keeps a plain pointer to it; nothing in
        // these tests deletes it.
        scene = harness.Create<SteamEngineVisualization>();
        scene->transform.SetPosition(position);
        SceneBinding binding;
        binding.EngineIo = &io;
        // No engine is bound. The tests play the simulation's part by writing into the state
        // record themselves, and the scene answers through the input record.
        binding.Engine = nullptr;
        binding.Channel = &channel;
        binding.RepairHandler = &handler;
        scene->Build(binding);
    }
    // Builds the scene and runs its activation frame (the snap to the input record).
    void BuildScene(koMath::Vector position = {1.0f, 1.0f, 0.0f, 1.0f}) {
        // Activation copies the input record onto the controls, so a test that wants other
        // starting values has to fill the input before calling this. Changes made to the input
        // afterwards are overwritten by the controls at the next frame.
        CreateScene(position);
        harness.Step();
    }

    uitest::UiHarness harness;
    EngineInput input;
    EngineState state;
    // Holds just the addresses of the two records above, so whatever a test writes to input or
    // state later is what the scene reads, with no need to bind again.
    EngineIo io{&input, &state};
    HostChannel channel;
    EngineRepairEventHandler handler;
    // Null until CreateScene runs; a test has to call it or BuildScene before touching the scene.
    SteamEngineVisualization* scene = nullptr;
};

// ---- Build ----

TEST_F(EngineSceneTest, BuildStartsWithMarkerVariantThreeNoFilterAndTheScytheHidden) {
    BuildScene();
    EXPECT_EQ(scene->WaterLevelMarkerLevel, 3);
    EXPECT_EQ(scene->WaterFilterLevel, 0);
    EXPECT_EQ(scene->WaterFilter->Model, nullptr);
    EXPECT_TRUE(scene->WaterFilterSensor->Hidden);
    EXPECT_TRUE(scene->FilterReadout->Hidden);
    EXPECT_TRUE(scene->SealReadout->Hidden);
    EXPECT_TRUE(scene->Scythe->IsHidden());
    EXPECT_TRUE(scene->Mortality->IsHidden());
    // A world coordinate: the scene itself stands at x = 1, so the scythe's origin lies 6.66 to
    // the right of the scene's origin.
    EXPECT_FLOAT_EQ(scene->Scythe->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f}).x, 7.66f);
    // As a child of the scythe, the toggle is carried along wherever the scythe is moved.
    EXPECT_EQ(scene->Mortality->parent, scene->Scythe);

    // The controls carry the captions and ranges the exchange relies on.
    EXPECT_EQ(scene->Starter->LabelText, "STARTER");
    EXPECT_EQ(scene->ReliefSetPoint->MinText, "FULL LIFT");
    EXPECT_EQ(scene->ReliefSetPoint->MaxText, "DISABLED");
    EXPECT_FLOAT_EQ(scene->HeatOffset->Max, 0.033f);
    EXPECT_EQ(scene->SpeedReadout->Hint, "HOLD [R] TO RESET");
    EXPECT_EQ(scene->HealthReadout->Hint, "HOLD [R] TO REPAIR");
    // The reverser hangs on the mechanism's pivot, not on the scene, so its dial goes where the
    // pivot goes.
    EXPECT_EQ(scene->Reverser->transform.parent, &scene->Mechanism->reverserPivot);
}

TEST_F(EngineSceneTest, BurnerPositionFollowsTheBurnerGroupAndSitsBelowTheBoiler) {
    BuildScene();
    // The result is in world space: the scene's y of 1 plus the burner group's local y of
    // -0.0554377 gives 0.9445623.
    const koMath::Vector burner = scene->GetBurnerPosition();
    EXPECT_FLOAT_EQ(burner.x, 1.0f);
    EXPECT_FLOAT_EQ(burner.y, 1.0f - 0.0554377f);
    // No frame is run after the move. The new x of 1 + 0.01 = 1.01 has to come straight from the
    // group's transform, so a position remembered at build time would fail here.
    scene->BurnerGroup->transform.SetPosition({0.01f, -0.0554377f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(scene->GetBurnerPosition().x, 1.01f);
}

TEST_F(EngineSceneTest, DrainControlIsThePumpsOwnEveryTime) {
    BuildScene();
    ASSERT_NE(scene->GetDrainControl(), nullptr);
    EXPECT_EQ(scene->GetDrainControl(), scene->WaterPump->drainControl);
    // Two calls in a row have to give the same object, which rules out a getter that makes a new
    // control per call.
    EXPECT_EQ(scene->GetDrainControl(), scene->GetDrainControl());
}

// ---- Repair handler ----

TEST(EngineRepairEventHandler, QueuesOneRepairPerCall) {
    auto engine = std::make_unique<Varnholt>();
    HostChannel channel;
    EngineRepairEventHandler handler;
    // A reference taken once: both repairs have to land in this same pending queue, so the count
    // runs 1, then 2, with no merging of equal requests.
    MessageQueue& queue = channel.PendingInput().messages;
    handler.HandleRepair(&channel, engine.get());
    EXPECT_EQ(queue.Count(), 1);
    handler.HandleRepair(&channel, engine.get());
    ASSERT_EQ(queue.Count(), 2);
    // Pop gives null once the queue is empty, which ends the loop. A popped message belongs to the
    // caller, so it is deleted here after its type is checked.
    while (Message* message = queue.Pop()) {
        EXPECT_NE(dynamic_cast<RepairEngineEvent*>(message), nullptr);
        delete message;
    }
}

// Holding R over BOILER HEALTH repairs the boiler through the mode's handler where the mode offers the hold (the
// engine sandbox keeps the default); with the hold switched off (the campaign, whose boiler is repaired from the part
// viewer, with its checklist and its time) the read-out shows no hint and a hold queues nothing. At 60 and 3 fps.
TEST_F(EngineSceneTest, HoldingROverBoilerHealthRepairsOnlyWhereTheModeOffersIt) {
    state.damageOn = 1;                   // BOILER HEALTH shows while the boiler can be damaged
    BuildScene({0.0f, 0.0f, 0.0f, 1.0f}); // its dot on the screen
    const koMath::Vector dot = scene->HealthReadout->HitButton->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    // The pointer is moved in whole pixels measured from the screen centre, so the dot's world
    // position is divided by the world size of a pixel and rounded. The rounding shifts the aim by
    // at most half a pixel on each axis.
    harness.MoveMouse(static_cast<int>(std::lround(dot.x / uitest::UiHarness::kWorldPerPixel)),
                      static_cast<int>(std::lround(dot.y / uitest::UiHarness::kWorldPerPixel)));
    MessageQueue& queue = channel.PendingInput().messages;
    // Empties the queue and counts the repairs in it; messages of other types are deleted
    // uncounted. Since each call leaves the queue empty, the results of successive calls can be
    // added up without counting a repair twice.
    const auto repairsQueued = [&] {
        int repairs = 0;
        while (Message* message = queue.Pop()) {
            repairs += dynamic_cast<RepairEngineEvent*>(message) != nullptr ? 1 : 0;
            delete message;
        }
        return repairs;
    };
    constexpr float kHoldSeconds = 1.0f; // the read-out's hold fills in a second
    for (const float frame : {uitest::UiHarness::kFrame, 1.0f / 3.0f}) {
        // Off comes first and on second, and the next frame rate starts with off again, so the
        // hint is seen both appearing and being cleared on the same read-out.
        for (const bool offered : {false, true}) {
            SCOPED_TRACE(std::string(offered ? "hold offered" : "hold switched off") + " at " +
                         std::to_string(std::lround(1.0f / frame)) + " fps");
            scene->KeyRepairEnabled = offered;
            harness.Step(2, frame); // the scene's process pass sets the hold, the read-out's next update its hint
            ASSERT_TRUE(scene->HealthReadout->HitButton->ContainsHoveredObject()) << "the pointer is on the dot";
            EXPECT_EQ(scene->HealthReadout->HintLabel->Text, offered ? "HOLD [R] TO REPAIR" : "");

            harness.HoldKey(koKey::kR);
            int repairs = 0;
            // With the hold switched off the key stays down for about three fill times and nothing
            // may be queued. With it offered the loop ends at the first repair, so the count
            // covers a single fill of the hold and not a second one started by keeping the key
            // down.
            for (float held = 0.0f; held < 3 * kHoldSeconds && repairs == 0; held += frame) {
                harness.Step(1, frame);
                repairs += repairsQueued();
            }
            harness.ReleaseKey(koKey::kR);
            // One frame more than a full fill takes: at 3 fps that is 3 + 1 = 4 frames. Without
            // this pause the next round would begin with a partly filled hold. A repair queued
            // during the pause is still caught by the count below.
            harness.Step(static_cast<int>(std::ceil(kHoldSeconds / frame)) + 1, frame); // the hold empties again
            EXPECT_EQ(repairs + repairsQueued(), offered ? 1 : 0);
        }
    }
}

// ---- Exchange of controls and input ----

TEST_F(EngineSceneTest, ControlsAreWrittenIntoTheInputClampedAndNaNFree) {
    // The cases share one scene and run in order, so a range widened or a NaN stored by one case
    // is still there for those after it. A new case has to set all it depends on.
    BuildScene();
    struct Case {
        const char* name;
        std::function<void()> set;
        // A pointer to a member, so one loop can check different fields. The table fills it with
        // members of EngineControls, which converts because EngineInput derives from that type.
        double EngineInput::*field;
        double expected;
    };
    // The throttle runs backwards between dial and record: input = 1 - dial, so a fully open dial
    // writes 0 and a closed one 1. A NaN has to come out as the low end of the field's range, not
    // of the dial's: 0 for the throttle and the pressure target, -1 for the reverser.
    const Case cases[] = {
        {"throttle fully open", [&] { scene->Throttle->SetValue(1.0f); }, &EngineControls::throttle, 0.0},
        {"throttle closed", [&] { scene->Throttle->SetValue(0.0f); }, &EngineControls::throttle, 1.0},
        // The engine lifts the relief valve at (1 - setting) x 300 psi, so FULL LIFT is a setting of 1.
        {"relief FULL LIFT", [&] { scene->ReliefSetPoint->SetValue(0.0f); }, &EngineControls::reliefSetting, 1.0},
        {"relief DISABLED", [&] { scene->ReliefSetPoint->SetValue(2068426.4f); }, &EngineControls::reliefSetting, 0.0},
        {"heat offset 16.5 mm",
         [&] { scene->HeatOffset->KnobSpring.target = scene->HeatOffset->NormalizedFromValue(0.0165f); },
         &EngineControls::heatOffset, 0.0165},
        {"speed marker above its cap",
         [&] {
             // The range is widened first so that the marker itself accepts 900. The drop to
             // 733.038285 then has to come from the exchange's own cap and not from the marker's
             // limit.
             scene->SpeedMarker->SetRange(0.0f, 1000.0f);
             scene->SpeedMarker->SetValueImmediate(900.0f);
         },
         &EngineControls::speedTarget, 733.038285},
        {"pressure marker above its cap",
         [&] {
             // The same arrangement as for the speed marker: 2.9e6 fits the widened range, so the
             // exchange alone brings it down to the cap.
             scene->PressureMarker->SetRange(0.0f, 3e6f);
             scene->PressureMarker->SetValueImmediate(2.9e6f);
         },
         &EngineControls::pressureTarget, 2413164.1763283527},
        {"NaN throttle", [&] { scene->Throttle->Position = static_cast<float>(kNaN); }, &EngineControls::throttle, 0.0},
        {"NaN reverser", [&] { scene->Reverser->Position = static_cast<float>(kNaN); }, &EngineControls::reverser,
         -1.0},
        {"NaN pressure marker", [&] { scene->PressureMarker->MarkerControl->Position = static_cast<float>(kNaN); },
         &EngineControls::pressureTarget, 0.0},
    };
    // The scene's own step, so that no other pass (the gauges widen the speed range every frame) comes between.
    for (const Case& c : cases) {
        c.set();
        scene->Process(uitest::UiHarness::kFrame);
        // The tolerance is relative for large values and absolute for small ones: about 2.4 for
        // the pressure cap of 2413164, but 1e-6 where 0 is expected. A fixed 1e-6 would be finer
        // than the float controls can hold at that size.
        EXPECT_NEAR(input.*(c.field), c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected))) << c.name;
    }
}

TEST_F(EngineSceneTest, PinsMortalityAndAccessStatesReachTheInput) {
    BuildScene();
    scene->FlowReadout->Pinned = true;
    scene->Mortality->On = true;
    // Access states travel from the state record through the scene into the input record, so the 6
    // written here has to reappear on the input side.
    state.controlStates[kSlotWater] = 6;
    harness.Step();
    EXPECT_EQ(input.flags[kFlagFirstPinnedReadout + 6], 1);
    // The flow read-out is entry 6 of the pinned flags; entry 0 is checked as well, so that a pin
    // written to the wrong entry or to the whole block is noticed.
    EXPECT_EQ(input.flags[kFlagFirstPinnedReadout + 0], 0);
    EXPECT_EQ(input.flags[kFlagMortality], 1);
    EXPECT_EQ(input.controlStates[kSlotWater], 6);
}

TEST_F(EngineSceneTest, LockedControlsFollowTheSimulation) {
    BuildScene();
    // State 9 locks a control: from then on it shows the simulation's target and no longer takes
    // the user's value.
    state.controlStates[kSlotThrottle] = 9;
    state.controlStates[kSlotHeat] = 9;
    for (int slot :
         {kSlotBoilerPressureGauge, kSlotWaterTemperatureGauge, kSlotWaterLevelGauge, kSlotEngineSpeedGauge}) {
        state.controlStates[slot] = 9;
    }
    state.throttleTarget = 0.25;
    state.heatTarget = 0.4;
    state.speedTarget = 40.0;
    harness.Step(); // the lock reaches the controls
    harness.Step(); // and takes effect
    // The dial holds 1 - 0.25 = 0.75, the same reversal as in the exchange. Position is there at
    // once while the knob's spring is still on its way, and the input is written from Position, so
    // the engine gets 0.25 without waiting for the knob.
    EXPECT_FLOAT_EQ(scene->Throttle->Position, 0.75f);
    EXPECT_NE(scene->Throttle->KnobSpring.position, 0.75) << "the knob turns there smoothly";
    EXPECT_NEAR(input.throttle, 0.25, 1e-6);
    EXPECT_DOUBLE_EQ(scene->Heat->KnobSpring.position, scene->Heat->KnobSpring.target) << "a slider jumps";
    EXPECT_NEAR(input.heat, 0.4, 1e-6);
    EXPECT_NEAR(input.speedTarget, 40.0, 1e-4);
    EXPECT_FALSE(scene->SpeedMarker->IsAdjustable());
    EXPECT_TRUE(scene->FlowMarker->IsAdjustable()) << "the flow marker has no access state";
}

// ---- Spring-back ----

TEST_F(EngineSceneTest, StarterReturnsToOffWhenLetGoAndSpaceHoldsItAtFullForward) {
    // The starter sits at (0.08278, -0.00504) in the scene, so placing the scene at the negated
    // offset brings it under the resting pointer, and the press below needs no mouse move.
    BuildScene({-0.08278f, 0.00504f, 0.0f, 1.0f}); // the starter at the screen centre
    // Held at 60% by the hand: it stays there.
    harness.PressMouse();
    // The button learns of the press during a frame, so Held can be relied on only after this
    // step.
    harness.Step();
    ASSERT_TRUE(scene->Starter->HitButton->Held);
    scene->Starter->SetValue(0.6f);
    harness.Step();
    EXPECT_NEAR(input.starter, 0.6, 1e-6);
    harness.ReleaseMouse();
    // The pointer also leaves the dial, so neither the press nor hovering can keep the starter
    // from springing back.
    harness.MoveMouse(400, 0);
    harness.Step();
    EXPECT_EQ(scene->Starter->GetValue(), 0.0f) << "OFF once let go";
    EXPECT_EQ(input.starter, 0.0);

    harness.HoldKey(koKey::kSpace);
    harness.Step();
    EXPECT_EQ(input.starter, 1.0) << "MAX FWD";
    EXPECT_TRUE(scene->Starter->ExternallyHeld);
    // While SPACE has the starter, the drag's change of -0.5 must not show in the input, which
    // stays at 1.
    scene->Starter->ApplyChange(-0.5, false); // a drag meanwhile does nothing
    harness.Step();
    EXPECT_EQ(input.starter, 1.0);
    harness.ReleaseKey(koKey::kSpace);
    harness.Step();
    EXPECT_FALSE(scene->Starter->ExternallyHeld);
    EXPECT_EQ(input.starter, 0.0);

    // The lock gets a frame of its own before SPACE goes down, so the key meets a starter that is
    // already locked.
    state.controlStates[kSlotStarter] = 9;
    harness.Step();
    harness.HoldKey(koKey::kSpace);
    harness.Step(2);
    EXPECT_EQ(input.starter, 0.0) << "a locked starter ignores SPACE";
    harness.ReleaseKey(koKey::kSpace);
}

TEST_F(EngineSceneTest, WhistleFollowsTheUpArrow) {
    BuildScene();
    harness.HoldKey(koKey::kUp);
    harness.Step();
    EXPECT_EQ(input.whistle, 1.0);
    harness.ReleaseKey(koKey::kUp);
    harness.Step();
    EXPECT_EQ(input.whistle, 0.0);
}

TEST_F(EngineSceneTest, BrakeReturnsToItsStop) {
    BuildScene();
    // The lever's rest position is the stop and not zero: set to 0.8 with nobody holding it, the
    // brake has to fall back to 0.3 on both the dial and the input.
    scene->BrakeStop->SetValue(0.3f);
    scene->Brake->SetValue(0.8f);
    harness.Step(2);
    EXPECT_NEAR(input.brakeStop, 0.3, 1e-6);
    EXPECT_NEAR(input.brake, 0.3, 1e-6);
    EXPECT_NEAR(scene->Brake->GetValue(), 0.3f, 1e-6f);
}

// ---- Snap after a load ----

TEST_F(EngineSceneTest, ActivationAfterALoadReproducesEveryControlAtRest) {
    // The record is filled before the scene exists, as after a load. The values avoid the ends of
    // the ranges where they can, so a control left at its default or converted the wrong way round
    // gives a different number.
    input.heat = 0.35;
    input.heatOffset = 0.0165;
    input.throttle = 0.25;
    input.reverser = -0.5;
    input.reliefSetting = 0.6;
    input.starter = 0.0;
    input.brake = 0.7;
    input.brakeStop = 0.2;
    input.whistle = 0.0;
    input.pressureTarget = 50000.0; // below one atmosphere of gauge pressure
    input.waterTemperatureTarget = 350.0;
    input.waterLevelTarget = 4e-5;
    input.inflowTarget = 5e-8;
    input.speedTarget = 30.0;
    input.flags[kFlagMortality] = 1;
    input.flags[kFlagFirstPinnedReadout + 3] = 1; // ENGINE SPEED
    input.flags[kFlagFirstPinnedReadout + 9] = 1; // PISTON SEAL
    input.controlStates[kSlotThrottle] = 8;
    state.controlStates[kSlotThrottle] = 8;
    // CreateScene and not BuildScene, because the activation frame would already let the brake
    // drop to its stop and hide what the snap itself did.
    CreateScene({1.0f, 1.0f, 0.0f, 1.0f});
    scene->SyncControlsFromSimulation(); // what activation runs; looked at before any frame moves a control

    const struct {
        const char* name;
        RadialSlider* control;
        // Dial positions run from 0 to 1 and follow from the record above. Throttle and relief are
        // reversed, 1 - 0.25 = 0.75 and 1 - 0.6 = 0.4; reverser and starter span -1 to 1, so -0.5
        // gives (-0.5 + 1) / 2 = 0.25 and a starter at rest gives 0.5.
        float position;
    } dials[] = {{"throttle", scene->Throttle, 0.75f},    {"reverser", scene->Reverser, 0.25f},
                 {"relief", scene->ReliefSetPoint, 0.4f}, {"brake", scene->Brake, 0.7f},
                 {"brake stop", scene->BrakeStop, 0.2f},  {"starter", scene->Starter, 0.5f},
                 {"whistle", scene->Whistle, 0.0f}};
    for (const auto& d : dials) {
        EXPECT_NEAR(d.control->Position, d.position, 1e-6f) << d.name;
        // The knob's spring has to be at the goal with no speed left; otherwise the knobs would
        // visibly swing into place after a load.
        EXPECT_NEAR(d.control->KnobSpring.position, d.position, 1e-6) << d.name;
        EXPECT_EQ(d.control->KnobSpring.velocity, 0.0) << d.name;
    }
    for (Slider* slider : {scene->Heat, scene->HeatOffset}) {
        EXPECT_EQ(slider->KnobSpring.velocity, 0.0);
        EXPECT_DOUBLE_EQ(slider->KnobSpring.position, slider->KnobSpring.target);
    }
    EXPECT_NEAR(scene->Heat->GetValue(), 0.35f, 1e-6f);
    EXPECT_NEAR(scene->HeatOffset->GetValue(), 0.0165f, 1e-6f);
    EXPECT_NEAR(scene->PressureMarker->GetValue(), 50000.0f, 1.0f);
    EXPECT_NEAR(scene->WaterTempMarker->GetValue(), 350.0f, 1e-3f);
    EXPECT_NEAR(scene->LevelMarker->GetValue(), 4e-5f, 1e-10f);
    EXPECT_NEAR(scene->FlowMarker->GetValue(), 5e-8f, 1e-12f);
    EXPECT_NEAR(scene->SpeedMarker->GetValue(), 30.0f, 1e-4f);
    EXPECT_EQ(scene->PressureMarker->MarkerControl->KnobSpring.velocity, 0.0);
    EXPECT_TRUE(scene->Mortality->On);
    EXPECT_TRUE(scene->SpeedReadout->Pinned);
    EXPECT_TRUE(scene->SealReadout->Pinned);
    EXPECT_FALSE(scene->PressureReadout->Pinned);
    EXPECT_EQ(scene->Throttle->InteractionState, 8);
    // The levers of the mechanism are snapped too, in dial positions. The comparison is exact, so
    // the follower must get 0.7 in double precision; a detour through a float would give
    // 0.699999988.
    EXPECT_EQ(scene->Mechanism->brakeFollower.position, 0.7);
    EXPECT_EQ(scene->Mechanism->starterFollower.position, 0.5);

    // The activation frame writes back what was loaded; the brake lever, not held, comes to rest on its stop.
    scene->Throttle->SetValue(1.0f);
    harness.Step();
    EXPECT_NEAR(input.throttle, 0.25, 1e-6) << "activation snaps again";
    EXPECT_NEAR(input.heatOffset, 0.0165, 1e-6);
    EXPECT_NEAR(input.reverser, -0.5, 1e-6);
    EXPECT_NEAR(input.reliefSetting, 0.6, 1e-6);
    EXPECT_NEAR(input.brake, 0.2, 1e-6);
    EXPECT_NEAR(input.pressureTarget, 50000.0, 1.0);
    EXPECT_EQ(input.flags[kFlagMortality], 1);
    EXPECT_EQ(input.flags[kFlagFirstPinnedReadout + 3], 1);
}

// ---- Settings ----

TEST_F(EngineSceneTest, SettingsSetDragSenseModeAndVisibility) {
    BuildScene();
    // The settings are put in after the build and changed again below, each time followed by one
    // frame. The scene therefore has to read them while running, not just once in Build.
    harness.app.settings = std::make_unique<Settings>();
    harness.app.settings->autohideControls = 0;
    harness.app.settings->reverseValves = 1;
    harness.app.settings->radialControls = 1;
    harness.Step();
    EXPECT_EQ(scene->Throttle->Direction, -1.0f);
    EXPECT_EQ(scene->Reverser->Direction, -1.0f);
    // The relief dial has direction -1 here and again after reverseValves is cleared: its sense is
    // fixed and does not follow the setting.
    EXPECT_EQ(scene->ReliefSetPoint->Direction, -1.0f);
    EXPECT_EQ(scene->BrakeStop->DragMode, RadialSlider::kRotary);
    EXPECT_TRUE(scene->Throttle->Enabled);
    EXPECT_TRUE(scene->Heat->Enabled);
    harness.app.settings->reverseValves = 0;
    harness.app.settings->radialControls = 0;
    // The pointer rests at the screen centre, far from the scene at (1, 1), so hiding the controls
    // automatically has to disable them.
    harness.app.settings->autohideControls = 1;
    harness.Step();
    EXPECT_EQ(scene->Throttle->Direction, 1.0f);
    EXPECT_EQ(scene->ReliefSetPoint->Direction, -1.0f);
    EXPECT_EQ(scene->Throttle->DragMode, RadialSlider::kLinear);
    EXPECT_EQ(scene->Starter->DragMode, RadialSlider::kRotary) << "the starter always turns";
    EXPECT_FALSE(scene->Reverser->Enabled);
}

// ---- Part variants ----

// The scene with a pack holding the variant pictures the tests look at.
class EngineVariantsTest : public EngineSceneTest {
protected:
    void SetUp() override {
        // The base set-up starts the stderr capture that the inherited TearDown ends, so it must
        // run here as well.
        EngineSceneTest::SetUp();
        scene_fixtures::CompiledSceneBuilder builder;
        for (const char* name : {"BurnerLevel1", "BurnerLevel2", "WaterFilter2", "WaterPipe", "WaterPipeFilter",
                                 "WaterFlowArrow", "WaterFlowArrowFilter", "WaterFilterSensor_WithFilter",
                                 "WaterFilterSensor_WithoutFilter", "WaterLevel3"}) {
            // The pictures all get the same simple mesh; the tests compare just which named asset
            // a part points to, not what it looks like.
            builder.AddMesh(name, 3, 40, {0, 1, 2});
        }
        const std::vector<uint8_t> pack = builder.Bytes();
        // The pack has to be loaded before BuildScene, because Build already looks up pictures
        // such as WaterLevel3. A result of 0 means success; on anything else the fatal assertion
        // leaves SetUp and the test body is not run.
        ASSERT_EQ(harness.app.engine.assetManager.LoadSceneData(pack.data(), pack.size(), true, false), 0);
        BuildScene();
    }
    const obasic::SceneObjectAsset* Find(const char* name) { return harness.app.GetAssets().GetSceneObject(name); }
};

TEST_F(EngineVariantsTest, LevelSettersLookUpOnlyOnChange) {
    scene->SetBurnerLevel(2);
    EXPECT_EQ(scene->HeatingElement->Model, Find("BurnerLevel2"));
    // Clearing the model by hand makes a second lookup visible: if the setter searched again for
    // the same level, the picture would be back.
    scene->HeatingElement->Model = nullptr;
    scene->SetBurnerLevel(2);
    EXPECT_EQ(scene->HeatingElement->Model, nullptr) << "the same index changes nothing";
    scene->SetBurnerLevel(1);
    EXPECT_EQ(scene->HeatingElement->Model, Find("BurnerLevel1"));
    EXPECT_EQ(scene->BurnerLevel, 1);

    EXPECT_EQ(scene->WaterLevelMarker->Model, Find("WaterLevel3"));
    scene->WaterLevelMarker->Model = nullptr;
    scene->SetWaterLevelMarker(3);
    EXPECT_EQ(scene->WaterLevelMarker->Model, nullptr) << "the marker starts at variant 3";
}

TEST_F(EngineVariantsTest, WaterFilterSwitchesPipeArrowAndSensorBothWays) {
    scene->SetWaterFilterLevel(2);
    EXPECT_EQ(scene->WaterFilter->Model, Find("WaterFilter2"));
    EXPECT_EQ(scene->WaterPipe->Model, Find("WaterPipeFilter"));
    // The arrow belongs to the water pump, so the filter setter has to reach into that part as
    // well as the scene's own.
    EXPECT_EQ(scene->WaterPump->inflowArrow->Model, Find("WaterFlowArrowFilter"));
    EXPECT_EQ(scene->WaterFilterSensor->Model, Find("WaterFilterSensor_WithFilter"));
    scene->SetWaterFilterLevel(0);
    // Level 0 has no filter picture, so the model is cleared, while pipe, arrow and sensor change
    // to their pictures for running without a filter.
    EXPECT_EQ(scene->WaterFilter->Model, nullptr);
    EXPECT_EQ(scene->WaterPipe->Model, Find("WaterPipe"));
    EXPECT_EQ(scene->WaterPump->inflowArrow->Model, Find("WaterFlowArrow"));
    EXPECT_EQ(scene->WaterFilterSensor->Model, Find("WaterFilterSensor_WithoutFilter"));
    EXPECT_EQ(scene->WaterFilterLevel, 0);
}

TEST_F(EngineVariantsTest, GroovesAndSensorShowTheirReadouts) {
    scene->SetPistonGrooves(true);
    EXPECT_FALSE(scene->SealReadout->Hidden);
    EXPECT_FALSE(scene->Mechanism->pistonRing->Hidden);
    scene->SetPistonGrooves(false);
    EXPECT_TRUE(scene->SealReadout->Hidden);
    EXPECT_TRUE(scene->Mechanism->pistonRing->Hidden);
    // The read-out is shown behind the setter's back. Unlike the level setters, this one has to
    // apply its result even when the value is the same as before.
    scene->SealReadout->Hidden = false;
    scene->SetPistonGrooves(false); // a plain piston still hides PISTON SEAL
    EXPECT_TRUE(scene->SealReadout->Hidden);

    scene->SetWaterFilterSensorVisible(true);
    EXPECT_FALSE(scene->WaterFilterSensor->Hidden);
    EXPECT_FALSE(scene->FilterReadout->Hidden);
}

TEST_F(EngineVariantsTest, HighlightsPulseAndClear) {
    scene->SetBurnerHighlight(true);
    scene->SetWaterLevelHighlight(true);
    // State 8 is what a highlighted part carries; switching the highlight off has to put the part
    // back to 0.
    EXPECT_EQ(scene->HeatingElement->InteractionState, 8);
    EXPECT_EQ(scene->WaterLevelMarker->InteractionState, 8);
    scene->SetBurnerHighlight(false);
    EXPECT_EQ(scene->HeatingElement->InteractionState, 0);
}

} // namespace
