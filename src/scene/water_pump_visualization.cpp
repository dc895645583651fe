// Pump arrows, phase, the two valves and their controls.
#include "scene/water_pump_visualization.h"

#include "app/game_application.h"
#include "kos_key_codes.h"
#include "scene/follower_setup.h"
#include "scene/static_object.h"
#include "scene/valve_object.h"
#include "ui/radial_slider.h"

#include <algorithm>
#include <cmath>

namespace {

// Shows the pump's flow as pulsing arrows and carries the two control settings into the engine's
// input. Build has to run first, since the other methods use the record pointers and children it
// sets up. Update fades the arrows by flow direction, turns the drain handle and stores the
// settings; Process advances the pulse and puts the engine's values on locked controls. The two
// depend on each other: Process reads the flowing flag from Update, and Update reads the stroke
// from Process.
constexpr koMath::Vector kDrainValvePosition{-0.06686f, -0.04676f, 0.0f, 1.0f};

// A control snapped to a normalised value: no glide, no overshoot.
void SnapControl(RadialSlider* control, double value) {
    control->SetValue(static_cast<float>(value));
    // The target is read after SetValue has run, and the speed is cleared because what is left of
    // it would carry the knob off the value again.
    control->KnobSpring.position = control->KnobSpring.target;
    control->KnobSpring.velocity = 0.0;
}

} // namespace

void WaterPumpVisualization::Build(const EngineIo& engineIo) {
    io = engineIo;
    drainValve = AddStaticObject(this, {"DrainValve", 0.85f, 10, kDrainValvePosition});
    StaticObject* drainLines = AddStaticObject(this, {"DrainValveLines", 0.0f, 10});
    // The lines turn with the drain valve. The parent is assigned directly, so the transform is
    // marked dirty by hand.
    drainLines->transform.parent = &drainValve->transform;
    drainLines->transform.dirty = true;

    SetUpUnitFollower(&drainHandle, 50.0, 20.0, 0.0);

    inflowArrow = AddStaticObject(this, {"WaterFlowArrow", 0.85f, 5});
    drainArrow = AddStaticObject(this, {"WaterDrainArrow", 0.85f, 5});
    inflowArrow->Opacity = 0.0f;
    drainArrow->Opacity = 0.0f;
    inflowAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    drainAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);

    inletValve = AddChild<ValveObject>();
    inletValve->SetStyle({0.0, "ShortValveGate", -0.0018027018f, -0.0043165013f});
    inletValve->transform.SetPosition({-0.0857172f, -0.0417822f, 0.0f, 1.0f});

    waterControl = inletValve->AddChild<RadialSlider>();
    waterControl->Radius = 0.009f;
    waterControl->LabelText = "WATER";
    waterControl->Min = 0.0f;
    waterControl->Max = 1.0f;
    waterControl->DisplayScale = 0.01f;
    waterControl->Unit = "%";
    // Matches the inlet valve's grips, which ValveObject::Update also spins five times over an
    // opening of 0..1.
    waterControl->Turns = 5.0f;
    waterControl->MinText = "OFF";
    waterControl->MaxText = "MAX";
    waterControl->LinearLength = 0.05f;
    waterControl->LinearDirection = {0.0f, 1.0f, 0.0f, 0.0f};
    waterControl->HotKey = koKey::kDigit3;
    waterControl->DisableWhenPaused = true;
    // Converts a place in pump coordinates into the control's own space. This happens once, so the
    // inlet valve must already have its position.
    waterControl->ValueTextOffset =
        waterControl->transform.WorldToLocal(transform.LocalToWorld({-0.07f, -0.023f, 0.0f, 1.0f}));

    drainControl = AddChild<RadialSlider>();
    drainControl->transform.SetPosition(kDrainValvePosition);
    drainControl->Radius = 0.008f;
    drainControl->LabelText = "DRAIN";
    drainControl->Min = 0.0f;
    drainControl->Max = 1.0f;
    drainControl->DisplayScale = 0.01f;
    drainControl->Unit = "%";
    // A quarter turn in the negative direction, like the drain valve's own travel in Update.
    drainControl->Turns = 0.25f;
    drainControl->Direction = -1.0f;
    drainControl->ArcCentre = -0.78539816f;
    drainControl->TwoState = true;
    drainControl->MinText = "CLOSED";
    drainControl->MaxText = "OPEN";
    drainControl->UseWSKeys = true;
    drainControl->ReverseKeys = true;
    drainControl->DisableWhenPaused = true;
    drainControl->ValueTextOffset =
        drainControl->transform.WorldToLocal(transform.LocalToWorld({-0.0432f, -0.0558f, 0.0f, 1.0f}));
}

void WaterPumpVisualization::SyncFromSimulation() {
    SnapControl(waterControl, io.input->waterInlet);
    SnapControl(drainControl, io.input->drain);
    drainHandle.target = io.state->pumpDrainState;
    drainHandle.position = io.state->pumpDrainState;
    const bool shown = app->settings == nullptr || app->settings->autohideControls == 0;
    for (auto [control, slot] : {std::pair{waterControl, kSlotWater}, std::pair{drainControl, kSlotDrain}}) {
        control->InteractionState = io.input->controlStates[slot];
        control->UpdateInteractionAnimation(true);
        control->SetEnabled(shown, true);
    }
}

void WaterPumpVisualization::Update(float dt) {
    const double q = io.state->pumpWaterFlow;
    flowing = q > kFlowingThreshold || q < -kFlowingThreshold;
    inflowAmount.Update(dt, q > kFlowingThreshold ? 1.0f : 0.0f);
    drainAmount.Update(dt, q < -kFlowingThreshold ? 1.0f : 0.0f);
    // This step still chases the target left by the last Update: the engine's drain state or, if
    // the control was engaged, the hand's value.
    drainHandle.Update(dt);
    drainHandle.target = io.state->pumpDrainState;
    // The phase restarts once both arrows have practically faded out, so the jump is not seen.
    if (inflowAmount.value < 0.001f && drainAmount.value < 0.001f) {
        pumpPhase = 0.0;
    }
    if (drainControl->IsEngaged()) {
        // The switch takes the player's side of the midpoint; the handle follows the hand continuously.
        io.input->drain = drainControl->GetValue() >= 0.5f ? 1.0 : 0.0;
        drainHandle.target = drainControl->GetValue(true);
    } else {
        drainControl->SetValue(static_cast<float>(io.input->drain));
    }
    const double p = drainHandle.position;
    // Blends from -pi/4 when closed to -3 pi/4 when open; half open gives -pi/2.
    SetRotation(&drainValve->transform, p * -2.3561944901925 - (1.0 - p) * 0.7853981633975);
    inflowArrow->Opacity = static_cast<float>(inflowAmount.value * stroke);
    drainArrow->Opacity = static_cast<float>(drainAmount.value * stroke);
    const double water = std::clamp(static_cast<double>(waterControl->GetValue()), 0.0, 1.0);
    // Written whether or not the control is engaged, so a value that Process puts on a locked
    // control also reaches the input. After the input record is replaced, SyncFromSimulation has
    // to run before Update, or the old control value would overwrite the new setting.
    io.input->waterInlet = water;
    inletValve->SetOpeningTarget(water);

    const Settings* settings = app->settings.get();
    const bool reverse = settings != nullptr && settings->reverseValves != 0;
    const bool radial = settings != nullptr && settings->radialControls != 0;
    const bool shown = settings == nullptr || settings->autohideControls == 0;
    waterControl->Direction = reverse ? -1.0f : 1.0f;
    waterControl->DragMode = radial ? RadialSlider::kRotary : RadialSlider::kLinear;
    waterControl->SetEnabled(shown, false);
    drainControl->SetEnabled(shown, false);
}

void WaterPumpVisualization::Process(float dt) {
    const double q = std::min(std::fabs(io.state->pumpWaterFlow), 0.02);
    if (flowing) {
        // The rate doubles for every 0.01 of flow: 0.5 cycles per second near zero, 1 at 0.01 and
        // 2 at the cap of 0.02. The remainder keeps the phase within -pi..pi, so it stays small
        // however long the pump runs, and the sine is unaffected.
        pumpPhase = std::remainder(pumpPhase + std::exp2(q / 0.01) * 0.5 * 6.283185307179586 * dt, 6.28318530718);
    }
    stroke = (std::sin(pumpPhase) + 1.0) / 2.0;

    // A control the engine keeps from the player shows the engine's own setting.
    waterControl->InteractionState = io.state->controlStates[kSlotWater];
    drainControl->InteractionState = io.state->controlStates[kSlotDrain];
    // Both states are copied before these checks, so a control the engine has just locked takes
    // its target in the same call.
    if (!InteractionStates::IsInteractive(waterControl->GetInteractionState())) {
        waterControl->SetValue(static_cast<float>(io.state->waterInletTarget));
    }
    if (!InteractionStates::IsInteractive(drainControl->GetInteractionState())) {
        drainControl->SetValue(static_cast<float>(io.state->drainTarget));
    }
}
