// Gauge marker: slider set-up, the marker's angle, the read-out's hint and the marker drawing.
#include "ui/gauge_target.h"

#include "app/game_application.h"
#include "graphics/shaders.h"
#include "graphics/tinted_sprite.h"
#include "ui/button.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMarkerQuarterTurn = 1.570796326795; // marker rotation minus needle angle
constexpr double kTurn = 6.28318530718;
constexpr float kHandleRadius = 0.0025f;

} // namespace

void GaugeTarget::OnInitialize() {
    GaugeReadout = AddChild<Readout>();
    MarkerControl = AddChild<RadialSlider>();
    RadialSlider& slider = *MarkerControl;
    slider.DragMode = RadialSlider::kRotary;
    // Together with the next line this is a sweep from -130 to +130 degrees: 0.7222222 turns are
    // 260 degrees. SetSweep replaces both values.
    slider.StartAngle = -2.268928f;
    slider.Turns = 0.7222222f;
    slider.Unit.clear();
    slider.ShowValueText = false;
    slider.DrawDial = false;
    slider.DrawLeader = false;
    slider.DrawDot = false;
    slider.AbsoluteDrag = true;
    slider.UseWSKeys = true;
    slider.ReverseKeys = true;
    slider.LatchKeyboard = false;
    slider.Direction = -1.0f;
    slider.LinearDirection = {1.0f, 0.0f, 0.0f, 0.0f};
    slider.DisableWhenPaused = true;
    // Needs the slider and its hit button, so it comes after the child is added.
    SetHandleDistance(0.0214f);
    // Makes the marker's angle relative to the gauge, so the marker follows when the gauge moves
    // or turns.
    MarkerTransform.parent = &transform;
    MarkerTransform.dirty = true;
    SetSprite("GaugeTargetLarge");
}

void GaugeTarget::SetRange(float min, float max) {
    MarkerControl->Min = min;
    MarkerControl->Max = max;
}

void GaugeTarget::SetDisplayScale(float scale) {
    MarkerControl->DisplayScale = scale;
}

void GaugeTarget::SetSweep(double a, double b) {
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    assert(high - low <= kTurn && "a gauge marker sweeps at most one turn");
    // The marker keeps the ends in the order given while the slider gets the lower angle and a
    // positive width, so a sweep may run backwards. For a = 2 and b = -1 the marker goes from
    // 3.571 to 0.571, and the slider starts at -1 with 3 / 6.283 = 0.477 turns.
    MarkerStartAngle = a + kMarkerQuarterTurn;
    MarkerEndAngle = b + kMarkerQuarterTurn;
    MarkerControl->StartAngle = static_cast<float>(low);
    MarkerControl->Turns = static_cast<float>((high - low) / kTurn);
}

void GaugeTarget::SetValue(float v) {
    MarkerControl->SetValue(v);
}

void GaugeTarget::SetValueImmediate(float v) {
    MarkerControl->SetValue(v);
    // SetValue alone leaves the spring to swing the marker to its new place. Here the spring is
    // stopped and put on the slider's position, which must be read after SetValue has changed it.
    MarkerControl->KnobSpring.velocity = 0.0;
    MarkerControl->KnobSpring.position = MarkerControl->Position;
}

float GaugeTarget::GetValue() const {
    return MarkerControl->GetValue();
}

void GaugeTarget::SetAccessState(int32_t state) {
    MarkerControl->InteractionState = state;
}

bool GaugeTarget::IsAdjustable() const {
    // Asks the slider for its state through the getter instead of reading back the field that
    // SetAccessState wrote.
    return InteractionStates::IsInteractive(MarkerControl->GetInteractionState());
}

void GaugeTarget::SetSprite(std::string_view name) {
    obasic::AssetManager& assets = app->GetAssets();
    MarkerModel = assets.GetModelAsset(name);
    // The outline is found by name: "GaugeTargetLarge" goes with "GaugeTargetLarge_Outline". If
    // either model is null, DrawModel skips it and the other is still drawn.
    OutlineModel = assets.GetModelAsset(std::string(name) + "_Outline");
}

void GaugeTarget::SetHandleDistance(float r) {
    // Only the button moves, along the slider's x axis; the radius set below is the same for every
    // distance.
    MarkerControl->HitButton->transform.SetPosition({r, 0.0f, 0.0f, 1.0f});
    MarkerControl->Radius = kHandleRadius;
}

void GaugeTarget::Update(float dt) {
    RadialSlider& slider = *MarkerControl;
    Readout& readout = *GaugeReadout;
    slider.SetEnabled(false, false);
    // The angle follows the spring, not the set value, which is what makes the marker glide.
    // Rounding to float drops the spring's tiniest movements, so the comparison below can find the
    // angle unchanged once it settles.
    const double v = static_cast<float>(slider.KnobSpring.position);
    // A plain blend between the two ends: v = 0.25 between 3.571 and 0.571 gives 2.821.
    const double angle = (1.0 - v) * MarkerStartAngle + v * MarkerEndAngle;
    if (MarkerTransform.angleZ != angle) {
        MarkerTransform.angleZ = angle;
        MarkerTransform.dirty = true;
    }
    // The pointer on the marker also forces the read-out to show, so the value can be seen during
    // a drag.
    const bool hovered = slider.ContainsHoveredObject();
    readout.HoverRequest = hovered;
    readout.ForceShown = hovered;
    if (hovered) {
        readout.HoldToReset = true;
        // Holding is refused here even on a resettable gauge; once the pointer leaves, the other
        // branch sets both flags from Resettable again.
        readout.HoldAllowed = false;
        // Close behind the pointer while adjustable; a slower swing for a marker the owner moves.
        const bool adjustable = IsAdjustable();
        slider.KnobSpring.SetFrequency(adjustable ? 10.0 : 1.0);
        slider.KnobSpring.SetDamping(adjustable ? 0.5 : 1.5);
        readout.Hint = adjustable ? DragHint : DisabledHint;
    } else {
        readout.HoldToReset = Resettable;
        readout.Hint = ResetHint;
        readout.HoldAllowed = Resettable;
    }
}

void GaugeTarget::DrawModel(const obasic::ModelAsset* model, float shade) {
    if (model == nullptr) {
        return;
    }
    Shaders& shaders = app->shaders;
    // The shaders are shared with other drawing, so the state is reset first and then the
    // transform and colour are set; a reset after them would discard both.
    shaders.ResetObjectState();
    shaders.SetObjectTransform(MarkerTransform.GetWorldMatrix());
    const koMath::Vector color = ShadeColor(app, shade); // between the palette's outline and line colours
    shaders.SetBaseColor(color.x, color.y, color.z, color.w * GetEffectiveOpacity());
    app->engine.DrawModel(GetStageFlags(*this), model, GetEffectiveLayer() + kSpriteLayer);
}

void GaugeTarget::Render() {
    // Marker and outline use the same transform and layer, so they turn as one and differ only in
    // model and shade.
    DrawModel(MarkerModel, kMarkerShade);
    DrawModel(OutlineModel, kOutlineShade);
}
