// Shared slider input: modifiers, step keys, wheel ownership, refusal notices and the step click.
#include "ui/slider_input.h"

#include "app/game_application.h"
#include "app/settings.h"
#include "graphics/geometry_generator.h"
#include "graphics/shaders.h"
#include "kos_key_codes.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace SliderInput {

// Holds the decisions that sliders share about keys, focus, refusal, clicks and drawing. The
// functions keep no state of their own: the caller passes in its timer, spring or fade. For a
// click, a slider calls Probe before and after moving its position and hands both results to
// ClickIfDue, which asks StepClickDue and restarts the caller's timer. For drawing, the colour
// from ShapeTint goes into DrawTintedShape.
bool IsShiftHeld(OstraEngine& engine) {
    return engine.IsKeyDown(koKey::kShift);
}

bool IsControlHeld(OstraEngine& engine) {
    return engine.IsKeyDown(koKey::kControl);
}

double ModifierFactor(OstraEngine& engine) {
    const bool shift = IsShiftHeld(engine);
    const bool control = IsControlHeld(engine);
    if (shift && !control) {
        return 0.1;
    }
    if (control && !shift) {
        return 5.0;
    }
    return 1.0;
}

int32_t HeldKeyDirection(OstraEngine& engine, bool useWSKeys) {
    if (engine.IsKeyDown(useWSKeys ? koKey::kW : koKey::kD)) {
        return 1;
    }
    if (engine.IsKeyDown(useWSKeys ? koKey::kS : koKey::kA)) {
        return -1;
    }
    return 0;
}

float FractionInRange(float v, float lo, float hi) {
    if (hi == lo) {
        return 0.0f;
    }
    // A reversed range works too: v 3 between lo 10 and hi 0 gives -7 / -10 = 0.7.
    const float t = (v - lo) / (hi - lo);
    // NaN has to be caught before the clamp, whose comparisons it fails, or it would pass through
    // into the knob position.
    return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

bool IsFocused(const GameObject& control, bool scrollWhenHovered, int32_t hotKey) {
    // Capture keeps a dragged control focused after the pointer has left it. The kNoHotKey test
    // comes first so that this marker is not looked up as a key.
    return (control.ContainsHoveredObject() && scrollWhenHovered) ||
           (hotKey != kNoHotKey && control.app->engine.IsKeyDown(hotKey)) || control.ContainsCapturedObject();
}

bool WantsWheel(const GameObject& control, bool scrollWhenHovered, int32_t hotKey) {
    const Settings* settings = control.app->settings.get();
    const bool settingOn = settings != nullptr && settings->scrollWhenHover != 0;
    // The player's setting only adds the hovered case; with it off, or without a settings record,
    // a focused control still takes the wheel.
    return IsFocused(control, scrollWhenHovered, hotKey) || (settingOn && control.ContainsHoveredObject());
}

bool AcceptOrNotify(const GameObject& control) {
    const int32_t state = control.GetInteractionState();
    if (InteractionStates::IsInteractive(state)) {
        return true;
    }
    if (state == 2 || state == 3 || state == 9) {
        // A refusal posts a notice, so call this for an actual input and not as a check repeated
        // every frame; Slider::Process tests IsInteractive instead.
        control.app->NotifyGamePaused();
    } else {
        control.app->NotifyNoAccess();
    }
    return false;
}

ClickProbe Probe(float position, float value, float displayScale, bool nearestStep) {
    ClickProbe probe;
    probe.clamped = std::clamp(position, 0.0f, 1.0f);
    const double quotient = static_cast<double>(value) / displayScale;
    if (displayScale != 0.0f && std::isfinite(quotient)) {
        // A value of 2.6 at scale 1 is step 3 when rounded and step 2 when floored.
        probe.step = nearestStep ? std::round(quotient) : std::floor(quotient);
        probe.hasStep = true;
    }
    return probe;
}

bool StepClickDue(const ClickProbe& before, const ClickProbe& after, bool endClicks) {
    if (!before.hasStep || !after.hasStep) {
        return false;
    }
    // A jump across several steps still gives one click.
    if (after.step != before.step) {
        return true;
    }
    const bool atEnd = after.clamped == 0.0f || after.clamped == 1.0f;
    // Moving from 0.97 to 1 within one step clicks. Going on from 1 to 1.08 does not, because both
    // positions clamp to 1.
    return endClicks && atEnd && after.clamped != before.clamped;
}

void ClickIfDue(GameObject& control, float* clickTimer, const ClickProbe& before, const ClickProbe& after,
                bool endClicks) {
    // A click that falls due too early is dropped, not postponed, and leaves the timer running.
    if (*clickTimer > kClickInterval && StepClickDue(before, after, endClicks)) {
        control.app->PlaySound(UiSoundGroup::kClick, kClickVolume);
        *clickTimer = 0.0f;
    }
}

void ConfigureKnobSpring(SpringFollower* spring, double frequencyHz, double damping) {
    SpringFollower::Settings settings = SpringFollower::Bounded(frequencyHz, damping, 0.0, 1.0);
    settings.bounce = 1.0;
    spring->Configure(settings);
}

void SetVisibility(SmoothedValue* amount, bool shown, bool snap) {
    if (snap) {
        amount->target = shown ? 1.0f : 0.0f;
        amount->value = amount->target;
    }
}

koMath::Vector ShapeTint(const GameObject& control, koMath::Vector color, float brightness) {
    const float parentOpacity = (control.parent != nullptr) ? control.parent->GetEffectiveOpacity() : 1.0f;
    // Only alpha is scaled: alpha 1, parent opacity 0.5, own opacity 0.8 and brightness 0.5 give
    // 0.2.
    color.w *= parentOpacity * control.Opacity * brightness;
    return color;
}

void DrawTintedShape(GameObject& control, const koMath::Matrix& world, const ShapeRange& shape, koMath::Vector color,
                     float modeD) {
    GameApplication& app = *control.app;
    Shaders& shaders = app.shaders;
    // The reset comes before the setters, so that the values written below are the ones the draw
    // uses.
    shaders.ResetObjectState();
    shaders.SetObjectTransform(world);
    shaders.SetBaseColor(color.x, color.y, color.z, color.w);
    shaders.SetModeC(1.0f);
    shaders.objectData.modeD = modeD;
    app.DrawModelWithStage(static_cast<uint32_t>(shape.firstIndex), static_cast<uint32_t>(shape.baseVertex),
                           static_cast<uint32_t>(shape.indexCount), kDefaultDrawLayer, GetStageFlags(control));
}

} // namespace SliderInput
