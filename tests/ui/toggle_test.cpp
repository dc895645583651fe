// Toggles: flipping on a click over them, a disabled toggle's shake and silent flip, the indicator layout,
// snapping the animation and muted hover sounds.
#include "ui/toggle.h"
#include "ui_harness.h"

#include <gtest/gtest.h>

namespace {

struct ToggleFixture : ::testing::Test {
    // The harness starts with the pointer at the screen centre, right over the toggle, so it is
    // moved away before the first frame. At 0.0001 units per pixel the control spans 200 px either
    // side of the centre, and 500 px is well outside. Clearing the recorder lets each test count
    // sounds from zero.
    ToggleFixture() {
        holder = ui.Create<GameObject>();
        toggle = holder->AddChild<Toggle>();
        toggle->FitToRect({-0.02f, -0.002f, 0.02f, 0.002f}, 0.0f, 0.0f, 1.0f);
        toggle->SetLabel("MORTALITY");
        ui.MoveMouse(500, 0);
        ui.Step();
        ui.recorder.Clear();
    }
    uitest::UiHarness ui;
    GameObject* holder = nullptr;
    Toggle* toggle = nullptr;
};

TEST_F(ToggleFixture, ClickOverItFlipsAndAPressOutsideDoesNothing) {
    ui.Click(); // pointer off the control
    EXPECT_FALSE(toggle->On);
    ui.MoveMouse(0, 0);
    ui.PressMouse();
    ui.Step();
    EXPECT_FALSE(toggle->On) << "flips on the release, not the press";
    ui.MoveMouse(500, 0);
    ui.ReleaseMouse();
    ui.Step();
    EXPECT_FALSE(toggle->On) << "released off the control";
    ui.MoveMouse(0, 0);
    ui.Click();
    EXPECT_TRUE(toggle->On);
    ui.Click();
    EXPECT_FALSE(toggle->On);
    // One press sound for the press that was dragged off and one for each of the two clicks over
    // the control; the first click, beside it, adds none.
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kPress), 3);
    // Hover is chosen only while nothing is captured, so the drag off the control never left it.
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kHover), 1);
}

TEST_F(ToggleFixture, DisabledToggleShakesSilentlyAndStillFlips) {
    toggle->Disabled = true;
    ui.MoveMouse(0, 0);
    ui.PressMouse();
    ui.Step();
    // Read before the release frame, which would step the shake spring again and change its
    // velocity.
    const double kicked = toggle->Shake.velocity;
    ui.ReleaseMouse();
    ui.Step();
    EXPECT_TRUE(toggle->On);
    EXPECT_GT(kicked, 20.0 * toggle->TextSize) << "two kicks in the press frame";
    // The list must be wholly empty, so this covers the hover sound as well as the press sound.
    EXPECT_TRUE(ui.recorder.sounds.empty());
}

TEST_F(ToggleFixture, MutedParentSilencesTheHoverSound) {
    // Set on the parent, not the toggle: the mute has to reach the child, and it takes away only
    // the hover sound, while the press is still heard.
    holder->Silent = true;
    ui.MoveMouse(0, 0);
    ui.Click();
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kHover), 0);
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kPress), 1);
}

// The control is centred on its origin, so its left edge is at -0.01. The framed indicator is
// inset by a quarter of the height, 0.001, and is half the height wide, 0.002. The caption starts
// one full height in, at -0.01 + 0.004 = -0.006, and runs to the right edge. Without the frame the
// inset goes, and the caption moves left by the same 0.001.
TEST(Toggle, IndicatorLayout) {
    uitest::UiHarness ui;
    auto* toggle = ui.Create<Toggle>();
    toggle->Width = 0.02f;
    toggle->Height = 0.004f;
    toggle->FrameThickness = 0.0001f;
    Toggle::Layout framed = toggle->GetLayout();
    EXPECT_NEAR(framed.indicator.x0, -0.01f + 0.001f, 1e-7f);
    EXPECT_NEAR(framed.indicator.Width(), 0.002f, 1e-7f);
    EXPECT_NEAR(framed.indicator.Height(), 0.002f, 1e-7f);
    EXPECT_NEAR(framed.caption.x0, -0.006f, 1e-7f);
    EXPECT_NEAR(framed.caption.x1, 0.01f, 1e-7f);
    toggle->DrawFrame = false;
    Toggle::Layout bare = toggle->GetLayout();
    EXPECT_NEAR(bare.indicator.x0, -0.01f, 1e-7f) << "against the left edge without an outline";
    EXPECT_NEAR(bare.caption.x0, framed.caption.x0 - 0.001f, 1e-7f);
}

TEST(Toggle, SnapAnimationShowsTheNewStateInTheSameFrame) {
    uitest::UiHarness ui;
    auto* toggle = ui.Create<Toggle>();
    ui.Step();
    toggle->On = true;
    toggle->SnapAnimation();
    // Checked before any frame runs, so the value comes from the snap itself; the check after the
    // next Step shows that the update does not pull it back.
    EXPECT_FLOAT_EQ(toggle->OnAmount.value, 1.0f);
    ui.Step();
    EXPECT_FLOAT_EQ(toggle->OnAmount.value, 1.0f);
    toggle->On = false;
    // One frame is 1/60 s, about a sixth of the fade time, so the value has to be still well above
    // one half.
    ui.Step();
    EXPECT_GT(toggle->OnAmount.value, 0.5f) << "without the snap it fades over about 0.1 s";
}

} // namespace
