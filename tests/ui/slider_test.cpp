// Straight and radial sliders: overshoot and snap-back, key rates, absolute dials, the wheel, step clicks,
// value texts and the mappings, including the empty range and the missing display scale.
#include "ui/button.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"
#include "ui/slider_input.h"
#include "ui/text_label.h"
#include "ui_harness.h"

#include "kos_key_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using uitest::UiHarness;

// The display scale of 0.01 makes one step a hundredth of the value and lets the text read in
// percent.
struct RadialFixture : ::testing::Test {
    RadialFixture() {
        dial->Min = 0.0f;
        dial->Max = 1.0f;
        dial->DisplayScale = 0.01f;
        ui.Step(); // joins the active list; the pointer rests on the dial's centre
    }
    // Must stay declared before the dial, whose initializer calls Create on it; members are built
    // in declaration order.
    UiHarness ui;
    RadialSlider* dial = ui.Create<RadialSlider>();
};

// Each change is big enough to pass the limit, so the result is the limit itself: 0.9 + 0.5 would
// be 1.4 and stops at 1.1, and 0.9 - 2 stops at -0.1.
TEST_F(RadialFixture, OvershootByInputAndSnapBack) {
    struct Case {
        const char* what;
        bool shift;
        bool fromKeyboard;
        double change;
        float expected;
    };
    const Case cases[] = {
        {"a drag overshoots by 0.1", false, false, 0.5, 1.1f},
        {"with SHIFT by 0.01", true, false, 5.0, 1.01f},
        {"keys never overshoot", false, true, 0.5, 1.0f},
        {"below the range too", false, false, -2.0, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dial->Position = 0.9f;
        // The flag is set by hand in place of a press. While it is true a step leaves the
        // overshoot alone; the first step after it turns false pulls the position back into 0 to
        // 1.
        dial->HitButton->Held = true;
        if (c.shift) {
            ui.HoldKey(koKey::kShift);
        }
        dial->ApplyChange(c.change, c.fromKeyboard);
        EXPECT_FLOAT_EQ(dial->Position, c.expected);
        // The position may leave the range, the value handed to callers may not.
        EXPECT_GE(dial->GetValue(), 0.0f);
        EXPECT_LE(dial->GetValue(), 1.0f);
        ui.ReleaseKey(koKey::kShift);
        ui.Step(); // still held: the overshoot stays
        EXPECT_FLOAT_EQ(dial->Position, c.expected);
        dial->HitButton->Held = false;
        ui.Step();
        EXPECT_FLOAT_EQ(dial->Position, std::clamp(c.expected, 0.0f, 1.0f));
    }
    // The last case snapped back to 0, so the minimum's text shows; the label is empty, which
    // leaves the line break in front.
    EXPECT_EQ(dial->ValueLabel->Text, "\nCLOSED");
}

// Keys move 0.1 of the range per second, 0.01 with SHIFT and 0.5 with CTRL. Gain 4 would otherwise
// carry the second case from 0.5 to 0.9.
TEST_F(RadialFixture, KeyRateIgnoresTheGain) {
    struct Case {
        const char* what;
        float gain;
        // A negative value stands for no modifier.
        int modifier;
        float start;
        float expected;
    };
    const Case cases[] = {
        {"gain 1", 1.0f, -1, 0.5f, 0.6f},
        {"gain 4", 4.0f, -1, 0.5f, 0.6f},
        {"SHIFT: fine", 4.0f, koKey::kShift, 0.5f, 0.51f},
        {"CTRL: coarse", 1.0f, koKey::kControl, 0.2f, 0.7f},
        {"stops at the limit", 1.0f, -1, 0.95f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dial->Gain = c.gain;
        dial->Position = c.start;
        if (c.modifier >= 0) {
            ui.HoldKey(c.modifier);
        }
        ui.HoldKey(koKey::kW);
        ui.Step(60); // one second
        ui.ReleaseKey(koKey::kW);
        if (c.modifier >= 0) {
            ui.ReleaseKey(c.modifier);
        }
        ui.Step();
        EXPECT_NEAR(dial->Position, c.expected, 1e-4);
    }
}

TEST_F(RadialFixture, AbsoluteDialTakesKeysOnlyWithAModifier) {
    dial->AbsoluteDrag = true;
    dial->Position = 0.5f;
    ui.HoldKey(koKey::kW);
    ui.Step(60);
    EXPECT_FLOAT_EQ(dial->Position, 0.5f);
    // W is still down from before, so SHIFT alone makes the difference: one second at the fine
    // rate adds 0.01.
    ui.HoldKey(koKey::kShift);
    ui.Step(60);
    EXPECT_NEAR(dial->Position, 0.51f, 1e-4);
}

TEST_F(RadialFixture, AbsoluteDragPutsTheValueUnderThePointer) {
    // A half turn from the top (1) counter-clockwise to the bottom (0).
    dial->AbsoluteDrag = true;
    dial->Turns = 0.5f;
    dial->StartAngle = 0.0f;
    dial->Radius = 0.05f; // hit disc of 625 px around the centre
    struct Case {
        int x, y;
        float expected;
    };
    // The value falls with the angle from the top: (-71, -71) lies 135 degrees round, three
    // quarters of the half turn, which leaves 0.25. The last point is outside the sweep, 90
    // degrees from both ends, and reads as the start.
    const Case cases[] = {{0, 100, 1.0f}, {-100, 0, 0.5f}, {-71, -71, 0.25f}, {100, 0, 1.0f}};
    ui.MoveMouse(0, 100);
    ui.PressMouse();
    for (const Case& c : cases) {
        ui.MoveMouse(c.x, c.y);
        ui.Step();
        EXPECT_NEAR(dial->Position, c.expected, 0.01f) << c.x << ", " << c.y;
    }
    ui.ReleaseMouse();
    ui.Step();
}

// One notch is 120 wheel units and moves 0.0012; two notches back give 0.5012 - 0.0024 = 0.4988.
// The reversed direction and keys are set to show that neither turns the wheel round.
TEST_F(RadialFixture, WheelPerNotchForwardAlwaysIncreases) {
    dial->Position = 0.5f;
    dial->Direction = -1.0f;
    dial->ReverseKeys = true;
    dial->ScrollWhenHovered = true;
    ui.mouse.UpdateWheel(120);
    ui.Step();
    EXPECT_NEAR(dial->Position, 0.5012f, 1e-6);
    ui.mouse.UpdateWheel(-240);
    ui.Step();
    EXPECT_NEAR(dial->Position, 0.4988f, 1e-6);
}

TEST_F(RadialFixture, WheelGoesToTheDialOnlyWhenFocused) {
    EXPECT_FALSE(dial->WantsScroll()); // hovered, but neither the setting nor the dial asks for it
    ui.app.settings = std::make_unique<Settings>();
    ui.app.settings->scrollWhenHover = 1;
    EXPECT_TRUE(dial->WantsScroll());
    // The setting stays on, so the refusal that follows comes from the lost hover alone. The held
    // hot key then brings the focus back with the pointer still away.
    ui.MoveMouse(400, 0);
    ui.Step();
    EXPECT_FALSE(dial->WantsScroll());
    dial->HotKey = koKey::kE;
    ui.HoldKey(koKey::kE);
    EXPECT_TRUE(dial->WantsScroll());
}

// State 5 answers with the first title and state 3 with the second; the list is compared in order,
// so each refused call posts exactly one notice.
TEST_F(RadialFixture, RefusedWheelPostsTheNoticeAndChangesNothing) {
    dial->Position = 0.5f;
    dial->InteractionState = 5;
    dial->Scroll(0.12f);
    dial->InteractionState = 3;
    dial->Scroll(0.12f);
    EXPECT_FLOAT_EQ(dial->Position, 0.5f);
    EXPECT_EQ(ui.recorder.NoticeTitles(), (std::vector<std::string>{"NO ACCESS", "GAME PAUSED"}));
}

TEST_F(RadialFixture, ValueTextNamesEndsAndZero) {
    struct Case {
        float min, max, value;
        const char* expected;
    };
    // A number is the value divided by the display scale, with two decimals: 0.0004 / 0.01 gives
    // 0.04%.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, "THROTTLE\nSHUT"}, // the minimum wins over zero
        {0.0f, 1.0f, 1.0f, "THROTTLE\nOPEN"},
        {-1.0f, 1.0f, 0.00004f, "THROTTLE\nNONE"}, // within the zero threshold
        {-1.0f, 1.0f, 0.0004f, "THROTTLE\n0.04%"},
        {0.0f, 1.0f, 0.755f, "THROTTLE\n75.50%"},
    };
    dial->LabelText = "THROTTLE";
    dial->MinText = "SHUT";
    dial->MaxText = "OPEN";
    dial->ZeroText = "NONE";
    for (const Case& c : cases) {
        dial->Min = c.min;
        dial->Max = c.max;
        dial->SetValue(c.value);
        // The limits and texts are plain fields whose assignment triggers nothing, so the label
        // has to be told to rebuild.
        dial->TextDirty = true;
        ui.Step();
        EXPECT_EQ(dial->ValueLabel->Text, c.expected);
    }
}

TEST_F(RadialFixture, TwoStateSnapsToAnEnd) {
    dial->TwoState = true;
    dial->Position = 0.4f;
    ui.HoldKey(koKey::kControl); // 0.5 of the range per second
    ui.HoldKey(koKey::kW);
    // Without snapping, a quarter of a second would add 0.125 and leave the dial at 0.525.
    ui.Step(15);
    EXPECT_FLOAT_EQ(dial->Position, 1.0f);
    EXPECT_FLOAT_EQ(dial->GetValue(), 1.0f);
}

// Outside input never turns into infinities: an empty range maps to 0 and no display scale means no clicks.
TEST_F(RadialFixture, EmptyRangeAndMissingDisplayScale) {
    // Dividing by the empty range would give (3 - 2) / 0, an infinity that a clamp turns into 1;
    // the expected 0 needs a check before the division.
    dial->Min = dial->Max = 2.0f;
    dial->SetValue(3.0f);
    EXPECT_EQ(dial->Position, 0.0f);
    dial->Min = 0.0f;
    dial->DisplayScale = 0.0f;
    // Long past the click interval, so the silence below is due to the missing scale and not to
    // the timer.
    dial->ClickTimer = 1.0f;
    dial->ApplyChange(0.5, false);
    dial->ApplyChange(0.6, false); // reaches the end
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kClick), 0);
    ui.Step();
    EXPECT_EQ(dial->ValueLabel->Text, "\nFULL");
    // Halfway along the range of 0 to 2, so neither end text applies; without a scale the value is
    // printed undivided.
    dial->SetValue(1.0f);
    ui.Step();
    EXPECT_EQ(dial->ValueLabel->Text, "\n1.00%");
}

TEST(SliderClicks, Decisions) {
    using SliderInput::Probe;
    struct Case {
        const char* what;
        // Position and value before (0) and after (1) the change. They differ near an end: the
        // value can already read 1 while the position is at 0.9995, and the end click follows the
        // position.
        float p0, v0, p1, v1, scale;
        // With nearest, steps are rounded instead of floored: 0.0049 and 0.0051 are 0.49 and 0.51
        // steps, which round to 0 and 1 but both floor to 0.
        bool nearest, endClicks, expected;
    };
    const Case cases[] = {
        {"a step boundary crossed", 0.419f, 0.419f, 0.421f, 0.421f, 0.01f, false, true, true},
        {"within one step", 0.411f, 0.411f, 0.419f, 0.419f, 0.01f, false, true, false},
        {"reaching 1 without a new step", 0.9995f, 1.0f, 1.0f, 1.0f, 0.3f, false, true, true},
        {"reaching 0", 0.0005f, 0.0005f, 0.0f, 0.0f, 0.01f, false, true, true},
        {"already at the end", 1.0f, 1.0f, 1.05f, 1.0f, 0.3f, false, true, false},
        {"no end click at precision 0", 0.9995f, 1.0f, 1.0f, 1.0f, 0.3f, true, false, false},
        {"precision 0 rounds: 0.004 and 0.0049 share step 0", 0.004f, 0.004f, 0.0049f, 0.0049f, 0.01f, true, false,
         false},
        {"precision 0 rounds: 0.0049 to 0.0051 changes step", 0.0049f, 0.0049f, 0.0051f, 0.0051f, 0.01f, true, false,
         true},
        {"flooring keeps 0.0049 and 0.0051 together", 0.0049f, 0.0049f, 0.0051f, 0.0051f, 0.01f, false, true, false},
        {"no display scale, no clicks", 0.2f, 0.2f, 0.9f, 0.9f, 0.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SliderInput::StepClickDue(Probe(c.p0, c.v0, c.scale, c.nearest),
                                            Probe(c.p1, c.v1, c.scale, c.nearest), c.endClicks),
                  c.expected);
    }
}

TEST_F(RadialFixture, FastDragClicksOncePerInterval) {
    // Lets the first change click at once; the other four fall in the same frame and stay silent.
    dial->ClickTimer = 1.0f;
    for (int i = 0; i < 5; ++i) {
        dial->ApplyChange(0.05, false); // five steps in one frame
    }
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kClick), 1);
    EXPECT_FLOAT_EQ(ui.recorder.sounds.back().volume, 2.0f);
    ui.Step(2); // 0.033 s later
    dial->ApplyChange(0.05, false);
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kClick), 2);
}

// The track is 250 pixels long and points right, so a pixel is 0.004 of the range at full gain.
// Precision 0 shows whole percents.
struct SliderFixture : ::testing::Test {
    SliderFixture() {
        slider->ScreenSpace = true;
        slider->Min = 0.0f;
        slider->Max = 1.0f;
        slider->DisplayScale = 0.01f;
        slider->Precision = 0;
        slider->TrackDirection = {1.0f, 0.0f, 0.0f, 0.0f};
        slider->SetLabel("PARTICLE EFFECTS");
        slider->SetRect({0.0f, -20.0f, 250.0f, 20.0f}); // screen space: pixels
        slider->Length = 250.0f;
        ui.Step();
    }
    UiHarness ui;
    Slider* slider = ui.Create<Slider>();
};

TEST_F(SliderFixture, DragOvershootsEvenWithShiftThenSnapsBack) {
    ui.HoldKey(koKey::kShift); // the fine gain: 300 px move 0.12 of the range
    ui.MoveMouse(240, 0);
    // Matches the pointer, 240 of 250 pixels. The step after the press fixes where the drag
    // starts, so later moves count from here.
    slider->KnobSpring.target = 0.96;
    ui.PressMouse();
    ui.Step();
    ui.MoveMouse(540, 0);
    ui.Step();
    EXPECT_NEAR(slider->KnobSpring.target, 1.08, 1e-5);
    // Another 260 pixels would add 0.104 and reach 1.184, which the overshoot limit cuts.
    ui.MoveMouse(800, 0);
    ui.Step();
    EXPECT_NEAR(slider->KnobSpring.target, 1.1, 1e-6); // a radial dial would stop at 1.01
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    ui.ReleaseMouse();
    ui.Step(2);
    EXPECT_DOUBLE_EQ(slider->KnobSpring.target, 1.0);
}

TEST_F(SliderFixture, TextWheelAndKeys) {
    EXPECT_EQ(slider->ValueLabel->Text, "PARTICLE EFFECTS = 0%");
    slider->ScrollWhenHovered = true;
    ui.MoveMouse(10, 0);
    ui.mouse.UpdateWheel(120);
    ui.Step();
    // A notch moves a straight slider 0.012, ten times the dial's amount; the text rounds 1.2% to
    // 1%.
    EXPECT_NEAR(slider->KnobSpring.target, 0.012, 1e-6);
    EXPECT_EQ(slider->ValueLabel->Text, "PARTICLE EFFECTS = 1%");
    slider->Gain = 3.0f;
    slider->ReverseKeys = true;
    // With the keys reversed S raises the value. Half a second at 0.1 per second adds 0.05 to
    // 0.012; gain 3 would have added 0.15.
    ui.HoldKey(koKey::kS);
    ui.Step(30);
    EXPECT_NEAR(slider->KnobSpring.target, 0.062, 1e-4);
}

TEST(SliderMapping, LinearLogarithmicAndDegenerate) {
    UiHarness ui;
    Slider* slider = ui.Create<Slider>();
    slider->Min = 1.0f;
    slider->Max = 100.0f;
    EXPECT_FLOAT_EQ(slider->NormalizedFromValue(-5.0f), 0.0f);
    EXPECT_FLOAT_EQ(slider->NormalizedFromValue(500.0f), 1.0f);
    slider->Logarithmic = true;
    // Equal distances on the track are equal ratios, so the middle of 1 to 100 is the square root
    // of their product.
    EXPECT_FLOAT_EQ(slider->ValueFromNormalized(0.5f), 10.0f);
    EXPECT_FLOAT_EQ(slider->NormalizedFromValue(10.0f), 0.5f);
    // NaN fails every comparison and would pass through a clamp unchanged, so it needs its own way
    // to 0.
    EXPECT_FLOAT_EQ(slider->NormalizedFromValue(-1.0f), 0.0f); // NaN from the logarithm
    // Both mappings divide by the width of the range, which is 0 here, in the logarithm as well.
    slider->Min = slider->Max = 5.0f;
    EXPECT_FLOAT_EQ(slider->NormalizedFromValue(7.0f), 0.0f);
    slider->Logarithmic = false;
    EXPECT_FLOAT_EQ(slider->NormalizedFromValue(7.0f), 0.0f);
}

} // namespace
