// Settings side screen: the controls, their help texts, the three buttons and the layout.
//
// Sections: controls | record | frame | layout
#include "ui/settings_screen.h"

#include "app/game_application.h"
#include "app/settings.h"
#include "ui/grid_layout.h"
#include "ui/label_button.h"
#include "ui/menu_layout.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

#include <algorithm>
#include <cmath>

namespace {

struct SliderSpec {
    const char* caption;
    float min;
    float max;
    float displayScale;
    const char* unit;
    uint64_t tickCount;
};
// LATENCY is in seconds and shown in ms, one tick per 50 ms; the others are fractions shown in percent.
constexpr SliderSpec kSliders[SettingsScreen::kSliderCount] = {
    {"LATENCY", 0.05f, 0.5f, 0.001f, " MS", 9},
    {"PARTICLE EFFECTS", 0.0f, 1.0f, 0.01f, "%", 10},
    {"SIMULATION VOLUME", 0.0f, 1.0f, 0.01f, "%", 10},
    {"AUDIO QUALITY", 0.0f, 1.0f, 0.01f, "%", 10},
};
// Paired by index with the toggle array in OnInitialize; changing one order without the other puts
// captions on the wrong toggles. ToggleBindings may use a different order because it pairs by
// pointer.
constexpr const char* kToggleCaptions[SettingsScreen::kToggleCount] = {
    "FULLSCREEN",     "DARK MODE",         "V-SYNC",       "AUTOHIDE CONTROLS", "REVERSE VALVES", "RADIAL CONTROLS",
    "ZOOM TO CURSOR", "SCROLL WHEN HOVER", "TRACKPAD MODE"};

// A setting turned into a knob position and back can lose a few float bits, so an exact comparison
// could report a change right after Revert.
constexpr float kSliderMatchTolerance = 1e-5f;

} // namespace

SettingsScreen::SettingsScreen() : SideScreen(true) {
    HelpFade.Init(0.0f, 0.5f, -FLT_MAX, FLT_MAX);
}

// ---- Controls ----

void SettingsScreen::OnInitialize() {
    InitializeScreen("SETTINGS");
    // Replaces the constructor's 0.5 with a shorter time constant. The wide limits do no clamping,
    // which is fine because Process feeds the fade just 0 or 1.
    HelpFade.Init(0.0f, 0.05f, -FLT_MAX, FLT_MAX);
    // Addresses of the members, so that one loop can create the toggles and store each in its own
    // field. Everything below that uses these fields, the bindings included, depends on this
    // having run.
    Toggle** toggles[kToggleCount] = {&FullscreenToggle,   &DarkModeToggle,        &VSyncToggle,
                                      &AutohideToggle,     &ReverseValvesToggle,   &RadialControlsToggle,
                                      &ZoomToCursorToggle, &ScrollWhenHoverToggle, &TrackpadToggle};
    for (int32_t i = 0; i < kToggleCount; ++i) {
        Toggle* toggle = AddChild<Toggle>();
        toggle->SetLabel(kToggleCaptions[i]);
        toggle->FrameThickness = 1.0f;
        *toggles[i] = toggle;
    }
    LabelButton** buttons[3] = {&ApplyButton, &ClearButton, &ResetAllButton};
    const char* captions[3] = {"APPLY", "CLEAR", "RESET ALL"};
    for (int32_t i = 0; i < 3; ++i) {
        LabelButton* button = AddChild<LabelButton>();
        button->Caption = captions[i];
        button->FrameThickness = 1.0f;
        *buttons[i] = button;
    }
    Slider** sliders[kSliderCount] = {&LatencySlider, &ParticleSlider, &VolumeSlider, &QualitySlider};
    for (int32_t i = 0; i < kSliderCount; ++i) {
        const SliderSpec& spec = kSliders[i];
        Slider* slider = AddChild<Slider>();
        slider->TrackDirection = {1.0f, 0.0f, 0.0f, 0.0f};
        slider->TickExponent = 0.0f;
        slider->TrackExtension = 0.0f;
        slider->LineThickness = 1.0f;
        slider->CustomColor = {1.0f, 1.0f, 1.0f, 1.0f};
        slider->CustomColorWeight = 1.0f;
        slider->TickLengthFactor = 0.1f;
        slider->ValueTextHeight = 12.0f;
        slider->LabelFollowsKnob = false;
        slider->Precision = 0;
        slider->Min = spec.min;
        slider->Max = spec.max;
        slider->DisplayScale = spec.displayScale;
        slider->Unit = spec.unit;
        slider->SetLabel(spec.caption);
        slider->TickCount = spec.tickCount;
        *sliders[i] = slider;
    }
    HelpLabel = AddChild<TextLabel>();
    HelpLabel->LineSpacing = 1.9f;
    HelpLabel->LayoutMode = TextLabel::kJustified;
    HelpLabel->WordWrap = true;
    // Starts the two remembered values from the record, so the first Process does not mistake the
    // existing settings for a change.
    LastAutohide = Record().autohideControls != 0;
    LastFullscreen = Record().fullscreen != 0;
}

// ---- Record ----

Settings& SettingsScreen::Record() const {
    // This is the application's live record, not a copy: whatever is written through it is at once
    // what the rest of the program reads.
    return *app->settings;
}

// The one pairing of toggles with settings that Apply, Revert and MatchesRecord share, so a new
// toggle added here is covered by all three. The pointers lead into the live record and to the
// widgets made in OnInitialize.
std::array<SettingsScreen::ToggleBinding, SettingsScreen::kToggleCount> SettingsScreen::ToggleBindings() {
    Settings& s = Record();
    return {{{FullscreenToggle, &s.fullscreen},
             {DarkModeToggle, &s.darkMode},
             {AutohideToggle, &s.autohideControls},
             {ReverseValvesToggle, &s.reverseValves},
             {RadialControlsToggle, &s.radialControls},
             {VSyncToggle, &s.vSync},
             {ZoomToCursorToggle, &s.zoomToCursor},
             {ScrollWhenHoverToggle, &s.scrollWhenHover},
             {TrackpadToggle, &s.trackpadMode}}};
}

// Used by Revert and MatchesRecord. Apply writes the sliders one by one instead, since their
// limits differ, so a new slider needs a line there as well.
std::array<SettingsScreen::SliderBinding, SettingsScreen::kSliderCount> SettingsScreen::SliderBindings() {
    Settings& s = Record();
    return {{{LatencySlider, &s.latency},
             {ParticleSlider, &s.particleEffects},
             {VolumeSlider, &s.simulationVolume},
             {QualitySlider, &s.audioQuality}}};
}

// Copies the controls into the record, after which MatchesRecord can find them equal and the Apply
// button goes back to state 0.
void SettingsScreen::Apply() {
    for (const ToggleBinding& binding : ToggleBindings()) {
        *binding.setting = binding.toggle->On ? 1 : 0;
    }
    Settings& s = Record();
    // The limits guard the record itself and need not equal the slider's range: latency may be as
    // low as 0.01 here while the slider starts at 0.05.
    s.latency = std::clamp(LatencySlider->GetValue(), 0.01f, 0.5f);
    s.particleEffects = std::clamp(ParticleSlider->GetValue(), 0.0f, 1.0f);
    s.simulationVolume = std::clamp(VolumeSlider->GetValue(), 0.0f, 1.0f);
    s.audioQuality = std::clamp(QualitySlider->GetValue(), 0.0f, 1.0f);
    // Remembered here so that Process does not take this write for a change made by a key.
    LastAutohide = s.autohideControls != 0;
    LastFullscreen = s.fullscreen != 0;
}

// The opposite of Apply: loads the record into the controls and drops pending edits. The record
// stays untouched.
void SettingsScreen::Revert() {
    for (const ToggleBinding& binding : ToggleBindings()) {
        binding.toggle->On = *binding.setting != 0;
    }
    for (const SliderBinding& binding : SliderBindings()) {
        const double position = binding.slider->NormalizedFromValue(*binding.setting);
        // Target, position and velocity are set together so the knob rests at its new place at
        // once. With the target alone it would still have to travel there.
        binding.slider->KnobSpring.target = position;
        binding.slider->KnobSpring.position = position;
        binding.slider->KnobSpring.velocity = 0.0;
    }
}

bool SettingsScreen::MatchesRecord() {
    for (const ToggleBinding& binding : ToggleBindings()) {
        if (binding.toggle->On != (*binding.setting != 0)) {
            return false;
        }
    }
    for (const SliderBinding& binding : SliderBindings()) {
        const Slider* slider = binding.slider;
        // Reads where the knob is heading, not where it is now, so a knob still settling does not
        // count as a pending edit.
        const float shown = slider->ValueFromNormalized(static_cast<float>(slider->KnobSpring.target));
        // Written as a negated comparison so that NaN, for which every comparison is false, counts
        // as a difference.
        if (!(std::fabs(shown - *binding.setting) <= kSliderMatchTolerance)) {
            return false;
        }
    }
    return true;
}

// ---- Frame ----

void SettingsScreen::Process(float dt) {
    // The buttons are checked in a chain, so at most one of the actions runs per call.
    if (IsClicked(*ApplyButton)) {
        Apply();
    } else if (IsClicked(*ClearButton)) {
        Revert();
    } else if (IsClicked(*ResetAllButton)) {
        // The record has to be reset before Revert copies it into the controls, or they would show
        // the old values. Unlike the other controls' edits, this takes effect without Apply.
        Record().ResetToDefaults();
        Revert();
    }

    // Each control with its help text. The search below stops at the first match, so the order
    // matters only if two controls count as hovered at the same time.
    const struct {
        const GameObject* control;
        const char* text;
    } help[] = {
        {FullscreenToggle, "Switches between windowed and fullscreen borderless modes. This can also be done using "
                           "the [F] key. Use fullscreen mode for best performance."},
        {DarkModeToggle, "Switches between the dark and light visual theme."},
        {VSyncToggle, "V-sync (vertical synchronization) synchronizes the output of the game to the monitor's "
                      "refresh rate, which reduces screen-tearing and GPU usage. NOTE: the GPU V-sync setting must "
                      "also be set for this to take effect."},
        {AutohideToggle, "Toggles whether controls are hidden automatically when the mouse is not hovering over "
                         "them. You can also toggle this with the [E] key."},
        {ReverseValvesToggle, "Toggles whether valves open with counterclockwise or clockwise rotation. Real valves "
                              "almost always open with counterclockwise rotation and this is the default setting."},
        {RadialControlsToggle, "A new experimental control-style which allows the player to adjust valves radially."},
        {LatencySlider, "Greater latency gives more stable audio output but will add some delay to the signal. "
                        "Faster CPUs tolerate lower latencies. If running the game on a slower PC or in the "
                        "background with many other tasks, keep this value above 150 ms or as high as possible."},
        {ParticleSlider, "Sets the particle system quality setting. Higher settings will give a higher quality steam "
                         "cloud effect but may reduce framerates on laptops or PCs with less powerful GPUs."},
        {ApplyButton, "Applies settings immediately."},
        {ClearButton, "Reverts settings menu to currently applied settings."},
        {ResetAllButton, "Reverts all settings to default and applies immediately."},
        {VolumeSlider, "Sets the application's master audio output volume."},
        {QualitySlider, "Higher values result in greater CPU usage. High values exceeding the host machine's CPU "
                        "capabilities will result in audio artifacts. TECHNICAL NOTE: this value adjusts the length "
                        "of the impulse response tail. Lower settings yield a 'drier' signal with less "
                        "environmental reverb."},
        {ZoomToCursorToggle, "Zoom to the cursor position instead of zooming to the center of the screen"},
        {ScrollWhenHoverToggle, "Allows controls to be adjusted with the mouse scroll wheel when the mouse is "
                                "hovering over the control."},
        {TrackpadToggle, "Changes panning to [ALT] + [LMB] and reset view to [RMB] OR [MMB]. This may improve "
                         "usability on laptops and other trackpad devices."},
    };
    // HelpText is deliberately left alone when nothing is hovered: the last text has to stay in
    // place while HelpFade takes it out of view.
    AnyHovered = false;
    for (const auto& entry : help) {
        if (entry.control->ContainsHoveredObject()) {
            HelpText = entry.text;
            AnyHovered = true;
            break;
        }
    }
    HelpFade.Update(dt, AnyHovered ? 1.0f : 0.0f);

    // F and E change these two settings directly; the toggles follow without touching other pending edits.
    Settings& s = Record();
    // Compares the record with its last seen value rather than with the toggle. A toggle clicked
    // but not yet applied also differs from the record, and comparing those two would undo the
    // click.
    if ((s.autohideControls != 0) != LastAutohide) {
        LastAutohide = s.autohideControls != 0;
        AutohideToggle->On = LastAutohide;
    }
    if ((s.fullscreen != 0) != LastFullscreen) {
        LastFullscreen = s.fullscreen != 0;
        FullscreenToggle->On = LastFullscreen;
    }
}

// ---- Layout ----

void SettingsScreen::Update(float dt) {
    SideScreen::Update(dt);
    const Bounds& r = ContentRect;
    const float t = GetEffectiveSizeScale();
    // Distances in this method are multiplied by the size scale t, so the margins grow and shrink
    // with the screen.
    const float m = 20.0f * t;

    // The content height is split at 0.2 and 0.3 into buttons, help text and controls, so the
    // three bands meet without overlapping.
    const Bounds controls = r.VerticalSlice(0.3f, 1.0f).Inset(m, m);
    HelpRect = r.VerticalSlice(0.2f, 0.3f).Inset(m, 0.0f);
    const Bounds buttonBand = r.VerticalSlice(0.0f, 0.2f);

    const GridLayout halves{2, 1};
    const Bounds buttonHalf = buttonBand.HorizontalSlice(0.5f, 1.0f);
    LabelButton* rightButtons[2] = {ClearButton, ApplyButton};
    for (int32_t i = 0; i < 2; ++i) {
        Bounds cell = halves.GetCellRect(buttonHalf, static_cast<float>(i), 0.0f).Inset(0.0f, m);
        // The margin is taken from the right side alone, which leaves one m between the two
        // buttons and one after the last. The max keeps a very narrow cell at zero width instead
        // of negative.
        cell.x1 = std::max(cell.x1 - m, cell.x0);
        rightButtons[i]->FitToRect(RoundEdges(cell), 0.0f, 0.0f, 1.0f);
    }
    Bounds resetCell = buttonBand.HorizontalSlice(0.0f, 0.25f).Inset(0.0f, m);
    // Mirrors the cells above: this button sits at the left end, so its margin is on the left.
    resetCell.x0 = std::min(resetCell.x0 + m, resetCell.x1);
    ResetAllButton->FitToRect(RoundEdges(resetCell), 0.0f, 0.0f, 1.0f);

    // Two narrow columns of toggles over the left half of the controls area.
    const float x0 = controls.x0;
    const float q = controls.Width() / 4;
    // Each column gives up 5 * t at the shared edge. With a controls width of 400, x0 = 0 and t =
    // 1, column A runs from 0 to 95 and column B from 105 to 200; the max and min stop narrow
    // columns from inverting.
    const Bounds columnA{x0, controls.y0, std::max(x0 + q - 5.0f * t, x0), controls.y1};
    const Bounds columnB{std::min(x0 + q + 5.0f * t, x0 + 2 * q), controls.y0, x0 + 2 * q, controls.y1};
    // Both columns use six rows, although column B fills three, so that toggles in the same row
    // line up and have equal height.
    const GridLayout toggleRows{1, 6};
    Toggle* columnAToggles[6] = {FullscreenToggle, DarkModeToggle,      VSyncToggle,
                                 AutohideToggle,   ReverseValvesToggle, RadialControlsToggle};
    Toggle* columnBToggles[3] = {ZoomToCursorToggle, ScrollWhenHoverToggle, TrackpadToggle};
    auto fitToggle = [&](Toggle* toggle, const Bounds& column, int32_t row) {
        const Bounds cell = toggleRows.GetCellRect(column, 0.0f, static_cast<float>(row)).Inset(0.0f, 5.0f * t);
        toggle->FitToRect(RoundEdges(cell), 0.0f, 0.0f, 0.9f);
    };
    for (int32_t row = 0; row < 6; ++row) {
        fitToggle(columnAToggles[row], columnA, row);
    }
    for (int32_t row = 0; row < 3; ++row) {
        fitToggle(columnBToggles[row], columnB, row);
    }

    // The sliders stack in the right half; each hit area is its whole row.
    const Bounds sliderColumn = halves.GetCellRect(controls, 1.0f, 0.0f);
    const GridLayout sliderRows{1, kSliderCount};
    const koMath::Vector palette2 = app->GetColor(2);
    Slider* sliders[kSliderCount] = {LatencySlider, ParticleSlider, VolumeSlider, QualitySlider};
    for (int32_t row = 0; row < kSliderCount; ++row) {
        Slider* slider = sliders[row];
        const Bounds cell = sliderRows.GetCellRect(sliderColumn, 0.0f, static_cast<float>(row));
        // Leaves 30 * t free at each side and 10 * t above and below. The track spans this inner
        // box, while the full cell is kept for the hit area.
        const Bounds inner = cell.Inset(10.0f * t, 10.0f * t).Inset(20.0f * t, 0.0f);
        slider->Length = inner.Width();
        slider->SetEnabled(true, false);
        slider->transform.SetPosition({std::round(inner.x0), std::round(inner.CenterY()), 0.0f, 1.0f});
        // The cell is in this screen's coordinates but the slider takes its rectangle in those of
        // KnobTransform, so it goes through world space on the way.
        const koMath::Vector world = transform.LocalToWorldBounds(cell.ToRect());
        slider->SetRect(Bounds::FromRect(slider->KnobTransform.WorldToLocalRect(world)));
        slider->LabelOrigin = {-5.0f, inner.Height() / 2, 0.0f, 0.0f};
        // From here on the values replace those given in OnInitialize; the text height follows the
        // row's height instead of staying at 12.
        slider->ValueTextHeight = inner.Height() / 4;
        slider->TickLengthFactor = 0.025f;
        slider->TickSize = 0.5f;
        slider->KnobWidth = 0.5f;
        slider->KnobHeight = 0.5f;
        // Taken from the palette on each update, so the sliders follow when the palette changes.
        slider->CustomColor = palette2;
        slider->CustomColorWeight = 1.0f;
    }

    PlaceLabelInBox(HelpLabel, HelpRect);
    HelpLabel->SetText(HelpText);
    HelpLabel->TextRenderer = app->GetUiTextRenderer();
    HelpLabel->SetTextHeight(0.222222f * HelpRect.Height());

    // Worked out anew on each update, so moving a control back to its recorded value returns the
    // button to state 0 just as applying does.
    ApplyButton->InteractionState = MatchesRecord() ? 0 : 1;
}

void SettingsScreen::Render() {
    SideScreen::Render();
    const koMath::Vector palette2 = app->GetColor(2);
    HelpLabel->Color = {0.9f * palette2.x, 0.9f * palette2.y, 0.9f * palette2.z, palette2.w};
    // The fade runs from 0 to 1, so fully shown help text ends at an opacity of 0.8.
    HelpLabel->Opacity = 0.8f * HelpFade.value;
}
