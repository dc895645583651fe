// Read-outs: the refresh cadence, the R hold, pinning by click and while disabled; gauge markers: their angles,
// the jump without swing, the read-out hints of a locked marker and the drawing of missing and present models.
#include "ui/button.h"
#include "ui/gauge_target.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/text_label.h"
#include "ui_harness.h"

#include "kos_key_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using uitest::UiHarness;

struct ReadoutFixture : ::testing::Test {
    ReadoutFixture() {
        readout->DotRadius = 0.01f; // the pointer rests on the anchor
        ui.Step();
    }
    // Writes a new value every frame for the given frames; returns how often the shown value changed.
    int CountShownChanges(int frames) {
        int changes = 0;
        for (int i = 0; i < frames; ++i) {
            const std::string before = readout->DisplayedValue;
            readout->Value = std::to_string(++counter);
            ui.Step();
            changes += (readout->DisplayedValue != before) ? 1 : 0;
        }
        return changes;
    }
    UiHarness ui;
    Readout* readout = ui.Create<Readout>();
    int counter = 0;
};

TEST_F(ReadoutFixture, RefreshCadence) {
    UiHarness fresh;
    Readout* first = fresh.Create<Readout>();
    first->Value = "12 PSI";
    fresh.Step();
    EXPECT_EQ(first->DisplayedValue, "12 PSI"); // the first Process shows the value

    EXPECT_EQ(CountShownChanges(60), 4); // four times a second
    readout->FastRefreshTime = 1.0f;
    EXPECT_GE(CountShownChanges(60), 58); // every frame for a second
    EXPECT_EQ(CountShownChanges(60), 4);
}

TEST_F(ReadoutFixture, HoldingRFiresOnce) {
    readout->HoldToReset = true;
    ui.HoldKey(koKey::kR);
    ui.Step(36); // 0.6 s
    ui.ReleaseKey(koKey::kR);
    ui.Step(18); // 0.3 s back down
    EXPECT_NEAR(readout->HoldProgress, 0.3f, 0.02f);
    ui.HoldKey(koKey::kR);
    ui.Step(40);
    EXPECT_FALSE(readout->ResetRequested);
    ui.Step(90); // well past completion, still held
    EXPECT_TRUE(readout->ResetRequested);
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kConfirm), 1);

    readout->ResetRequested = false;
    readout->HoldProgress = 0.0f;
    readout->HoldAllowed = false;
    ui.Step(90);
    EXPECT_FALSE(readout->ResetRequested);
    readout->HoldAllowed = true;
    ui.MoveMouse(300, 0); // off the anchor
    ui.Step(90);
    EXPECT_FALSE(readout->ResetRequested);
}

TEST_F(ReadoutFixture, ClickPinsDisabledHidesAndRestores) {
    ui.MoveMouse(300, 0);
    ui.Click();
    EXPECT_FALSE(readout->Pinned);
    ui.MoveMouse(0, 0);
    ui.Click();
    EXPECT_TRUE(readout->Pinned);
    EXPECT_EQ(ui.recorder.CountSounds(UiSoundGroup::kConfirm), 1);
    ui.MoveMouse(300, 0);
    ui.Step(60);
    EXPECT_GT(readout->PinnedVisibility.value, 0.99f);

    readout->Disabled = true;
    ui.Step(60);
    EXPECT_LT(readout->PinnedVisibility.value, 0.001f);
    EXPECT_TRUE(readout->HitButton->Hidden);
    EXPECT_EQ(ui.QueuedDraws(kDefaultDrawLayer), 0); // no leader line
    ui.MoveMouse(0, 0);
    ui.Click();
    EXPECT_TRUE(readout->Pinned); // the hidden anchor takes no click

    readout->Disabled = false;
    ui.Step(60);
    EXPECT_GT(readout->PinnedVisibility.value, 0.99f);
    EXPECT_GE(ui.QueuedDraws(kDefaultDrawLayer), 1);
}

TEST_F(ReadoutFixture, SecondValueAndHintLines) {
    readout->Offset = {-0.01f, 0.0f, 0.0f, 0.0f};
    readout->Value = "1";
    readout->SecondValue = "2";
    readout->TitleLines = 2;
    readout->RefreshNow = true;
    ui.Step(2);
    const float g = readout->TextSize;
    EXPECT_EQ(readout->ValueLabel->LayoutMode, TextLabel::kRightAligned);
    EXPECT_FLOAT_EQ(readout->TitleLabel->transform.position.y, 1.35f * g);
    EXPECT_FLOAT_EQ(readout->ValueLabel->transform.position.y, -1.5f * g);
    EXPECT_EQ(readout->SecondValueLabel->Text, "2");
    EXPECT_EQ(readout->HintLabel->Text, ""); // not resettable
    readout->HoldToReset = true;
    ui.Step();
    EXPECT_EQ(readout->HintLabel->Text, "HOLD [R] TO RESET");
}

struct GaugeFixture : ::testing::Test {
    GaugeFixture() {
        gauge->SetRange(0.0f, 10.0f);
        gauge->SetDisplayScale(1.0f);
        ui.MoveMouse(500, 0);
        ui.Step();
    }
    float MarkerDegrees() const { return static_cast<float>(gauge->MarkerTransform.angleZ * 180.0 / std::numbers::pi); }
    UiHarness ui;
    GaugeTarget* gauge = ui.Create<GaugeTarget>();
};

TEST_F(GaugeFixture, MarkerAnglesAndImmediateValue) {
    struct Case {
        float value;
        float degrees;
    };
    const Case cases[] = {{0.0f, 220.0f}, {5.0f, 90.0f}, {10.0f, -40.0f}, {25.0f, -40.0f}};
    for (const Case& c : cases) {
        gauge->SetValueImmediate(c.value);
        ui.Step(5);
        EXPECT_NEAR(MarkerDegrees(), c.degrees, 1e-3) << c.value;
        EXPECT_EQ(gauge->MarkerControl->KnobSpring.velocity, 0.0) << "no swing";
    }
    gauge->SetValue(0.0f);
    ui.Step(2);
    EXPECT_GT(MarkerDegrees(), -40.0f);
    EXPECT_LT(MarkerDegrees(), 90.0f); // on its way to 220, not there
    EXPECT_FLOAT_EQ(gauge->GetValue(), 0.0f);
}

TEST_F(GaugeFixture, SweepAndEmptyRange) {
    gauge->SetSweep(-130.0 * std::numbers::pi / 180.0, 130.0 * std::numbers::pi / 180.0);
    EXPECT_NEAR(gauge->MarkerControl->StartAngle, -2.268928f, 1e-5);
    EXPECT_NEAR(gauge->MarkerControl->Turns, 0.7222222f, 1e-6);
    gauge->SetValueImmediate(0.0f);
    ui.Step();
    EXPECT_NEAR(MarkerDegrees(), -40.0f, 1e-3); // the reversed sweep turns the other way
    gauge->SetRange(3.0f, 3.0f);
    gauge->SetValueImmediate(9.0f);
    EXPECT_EQ(gauge->MarkerControl->Position, 0.0f);
}

TEST_F(GaugeFixture, LockedMarkerHints) {
    gauge->Resettable = true;
    gauge->SetAccessState(4);
    EXPECT_FALSE(gauge->IsAdjustable());
    const float grab = 0.0214f; // the grab disc at 220 degrees
    ui.MoveMouse(static_cast<int>(std::lround(grab * std::cos(3.8397244f) / UiHarness::kWorldPerPixel)),
                 static_cast<int>(std::lround(grab * std::sin(3.8397244f) / UiHarness::kWorldPerPixel)));
    ui.Step(2);
    EXPECT_EQ(gauge->GaugeReadout->Hint, "MARKER ADJUSTMENT DISABLED");
    EXPECT_FALSE(gauge->GaugeReadout->HoldAllowed);
    gauge->SetAccessState(0);
    ui.Step();
    EXPECT_EQ(gauge->GaugeReadout->Hint, "[LMB] + DRAG TO MOVE MARKER");
    ui.MoveMouse(500, 0);
    ui.Step();
    EXPECT_EQ(gauge->GaugeReadout->Hint, "HOLD [R] TO RESET");
    EXPECT_TRUE(gauge->GaugeReadout->HoldAllowed);
}

TEST_F(GaugeFixture, MissingModelsDrawNothing) {
    ui.Step();
    EXPECT_EQ(ui.QueuedDraws(GaugeTarget::kSpriteLayer), 0);
    gauge->SetSprite("Quad"); // present; "Quad_Outline" is not
    ui.Step();
    EXPECT_EQ(ui.QueuedDraws(GaugeTarget::kSpriteLayer), 1);
}

} // namespace
