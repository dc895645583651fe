// Straight slider: value mapping, input, value text and the track, ticks and pointer.
#include "ui/slider.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "ui/button.h"
#include "ui/slider_input.h"
#include "ui/text_label.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Turns drags, wheel steps and held keys into a normalised position and shows it as text and
// geometry. Accepted input goes through ApplyChange, which moves KnobSpring.target; GetValue reads
// that target at once, while the drawing uses KnobSpring.position, which Process lets follow. A
// dragged target may lie outside 0..1, but the value mapping clamps it. OnInitialize has to run
// before SetRect, Process, Update and Render, which use the children it creates.
constexpr float kMaxClickTimer = 10.0f; // s

} // namespace

float Slider::ValueFromNormalized(float x) const {
    x = std::clamp(x, 0.0f, 1.0f);
    if (Logarithmic) {
        // Interpolating the logarithms gives equal ratios for equal travel: Min 1, Max 100 and x
        // 0.5 give 10. Both ends must be above 0.
        return std::exp((1.0f - x) * std::log(Min) + x * std::log(Max));
    }
    return (1.0f - x) * Min + x * Max;
}

float Slider::NormalizedFromValue(float v) const {
    if (Logarithmic) {
        // On a rising range a v of 0 becomes minus infinity and a negative v becomes NaN;
        // FractionInRange turns both into 0.
        return SliderInput::FractionInRange(std::log(v), std::log(Min), std::log(Max));
    }
    return SliderInput::FractionInRange(v, Min, Max);
}

float Slider::GetValue() const {
    return ValueFromNormalized(Position());
}

void Slider::SetLabel(const std::string& text) {
    if (text != LabelText) {
        TextDirty = true;
    }
    LabelText = text;
}

void Slider::SetEnabled(bool enabled, bool snap) {
    Enabled = enabled;
    // Without snap nothing moves here; Update then fades EnabledAmount towards the Enabled flag.
    SliderInput::SetVisibility(&EnabledAmount, enabled, snap);
}

void Slider::SetRect(const Bounds& bounds) {
    HitButton->Width = bounds.Width();
    HitButton->Height = bounds.Height();
    HitButton->transform.SetPosition({bounds.CenterX(), bounds.CenterY(), 0.0f, 1.0f});
}

// Differs from the radial rule: the same overshoot with or without SHIFT, no limits but 0..1, a rounded step
// with no end clicks at precision 0.
void Slider::ApplyChange(double change, bool fromKeyboard) {
    const double gain = Gain * SliderInput::ModifierFactor(app->engine);
    const bool rounded = Precision == 0;
    // Taken before the target moves, so that the click test below can compare the old step with
    // the new one.
    const SliderInput::ClickProbe before = SliderInput::Probe(Position(), GetValue(), DisplayScale, rounded);
    const double overshoot = fromKeyboard ? 0.0 : SliderInput::kDragOvershoot;
    // With Gain 1 and SHIFT held, a change of 0.2 moves the target by 0.02. A drag can carry it on
    // from 1.05 to 1.1, but a key step from 1.05 lands on 1 or below because its overshoot is 0.
    KnobSpring.target = static_cast<float>(std::clamp(KnobSpring.target + gain * change, -overshoot, 1.0 + overshoot));
    if (ClickSoundEnabled) {
        const SliderInput::ClickProbe after = SliderInput::Probe(Position(), GetValue(), DisplayScale, rounded);
        SliderInput::ClickIfDue(*this, &ClickTimer, before, after, !rounded);
    }
}

bool Slider::WantsScroll() {
    return SliderInput::WantsWheel(*this, ScrollWhenHovered, HotKey);
}

void Slider::Scroll(float amount) {
    if (SliderInput::AcceptOrNotify(*this)) {
        // An amount of 1 moves a tenth of the range when sensitivity, gain and modifier are all 1.
        ApplyChange(static_cast<double>(amount) * WheelSensitivity * 0.1, false);
    }
}

void Slider::OnInitialize() {
    HitButton = AddChild<Button>();
    // The button and both labels hang on KnobTransform, which hangs on the slider's own transform.
    // Turning KnobTransform in Update therefore turns the hit area and the label positions
    // together with the track.
    HitButton->transform.parent = &KnobTransform;
    HitButton->transform.dirty = true;
    KnobTransform.parent = &transform;
    KnobTransform.dirty = true;
    SliderInput::ConfigureKnobSpring(&KnobSpring, 10.0, 0.6);
    EnabledAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    EngagedAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    for (TextLabel** label : {&ValueLabel, &ExtraLabel}) {
        *label = AddChild<TextLabel>();
        (*label)->transform.parent = &KnobTransform;
        (*label)->transform.dirty = true;
    }
    ExtraLabel->LayoutMode = TextLabel::kRightAligned;
    // Assigning LayoutMode directly raises no flag, so the new layout has to be requested here.
    ExtraLabel->Relayout = true;
}

// The drag is the pointer's movement along the track since the last frame; a released overshoot snaps back.
void Slider::Process(float dt) {
    // Runs before the interaction check, so the pointer finishes its glide even while the slider
    // is locked.
    KnobSpring.Update(dt);
    if (ClickTimer < kMaxClickTimer) {
        ClickTimer += dt;
    }
    if (!InteractionStates::IsInteractive(GetInteractionState())) {
        return;
    }
    if (HitButton->Held) {
        // Dividing by Length turns the distance into a fraction of the range: 10 along a track of
        // 200 is 0.05, before Gain and the modifier keys.
        ApplyChange(HitButton->GetDragOffset().x / Length, false);
    } else {
        KnobSpring.target = std::clamp(KnobSpring.target, 0.0, 1.0);
    }
    // Makes the next drag offset start from here. Without it the distance already applied would be
    // added again every frame.
    HitButton->ResetPressPosition();
    if (HitButton->Held || HitButton->ContainsHoveredObject() || WantsScroll()) {
        const int32_t key = SliderInput::HeldKeyDirection(app->engine, UseWSKeys);
        if (key != 0) {
            const double sign = ReverseKeys ? -1.0 : 1.0;
            // Dividing by Gain cancels the factor in ApplyChange, so a held key moves 0.1 of the
            // range per second for any nonzero gain: 0.002 in a frame of 0.02 s, or 0.01 with
            // CTRL.
            ApplyChange(key * sign * SliderInput::kKeyRate * dt / Gain, true);
        }
    }
}

void Slider::UpdateValueText() {
    const float v = GetValue();
    // Only the value and TextDirty are watched. Code that changes Unit, Precision, DisplayScale or
    // InlineText has to set TextDirty, or the old text stays until the value moves.
    if (!(TextDirty || std::fabs(LastShownValue - v) > 0.00001f)) {
        return;
    }
    // A value of 0.2 with DisplayScale 0.001 is shown as 200; a scale of 0 shows the value itself.
    const double shown = (DisplayScale != 0.0f) ? static_cast<double>(v) / DisplayScale : v;
    char number[64];
    std::snprintf(number, sizeof number, "%.*f", std::clamp(Precision, 0, 9), shown);
    const char* separator = (IsScreenSpace() || InlineText) ? " = " : "\n";
    ValueLabel->SetText(LabelText + separator + number + Unit);
    LastShownValue = v;
    TextDirty = false;
}

void Slider::Update(float dt) {
    const double angle = std::atan2(TrackDirection.y, TrackDirection.x);
    if (KnobTransform.angleZ != angle) {
        KnobTransform.angleZ = angle;
        KnobTransform.dirty = true;
    }
    // A disabled slider still brightens while it is highlighted or active, by the larger of the
    // two amounts.
    EnabledAmount.Update(dt, Enabled ? 1.0f : std::max(HighlightAmount.value, ActiveAmount.value));
    const bool engaged = SliderInput::IsFocused(*this, ScrollWhenHovered, HotKey) || HitButton->ContainsHoveredObject();
    EngagedAmount.Update(dt, engaged ? 1.0f : 0.0f);

    ValueLabel->SetTextHeight(ValueTextHeight);
    UpdateValueText();
    const float follow = LabelFollowsKnob ? 1.0f : 0.0f;
    const float shown = static_cast<float>(KnobSpring.position);
    // With follow on, Length 200 and the knob at 0.25, the label moves 50 along the track. It
    // glides with the displayed position, although its number already gives the target's value.
    ValueLabel->transform.SetPosition(
        {LabelOrigin.x + follow * Length * shown, LabelOrigin.y - follow * 40.0f * LineThickness, 0.0f, 1.0f});
    ValueLabel->Hidden = !ShowValueLabel;

    ExtraLabel->Hidden = !IndicatorShown;
    ExtraLabel->SetTextHeight(ValueTextHeight);
    ExtraLabel->SetText(ExtraText);
    // The text is right-aligned, so it ends half a text height before the indicator mark.
    ExtraLabel->transform.SetPosition({LabelOrigin.x + follow * Length * IndicatorPosition - 0.5f * ValueTextHeight,
                                       LabelOrigin.y + follow * 50.0f * LineThickness, 0.0f, 1.0f});
}

void Slider::Render() {
    const float z = GetEffectiveSizeScale();
    const float t = LineThickness;
    const float brightness = GetHighlightBrightness(EngagedAmount.value, EnabledAmount.value, 0.0f);
    const koMath::Vector base = LerpColor(app->GetColor(3), CustomColor, CustomColorWeight);
    const koMath::Vector color = LerpColor(base, app->GetColor(4), ActiveAmount.value);
    for (TextLabel* label : {ValueLabel, ExtraLabel}) {
        // The labels draw themselves, so they get their colour before the missing-generator exit
        // below.
        label->Color = color;
        label->Opacity = brightness;
    }
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    const koMath::Vector white{1.0f, 1.0f, 1.0f, 1.0f};
    const koMath::Vector clear{1.0f, 1.0f, 1.0f, 0.0f};
    geometry->StartShape();
    const float reach = 25.0f * z * t * TrackExtension;
    geometry->GenerateLine({clear, white, clear, -reach, 0.0f, Length + reach, 0.0f, 0.0f, t, 4, false});

    const float tickBase = 10.0f * z * t * TickSize;
    // The inclusive end draws both end ticks: 8 intervals give 9 ticks, and 0 intervals give a
    // single tick at the start.
    for (uint64_t i = 0; i <= TickCount; ++i) {
        const float fraction = (TickCount != 0) ? static_cast<float>(i) / static_cast<float>(TickCount) : 0.0f;
        float x = Length * fraction;
        if (IsScreenSpace()) {
            x = SnapPointToPixels({x, 0.0f, 0.0f, 1.0f}).x;
        }
        // Ticks grow towards the maximum. With z * t, TickSize, TickExponent and TickLengthFactor
        // all 1, they start at 10 and reach 20 at the first tick, 45 at the middle and 70 at the
        // last.
        const float top =
            tickBase + 10.0f * z * t + 50.0f * z * t * std::pow(fraction, TickExponent) * TickLengthFactor;
        geometry->GenerateLine({white, white, clear, x, tickBase, x, top, 0.0f, t, 2, false});
    }

    const float shown = static_cast<float>(KnobSpring.position);
    // With an indicator the triangle points at the indicator's place, and the setting is marked by
    // the two dashes drawn below.
    const float pointer = IndicatorShown ? IndicatorPosition : shown;
    geometry->GenerateTriangle(pointer * Length, -15.0f * z * t * KnobHeight - tickBase, 15.0f * z * t * KnobWidth,
                               15.0f * z * t * KnobHeight);
    if (IndicatorShown) {
        const float setting = shown * Length;
        const float mark = IndicatorPosition * Length;
        geometry->GenerateLine(
            {white, white, white, setting + 2 * t, -5 * t, setting + 12 * t, -5 * t, 0, 4 * t, 2, false});
        geometry->GenerateLine(
            {white, white, white, setting - 2 * t, -5 * t, setting - 12 * t, -5 * t, 0, 4 * t, 2, false});
        geometry->GenerateLine({white, white, white, mark, 5 * t, mark, 45 * t, 0, 4 * t, 2, false});
    }
    SliderInput::DrawTintedShape(*this, KnobTransform.GetWorldMatrix(), geometry->EndShape(),
                                 SliderInput::ShapeTint(*this, color, brightness), UnitModeD ? 1.0f : 0.0f);
}
