// The generator sandbox's control panel on the interface harness: sliders and switches into the input record,
// the group resets, the exclusive switch pairs, the excitation slider while the dynamometer drives the load, the
// requests of CLEAN and RESET, the speed needle's end stop and the restore of a saved panel.
#include "../ui/ui_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "campaign_ui/generator_visualization.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_bridge.h"
#include "generator/generator_sandbox_channel.h"
#include "generator/generator_sandbox_texts.h"
#include "generator/generator_sandbox_visualization.h"
#include "scene/static_object.h"
#include "simulation/simulation_host.h"
#include "ui/button.h"
#include "ui/control_group.h"
#include "ui/label_button.h"
#include "ui/readout.h"
#include "ui/slider.h"
#include "ui/toggle.h"

namespace {

using Panel = GeneratorSandboxVisualization;

class SandboxPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host has to exist before SetContext hands the panel a raw pointer to it. SyncObjects
        // then loads the controls from the input record, and one step lets the panel write them
        // back, so each test starts with a filled record.
        h.app.host = std::make_unique<SimulationHost>();
        panel = h.Create<Panel>();
        panel->SetContext(h.app.host.get(), channel.get(), nullptr);
        panel->SetLayoutRect({-0.2488889f, -0.14f, 0.2488889f, 0.14f});
        panel->SyncObjects();
        h.Step();
    }
    void TearDown() override {
        // Draining the queue first means that no request a test left unread is still in it when
        // the host is destroyed.
        TakeMessages();
        h.app.host.reset();
    }

    struct Posted {
        int clean = 0;
        int reset = 0;
    };
    // Empties the queue and counts the two known requests by their type. Popped messages belong to
    // the caller, so each is deleted, counted or not, and a second call sees only what was sent
    // since the first.
    Posted TakeMessages() {
        Posted posted;
        MessageQueue& queue = h.app.host->GetChannel().PendingInput().messages;
        while (Message* message = queue.Pop()) {
            posted.clean += dynamic_cast<GeneratorSandboxBridge::ResetBoilerSediment*>(message) != nullptr ? 1 : 0;
            posted.reset += dynamic_cast<GeneratorSandboxBridge::ResetEfficiencyCounter*>(message) != nullptr ? 1 : 0;
            delete message;
        }
        return posted;
    }

    GeneratorSandboxInput& Input() { return channel->StagingInput(); }
    // The panel displays this record. Writing to it lets a test play the simulation's part without
    // stepping one.
    GeneratorSandboxSnapshot& Shown() { return channel->state.InterpolatedRecord(); }
    // Takes a value in the slider's own units. Target and position are set together so that the
    // knob is there at once and does not travel over several frames; the input record follows at
    // the next step.
    void SetSlider(int32_t index, float value) {
        Slider* slider = panel->sliders[index];
        const float n = slider->NormalizedFromValue(value);
        slider->KnobSpring.target = n;
        slider->KnobSpring.position = n;
    }
    void ClickGroupButton(Panel::Group group, int32_t index) {
        // Sets the click flag directly, without a mouse. The panel reacts to it during the step
        // that follows.
        panel->groups[group]->GroupButtons[index]->HitButton->Clicked = true;
        h.Step();
    }

    uitest::UiHarness h;
    std::unique_ptr<GeneratorSandboxChannel> channel = std::make_unique<GeneratorSandboxChannel>();
    Panel* panel = nullptr;
};

TEST_F(SandboxPanelTest, SlidersFillTheInputInSimulationUnitsAndStartAtTheDefaults) {
    const GeneratorSandboxInput defaults;
    // The step in SetUp has already carried these through the sliders and back, so the small
    // tolerances allow for the sliders' float precision.
    EXPECT_NEAR(Input().insulation, defaults.insulation, 1e-6);
    EXPECT_NEAR(Input().feedWaterTemperature, defaults.feedWaterTemperature, 1e-4);
    EXPECT_NEAR(Input().ambientPressure, defaults.ambientPressure, 0.1);
    EXPECT_NEAR(Input().pistonMass, defaults.pistonMass, 1e-7);
    EXPECT_NEAR(Input().rotorMass, defaults.rotorMass, 1e-5);

    struct Case {
        int32_t slider;
        float value; // slider units
        double GeneratorSandboxInput::*field;
        double expected;
    };
    // The first number is the slider's place in kSliders. Temperatures are set in degrees Celsius
    // and arrive in kelvin, 50 as 323.15 and -40 as 233.15, while the pressure slider already
    // works in pascals.
    const Case cases[] = {
        {0, 2.5f, &GeneratorSandboxInput::responsiveness, 2.5},
        {3, 50.0f, &GeneratorSandboxInput::feedWaterTemperature, 323.15},
        {5, -40.0f, &GeneratorSandboxInput::ambientTemperature, 233.15},
        {6, 2.0f * 101325.0f, &GeneratorSandboxInput::ambientPressure, 202650.0},
        {11, 0.05f, &GeneratorSandboxInput::pistonMass, 0.05},
        {14, 0.75f, &GeneratorSandboxInput::excitation, 0.75},
        {15, 7.0f, &GeneratorSandboxInput::clutchCapacity, 7.0},
    };
    for (const Case& c : cases) {
        SetSlider(c.slider, c.value);
    }
    h.Step();
    for (const Case& c : cases) {
        EXPECT_NEAR(Input().*c.field, c.expected, std::abs(c.expected) * 1e-5) << Panel::kSliders[c.slider].label;
    }
}

TEST_F(SandboxPanelTest, GroupResetsRestoreTheirOwnControlsOnly) {
    SetSlider(0, 5.0f);    // RESPONSIVENESS
    SetSlider(9, 40.0f);   // FLYWHEEL MASS
    SetSlider(13, 300.0f); // ROTOR MASS
    panel->toggles[Panel::kMasterToggle]->On = true;
    panel->toggles[Panel::kDamageToggle]->On = true;
    h.Step();
    ASSERT_EQ(Input().masterEnable, 1);

    // Button 0 of a group is its reset. Only the flywheel belongs to this group, so it returns to
    // 5 while the rotor keeps its 300.
    ClickGroupButton(Panel::kSteamEngineGroup, 0);
    EXPECT_NEAR(Input().flywheelMass, 5.0, 1e-5);
    EXPECT_NEAR(Input().rotorMass, 300.0, 1e-3) << "another group's slider";
    ClickGroupButton(Panel::kFeedbackGroup, 0);
    EXPECT_EQ(Input().masterEnable, 0);
    EXPECT_NEAR(Input().responsiveness, 1.0, 1e-6);
    // The damage switch belongs to the boiler group, so the feedback reset must leave it on.
    EXPECT_EQ(Input().damageEnabled, 1);
    ClickGroupButton(Panel::kBoilerGroup, 0);
    EXPECT_EQ(Input().damageEnabled, 0);
    // Resetting the boiler's controls is not cleaning the boiler: no request may have been sent.
    EXPECT_EQ(TakeMessages().clean, 0);
}

TEST_F(SandboxPanelTest, SwitchingOnOneOfAPairSwitchesItsPartnerOff) {
    for (const auto& pair : Panel::kExclusivePairs) {
        Toggle* first = panel->toggles[pair[0]];
        Toggle* second = panel->toggles[pair[1]];
        first->On = true;
        // The panel needs a frame that shows the first switch on alone. If both were turned on
        // within one frame, it could not tell which of them came later and should win.
        h.Step();
        ASSERT_TRUE(first->On);
        second->On = true;
        h.Step();
        EXPECT_FALSE(first->On) << Panel::kToggles[pair[0]].label;
        EXPECT_TRUE(second->On);
        // The input record must agree with the switches: the simulation gets this record, not the
        // toggles.
        EXPECT_EQ(Input().*Panel::kToggles[pair[0]].field, 0);
        EXPECT_EQ(Input().*Panel::kToggles[pair[1]].field, 1);
    }
    // The master switch and the dynamometer are no pair.
    panel->toggles[Panel::kMasterToggle]->On = true;
    panel->toggles[9]->On = true;
    h.Step();
    EXPECT_EQ(Input().masterEnable, 1);
    EXPECT_EQ(Input().dynamometerLoop, 1);
}

TEST_F(SandboxPanelTest, TheExcitationSliderFollowsTheDrivenLoadAndRefusesInput) {
    // Starts well away from the 0.6 reported below, so the slider can only get there by following
    // the load.
    SetSlider(Panel::kExcitationSlider, 0.1f);
    Shown().loadAccess = 4;
    Shown().excitationLevel = 0.6;
    h.Step(3);
    Slider* excitation = panel->sliders[Panel::kExcitationSlider];
    EXPECT_EQ(excitation->InteractionState, 4);
    EXPECT_NEAR(excitation->GetValue(), 0.6f, 1e-5);
    // The slider shows state 4, but that state comes from the simulation and must not be written
    // back as an input.
    EXPECT_EQ(Input().excitationAccess, 0) << "the panel never hands the control away itself";

    Shown().loadAccess = 0;
    h.Step();
    EXPECT_EQ(excitation->InteractionState, 0);
    // Staying at 0.6 and not returning to the old 0.1 keeps the load from jumping when control
    // changes hands.
    EXPECT_NEAR(excitation->GetValue(), 0.6f, 1e-5) << "the player takes over where the loop left it";
}

TEST_F(SandboxPanelTest, CleanAndResetSendOneRequestEach) {
    ClickGroupButton(Panel::kBoilerGroup, 1);
    panel->efficiencyReset->HitButton->Clicked = true;
    // This is the second step since CLEAN was pressed, so a request repeated every frame would
    // show up as a count above one.
    h.Step();
    const Posted posted = TakeMessages();
    EXPECT_EQ(posted.clean, 1);
    EXPECT_EQ(posted.reset, 1);
}

TEST_F(SandboxPanelTest, TheSpeedNeedleStopsAtFullScaleAndTheReadoutsShowTheState) {
    // 2000 RPM lies beyond the gauge's full scale of 1200, so the needle is driven hard against
    // its stop while the text must still show the whole number.
    Shown().rotorSpeed = 2000.0 * GeneratorSandboxTexts::kRadPerSecondPerRpm;
    Shown().inputEnergy = 1234.0;
    Shown().outputPower = 2.0;
    double highest = 0.0;
    for (int i = 0; i < 180; ++i) {
        h.Step();
        ASSERT_LE(panel->needle.position, 1.0) << "the needle bounces off its end stop";
        // The highest position proves that the needle reached the stop. Without it, a needle that
        // never moved would also pass the check above.
        highest = std::max(highest, panel->needle.position);
    }
    EXPECT_NEAR(highest, 1.0, 1e-3);
    EXPECT_EQ(panel->speedReadout->Value, "2000.00 RPM");
    EXPECT_EQ(panel->transmissionReadout->Value, "NEUTRAL");
    EXPECT_EQ(panel->transmissionReadout->SecondValue, "SPLITTER NEUTRAL\nRANGE NEUTRAL");
}

// Each read-out hangs by what it reads: GENERATOR SPEED at (-0.04, -0.04) from the gauge, TRANSMISSION right of and
// below the gear sticks' border, not somewhere over the engine.
TEST_F(SandboxPanelTest, ReadoutTextsStandBesideTheGaugeAndTheSticks) {
    struct Case {
        Readout* readout;
        GameObject* reads;
        float dx, dy; // the text's start from the anchor
    };
    const Case cases[] = {{panel->speedReadout, panel->speedGauge, -0.04f, -0.04f},
                          {panel->transmissionReadout, panel->shifterBorder, 0.0397f, -0.0182f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readout->Title);
        // Both positions are brought into the panel's coordinates, because the read-out's anchor
        // and offset are given there. The offset is measured from the panel's origin and not from
        // the anchor, so the anchor's position is subtracted before comparing.
        const koMath::Vector at = panel->transform.WorldToLocal(c.reads->transform.LocalToWorld({0, 0, 0, 1}));
        EXPECT_NEAR(c.readout->Anchor.x, at.x, 1e-6f);
        EXPECT_NEAR(c.readout->Anchor.y, at.y, 1e-6f);
        EXPECT_NEAR(c.readout->Offset.x - at.x, c.dx, 1e-6f);
        EXPECT_NEAR(c.readout->Offset.y - at.y, c.dy, 1e-6f);
    }
}

// The TRANSMISSION text (its title, the gear and the splitter and range lines: six text heights down, and no line
// wider than 0.04) lies on none of the pulleys, belts or the sticks' plate. A belt lies within its larger pulley's
// radius of the line between its pulley centres.
TEST_F(SandboxPanelTest, TransmissionReadoutTextIsClearOfThePulleysBeltsAndSticks) {
    const Readout& readout = *panel->transmissionReadout;
    // The text runs right of its start, or left of it (right-aligned) when Side and the start's x differ in sign.
    const bool runsRight = readout.Side * readout.Offset.x > 0.0f;
    const float textX0 = runsRight ? readout.Offset.x : readout.Offset.x - 0.04f;
    const float textX1 = textX0 + 0.04f;
    const float textY0 = readout.Offset.y - 6.0f * readout.TextSize, textY1 = readout.Offset.y + readout.TextSize;
    const auto at = [&](GameObject* object) {
        return panel->transform.WorldToLocal(object->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f}));
    };
    // Distance from a point to the text's rectangle. On each axis at most one of the two
    // differences is positive, and inside the rectangle both axes give 0, so a point on the text
    // has distance 0.
    const auto distanceToText = [&](koMath::Vector p) {
        const float dx = std::max({textX0 - p.x, 0.0f, p.x - textX1});
        const float dy = std::max({textY0 - p.y, 0.0f, p.y - textY1});
        return std::hypot(dx, dy);
    };
    struct Run {
        const char* name;
        koMath::Vector from, to;
        float radius;
    };
    constexpr float kSmall = 0.0085f + 0.0005f; // pulley radius and its outline
    constexpr float kBig = 0.0175f + 0.0005f;
    // The engine belt joins a large and a small pulley, and the larger radius is used along its
    // whole length. That overstates its width near the small pulley, so the check errs on the
    // strict side.
    const Run runs[] = {{"engine belt", at(panel->bigPulley), at(panel->smallPulleys[0]), kBig},
                        {"generator belt", at(panel->smallPulleys[1]), at(panel->generatorPicture), kSmall}};
    for (const Run& run : runs) {
        float nearest = 1.0f;
        // Samples 401 points along the line between the centres, both ends included, so the
        // pulleys themselves are covered as well as the belt.
        for (int i = 0; i <= 400; ++i) {
            const float t = i / 400.0f;
            nearest = std::min(nearest, distanceToText({run.from.x + t * (run.to.x - run.from.x),
                                                        run.from.y + t * (run.to.y - run.from.y), 0.0f, 1.0f}));
        }
        EXPECT_GT(nearest, run.radius) << run.name;
    }
    const koMath::Vector plate = at(panel->shifterBorder);
    constexpr float kPlateHalfWidth = 0.0285f, kPlateHalfHeight = 0.0172f;
    // Two upright rectangles are clear of each other as soon as they are apart on one axis, so
    // either result is enough.
    const bool apartInX = textX0 > plate.x + kPlateHalfWidth || textX1 < plate.x - kPlateHalfWidth;
    const bool apartInY = textY0 > plate.y + kPlateHalfHeight || textY1 < plate.y - kPlateHalfHeight;
    EXPECT_TRUE(apartInX || apartInY) << "the text is not on the sticks' plate";
}

TEST_F(SandboxPanelTest, ASavedPanelComesBackWithSticksSwitchesSlidersAndPin) {
    GeneratorSandboxInput& saved = Input();
    saved.rangeGear = 2;
    saved.rangeEngagement = 1.0;
    saved.splitterGear = 3;
    saved.splitterEngagement = 0.8;
    saved.ambientTemperature = 263.15;
    saved.flywheelMass = 20.0;
    saved.steamPressureLoop = 1;
    saved.speedReadoutPinned = 1;
    // The record is written first and then loaded into the controls. Without this call the next
    // step would write the controls' old positions over the saved values.
    panel->SyncObjects();
    h.Step();
    EXPECT_EQ(panel->rangeStick->GetGear(), 2);
    EXPECT_NEAR(panel->rangeStick->GetEngagement(), 1.0, 0.05);
    EXPECT_EQ(panel->splitterStick->GetGear(), 3);
    EXPECT_NEAR(panel->splitterStick->GetEngagement(), 0.8, 0.05);
    // 263.15 K is -10 on the slider's Celsius scale.
    EXPECT_NEAR(panel->sliders[5]->GetValue(), -10.0f, 1e-4);
    EXPECT_TRUE(panel->toggles[4]->On);
    EXPECT_TRUE(panel->speedReadout->Pinned);
    // ... and the next frames write the same values back.
    EXPECT_EQ(Input().rangeGear, 2);
    EXPECT_NEAR(Input().ambientTemperature, 263.15, 1e-4);
    EXPECT_NEAR(Input().flywheelMass, 20.0, 1e-4);
    EXPECT_EQ(Input().steamPressureLoop, 1);
    EXPECT_EQ(Input().speedReadoutPinned, 1);
}

} // namespace
