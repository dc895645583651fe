// Dial input (rotary drag, absolute or incremental, linear drag, keys, wheel), the value text and the dial.
#include "ui/radial_slider.h"

#include "app/game_application.h"
#include "app/math_constants.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "ui/button.h"
#include "ui/slider_input.h"
#include "ui/text_label.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kQuarterTurn = 0.5 * std::numbers::pi;
constexpr float kArcWidth = 0.0009f;
constexpr float kArcFade = 0.1f; // rad
constexpr float kLeaderWidth = 0.00045f;
constexpr float kEndTolerance = 0.0005f; // |v - end| within it shows the end's text

} // namespace

float RadialSlider::ClampToLimits(float p) const {
    return std::clamp(p, LowerLimit, UpperLimit);
}

double RadialSlider::SweepAngle() const {
    return static_cast<double>(Turns) * kTwoPi;
}

// Position may stand beyond the limits during a drag, so it is clamped here and owners do not see
// the overshoot: with limits 0..1 and a range of 0..100, a position of 1.02 reads as 100.
float RadialSlider::GetValue(bool ignoreTwoState) const {
    if (TwoState && !ignoreTwoState) {
        return (Position >= 0.5f) ? Max : Min;
    }
    const float q = ClampToLimits(Position);
    return (1.0f - q) * Min + q * Max;
}

// The result is not cut to LowerLimit..UpperLimit here; GetValue clamps on reading, and the next
// Process stores the clamped position unless the button is held. The spring's own position is left
// alone, so the dial travels to the new value instead of jumping.
void RadialSlider::SetValue(float v) {
    Position = SliderInput::FractionInRange(v, Min, Max);
    KnobSpring.target = Position;
}

void RadialSlider::SetEnabled(bool enabled, bool snap) {
    Enabled = enabled;
    SliderInput::SetVisibility(&EnabledAmount, enabled, snap);
}

bool RadialSlider::IsFocused() {
    return SliderInput::IsFocused(*this, ScrollWhenHovered, HotKey);
}

bool RadialSlider::IsEngaged() {
    return HitButton->Held || KeyboardActive || IsFocused();
}

// The modifier keys are read on each call, so pressing Shift or Control in the middle of an
// absolute drag continues it incrementally.
bool RadialSlider::InAbsoluteMode() {
    return AbsoluteDrag && !SliderInput::IsShiftHeld(app->engine) && !SliderInput::IsControlHeld(app->engine);
}

void RadialSlider::ApplyChange(double change, bool fromKeyboard) {
    // Dropping the change here covers drag, keys and wheel together; SetValue does not pass
    // through this method, so the owner can still move the dial.
    if (ExternallyHeld) {
        return;
    }
    OstraEngine& engine = app->engine;
    const double gain = Gain * SliderInput::ModifierFactor(engine);
    const SliderInput::ClickProbe before = SliderInput::Probe(Position, GetValue(), DisplayScale, false);
    double overshoot = 0.0;
    if (!fromKeyboard) {
        // Only drag and wheel may pass the limits. The excess stays in Position until the next
        // Process that finds the button released, while keys stop exactly at the limit.
        overshoot = SliderInput::IsShiftHeld(engine) ? SliderInput::kFineOvershoot : SliderInput::kDragOvershoot;
    }
    Position = static_cast<float>(std::clamp(Position + gain * change, LowerLimit - overshoot, UpperLimit + overshoot));
    if (ClickSoundEnabled) {
        const SliderInput::ClickProbe after = SliderInput::Probe(Position, GetValue(), DisplayScale, false);
        SliderInput::ClickIfDue(*this, &ClickTimer, before, after, true);
    }
}

bool RadialSlider::WantsScroll() {
    return SliderInput::WantsWheel(*this, ScrollWhenHovered, HotKey);
}

// The wheel ignores Direction and ReverseKeys: forward always increases the position.
void RadialSlider::Scroll(float amount) {
    if (SliderInput::AcceptOrNotify(*this)) {
        ApplyChange(static_cast<double>(amount) * WheelSensitivity * 0.01, false);
    }
}

void RadialSlider::OnInitialize() {
    KnobTransform.parent = &transform;
    KnobTransform.dirty = true;
    HitButton = AddChild<Button>();
    HitButton->HitShape = Button::kRing;
    HitButton->InteractiveWhenHidden = true;
    HitButton->transform.parent = &KnobTransform;
    HitButton->transform.dirty = true;
    SliderInput::ConfigureKnobSpring(&KnobSpring, 6.0, 1.2);
    EnabledAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    EngagedAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    ValueLabel = AddChild<TextLabel>();
    ValueLabel->Opacity = 0.0f;
}

// Rotary absolute: the position is 1 at the angle a0 = StartAngle + pi/2 and falls counter-clockwise to 0 at
// a0 + S; the angle's wrap is put in the middle of the gap the range leaves. Rotary incremental: the angle swept
// about the origin since the last step over the whole range. Linear: the movement along LinearDirection.
void RadialSlider::Drag() {
    const koMath::Vector mouse = GetLocalMousePosition();
    const double x = mouse.x;
    const double y = mouse.y;
    if (DragMode == kRotary) {
        if (!HitButton->Held) {
            return;
        }
        const double sweep = SweepAngle();
        if (InAbsoluteMode()) {
            assert(Turns <= 1.0f && "absolute dragging maps one turn of the pointer onto the range");
            const double a0 = StartAngle + kQuarterTurn;
            // The range leaves a gap of 2 pi - S, and this is the angle at its centre. Measured
            // from there, u jumps between 2 pi and 0 only inside the gap. With 0.75 turns S is 1.5
            // pi and the range starts at u = pi/4: u = pi/4 gives 1, pi gives 0.5 and 7 pi/4 gives
            // 0. A pointer in the gap gets the nearer end through the clamp.
            const double middle = a0 + (sweep - kTwoPi) / 2;
            const double c = std::cos(-middle);
            const double s = std::sin(-middle);
            const double u = std::fmod(std::atan2(x * s + y * c, x * c - y * s) + kTwoPi, kTwoPi);
            const double w = std::clamp(1.0 - (u - (a0 - middle)) / sweep, double{LowerLimit}, double{UpperLimit});
            // ApplyChange takes a difference and multiplies it by Gain and the modifier factor, so
            // the position lands on w only when their product is 1.
            ApplyChange(w - Position, false);
        } else {
            const double r2 = x * x + y * y;
            if (r2 != 0.0) {
                const double dx = x - PressPosition.x;
                const double dy = y - PressPosition.y;
                // The cross product over the squared radius approximates the small angle swept,
                // positive counter-clockwise. At (0.02, 0) after moving up by 0.001 it is 0.00002
                // / 0.0004 = 0.05 rad, about 0.008 of a one-turn range. At the origin the angle is
                // undefined, hence the check on r2.
                ApplyChange((dy * x - dx * y) / r2 * Direction / sweep, false);
            }
        }
        // Stored after absolute steps too, so that a switch to incremental dragging starts from
        // the current pointer and does not jump.
        PressPosition = mouse;
    } else if (DragMode == kLinear) {
        if (HitButton->Held) {
            // The projection is divided by LinearLength: 0.01 along a unit direction with a length
            // of 0.05 moves the position by 0.2 before gains.
            const double along = (y - PressPosition.y) * LinearDirection.y + (x - PressPosition.x) * LinearDirection.x;
            ApplyChange(along / LinearLength, false);
        }
        PressPosition = mouse;
    }
}

// The spring moves first, towards the target left by the previous call, and an overshoot is
// trimmed before any new input. In a non-interactive state the method stops there: no input is
// taken, and the target, the knob angle and ClickTimer stay as they were.
void RadialSlider::Process(float dt) {
    KnobSpring.Update(dt);
    if (!HitButton->Held) {
        Position = ClampToLimits(Position);
    }
    if (!InteractionStates::IsInteractive(GetInteractionState())) {
        return;
    }
    const float valueBefore = GetValue();
    if (HitButton->Pressed) {
        // Outside a rotary drag PressPosition is not kept up to date, so without this the first
        // step would measure from where the last drag ended.
        PressPosition = GetLocalMousePosition();
    }
    Drag();

    // With the latch set, KeyboardActive outlives the key and drops only when focus is lost or
    // absolute mode begins.
    if (!LatchKeyboard) {
        KeyboardActive = false;
    }
    const bool focused = HitButton->Held || HitButton->ContainsHoveredObject() || WantsScroll();
    if (focused && !InAbsoluteMode()) {
        const float sign = ReverseKeys ? -Direction : Direction;
        const int32_t key = SliderInput::HeldKeyDirection(app->engine, UseWSKeys);
        if (key != 0) {
            // ApplyChange multiplies by Gain again, so the division makes the key speed
            // independent of it; the modifier factor still applies.
            ApplyChange(key * sign * SliderInput::kKeyRate * dt / Gain, true);
            KeyboardActive = true;
        }
    } else {
        KeyboardActive = false;
    }

    if (TwoState && GetValue() != valueBefore) {
        // Crossing the middle sends the position to the far end, which gives the switch
        // hysteresis: going from 0.49 to 0.51 stores 1, and the pointer must then bring it back
        // below 0.5 to flip again. Otherwise small movements around 0.5 would toggle it.
        Position = (Position >= 0.5f) ? 1.0f : 0.0f;
        PressPosition = GetLocalMousePosition();
    }
    KnobSpring.target = ClampToLimits(Position);
    if (AbsoluteDrag && DragMode == kRotary) {
        const double a0 = StartAngle + kQuarterTurn;
        // This inverts the mapping in Drag, position 1 at a0 and 0 at a0 + S, but uses the
        // spring's position, so the hit button turns with the displayed dial.
        const double angle = a0 + (1.0 - KnobSpring.position) * SweepAngle();
        if (KnobTransform.angleZ != angle) {
            KnobTransform.angleZ = angle;
            KnobTransform.dirty = true;
        }
    }
    ClickTimer += dt;
}

void RadialSlider::Update(float dt) {
    HitButton->OuterRadius = (1.0f + HitMargin) * Radius;
    // A disabled dial still shows while it is highlighted or active, as strongly as the larger of
    // the two amounts.
    EnabledAmount.Update(dt, Enabled ? 1.0f : std::max(HighlightAmount.value, ActiveAmount.value));
    const bool engaged = IsFocused() || HitButton->ContainsHoveredObject() || ExternallyHeld;
    EngagedAmount.Update(dt, engaged ? 1.0f : 0.0f);

    ValueLabel->transform.SetPosition({ValueTextOffset.x, ValueTextOffset.y, 0.0f, 1.0f});
    ValueLabel->SetTextHeight(ValueTextHeight);
    const int32_t mode = (ValueTextOffset.x < 0.0f) ? TextLabel::kRightAligned : TextLabel::kSingleLine;
    if (ValueLabel->LayoutMode != mode) {
        ValueLabel->LayoutMode = mode;
        ValueLabel->Relayout = true;
    }
    UpdateValueText();

    KnobSpring.lowerLimit = LowerLimit;
    KnobSpring.upperLimit = UpperLimit;
    // Owners may change the limits at run time; clamping the position as well keeps the displayed
    // dial from lingering outside a narrowed range.
    KnobSpring.position = std::clamp(KnobSpring.position, double{LowerLimit}, double{UpperLimit});
}

// Ends and zero have names; anything else is value / DisplayScale with two decimals and the unit (the bare value
// while no display scale is set).
std::string RadialSlider::ValueText(float v) const {
    // The order decides overlaps: on a 0..100 dial zero shows MinText, and ZeroText appears only
    // where zero lies inside the range, as in -1..1. If Min equals Max, MinText wins.
    if (std::fabs(v - Min) <= kEndTolerance) {
        return MinText;
    }
    if (std::fabs(v - Max) <= kEndTolerance) {
        return MaxText;
    }
    if (std::fabs(v) <= ZeroThreshold) {
        return ZeroText;
    }
    // A value of 0.5 with a display scale of 0.01 and the unit "%" reads "50.00%".
    const double shown = (DisplayScale != 0.0f) ? static_cast<double>(v) / DisplayScale : v;
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", shown);
    return number + Unit;
}

void RadialSlider::UpdateValueText() {
    const float v = GetValue();
    // The comparison is with the last value shown, not the last frame's, so slow drift adds up
    // until it is displayed. Changes to the label, unit or end texts are not noticed here and need
    // TextDirty.
    if (!ShowValueText || !(TextDirty || std::fabs(LastShownValue - v) > 0.0001f)) {
        return;
    }
    ValueLabel->SetText(LabelText + "\n" + ValueText(v));
    LastShownValue = v;
    TextDirty = false;
}

void RadialSlider::Render() {
    if (EnabledAmount.value < 0.001f && EngagedAmount.value < 0.001f) {
        return;
    }
    const float brightness = GetHighlightBrightness(EngagedAmount.value, EnabledAmount.value, 0.0f);
    const koMath::Vector color = LerpColor(app->GetColor(3), app->GetColor(4), ActiveAmount.value);
    // The label is coloured before the DrawDial test, so the text also follows the fades on a
    // widget that draws no dial.
    ValueLabel->Color = color;
    ValueLabel->Opacity = brightness;
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (!DrawDial || geometry == nullptr) {
        return;
    }
    const koMath::Vector white{1.0f, 1.0f, 1.0f, 1.0f};
    const float shown = static_cast<float>(KnobSpring.position);
    geometry->StartShape();
    if (DragMode == kRotary) {
        const float theta = static_cast<float>(shown * Direction * SweepAngle()) + StartAngle;
        const float twoPi = static_cast<float>(kTwoPi);
        RingSectorDescription arc{};
        // Both ends are reduced to within one turn before theta is added. With the defaults they
        // are -1.45 pi and 0.45 pi, a 1.9 pi arc with an 18 degree gap centred on pi/2, which then
        // turns with the value.
        arc.startAngle = std::fmod(ArcCentre - ArcSweep / 2, twoPi) + theta;
        arc.endAngle = std::fmod(ArcCentre + twoPi + ArcSweep / 2, twoPi) + theta;
        arc.thickness = kArcWidth;
        arc.startRadius = Radius;
        arc.endRadius = Radius;
        arc.tolerance = 0.0005f;
        arc.minStep = std::numbers::pi_v<float> / 100;
        arc.maxStep = std::numbers::pi_v<float> / 4;
        arc.color = white;
        arc.taperEnd = FadeArcEnd;
        arc.taperStart = FadeArcStart;
        arc.taperLength = kArcFade;
        geometry->GenerateRingSector(arc);
    }
    if (DrawDot) {
        const float pi = std::numbers::pi_v<float>;
        geometry->GenerateCircle({0.0f, 0.0f, kArcWidth * DotFactor, 0.00015f, pi / 100, pi / 4, white});
    }
    if (DrawLeader) {
        const float side = (ValueTextOffset.x < 0.0f) ? -1.0f : 1.0f;
        const koMath::Vector end{ValueTextOffset.x - side * 0.001f, ValueTextOffset.y - 0.0005f, 0.0f, 1.0f};
        const koMath::Vector elbow{end.x - side * LeaderLength, end.y, 0.0f, 1.0f};
        float r = 0.00045f;
        if (DragMode == kRotary) {
            const float outside = std::max(Radius + 0.00135f, LeaderRadius);
            // Weight 0 starts the line at least 0.00135 outside the arc, and weight 1 exactly at
            // LeaderRadius. The weight must stay 0 while LeaderRadius has its -FLT_MAX default, or
            // r becomes hugely negative.
            r = outside + (LeaderRadius - outside) * LeaderRadiusWeight;
        }
        const float length = std::hypot(elbow.x, elbow.y);
        // An elbow at the origin has no direction, so the line then starts at the origin instead
        // of dividing by zero.
        const float k = (length > 0.0f) ? r / length : 0.0f;
        const koMath::Vector points[3] = {{elbow.x * k, elbow.y * k, 0.0f, 1.0f}, elbow, end};
        geometry->GeneratePolyline({white, points, 3, 32, 0.001f, kLeaderWidth});
    }
    SliderInput::DrawTintedShape(*this, transform.GetWorldMatrix(), geometry->EndShape(),
                                 SliderInput::ShapeTint(*this, color, brightness), 1.0f);
}
