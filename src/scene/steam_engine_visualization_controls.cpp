// The engine scene's controls: the per-frame exchange between the hand controls and the engine's input and
// interpolated state, the spring-back of starter, whistle and brake, the snap after activation and the control
// settings. Main thread only.
//
// Sections: helpers | Process | SyncControlsFromSimulation | ApplyAutohide
#include "scene/steam_engine_visualization.h"

#include "app/game_application.h"
#include "app/settings.h"
#include "kos_key_codes.h"
#include "scene/cylinder_visualization.h"
#include "scene/water_pump_visualization.h"
#include "ui/gauge_target.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/slider.h"
#include "ui/toggle.h"

#include <algorithm>
#include <array>
#include <cmath>

// ---------------------------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Ranges of the written input fields; the marker ranges are those the input record is archived with.
constexpr double kPressureMarkerTop = 2413164.1763283527; // Pa gauge, 350 psi
// 1000 degrees Celsius.
constexpr double kTemperatureMarkerTop = 1273.15;         // K
// 100 ml.
constexpr double kLevelMarkerTop = 0.0001;                // m^3
// 100 ml a minute: 0.0001 m^3 / 60 s.
constexpr double kFlowMarkerTop = 1.6666666666666669e-6;  // m^3/s
constexpr double kSpeedMarkerTop = 733.038285;            // rad/s, 7000 rpm

// v clamped to lo..hi; NaN gives lo.
double Clamped(double v, double lo, double hi) {
    // std::clamp only compares, and every comparison with NaN is false, so without the test a NaN
    // would pass through unchanged into the input record.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

double Unit(double v) {
    return Clamped(v, 0.0, 1.0);
}

double Signed(double v) {
    return Clamped(v, -1.0, 1.0);
}

// Where v lies in the control's Min..Max, clamped to 0..1.
float NormalizedIn(const RadialSlider& control, double v) {
    // A dial with Min -1 and Max 1 shows 0.5 at (0.5 + 1) / 2 = 0.75, and 3 is held at 1. Max must
    // differ from Min.
    return static_cast<float>(Unit((v - control.Min) / (control.Max - control.Min)));
}

// The control turns to position n: its value at once, its knob smoothly.
void TurnTo(RadialSlider* control, float n) {
    control->Position = n;
    control->KnobSpring.target = n;
}

// The control and its knob jump to position n.
void SnapTo(RadialSlider* control, float n) {
    TurnTo(control, n);
    control->KnobSpring.position = n;
    // Speed left over from an earlier turn would carry the knob away from n again.
    control->KnobSpring.velocity = 0.0;
}

// The same jump for a linear slider, where n is again a 0..1 position and not a value. It sets the
// spring alone; callers convert with NormalizedFromValue first.
void SnapTo(Slider* slider, float n) {
    slider->KnobSpring.target = n;
    slider->KnobSpring.position = n;
    slider->KnobSpring.velocity = 0.0;
}

// Asks the control's own access state. Process refreshes that at its end, so during a frame this
// still answers with the state of the frame before.
bool IsOpen(const GameObject& control) {
    return IsInteractiveState(control.GetInteractionState());
}

// Sets the access state and, if immediate, brings its animation up to date in the same call.
// Process assigns InteractionState directly instead, without that forced update.
void ApplyAccessState(GameObject* control, int32_t state, bool immediate) {
    control->InteractionState = state;
    if (immediate) {
        control->UpdateInteractionAnimation(true);
    }
}

const Settings& CurrentSettings(const GameApplication* app) {
    // Static, so that the returned reference stays valid after the call when the application has
    // no settings.
    static const Settings kDefaults;
    return app->settings != nullptr ? *app->settings : kDefaults;
}

} // namespace

// The ten read-outs whose pins the input record carries, in its order.
std::array<Readout*, SteamEngineVisualization::kPinnedReadouts> SteamEngineVisualization::PinnedReadouts() const {
    // Entry i belongs to flag kFlagFirstPinnedReadout + i, both when Process writes the pins and
    // when they are read back. Another order would hand stored pins to the wrong read-outs. It
    // differs from the order of the fields, and ContaminationReadout has no entry.
    return {PressureReadout, WaterTempReadout, SteamTempReadout, SpeedReadout,  HealthReadout,
            LevelReadout,    FlowReadout,      SedimentReadout,  FilterReadout, SealReadout};
}

// Starter and whistle return to 0 when let go; a held key pushes them to 1 and keeps the hand off meanwhile.
void SteamEngineVisualization::SpringBack(RadialSlider* control, int32_t slot, int32_t key) {
    // Both the engine's present state and the control's copy from the last frame must allow the
    // hand. A new lock therefore stops the spring-back at once, while a release waits until
    // Process has copied the state.
    const bool open = IsInteractiveState(EngineIo->state->controlStates[slot]) && IsOpen(*control);
    const bool keyHeld = open && app->engine.IsKeyDown(key);
    // Written on every call, so a lock that arrives while the key is still down also ends the
    // external hold.
    control->ExternallyHeld = keyHeld;
    if (keyHeld) {
        control->SetValue(1.0f);
    } else if (open && !control->IsEngaged()) {
        // A locked control gets here with open false and keeps its value; Process then sets it
        // from the engine's state.
        control->SetValue(0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Process
// ---------------------------------------------------------------------------------------------------------------

void SteamEngineVisualization::OnActivate() {
    SyncControlsFromSimulation();
}

// The order matters. Let-go levers spring back first, then locked controls are overwritten from
// the engine's state, and after that the values are read into the input. Access states are copied
// last, so one frame works with one set of locks throughout.
void SteamEngineVisualization::Process(float dt) {
    // Needles and handles move by these updates, so a new follower has to join this list or it
    // stands still here.
    for (SpringFollower* follower : {&PressureFollower, &PressureLimitFollower, &WaterTempFollower, &SteamTempFollower,
                                     &SpeedFollower, &WhistleFollower, &PressureRateFollower, &WaterTempRateFollower,
                                     &LevelFollower, &FlowFollower, &LevelRateFollower}) {
        follower->Update(dt);
    }
    AdvanceOverflowBlink(dt);
    const bool modePaused = app->IsModePaused();
    // A mode pause stops new steam and the repair hold below; followers and the exchange of
    // controls go on.
    if (!modePaused) {
        EmitSteam(dt);
    }

    EngineInput& input = *EngineIo->input;
    const EngineState& state = *EngineIo->state;

    SpringBack(Starter, kSlotStarter, koKey::kSpace);
    // The brake lever rests on the brake stop.
    if (IsInteractiveState(state.controlStates[kSlotBrake]) && IsOpen(*Brake) && !Brake->IsEngaged()) {
        // This is the stop as written into the input earlier, since the field is refreshed further
        // down. While the stop is being turned, a released brake follows one frame behind: with
        // 0.3 in the input the lever goes to 0.3, even if the dial already shows 0.4.
        Brake->SetValue(static_cast<float>(input.brakeStop));
    }
    SpringBack(Whistle, kSlotWhistle, koKey::kUp);

    input.flags[kFlagMortality] = Mortality->On ? 1 : 0;
    HealthReadout->HoldToReset = !modePaused && KeyRepairEnabled;
    // SyncControlsFromSimulation takes its access states from the input, so this copy is what lets
    // it restore the current locks. Both arrays must have the same length.
    std::copy(std::begin(state.controlStates), std::end(state.controlStates), std::begin(input.controlStates));

    // Locked controls follow the simulation: the sliders jump, the dials turn there.
    if (!IsOpen(*Heat)) {
        SnapTo(Heat, Heat->NormalizedFromValue(static_cast<float>(state.heatTarget)));
    }
    if (!IsOpen(*HeatOffset)) {
        SnapTo(HeatOffset, HeatOffset->NormalizedFromValue(static_cast<float>(state.heatOffset)));
    }
    if (!IsOpen(*Throttle)) {
        // The throttle dial runs opposite to the engine's throttle: a target of 0.25 turns it to
        // the value 0.75, and the write below takes 1 - 0.75 = 0.25 back into the input.
        TurnTo(Throttle, NormalizedIn(*Throttle, 1.0 - state.throttleTarget));
    }
    if (!IsOpen(*Reverser)) {
        TurnTo(Reverser, NormalizedIn(*Reverser, state.reverserTarget));
    }
    if (!IsOpen(*Whistle)) {
        TurnTo(Whistle, NormalizedIn(*Whistle, state.whistleTarget));
    }
    if (!IsOpen(*ReliefSetPoint)) {
        // This dial is exchanged by its 0..1 position, not its value, so Min and Max play no part:
        // a setting of 0.2 gives position 0.8.
        TurnTo(ReliefSetPoint, static_cast<float>(Unit(1.0 - state.reliefSettingTarget)));
    }
    if (!IsOpen(*Starter)) {
        Starter->SetValue(static_cast<float>(state.starterTarget));
    }
    if (!IsOpen(*Brake)) {
        Brake->SetValue(static_cast<float>(state.brakeTarget));
    }
    if (!IsOpen(*BrakeStop)) {
        BrakeStop->SetValue(static_cast<float>(state.brakeStopTarget));
    }
    // The flow marker has no access state: it always stays with the player.
    const std::pair<GaugeTarget*, double> drivenMarkers[] = {{PressureMarker, state.pressureTarget},
                                                             {WaterTempMarker, state.waterTemperatureTarget},
                                                             {LevelMarker, state.waterLevelTarget},
                                                             {SpeedMarker, state.speedTarget}};
    // A marker the player can't adjust shows the target the simulation is using, and that same
    // number is then written to the input.
    for (const auto& [marker, value] : drivenMarkers) {
        if (!marker->IsAdjustable()) {
            marker->SetValue(static_cast<float>(value));
        }
    }

    // Locked controls are written as well. They have just taken over the engine's targets, so the
    // input repeats those and a later release carries on from there without a jump.
    input.heat = Unit(Heat->GetValue());
    input.heatOffset = Unit(HeatOffset->GetValue());
    input.throttle = Unit(1.0 - Throttle->GetValue());
    // Reverser and starter are the two inputs that run from -1 to 1.
    input.reverser = Signed(Reverser->GetValue());
    // The engine lifts the relief valve at (1 - setting) x 300 psi: "FULL LIFT" (position 0) writes 1.
    input.reliefSetting = Unit(1.0 - ReliefSetPoint->Position);
    input.starter = Signed(Starter->GetValue());
    input.brake = Unit(Brake->GetValue());
    input.brakeStop = Unit(BrakeStop->GetValue());
    input.whistle = Unit(Whistle->GetValue());
    // Marker values are cut to the archived range: a marker at 2500000 Pa writes about 2413164 Pa.
    input.pressureTarget = Clamped(PressureMarker->GetValue(), 0.0, kPressureMarkerTop);
    input.waterTemperatureTarget = Clamped(WaterTempMarker->GetValue(), 0.0, kTemperatureMarkerTop);
    input.waterLevelTarget = Clamped(LevelMarker->GetValue(), 0.0, kLevelMarkerTop);
    input.inflowTarget = Clamped(FlowMarker->GetValue(), 0.0, kFlowMarkerTop);
    input.speedTarget = Clamped(SpeedMarker->GetValue(), 0.0, kSpeedMarkerTop);
    const auto pinned = PinnedReadouts();
    for (int i = 0; i < kPinnedReadouts; ++i) {
        input.flags[kFlagFirstPinnedReadout + i] = pinned[i]->Pinned ? 1 : 0;
    }

    // A lock or release takes effect in the step above on the next frame.
    const int32_t* access = state.controlStates;
    // These states decide what IsOpen answers in the next frame. Moved above the writes, a control
    // locked in this frame would be read without having followed the engine first.
    Heat->InteractionState = access[kSlotHeat];
    HeatOffset->InteractionState = access[kSlotHeatOffset];
    Throttle->InteractionState = access[kSlotThrottle];
    ReliefSetPoint->InteractionState = access[kSlotPrvSetPoint];
    Starter->InteractionState = access[kSlotStarter];
    Brake->InteractionState = access[kSlotBrake];
    BrakeStop->InteractionState = access[kSlotBrakeStop];
    Whistle->InteractionState = access[kSlotWhistle];
    PressureMarker->SetAccessState(access[kSlotBoilerPressureGauge]);
    WaterTempMarker->SetAccessState(access[kSlotWaterTemperatureGauge]);
    LevelMarker->SetAccessState(access[kSlotWaterLevelGauge]);
    SpeedMarker->SetAccessState(access[kSlotEngineSpeedGauge]);
    Reverser->InteractionState = access[kSlotReverser];
}

// ---------------------------------------------------------------------------------------------------------------
// SyncControlsFromSimulation
// ---------------------------------------------------------------------------------------------------------------

void SteamEngineVisualization::SyncControlsFromSimulation() {
    // Everything below comes from the input, unlike in Process, where locked controls follow the
    // interpolated state.
    const EngineInput& input = *EngineIo->input;

    SnapTo(Heat, Heat->NormalizedFromValue(static_cast<float>(input.heat)));
    const std::pair<RadialSlider*, double> dials[] = {{Brake, input.brake},       {BrakeStop, input.brakeStop},
                                                      {Reverser, input.reverser}, {Throttle, 1.0 - input.throttle},
                                                      {Whistle, input.whistle},   {Starter, input.starter}};
    for (const auto& [control, value] : dials) {
        // The table holds values in each dial's own units, while SnapTo wants a 0..1 position. The
        // throttle is already inverted in the table, as in Process.
        SnapTo(control, NormalizedIn(*control, value));
    }
    SnapTo(HeatOffset, HeatOffset->NormalizedFromValue(static_cast<float>(input.heatOffset)));
    SnapTo(ReliefSetPoint, static_cast<float>(Unit(1.0 - input.reliefSetting)));

    PressureMarker->SetValueImmediate(static_cast<float>(input.pressureTarget));
    WaterTempMarker->SetValueImmediate(static_cast<float>(input.waterTemperatureTarget));
    LevelMarker->SetValueImmediate(static_cast<float>(input.waterLevelTarget));
    // The flow marker is restored here like the others, though Process never drives it.
    FlowMarker->SetValueImmediate(static_cast<float>(input.inflowTarget));
    SpeedMarker->SetValueImmediate(static_cast<float>(input.speedTarget));
    WaterPump->SyncFromSimulation();

    Mortality->On = input.flags[kFlagMortality] != 0;
    Mortality->OnAmount.target = Mortality->OnAmount.ClampTarget(Mortality->On ? 1.0f : 0.0f);
    const auto pinned = PinnedReadouts();
    for (int i = 0; i < kPinnedReadouts; ++i) {
        pinned[i]->SetPinned(input.flags[kFlagFirstPinnedReadout + i] != 0);
    }

    const int32_t* access = input.controlStates;
    ApplyAccessState(Heat, access[kSlotHeat], true);
    ApplyAccessState(HeatOffset, access[kSlotHeatOffset], true);
    ApplyAccessState(Throttle, access[kSlotThrottle], true);
    ApplyAccessState(ReliefSetPoint, access[kSlotPrvSetPoint], true);
    ApplyAccessState(Starter, access[kSlotStarter], true);
    ApplyAccessState(Brake, access[kSlotBrake], true);
    ApplyAccessState(BrakeStop, access[kSlotBrakeStop], true);
    ApplyAccessState(Whistle, access[kSlotWhistle], true);
    PressureMarker->SetAccessState(access[kSlotBoilerPressureGauge]);
    WaterTempMarker->SetAccessState(access[kSlotWaterTemperatureGauge]);
    SpeedMarker->SetAccessState(access[kSlotEngineSpeedGauge]);
    LevelMarker->SetAccessState(access[kSlotWaterLevelGauge]);
    ApplyAccessState(Reverser, access[kSlotReverser], true);

    UpdateGauges(true);
    ApplyAutohide(true);

    // The drawn levers match at once.
    Mechanism->brakeFollower.position = input.brake;
    Mechanism->brakeFollower.target = input.brake;
    Mechanism->brakeFollower.velocity = 0.0;
    // The starter input runs from -1 to 1 and the lever's follower from 0 to 1: -1 gives 0, 0
    // gives the middle at 0.5, and 1 gives 1.
    Mechanism->starterFollower.position = 0.5 * input.starter + 0.5;
    Mechanism->starterFollower.target = Mechanism->starterFollower.position;
    Mechanism->starterFollower.velocity = 0.0;
}

// ---------------------------------------------------------------------------------------------------------------
// ApplyAutohide
// ---------------------------------------------------------------------------------------------------------------

void SteamEngineVisualization::ApplyAutohide(bool snap) {
    const Settings& settings = CurrentSettings(app);
    // Any nonzero setting disables the hand controls listed here. The gauge markers and the water
    // pump are not touched.
    const bool shown = settings.autohideControls == 0;
    for (RadialSlider* control : {Throttle, ReliefSetPoint, Starter, Brake, BrakeStop, Whistle}) {
        control->SetEnabled(shown, snap);
    }
    Heat->SetEnabled(shown, snap);
    HeatOffset->SetEnabled(shown, snap);
    Reverser->SetEnabled(shown, snap);

    // REVERSE VALVES flips throttle and reverser together; the relief dial keeps -1 under either
    // setting.
    const float valveDirection = settings.reverseValves != 0 ? -1.0f : 1.0f;
    Throttle->Direction = valveDirection;
    Reverser->Direction = valveDirection;
    ReliefSetPoint->Direction = -1.0f;

    const int32_t dragMode = settings.radialControls != 0 ? RadialSlider::kRotary : RadialSlider::kLinear;
    // Starter, brake and whistle are left out and keep their own drag mode whatever RADIAL
    // CONTROLS says.
    for (RadialSlider* control : {Throttle, ReliefSetPoint, Reverser, BrakeStop}) {
        control->DragMode = dragMode;
    }
    // A change of HeatIndicatorShown is passed to the slider here, so it shows after the next call
    // and not when the field is set.
    Heat->IndicatorShown = HeatIndicatorShown;
}
