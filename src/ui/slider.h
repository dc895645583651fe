// The straight slider of the settings screen and the engine's panels: a short track with tick marks, a
// triangular pointer that glides to the value and a value text ("LATENCY = 0.20 S"). The value maps linearly
// or logarithmically onto Min..Max. Input follows the radial slider's rules (modifiers, overshoot while
// dragging, snap-back, step clicks) with a linear drag along the track. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "graphics/transform.h"
#include "simulation/followers.h"
#include "ui/bounds.h"
#include "ui/widget_support.h"

#include <cstdint>
#include <string>

class Button;
class TextLabel;

class Slider : public GameObject {
public:
    bool WantsScroll() override;
    // A wheel step (wheel units x 0.001) in a refused state posts the notice and changes nothing.
    void Scroll(float amount) override;
    void OnInitialize() override;
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    // The value at the position: ValueFromNormalized of the spring's target.
    float GetValue() const;
    // x clamped to 0..1, mapped linearly or logarithmically onto Min..Max.
    float ValueFromNormalized(float x) const;
    // The inverse mapping clamped to 0..1; NaN, and a range of zero length, give 0. Owners set the position by
    // writing it into KnobSpring.target.
    float NormalizedFromValue(float v) const;
    void SetLabel(const std::string& text);
    void SetEnabled(bool enabled, bool snap);
    // The hit area: the size and centre of bounds given in the track's frame.
    void SetRect(const Bounds& bounds);
    void ApplyChange(double change, bool fromKeyboard);

    std::string Unit = "%";
    std::string LabelText;
    SmoothedValue EnabledAmount;
    SmoothedValue EngagedAmount;
    SpringFollower KnobSpring;      // target: the position p (may overshoot while dragged); position: displayed
    float IndicatorPosition = 0.0f; // normalised place of the indicator mark, written by the owner
    std::string ExtraText;          // beside the indicator mark
    Transform KnobTransform;        // the track's frame, turned to TrackDirection
    koMath::Vector TrackDirection{0.0f, 1.0f, 0.0f, 0.0f}; // x, y: direction of increasing value
    koMath::Vector LabelOrigin{};                          // x, y in the track's frame
    Button* HitButton = nullptr;                           // rectangle in the track's frame
    koMath::Vector CustomColor{0.0f, 0.0f, 0.0f, 1.0f};
    float CustomColorWeight = 0.0f;
    float Gain = 1.0f;
    float TrackExtension = 1.0f;
    float Length = 0.025f; // track length; dragging this far covers the range
    float TickExponent = 1.0f;
    float TickLengthFactor = 1.0f;
    float Min = 0.0f;
    float Max = 100.0f;
    float DisplayScale = 0.0f; // shown number = value / DisplayScale; the click step
    float ValueTextHeight = 0.0025f;
    float LineThickness = 0.0001f; // unit of every line and size of the drawing
    float WheelSensitivity = 1.0f;
    float TickSize = 1.0f;
    float KnobWidth = 1.0f;
    float KnobHeight = 1.0f;
    int32_t Precision = 2; // decimals; 0 also rounds the click step to the nearest integer
    bool LabelFollowsKnob = true;
    bool Enabled = false;
    bool UnitModeD = true;
    bool ScrollWhenHovered = false;
    bool IndicatorShown = false;
    bool UseWSKeys = true;
    bool ReverseKeys = false;
    bool ShowValueLabel = true;
    bool InlineText = false; // " = " between label and number outside screen space too
    bool Logarithmic = false;
    uint64_t TickCount = 8; // tick intervals
    int32_t HotKey = kNoHotKey;
    bool ClickSoundEnabled = true;
    float ClickTimer = 0.0f; // s since the last click, counting up to 10
    TextLabel* ValueLabel = nullptr;
    TextLabel* ExtraLabel = nullptr;
    bool TextDirty = true;
    float LastShownValue = 0.0f;

private:
    void UpdateValueText();
    float Position() const { return static_cast<float>(KnobSpring.target); }
};
