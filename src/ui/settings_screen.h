// The settings side screen: nine toggles and four sliders over the application's Settings record, a help text
// for the hovered control, and APPLY, CLEAR and RESET ALL. The controls are a working copy: the record changes
// only on APPLY or RESET ALL, and every opening discards unapplied edits. Main thread only.
#pragma once

#include "graphics/smoothed_value.h"
#include "ui/bounds.h"
#include "ui/side_screen.h"

#include <array>
#include <cstdint>

class LabelButton;
class Slider;
class TextLabel;
class Toggle;
struct Settings;

class SettingsScreen : public SideScreen {
public:
    static constexpr int32_t kToggleCount = 9;
    static constexpr int32_t kSliderCount = 4;

    SettingsScreen();

    void OnInitialize() override;
    void Process(float dt) override; // buttons, hover help and the settings the hot keys change
    void Update(float dt) override;
    void Render() override;
    void OnOpen() override { Revert(); }

    // Controls into the record.
    void Apply();
    // Record into the controls: toggles animate, sliders jump.
    void Revert();
    // Every control shows what the record holds.
    bool MatchesRecord();

    SmoothedValue HelpFade; // 1 while a control is hovered
    Bounds HelpRect;
    bool AnyHovered = false;
    const char* HelpText = ""; // of the last hovered control
    LabelButton* ApplyButton = nullptr;
    LabelButton* ClearButton = nullptr;
    LabelButton* ResetAllButton = nullptr;
    Toggle* FullscreenToggle = nullptr;
    Toggle* DarkModeToggle = nullptr;
    Toggle* AutohideToggle = nullptr;
    Toggle* ReverseValvesToggle = nullptr;
    Toggle* RadialControlsToggle = nullptr;
    Toggle* VSyncToggle = nullptr;
    Toggle* ZoomToCursorToggle = nullptr;
    Toggle* ScrollWhenHoverToggle = nullptr;
    Toggle* TrackpadToggle = nullptr;
    Slider* LatencySlider = nullptr;
    Slider* ParticleSlider = nullptr;
    Slider* VolumeSlider = nullptr;
    Slider* QualitySlider = nullptr;
    TextLabel* HelpLabel = nullptr;
    bool LastFullscreen = false; // the record's fullscreen as this screen last saw it
    bool LastAutohide = false;

private:
    struct ToggleBinding {
        Toggle* toggle;
        uint8_t* setting;
    };
    struct SliderBinding {
        Slider* slider;
        float* setting;
    };
    // Each control with the setting it edits, in the record's order of Apply.
    std::array<ToggleBinding, kToggleCount> ToggleBindings();
    std::array<SliderBinding, kSliderCount> SliderBindings();
    Settings& Record() const;
};
