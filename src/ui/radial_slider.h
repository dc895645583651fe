// The dial through which the player turns the engine's valves, levers and knobs: a thin arc around the origin
// that turns with the value, a centre dot and a leader line to a two-line value text. Dragged by angle
// (incrementally or absolutely) or along a direction, stepped by W/S or D/A and turned by the wheel; it fades
// away when neither enabled, highlighted, active nor engaged. Owners read GetValue every frame. Main thread.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "graphics/transform.h"
#include "simulation/followers.h"
#include "ui/widget_support.h"

#include <cfloat>
#include <cstdint>
#include <string>

class Button;
class TextLabel;

class RadialSlider : public GameObject {
public:
    enum DragModes : int32_t { kRotary = 0, kLinear = 1 };

    bool WantsScroll() override;
    // A wheel step (wheel units x 0.001) in a refused state posts the notice and changes nothing.
    void Scroll(float amount) override;
    void OnInitialize() override;
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    // With TwoState (and not ignoreTwoState) Max when the position is at least 0.5, else Min; otherwise the
    // linear map of the position clamped to the limits onto Min..Max.
    float GetValue(bool ignoreTwoState = false) const;
    // The position of v in Min..Max clamped to 0..1 (0 when Min equals Max) becomes the spring's target.
    void SetValue(float v);
    // With snap the visibility jumps to its new end at once.
    void SetEnabled(bool enabled, bool snap);
    bool IsEngaged();
    bool IsFocused();
    // The one place user input moves the position: gains, overshoot allowance and the step click.
    void ApplyChange(double change, bool fromKeyboard);

    float Position = 0.0f; // normalised; may overshoot the limits while dragged
    std::string Unit = "%";
    std::string LabelText;
    std::string MaxText = "FULL";
    std::string MinText = "CLOSED";
    std::string ZeroText = "CLOSED";
    int32_t DragMode = kRotary; // other values ignore the mouse
    Transform KnobTransform;    // carries the hit button; turned with the dial in absolute mode
    SmoothedValue EnabledAmount;
    SmoothedValue EngagedAmount;
    SpringFollower KnobSpring;        // position: the displayed position
    koMath::Vector ValueTextOffset{}; // x, y
    Button* HitButton = nullptr;      // disc on KnobTransform
    float StartAngle = 0.0f;          // rad
    float Radius = 0.025f;
    float LeaderRadius = -FLT_MAX; // optional fixed start radius of the leader line
    float LeaderRadiusWeight = 0.0f;
    float Turns = 1.0f; // full turns from one end of the range to the other
    float Min = 0.0f;
    float Max = 100.0f;
    float LowerLimit = 0.0f; // usable position range
    float UpperLimit = 1.0f;
    float DisplayScale = 0.0f; // shown number = value / DisplayScale; the click step
    float ValueTextHeight = 0.0025f;
    float Direction = 1.0f; // +1 or -1
    float Gain = 1.0f;
    float LeaderLength = 0.0025f;
    float WheelSensitivity = 1.0f;
    float DotFactor = 0.35f;                                // centre dot radius in units of 0.0009
    float ClickTimer = 0.0f;                                // s since the last step click
    koMath::Vector LinearDirection{0.0f, 1.0f, 0.0f, 0.0f}; // x, y weights of a linear drag
    float LinearLength = 0.05f;                             // linear drag distance over the whole range
    float ArcCentre = -1.5707964f;                          // rad
    float ArcSweep = 5.969026f;                             // rad
    float HitMargin = 0.25f;                                // hit radius = (1 + HitMargin) x Radius
    bool ShowValueText = true;
    bool Enabled = false;
    bool DrawDial = true;
    bool DrawLeader = true;
    bool DrawDot = true;
    bool FadeArcEnd = true;
    bool FadeArcStart = true;
    bool TwoState = false;
    bool KeyboardActive = false;
    bool LatchKeyboard = false; // keep KeyboardActive while focused
    bool UseWSKeys = true;
    bool ReverseKeys = false;
    bool ScrollWhenHovered = false;
    bool ExternallyHeld = false; // the owner drives the value; user changes are ignored
    bool AbsoluteDrag = false;   // rotary drag puts the value under the pointer (at most one turn)
    bool ClickSoundEnabled = true;
    int32_t HotKey = kNoHotKey;
    float ZeroThreshold = 0.00005f;
    TextLabel* ValueLabel = nullptr;
    bool TextDirty = true;
    float LastShownValue = 0.0f;
    koMath::Vector PressPosition{}; // x, y: local mouse position at the last drag step

private:
    float ClampToLimits(float p) const;
    bool InAbsoluteMode();
    void Drag();
    void UpdateValueText();
    std::string ValueText(float v) const;
    double SweepAngle() const; // Turns x 2 pi
};
