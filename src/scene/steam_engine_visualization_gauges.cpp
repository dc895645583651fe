// The engine scene's gauges and read-outs: needles, texts, water, burner, valves, tank and flame from the
// interpolated state, the read-outs' hold-R requests, the per-frame layout adjustments and the overflow blink.
// Main thread only.
#include "scene/steam_engine_visualization.h"

#include "app/debug_display.h"
#include "app/game_application.h"
#include "app/math_constants.h"
#include "graphics/math_helpers.h"
#include "scene/engine_readout_texts.h"
#include "scene/flame.h"
#include "scene/gauge_dials.h"
#include "scene/gauge_format.h"
#include "scene/spring_object.h"
#include "scene/static_object.h"
#include "scene/tank_object.h"
#include "scene/valve_object.h"
#include "simulation/engine_events.h"
#include "simulation/host_channel.h"
#include "ui/gauge_target.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/slider.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScytheSpeed = 366.5191425; // rad/s, 3500 rpm
constexpr float kBurnerY = -0.0554377f;

// Aims a needle's follower at dial position t and turns the needle to where the follower is (angle maps the
// follower's position to radians). With snap the needle jumps there, within the dial, without swinging; a value
// that is not a number leaves the needle where it is.
void DriveNeedle(StaticObject* needle, SpringFollower* follower, double t, double (*angle)(double), bool snap) {
    if (std::isfinite(t)) {
        follower->target = t;
        if (snap) {
            follower->velocity = 0.0;
            follower->position = std::clamp(t, 0.0, 1.0);
        }
    }
    SetRotation(&needle->transform, angle(follower->position));
}

// Composes and writes a read-out's texts when its refresh clock asks for them; snap writes them and shows them at
// once.
void ShowTexts(Readout* readout, ReadoutText (*compose)(const EngineState&), const EngineState& state, bool snap) {
    if (!readout->RefreshNow && !snap) {
        return;
    }
    const ReadoutText text = compose(state);
    readout->Value = text.value;
    readout->SecondValue = text.secondValue;
    readout->SecondValueLines = text.secondValueLines;
    if (text.emphasis != ReadoutText::Emphasis::Keep) {
        readout->InteractionState = (text.emphasis == ReadoutText::Emphasis::Warning) ? 8 : 0;
    }
    if (snap) {
        readout->DisplayedValue = readout->Value;
        readout->DisplayedSecondValue = readout->SecondValue;
    }
}

// The box jolts and refreshes every frame for a second, so the reset shows at once.
void Jolt(Readout* readout) {
    readout->Bounce.velocity += 2.0;
    readout->ResetRequested = false;
    readout->FastRefreshTime = 1.0f;
}

} // namespace

void SteamEngineVisualization::Update(float dt) {
    PressureLimitNeedle->TintColor = app->GetColor(7);
    PressureLimitNeedle->TintWeight = 1.0f;
    SedimentSprite->TintColor = app->GetColor(10);
    if (SpeedReadout->ResetRequested) {
        Jolt(SpeedReadout);
        Channel->PendingInput().messages.Push(new ResetMaxSpeedEvent(Engine));
    }
    if (HealthReadout->ResetRequested) {
        Jolt(HealthReadout);
        RepairHandler->HandleRepair(Channel, Engine);
    }
    UpdateGauges(false);
    ApplyAutohide(false);
    if (DebugPanel != nullptr) {
        // A 0.16 x 0.09 box about the origin grown five times, inset by 0.01.
        DebugPanel->panelRect = {-0.39f, -0.215f, 0.39f, 0.215f};
    }

    const EngineState& state = *EngineIo->state;
    // The MORTALITY switch is the scythe's child and appears with it, far to the right of the engine.
    Scythe->Hidden = !(MortalityRevealAllowed && state.allTimeMaximumSpeed > kScytheSpeed);
    PressureLimitNeedle->Hidden = state.damageOn == 0;

    // The brake can never be set below the brake stop.
    const float span = Brake->Max - Brake->Min;
    Brake->LowerLimit = span != 0.0f ? std::clamp((BrakeStop->GetValue() - Brake->Min) / span, 0.0f, 1.0f) : 0.0f;
    Brake->UpperLimit = 1.0f;

    SedimentReadout->Hidden = !SedimentReadoutsShown;
    ContaminationReadout->Hidden = !SedimentReadoutsShown;
    SedimentReadout->Side = 1.0f;
    SedimentReadout->LeaderLength = 0.0043f;
    SedimentReadout->Offset = {0.0578f, -0.00352f, 0.0f, 0.0f};
    SedimentReadout->ElbowOffset = {0.03594f, 0.0f, 0.0f, 0.0f};
    // The contamination text block starts under the SEDIMENT text.
    const koMath::Vector below = SedimentReadout->transform.LocalToParent({0.0578f, -0.00352f, 0.0f, 1.0f});
    ContaminationReadout->transform.SetPosition({below.x - 0.003f, below.y, 0.0f, 1.0f});
}

void SteamEngineVisualization::UpdateGauges(bool snap) {
    const EngineState& s = *EngineIo->state;
    const EngineInput& input = *EngineIo->input;
    const double p0 = s.ambientPressure;
    const double demon = app->GetDemonModeFactor();

    DriveNeedle(PressureNeedle, &PressureFollower, PressureDialPosition(s.boilerPressure, p0), DialAngle, snap);
    DriveNeedle(PressureLimitNeedle, &PressureLimitFollower, LimitDialPosition(s.burstPressure, p0), DialAngle, snap);
    ShowTexts(PressureReadout, BoilerPressureText, s, snap);
    DriveNeedle(PressureRateNeedle, &PressureRateFollower, PressureRateDialPosition(s.pressureTrend), RateDialAngle,
                snap);

    DriveNeedle(WaterTempNeedle, &WaterTempFollower, WaterTemperatureDialPosition(s.waterTemperature), DialAngle, snap);
    ShowTexts(WaterTempReadout, WaterTemperatureText, s, snap);
    DriveNeedle(WaterTempRateNeedle, &WaterTempRateFollower, WaterTemperatureRateDialPosition(s.temperatureTrend),
                RateDialAngle, snap);

    DriveNeedle(LevelNeedle, &LevelFollower, LevelDialPosition(s.boilerFillVolume), DialAngle, snap);
    ShowTexts(LevelReadout, WaterLevelText, s, snap);
    DriveNeedle(LevelRateNeedle, &LevelRateFollower, LevelRateDialPosition(s.waterVolumeTrend), RateDialAngle, snap);
    DriveNeedle(FlowNeedle, &FlowFollower, FlowDialPosition(s.waterInflow), DialAngle, snap);
    ShowTexts(FlowReadout, InletFlowText, s, snap);

    DriveNeedle(SteamTempNeedle, &SteamTempFollower, SteamTemperatureDialPosition(s.boilerGasTemperature), DialAngle,
                snap);
    ShowTexts(SteamTempReadout, SteamTemperatureText, s, snap);

    // The burner slides sideways with the HEAT OFFSET slider's drawn knob.
    const float offset = HeatOffset->ValueFromNormalized(static_cast<float>(HeatOffset->KnobSpring.position));
    BurnerGroup->transform.SetPosition({offset, kBurnerY, 0.0f, 1.0f});

    ThrottleValve->SetOpeningTarget(1.0 - input.throttle);
    ReliefValve->SetOpeningTarget(input.reliefSetting);
    if (snap) {
        for (ValveObject* valve : {ThrottleValve, ReliefValve}) {
            valve->openingFollower.position = valve->openingFollower.target;
            valve->openingFollower.velocity = 0.0;
        }
    }
    const float lift = static_cast<float>(s.reliefValveLift);
    const float blowOffY =
        lift * std::fabs(ReliefValve->openHeight - ReliefValve->closedHeight) / 10.0f - 0.0075557795f;
    BlowOffValve->transform.SetPosition({0.0f, blowOffY, 0.0f, 1.0f});
    const float springBottom = blowOffY - 0.00014f;
    const float springTop = ReliefValve->GetGateHeight() + 0.00014f;
    ReliefSpring->transform.SetPosition({0.0f, 0.5f * (springBottom + springTop), 0.0f, 1.0f});
    ReliefSpring->Length = std::fabs(springTop - springBottom);
    ReliefSpring->CoilRadius = 0.0006f;

    const double fullScale = SpeedFullScale(demon);
    DriveNeedle(SpeedNeedle, &SpeedFollower, SpeedDialPosition(s.engineSpeed, demon), DialAngle, snap);
    ShowTexts(SpeedReadout, EngineSpeedText, s, snap);
    SpeedMarker->SetRange(0.0f, static_cast<float>(fullScale));

    DriveNeedle(WhistleHandle, &WhistleFollower, input.whistle, WhistleHandleAngle, snap);

    constexpr float kBallEmpty = -0.00517197f;
    constexpr float kBallFull = -0.00485215f;
    const float ball = kBallEmpty + static_cast<float>(s.overflow) * (kBallFull - kBallEmpty);
    OverflowBall->transform.SetPosition({ball, 0.0199764f, 0.0f, 1.0f});

    // Contaminated water turns up to halfway towards the sediment's colour.
    const float k = 0.5f * std::clamp(static_cast<float>(s.waterContamination) / 0.1f, 0.0f, 1.0f);
    WaterSprite->TintColor = LerpColor(ShadeColor(app, WaterSprite->Shade), SedimentSprite->TintColor, k);
    WaterSprite->OuterClip.w = static_cast<float>(s.waterLevel);
    WaterSprite->InnerClip.w = static_cast<float>(s.waterLevel) + 0.00001f;
    SedimentSprite->OuterClip.w = static_cast<float>(s.sedimentLevel);
    SedimentSprite->InnerClip.w = static_cast<float>(s.sedimentLevel) + 0.00001f;

    ShowTexts(HealthReadout, BoilerHealthText, s, snap);
    // The box, and with it the repair hold, exists only while the boiler can be damaged.
    HealthReadout->Disabled = input.flags[kFlagMortality] == 0 && s.damageOn == 0;
    ShowTexts(SedimentReadout, SedimentText, s, snap);
    ShowTexts(ContaminationReadout, ContaminationText, s, snap);
    ShowTexts(FilterReadout, WaterFilterText, s, snap);
    ShowTexts(SealReadout, PistonSealText, s, snap);

    Heat->IndicatorPosition = static_cast<float>(s.heat);
    Heat->ExtraText = FormatFixed(s.burnerPower, 0) + " W";

    Tank->ruptured = s.burst != 0;
    Tank->integrity = static_cast<float>(s.boilerIntegrity);
    if (snap) {
        // A boiler that was already burst shows the burst state without bursting again on screen.
        Tank->frameTime = Tank->ruptured ? 3.0f : 0.0f;
        Tank->wasRuptured = Tank->ruptured;
    }

    Flame->targetIntensity = std::sqrt(std::clamp(static_cast<float>(s.burnerPower) / 1500.0f, 0.0f, 1.0f));
    if (snap) {
        Flame->intensity = Flame->targetIntensity;
        Flame->Animate(0.0f, true);
    }
    Flame->transform.SetPosition({0.0f, 0.002f * static_cast<float>(demon), 0.0f, 1.0f});
}

void SteamEngineVisualization::AdvanceOverflowBlink(float dt) {
    const double r = EngineIo->state->overflowRate;
    const double rate = std::exp2(std::clamp(std::fabs(r), 0.0, 0.02) / 0.01); // 1..4 half-turns per second
    OverflowBlink.Update(dt, r > 0.00001 ? 1.0f : 0.0f);
    OverflowPhase = std::fmod(OverflowPhase + rate * 3.14159265358979 * dt, kTwoPi);
    if (OverflowBlink.value < 0.001f) {
        OverflowPhase = 0.0;
    }
}

void SteamEngineVisualization::Render() {
    app->DrawSmoke(Steam.activeParticles);
    OverflowArrow->Opacity = static_cast<float>((std::sin(OverflowPhase) + 1.0) * 0.5) * OverflowBlink.value;
}
