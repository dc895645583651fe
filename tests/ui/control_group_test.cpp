// Control groups: the title strip, compact mode and the buttons, and clicks on disabled or hidden buttons.
#include "ui/control_group.h"
#include "ui_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives a titled group of buttons through simulated mouse clicks and checks its layout, click
// reports and compact mode. The constructor gives the group a rectangle 0.1 wide and 0.06 high,
// parks the pointer away from the buttons, runs frames so that they get their places, and clears
// the recorder last so that set-up sounds are not counted. Clicks then go through ClickReports,
// which aims with PointAtButton and asks the group during the release frame. Changes to flags such
// as Hidden or Compact need a frame before their effects are checked.
struct ControlGroupFixture : ::testing::Test {
    ControlGroupFixture() {
        group = ui.Create<ControlGroup>();
        group->Rect = {-0.05f, -0.03f, 0.05f, 0.03f};
        group->SetTitle("BOILER");
        ui.MoveMouse(-500, 0);
        ui.Step(2);
        ui.recorder.Clear();
    }
    // Puts the pointer on the centre of a group button.
    void PointAtButton(int32_t index) {
        // Needs the group to have been laid out already, as the aim comes from the button's
        // current position. Rounding to whole pixels moves the aim by at most half a pixel per
        // axis.
        const koMath::Vector p = group->GroupButtons[index]->transform.position;
        ui.MoveMouse(static_cast<int>(std::lround(p.x / uitest::UiHarness::kWorldPerPixel)),
                     static_cast<int>(std::lround(p.y / uitest::UiHarness::kWorldPerPixel)));
    }
    // Clicks a button and reports whether the group saw a click of index in the release frame.
    bool ClickReports(int32_t pressed, int32_t index) {
        PointAtButton(pressed);
        ui.Step();
        ui.PressMouse();
        ui.Step();
        ui.ReleaseMouse();
        bool reported = false;
        ui.StepWith([&] { reported = group->WasButtonClicked(index); });
        return reported;
    }
    uitest::UiHarness ui;
    ControlGroup* group = nullptr;
};

TEST_F(ControlGroupFixture, ResetButtonSitsAtTheRightOfTheTitleStrip) {
    const LabelButton* reset = group->GroupButtons[0];
    EXPECT_EQ(reset->Caption, "RESET");
    EXPECT_TRUE(group->GroupButtons[1]->Hidden);
    EXPECT_NEAR(reset->Width, 0.0125f, 1e-6f);
    // Compares the right edge, not the centre: it lies 0.0025 inside the group's edge at 0.0475.
    // The title is set in by the same amount on the left.
    EXPECT_NEAR(reset->transform.position.x + reset->Width / 2, 0.05f - 0.0025f, 1e-6f);
    // The strip is 0.0075 high, so its centre lies 0.00375 below the top, at 0.02625.
    EXPECT_NEAR(reset->transform.position.y, 0.03f - 0.0075f / 2, 1e-4f);
    EXPECT_FLOAT_EQ(reset->FrameThickness, uitest::UiHarness::kWorldPerPixel);
    EXPECT_NEAR(group->TitleLabel->transform.position.x, -0.05f + 0.0025f, 1e-6f);
}

TEST_F(ControlGroupFixture, TitleStripKeepsItsHeightUnderAShortRect) {
    // No frame is run: the strip is worked out from Rect at the time of the call. Its height is
    // measured down from the top edge, giving 0.005 - 0.0075 = -0.0025.
    group->Rect = {0.0f, 0.0f, 0.1f, 0.005f};
    const Bounds strip = group->GetTitleStrip();
    EXPECT_FLOAT_EQ(strip.y1, 0.005f);
    EXPECT_FLOAT_EQ(strip.y0, 0.005f - 0.0075f) << "reaches below the rectangle";
}

TEST_F(ControlGroupFixture, ClickOnDisabledResetIsNotReportedButStillSounds) {
    EXPECT_TRUE(ClickReports(0, 0));
    group->GroupButtons[0]->Disabled = true;
    ui.Step(30);
    // Removes the sounds of the accepted click, so the count below belongs to the disabled one.
    ui.recorder.Clear();
    EXPECT_FALSE(ClickReports(0, 0));
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kDisabled), 1);
    EXPECT_FALSE(group->WasButtonClicked(2));
    EXPECT_FALSE(group->WasButtonClicked(-1));
}

TEST_F(ControlGroupFixture, HiddenSecondButtonCannotBeClickedUntilShown) {
    group->GroupButtons[1]->Caption = "CLEAN";
    EXPECT_FALSE(ClickReports(1, 1));
    group->GroupButtons[1]->Hidden = false;
    // Gives the newly shown button a frame before the pointer is aimed at it.
    ui.Step();
    EXPECT_TRUE(ClickReports(1, 1));
    EXPECT_FALSE(group->WasButtonClicked(0));
}

TEST_F(ControlGroupFixture, CompactShowsTheOutlineOnly) {
    const int32_t framed = ui.QueuedDraws(10);
    EXPECT_EQ(framed, 1);
    group->Compact = true;
    ui.Step();
    EXPECT_TRUE(group->TitleLabel->Hidden);
    EXPECT_TRUE(group->GroupButtons[0]->Hidden);
    EXPECT_EQ(ui.QueuedDraws(10), 1);
    group->Compact = false;
    ui.Step();
    EXPECT_FALSE(group->TitleLabel->Hidden) << "the title comes back";
    EXPECT_TRUE(group->GroupButtons[0]->Hidden) << "the buttons are the owner's to show";
}

} // namespace
