// The settings screen against a settings record: the default captions, APPLY, CLEAR and RESET ALL, reopening
// that discards edits, the APPLY highlight, settings changed by hot keys while open, and the hover help.
#include "menu_test_support.h"
#include "ui/settings_screen.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

#include <gtest/gtest.h>

namespace {

using Rig = uitest::SideScreenRig<SettingsScreen>;

// Sets the spring's target and leaves its position alone, so no pointer, press or drag state is
// involved. The value goes in real units (seconds, 0 to 1 volume) and the slider's own mapping
// turns it into the 0 to 1 track.
void SetSlider(Slider* slider, float value) {
    slider->KnobSpring.target = slider->NormalizedFromValue(value);
}

// OnOpen copies the record into the controls and the steps then build the captions, so each text
// checks the stored default and its unit together: 0.2 reads as 200 MS.
TEST(SettingsScreen, DefaultRecordGivesTheDefaultCaptions) {
    Rig rig;
    rig.screen->OnOpen();
    rig.ui.Step(2);
    EXPECT_EQ(rig.screen->LatencySlider->ValueLabel->Text, "LATENCY = 200 MS");
    EXPECT_EQ(rig.screen->ParticleSlider->ValueLabel->Text, "PARTICLE EFFECTS = 50%");
    EXPECT_EQ(rig.screen->VolumeSlider->ValueLabel->Text, "SIMULATION VOLUME = 100%");
    EXPECT_EQ(rig.screen->QualitySlider->ValueLabel->Text, "AUDIO QUALITY = 25%");
    EXPECT_TRUE(rig.screen->VSyncToggle->On);
    EXPECT_TRUE(rig.screen->AutohideToggle->On);
    EXPECT_FALSE(rig.screen->DarkModeToggle->On);
    EXPECT_EQ(rig.screen->ApplyButton->InteractionState, 0) << "nothing to apply";
}

// Two rounds in one session: the first edits are applied, the later ones cleared. CLEAR must
// therefore return to the record as it stands after APPLY, not to the state at opening.
TEST(SettingsScreen, ApplyWritesEveryControlAndClearRevertsAnEdit) {
    Rig rig;
    SettingsScreen* s = rig.screen;
    s->OnOpen();
    s->DarkModeToggle->On = true;
    s->TrackpadToggle->On = true;
    s->VSyncToggle->On = false;
    SetSlider(s->LatencySlider, 0.35f);
    SetSlider(s->VolumeSlider, 0.3f);
    rig.ui.Step();
    EXPECT_EQ(s->ApplyButton->InteractionState, 1) << "an unapplied edit highlights APPLY";
    EXPECT_EQ(rig.record().darkMode, 0) << "edits stay in the controls until APPLY";

    uitest::ClickOn(rig.ui, s->ApplyButton);
    EXPECT_EQ(rig.record().darkMode, 1);
    EXPECT_EQ(rig.record().trackpadMode, 1);
    EXPECT_EQ(rig.record().vSync, 0);
    // The slider holds a normalized position, so 0.35 is mapped there and back before it reaches
    // the record; hence a tolerance instead of equality.
    EXPECT_NEAR(rig.record().latency, 0.35f, 1e-5f);
    EXPECT_NEAR(rig.record().simulationVolume, 0.3f, 1e-5f);
    rig.ui.Step();
    EXPECT_EQ(s->ApplyButton->InteractionState, 0);

    s->RadialControlsToggle->On = true;
    SetSlider(s->ParticleSlider, 1.0f);
    uitest::ClickOn(rig.ui, s->ClearButton);
    EXPECT_FALSE(s->RadialControlsToggle->On);
    // The particle slider was not edited before APPLY, so the record still holds its default of
    // one half.
    EXPECT_FLOAT_EQ(s->ParticleSlider->GetValue(), 0.5f);
    // Position equal to target means the spring has no way left to travel.
    EXPECT_DOUBLE_EQ(s->ParticleSlider->KnobSpring.position, s->ParticleSlider->KnobSpring.target)
        << "a reverted slider jumps";
    EXPECT_EQ(rig.record().radialControls, 0);
}

// Each field starts away from its default, so a reset that skipped one would show. The volume
// starts at 0.3 where the default is 1, which tells keeping it apart from resetting it.
TEST(SettingsScreen, ResetAllRestoresDefaultsButKeepsTheVolume) {
    Rig rig;
    // A reference to the rig's record, so the checks after the click read what the screen wrote.
    Settings& record = rig.record();
    record.simulationVolume = 0.3f;
    record.darkMode = 1;
    record.latency = 0.45f;
    record.reverseValves = 1;
    rig.screen->OnOpen();
    rig.ui.Step();
    uitest::ClickOn(rig.ui, rig.screen->ResetAllButton);
    EXPECT_EQ(record.darkMode, 0);
    EXPECT_EQ(record.reverseValves, 0);
    EXPECT_FLOAT_EQ(record.latency, 0.2f);
    EXPECT_FLOAT_EQ(record.simulationVolume, 0.3f);
    EXPECT_FALSE(rig.screen->DarkModeToggle->On);
    EXPECT_FLOAT_EQ(rig.screen->LatencySlider->GetValue(), 0.2f);
    EXPECT_NEAR(rig.screen->VolumeSlider->GetValue(), 0.3f, 1e-6f);
    rig.ui.Step();
    EXPECT_EQ(rig.screen->ApplyButton->InteractionState, 0);
}

TEST(SettingsScreen, ReopeningDiscardsUnappliedEdits) {
    Rig rig;
    SettingsScreen* s = rig.screen;
    s->OnOpen();
    uitest::ClickOn(rig.ui, s->DarkModeToggle);
    EXPECT_TRUE(s->DarkModeToggle->On);
    // The test plays the part of the menu: it drops the flag, lets half a second of frames pass,
    // then raises it and calls OnOpen, which reloads the controls from the record.
    s->IsOpen = false;
    rig.ui.Step(30);
    s->IsOpen = true;
    s->OnOpen();
    rig.ui.Step();
    EXPECT_FALSE(s->DarkModeToggle->On);
    EXPECT_EQ(rig.record().darkMode, 0);
    EXPECT_EQ(s->ApplyButton->InteractionState, 0);
}

// The record is written directly, as a hot key would do it. The screen has to take over just the
// fields that changed: reloading every control here would lose the pending dark mode edit.
TEST(SettingsScreen, HotKeyChangesFollowWithoutLosingOtherEdits) {
    Rig rig;
    SettingsScreen* s = rig.screen;
    s->OnOpen();
    s->DarkModeToggle->On = true;
    rig.record().fullscreen = 1;       // F pressed
    rig.record().autohideControls = 0; // E pressed
    rig.ui.Step();
    EXPECT_TRUE(s->FullscreenToggle->On);
    EXPECT_FALSE(s->AutohideToggle->On);
    EXPECT_TRUE(s->DarkModeToggle->On) << "the pending edit stays pending";
    EXPECT_EQ(rig.record().darkMode, 0);
}

TEST(SettingsScreen, ApplyWinsOverClearInTheSameFrame) {
    Rig rig;
    SettingsScreen* s = rig.screen;
    s->OnOpen();
    s->DarkModeToggle->On = true;
    // One pointer cannot click two buttons in a frame, so both flags are set by hand. If CLEAR ran
    // first, the toggle would be off again and the record would keep 0.
    s->ApplyButton->HitButton->Clicked = true;
    s->ClearButton->HitButton->Clicked = true;
    rig.ui.Step();
    EXPECT_EQ(rig.record().darkMode, 1);
    EXPECT_TRUE(s->DarkModeToggle->On);
}

TEST(SettingsScreen, HoverHelpFadesOutWithoutClearingTheText) {
    Rig rig;
    SettingsScreen* s = rig.screen;
    uitest::PointAt(rig.ui, s->LatencySlider->HitButton);
    rig.ui.Step(20);
    const std::string latencyHelp = s->HelpText;
    // A search limited to position 0 works as a starts-with test: it returns 0 on a match and npos
    // otherwise.
    EXPECT_EQ(latencyHelp.rfind("Greater latency", 0), 0u);
    EXPECT_GT(s->HelpFade.value, 0.9f);
    // Two pixels inside the corner of the screen, away from the controls.
    rig.ui.MoveMouse(-uitest::UiHarness::kScreenWidth / 2 + 2, -uitest::UiHarness::kScreenHeight / 2 + 2);
    rig.ui.Step(40);
    // The text has to outlive the hover, or the fade would run on an empty label.
    EXPECT_EQ(s->HelpText, latencyHelp);
    EXPECT_LT(s->HelpFade.value, 0.01f);
}

} // namespace
