// The campaign scene's read-outs, gauge needles, difficulty logo and engine-part pictures.
//
// Sections: texts and tables | read-outs | placement and logo | part pictures
#include "campaign_ui/generator_dlc_visualization_readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_application.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "campaign_ui/generator_visualization.h"
#include "campaign_ui/powerline_visualization.h"
#include "campaign_ui/text_format.h"
#include "generator/frequency_changer.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_texts.h"
#include "generator/generator_snapshot.h"
#include "scene/static_object.h"
#include "ui/readout.h"

namespace campaign {
namespace {

namespace Texts = GeneratorSandboxTexts;
using campaign_ui::FormatFixed;

// Turns the scene's state snapshot into what the player sees: read-out texts, gauge needle angles,
// the difficulty logo and the part pictures. The free functions compute texts, targets and setter
// calls from plain values, and the class's methods copy the results into the scene objects.
// UpdateReadouts advances the needle followers and the logo's fade, and UpdateLogo then only
// copies the faded value, so the logo does not fade unless both run. An immediate update writes
// the shown values along with the targets, so nothing animates from stale content.
constexpr int32_t kDifficultyUnchosen = 4;
// The comparison is strict, so an engagement of exactly 0.2 still reads as neutral.
constexpr float kEngaged = 0.2f;       // a coupling deeper than this is in gear
constexpr float kFullyEngaged = 0.99f; // below this it shows its clutch slipping
// Interaction state given to the transmission case while the clutch is being installed.
constexpr int32_t kReadoutHighlighted = 8;
constexpr int32_t kLimitNeedleColor = 7;

// Gear access states that keep the transmission read-out visible even with autohide on and the
// pointer elsewhere. Any other value, 3 included, leaves the decision to hovering and the setting.
bool Shows(int32_t gearAccess) {
    return gearAccess == 1 || gearAccess == 2 || gearAccess == 4;
}

// The text is copied to the displayed value before it is moved into Value; in the other order the
// copy would read a moved-from string.
void SetValue(Readout* readout, std::string text, bool immediate) {
    if (immediate) {
        readout->DisplayedValue = text;
    }
    readout->Value = std::move(text);
}

// A needle's follower toward t, jumping there when immediate; the sprite shows where it is, then it moves on.
void DriveNeedle(SpringFollower* follower, StaticObject* needle, double t, float dt, bool immediate) {
    // The target is stored as given; only the jump below is limited to 0..1.
    follower->target = t;
    if (immediate) {
        // Without clearing the velocity, motion left from before the jump would carry the needle
        // away from its new position.
        follower->velocity = 0.0;
        follower->position = std::clamp(t, 0.0, 1.0);
    }
    // The angle is set before the follower steps, so the position computed by Update is drawn on
    // the next call.
    SetRotation(&needle->transform, Texts::NeedleAngle(follower->position));
    follower->Update(dt);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Texts and tables
// ---------------------------------------------------------------------------------------------------------------

std::string MultiplierText(double converterOutputW, double deliveredW) {
    // Only the delivered power is divided by 1000: inputs of 2.5 and 42000 give 2.500 W and 42 KW.
    return "INPUT: " + FormatFixed(converterOutputW, 3) + " W\n" + "OUTPUT: " + FormatFixed(deliveredW / 1000.0, 0) +
           " KW\n";
}

std::string ConverterText(const FrequencyChangerSnapshot& c) {
    const double in = c.generatorPower;
    const double out = c.outputPower;
    // The share is taken of the input, so 200 W in and 150 W out give 0.25, printed as 25.000%.
    // The test for zero avoids a division that would print an infinite or undefined loss. An
    // output above the input shows as a negative loss.
    const double loss = in != 0.0 ? (in - out) / in : 0.0;
    return "INPUT: " + FormatFixed(in, 3) + " W / " + FormatFixed(c.generatorFrequency, 1) + " HZ\n" +
           "OUTPUT: " + FormatFixed(out, 3) + " W / " + FormatFixed(c.outputFrequency, 1) + " HZ\n" +
           "POWER LOSS: " + FormatFixed(loss * 100.0, 3) + "%";
}

std::string TransmissionDetailText(const GeneratorSnapshot& g) {
    // Callers append this only to a stage that is in gear, so the percentages shown start at about
    // 20. An engagement of 0.45 adds CLUTCH 45%, and 0.995 adds nothing.
    const auto clutch = [](double engagement) {
        return engagement < kFullyEngaged ? " CLUTCH " + FormatFixed(engagement * 100.0, 0) + "%" : std::string();
    };
    char range[32];
    // Two significant digits turn 0.2667 into 0.27 and 1.0 into 1. A ratio of 100 or more would
    // switch to exponent form, and the output is cut to the buffer's size in any case.
    std::snprintf(range, sizeof range, "%.2g", g.rangeRatio);
    // Each stage is judged by its own engagement, so one line can read neutral while the other
    // shows a ratio.
    const std::string splitterLine =
        g.splitterEngagement > kEngaged ? "SPLITTER: 1:" + FormatFixed(g.splitterStep, 2) + clutch(g.splitterEngagement)
                                        : "SPLITTER NEUTRAL";
    const std::string rangeLine =
        g.rangeEngagement > kEngaged ? "RANGE: 1:" + std::string(range) + clutch(g.rangeEngagement) : "RANGE NEUTRAL";
    return splitterLine + "\n" + rangeLine;
}

double LimitNeedleTarget(double limitHz) {
    // 60 Hz becomes 62.83 rad/s, half of the full scale's 125.66, so the target is 0.5; 120 Hz and
    // above end at 1.
    const double t = (limitHz / 60.0) * 62.831853 / 125.663706;
    // The finite test has to come first because clamp passes NaN through. An infinite limit also
    // rests at 0, not at the top of the scale.
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}

// The names have static storage, so the returned pointer stays valid. The unchosen difficulty, 4,
// falls outside the table and gives null.
const char* DifficultyLogoModel(int32_t difficulty) {
    static constexpr const char* kModels[4] = {"LogoRelaxDifficulty", "LogoEasyDifficulty", "LogoNormalDifficulty",
                                               "LogoHardDifficulty"};
    return difficulty >= 0 && difficulty < 4 ? kModels[difficulty] : nullptr;
}

// Builds the whole list from the snapshot alone and touches no scene object; UpdatePartVisuals
// carries it out.
std::array<PartVisualCall, kPartVisualCalls> ComputePartVisuals(const PartsSnapshot& snapshot) {
    const auto& p = snapshot.parts;
    const auto level = [&](int32_t part) { return p[part].installedLevel; };
    const auto installing = [&](int32_t part) { return p[part].installing ? 1 : 0; };
    // Used for the parts whose picture also lights during a repair; the others use installing,
    // which ignores repairs.
    const auto busy = [&](int32_t part) { return p[part].installing || p[part].repairing ? 1 : 0; };
    using V = PartVisual;
    // The number of entries must match kPartVisualCalls. With too few, the rest of the array would
    // be zero-filled, and a zero entry means BurnerLevel 0, which would overwrite the burner's
    // real level.
    return {{
        {V::BurnerLevel, level(kPartBurner)},
        {V::BurnerHighlight, installing(kPartBurner)},
        {V::InsulationLevel, level(kPartBoilerInsulation)},
        {V::InsulationHighlight, installing(kPartBoilerInsulation)},
        {V::BoilerLevel, level(kPartBoilerStructure)},
        {V::BoilerHighlight, busy(kPartBoilerStructure)},
        {V::WaterLevelMarker, level(kPartWater)},
        {V::WaterLevelHighlight, installing(kPartWater)},
        {V::WaterFilterLevel, level(kPartWaterFilter)},
        {V::WaterFilterHighlight, busy(kPartWaterFilter)},
        {V::FlywheelLevel, level(kPartFlywheel)},
        {V::FlywheelHighlight, installing(kPartFlywheel)},
        {V::PistonRingLevel, level(kPartPistonSeal)},
        {V::PistonRingHighlight, busy(kPartPistonSeal)},
        {V::ExhaustLevel, level(kPartExhaust)},
        {V::ExhaustHighlight, installing(kPartExhaust)},
        {V::FrequencyChangerRating, level(kPartFrequencyChanger)},
        {V::FrequencyChangerHighlight, installing(kPartFrequencyChanger)},
        {V::GeneratorHighlight, installing(kPartGeneratorRotor)},
        {V::TransmissionCase, installing(kPartClutch) != 0 ? kReadoutHighlighted : 0},
    }};
}

// ---------------------------------------------------------------------------------------------------------------
// Read-outs
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::UpdateReadouts(float dt, bool immediate) {
    // Without a channel there is no state to read, so texts, needles and logo opacity stay as they
    // were.
    if (channel == nullptr) {
        return;
    }
    const GeneratorDlcSnapshot& s = State();
    // One conversion feeds both the needle and the speed text, so the two agree.
    const double rpm = s.generatorSpeed / Texts::kRadPerSecondPerRpm;
    DriveNeedle(&speedNeedleFollower, speedNeedle, Texts::NeedleTarget(rpm), dt, immediate);
    DriveNeedle(&limitNeedleFollower, limitNeedle, LimitNeedleTarget(s.converter.limitFrequency), dt, immediate);

    // The numeric texts are rebuilt only when their read-out raises RefreshNow or on an immediate
    // update, while the needles move on every call.
    if (speedReadout->RefreshNow || immediate) {
        SetValue(speedReadout, Texts::SpeedText(rpm), immediate);
    }
    if (multiplierReadout->RefreshNow || immediate) {
        SetValue(multiplierReadout, MultiplierText(s.converter.outputPower, s.deliveredPower), immediate);
    }
    if (converterReadout->RefreshNow || immediate) {
        SetValue(converterReadout, ConverterText(s.converter), immediate);
    }
    // The transmission text has no such gate and follows the gears on every call.
    SetValue(transmissionReadout, Texts::TransmissionText(s.generator), immediate);
    transmissionReadout->SecondValue = TransmissionDetailText(s.generator);
    if (immediate) {
        // SetValue covers only the first text, so the detail lines need their own copy to appear
        // at once.
        transmissionReadout->DisplayedSecondValue = transmissionReadout->SecondValue;
    }

    // The logo fades out only for the unchosen difficulty. The target passes through ClampTarget
    // before both the jump and the step, so both use the same value.
    const float logoTarget = logoOpacity.ClampTarget(s.difficulty != kDifficultyUnchosen ? 1.0f : 0.0f);
    if (immediate) {
        logoOpacity.value = logoTarget;
    }
    logoOpacity.Update(dt, logoTarget);
}

// ---------------------------------------------------------------------------------------------------------------
// Placement and logo (every frame, from Update)
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::PlaceReadouts() {
    // The power lines report world positions, while the read-outs are placed in this scene's own
    // frame, hence the conversion.
    const koMath::Vector circle = transform.WorldToLocal(powerlines->GetOverUnityPosition());
    multiplierReadout->transform.SetPosition({circle.x, circle.y, 0.0f, 1.0f});
    const koMath::Vector converter = transform.WorldToLocal(powerlines->GetFrequencyChangerReadoutPoint());
    converterReadout->transform.SetPosition({converter.x, converter.y, 0.0f, 1.0f});

    const int32_t gearAccess = State().gearAccess;
    const bool overSticks = gearStick->ContainsHoveredObject() || splitterStick->ContainsHoveredObject();
    // Missing settings count as autohide being on.
    const bool autohide = app->settings == nullptr || app->settings->autohideControls != 0;
    // Any one reason is enough to show the read-out: the pointer over either stick, autohide off,
    // or a gear access state that asks for it.
    transmissionReadout->ForceShown = overSticks || !autohide || Shows(gearAccess);
    transmissionReadout->HoverRequest = overSticks;
    transmissionReadout->InteractionState = gearAccess;

    // Fetching the colour on each call lets the needle follow a change of the palette.
    limitNeedle->TintColor = app->GetColor(kLimitNeedleColor);
    limitNeedle->TintWeight = 1.0f;
}

void GeneratorDlcVisualization::UpdateLogo() {
    if (difficultyLogo == nullptr) {
        return;
    }
    // A null model leaves the current picture in place, so the logo can fade out without changing.
    if (const char* model = DifficultyLogoModel(State().difficulty)) {
        difficultyLogo->SetModel(model);
    }
    difficultyLogo->Opacity = logoOpacity.value;
}

// ---------------------------------------------------------------------------------------------------------------
// Part pictures
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::UpdatePartVisuals() {
    if (channel == nullptr) {
        return;
    }
    SteamEngineVisualization* e = engineScene;
    // The calls are made each time without comparing them with the previous ones, so the setters
    // also receive unchanged values.
    for (const PartVisualCall& call : ComputePartVisuals(State().parts)) {
        const int32_t v = call.value;
        const bool on = v != 0;
        // This relies on the enumerator order: everything declared before FrequencyChangerRating
        // goes to the engine scene. An engine picture added after it would pass this test and be
        // called through a null pointer.
        if (e == nullptr && call.visual < PartVisual::FrequencyChangerRating) {
            continue; // the engine's pictures need the engine scene
        }
        switch (call.visual) {
        case PartVisual::BurnerLevel:
            e->SetBurnerLevel(v);
            break;
        case PartVisual::BurnerHighlight:
            e->SetBurnerHighlight(on);
            break;
        case PartVisual::InsulationLevel:
            e->SetInsulationLevel(v);
            break;
        case PartVisual::InsulationHighlight:
            e->SetInsulationHighlight(on);
            break;
        case PartVisual::BoilerLevel:
            e->SetBoilerLevel(v);
            break;
        case PartVisual::BoilerHighlight:
            e->SetBoilerHighlight(on);
            break;
        case PartVisual::WaterLevelMarker:
            e->SetWaterLevelMarker(v);
            break;
        case PartVisual::WaterLevelHighlight:
            e->SetWaterLevelHighlight(on);
            break;
        case PartVisual::WaterFilterLevel:
            e->SetWaterFilterLevel(v);
            break;
        case PartVisual::WaterFilterHighlight:
            e->SetWaterFilterHighlight(on);
            break;
        case PartVisual::FlywheelLevel:
            e->SetFlywheelLevel(v);
            break;
        case PartVisual::FlywheelHighlight:
            e->SetFlywheelHighlight(on);
            break;
        case PartVisual::PistonRingLevel:
            e->SetPistonRingLevel(v);
            break;
        case PartVisual::PistonRingHighlight:
            e->SetPistonRingHighlight(on);
            break;
        case PartVisual::ExhaustLevel:
            e->SetExhaustLevel(v);
            break;
        case PartVisual::ExhaustHighlight:
            e->SetExhaustHighlight(on);
            break;
        // From here on the targets are the power lines, the generator picture and the transmission
        // case, which are updated even without an engine scene.
        case PartVisual::FrequencyChangerRating:
            powerlines->SetFrequencyChangerRating(v);
            break;
        case PartVisual::FrequencyChangerHighlight:
            powerlines->SetFrequencyChangerHighlight(on);
            break;
        case PartVisual::GeneratorHighlight:
            generatorPicture->SetHighlight(on);
            break;
        case PartVisual::TransmissionCase:
            // The case takes the value itself as its interaction state, 8 or 0, not an on/off
            // flag.
            transmissionCase->InteractionState = v;
            break;
        }
    }
}

} // namespace campaign
