// Label buttons: sounds of press, hover and a disabled press, the shake, muted hover sounds and fitting.
#include "ui/label_button.h"
#include "ui_harness.h"

#include <gtest/gtest.h>

namespace {

// Checks the sounds, shake, caption size and fitting of a label button by moving the pointer over
// it and pressing. The button hangs under a holder object so that tests can change a parent's
// Opacity or Silent and see the effect on the child's sounds. The constructor sizes the button,
// runs a frame with the pointer elsewhere and then clears the recorder, so sounds recorded later
// come from the test's own actions.
struct LabelButtonFixture : ::testing::Test {
    LabelButtonFixture() {
        holder = ui.Create<GameObject>();
        button = holder->AddChild<LabelButton>();
        button->FitToRect({-0.01f, -0.002f, 0.01f, 0.002f}, 0.0f, 0.0f, 1.0f);
        button->Caption = "OK";
        button->ClickSound = UiSoundGroup::kConfirm;
        ui.MoveMouse(500, 0); // away from the button while it takes its size
        ui.Step();
        ui.recorder.Clear();
    }
    // The frame between moving and clicking lets the hover register by itself, so its sound is
    // recorded ahead of the click's.
    void HoverAndClick() {
        ui.MoveMouse(0, 0);
        ui.Step();
        ui.Click();
        ui.Step(30);
    }
    uitest::UiHarness ui;
    GameObject* holder = nullptr;
    LabelButton* button = nullptr;
};

TEST_F(LabelButtonFixture, HoverThenPressPlaysHoverAndClickSounds) {
    // The parent's opacity scales the volume: at 0.5 the click plays at half volume.
    holder->Opacity = 0.5f;
    HoverAndClick();
    ASSERT_EQ(ui.recorder.sounds.size(), 2u);
    EXPECT_EQ(ui.recorder.sounds[0].group, UiSoundGroup::kHover);
    EXPECT_EQ(ui.recorder.sounds[1].group, UiSoundGroup::kConfirm) << "the click sound belongs to the press";
    EXPECT_FLOAT_EQ(ui.recorder.sounds[1].volume, 0.5f);
    EXPECT_TRUE(button->HitButton->ClickLatched);
    EXPECT_EQ(button->CaptionLabel->Text, "OK");
}

TEST_F(LabelButtonFixture, DisabledPressPlaysTheDisabledSoundAndShakesWithoutHoverSound) {
    button->Disabled = true;
    ui.MoveMouse(0, 0);
    ui.Step();
    ui.PressMouse();
    // Records the largest offset during the shake, as a single sample could fall on a moment when
    // the caption passes through rest.
    double peak = 0.0;
    for (int frame = 0; frame < 20; ++frame) {
        ui.Step();
        peak = std::max(peak, button->Shake.position);
    }
    EXPECT_GT(peak, 0.0) << "the caption shook";
    // Judged relative to the peak, so the check holds whatever the strength of the shake.
    EXPECT_NEAR(button->Shake.position, 0.0, 0.2 * peak) << "and settles back";
    // Exactly one, although the mouse stays down for 20 frames: the sound belongs to the press,
    // not to being held.
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kDisabled), 1);
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kConfirm), 0);
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kHover), 0);
    ui.ReleaseMouse();
    bool clicked = false;
    ui.StepWith([&] { clicked = button->HitButton->Clicked; });
    EXPECT_TRUE(clicked) << "owners that must ignore a disabled click test Disabled themselves";
}

TEST_F(LabelButtonFixture, MutedParentSilencesOnlyTheHoverSound) {
    // Silent on the parent mutes the hover sound alone; the click sound still plays.
    holder->Silent = true;
    HoverAndClick();
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kHover), 0);
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kConfirm), 1);
}

TEST_F(LabelButtonFixture, CaptionShrinksWhilePressed) {
    ui.MoveMouse(0, 0);
    ui.Step(30);
    // Hovering enlarges the caption to 1.1 times TextSize, and pressing brings it back to 1.0. The
    // size changes over several frames, so each state gets time to settle before it is measured.
    EXPECT_NEAR(button->CaptionLabel->TextHeight, 1.1f * button->TextSize, 1e-6f);
    ui.PressMouse();
    ui.Step(60);
    EXPECT_NEAR(button->CaptionLabel->TextHeight, button->TextSize, 1e-6f);
    EXPECT_NEAR(button->CaptionLabel->transform.position.y, -button->TextSize / 2, 1e-6f);
}

TEST(LabelButton, FitToRectWithAMinimumWidth) {
    uitest::UiHarness ui;
    auto* button = ui.Create<LabelButton>();
    // The rectangle is 0.01 wide, below the minimum of 0.02, so the button is widened about the
    // rectangle's centre and reaches from -0.005 to 0.015. The text size follows the height: 0.35
    // × 0.004 = 0.0014.
    button->FitToRect({0.0f, 0.0f, 0.01f, 0.004f}, 0.02f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(button->Width, 0.02f);
    EXPECT_FLOAT_EQ(button->Height, 0.004f);
    EXPECT_FLOAT_EQ(button->TextSize, 0.0014f);
    EXPECT_FLOAT_EQ(button->transform.position.x, 0.005f);
    EXPECT_FLOAT_EQ(button->transform.position.y, 0.002f);
}

} // namespace
