// The input rules the straight and the radial slider share: modifier gains, the held step keys, who gets the
// wheel, the refusal notices of a locked control, the step click and the drawing of a tinted slider shape.
// Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "kos_math.h"
#include "simulation/followers.h"

#include <cstdint>

class OstraEngine;
struct ShapeRange;

namespace SliderInput {

inline constexpr float kClickInterval = 0.025f; // s: at most one step click per interval
inline constexpr float kClickVolume = 2.0f;
inline constexpr double kKeyRate = 0.1;        // of the range per second from a held key, whatever the gain
inline constexpr double kDragOvershoot = 0.1;  // how far a drag or the wheel may carry the position past an end
inline constexpr double kFineOvershoot = 0.01; // the radial slider's allowance while SHIFT is held

bool IsShiftHeld(OstraEngine& engine);
bool IsControlHeld(OstraEngine& engine);
// 0.1 with SHIFT alone (fine), 5 with CTRL alone (coarse), 1 with both or neither.
double ModifierFactor(OstraEngine& engine);
// +1 while the increase key is held (W, or D without useWSKeys), -1 while the decrease key is (S, or A), else 0;
// the increase key wins when both are held.
int32_t HeldKeyDirection(OstraEngine& engine, bool useWSKeys);

// Where v lies in lo..hi, clamped to 0..1; 0 for an empty range and for NaN.
float FractionInRange(float v, float lo, float hi);

// Hovered (itself or a descendant) with scrollWhenHovered, its hot key held, or the mouse captured by it.
bool IsFocused(const GameObject& control, bool scrollWhenHovered, int32_t hotKey);
// Whether the wheel goes to a control: focused, or hovered with the player's SCROLL WHEN HOVER setting on.
bool WantsWheel(const GameObject& control, bool scrollWhenHovered, int32_t hotKey);
// True in the states that take input; otherwise posts "GAME PAUSED" (states 2, 3, 9) or "NO ACCESS".
bool AcceptOrNotify(const GameObject& control);

// A position and value as the step click sees them.
struct ClickProbe {
    double step = 0.0;    // value / displayScale, floored or rounded
    bool hasStep = false; // false when the display scale is 0 or the quotient is not finite
    float clamped = 0.0f; // position clamped to 0..1
};
ClickProbe Probe(float position, float value, float displayScale, bool nearestStep);
// A click is due when the step changed, or (with endClicks) when the clamped position changed and now lies
// exactly on 0 or 1. A control without a step never clicks.
bool StepClickDue(const ClickProbe& before, const ClickProbe& after, bool endClicks);
// Plays the click (group 3 at volume 2) and restarts the timer when a click is due and the last one was more
// than kClickInterval ago.
void ClickIfDue(GameObject& control, float* clickTimer, const ClickProbe& before, const ClickProbe& after,
                bool endClicks);

// The pointer spring of a slider: at rest at 0, range 0..1 with full bounce, no speed limit.
void ConfigureKnobSpring(SpringFollower* spring, double frequencyHz, double damping);
// A visibility amount: with snap it jumps to its new end (target and value) at once.
void SetVisibility(SmoothedValue* amount, bool shown, bool snap);
// Base colour of a widget's shape: color with its alpha times the parent's effective opacity (1 without a
// parent), the own opacity and brightness.
koMath::Vector ShapeTint(const GameObject& control, koMath::Vector color, float brightness);

// Draws a generated shape with the given world matrix, base colour, mode word D, vertex colours on, layer 100,
// on the control's stage. Nothing without shaders.
void DrawTintedShape(GameObject& control, const koMath::Matrix& world, const ShapeRange& shape, koMath::Vector color,
                     float modeD);

} // namespace SliderInput
