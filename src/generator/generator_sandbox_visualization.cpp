// The generator sandbox's control panel: construction, the per-frame exchange with the records, and sync.
//
// Sections: tables | construction | frame | read-outs | sync
#include "generator/generator_sandbox_visualization.h"

#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "app/game_mode.h"
#include "campaign_ui/generator_visualization.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_bridge.h"
#include "generator/generator_sandbox_channel.h"
#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_texts.h"
#include "scene/belt.h"
#include "scene/static_object.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/host_channel.h"
#include "simulation/simulation_host.h"
#include "ui/button.h"
#include "ui/control_group.h"
#include "ui/label_button.h"
#include "ui/pause_button.h"
#include "ui/readout.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

namespace Texts = GeneratorSandboxTexts;

// ---------------------------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------------------------

namespace {

using Input = GeneratorSandboxInput;
using Panel = GeneratorSandboxVisualization;
// Builds the panel's drive pictures, control groups and read-outs, then trades two records with
// the simulation through the channel: a frame shows values from State() and writes the controls
// into Input(). The slider and toggle tables drive construction, group resets, the copy to the
// input and the copy back, so one row defines a control throughout. Until SetContext supplies a
// channel, frames and syncs do nothing. The efficiency reset and the boiler cleaning travel as
// messages through the host instead. SyncObjects runs the copy the other way, setting sticks,
// sliders and toggles from the input.
constexpr double kZeroCelsius = 273.15; // K

constexpr float kControlTextSize = 0.0022f;
constexpr float kReadoutLabelSize = 0.002f;
constexpr float kPowerValueSize = 0.004f;
constexpr float kBodyShade = 0.85f;
constexpr float kOutlineShade = 0.0f;
// One revolution per second of slip, 6.283 rad/s, shivers the stick at 5 Hz.
constexpr double kGrindPerSlip = 5.0 / 6.283185307179586; // Hz of shiver per rad/s of slip
constexpr int32_t kStickLayer = 44;                       // above the small pulleys (42, 43) on the case

// Indexed by Group, so the order must match the enumerators.
const char* const kGroupTitles[Panel::kGroupCount] = {"FEEDBACK CONTROLLER", "BOILER",       "AMBIENT", "STEAM ENGINE",
                                                      "GENERATOR",           "TRANSMISSION", "POWER"};
const char* const kRowLabels[5] = {"WATER", "HEAT", "REVERSER", "BRAKE", "EXCITATION"};
const char* const kPowerLabels[3] = {"POWER OUTPUT", "RATED POWER OUTPUT", "EFFICIENCY"};

// Moves the knob at once: target and position are set together, as a knob with just its position
// changed would be pulled back to the old target, and the velocity is cleared so that it stays
// put.
void SnapTo(Slider* slider, float normalized) {
    slider->KnobSpring.target = normalized;
    slider->KnobSpring.position = normalized;
    slider->KnobSpring.velocity = 0.0;
}

// Takes the value in the slider's own scale, without the table's offset; for a temperature that is
// degrees Celsius, not kelvin.
void SetSliderValue(Slider* slider, double value) {
    SnapTo(slider, slider->NormalizedFromValue(static_cast<float>(value)));
}

// State 4, which a driven load reports, is not among these, so RefreshReadouts then takes over the
// excitation knob.
bool IsVisualInteractive(int32_t state) {
    return state == 0 || state == 1 || state == 8;
}

} // namespace

// Columns: group, label, unit, scale, lowest and highest displayed value, input field, offset,
// input minimum and maximum, reset value. Scale turns a displayed number into the slider's value,
// and offset turns that into the input's; the reset value is before the offset, so 25 for a
// temperature becomes 298.15 K. The limits are in the input's units. The row order must match the
// slider indices, such as kExcitationSlider, and also sets the order of the controls within a
// group.
const Panel::SliderSpec Panel::kSliders[kSliderCount] = {
    {kFeedbackGroup, "RESPONSIVENESS", "%", 0.01f, 0.0f, 1000.0f, &Input::responsiveness, 0.0, 0.0, 10.0, 1.0f},
    {kFeedbackGroup, "SMOOTHING", "%", 0.01f, 0.0f, 1000.0f, &Input::smoothing, 0.0, 0.0, 10.0, 1.0f},
    {kBoilerGroup, "INSULATION", "%", 0.01f, 0.0f, 100.0f, &Input::insulation, 0.0, 0.0, 1.0, 0.95f},
    {kAmbientGroup, "IN. WATER TEMPERATURE", Texts::kDegreesCelsius, 1.0f, 0.0f, 100.0f, &Input::feedWaterTemperature,
     kZeroCelsius, 273.15, 373.15, 25.0f},
    {kAmbientGroup, "IN. WATER CONTAMINATION", "%", 0.01f, 0.0f, 10.0f, &Input::feedWaterContamination, 0.0, 0.0, 0.1,
     0.0f},
    {kAmbientGroup, "AMBIENT TEMPERATURE", Texts::kDegreesCelsius, 1.0f, -40.0f, 100.0f, &Input::ambientTemperature,
     kZeroCelsius, 233.15, 373.15, 25.0f},
    {kAmbientGroup, "AMBIENT PRESSURE", " ATM", 101325.0f, 0.1f, 4.0f, &Input::ambientPressure, 0.0, 10132.5, 405300.0,
     101325.0f},
    {kSteamEngineGroup, "BLOWBY", "%", 0.01f, 0.0f, 100.0f, &Input::blowby, 0.0, 0.0, 1.0, 0.1f},
    {kSteamEngineGroup, "VALVE LEAKAGE", "%", 0.01f, 0.0f, 100.0f, &Input::valveLeakage, 0.0, 0.0, 1.0, 0.1f},
    {kSteamEngineGroup, "FLYWHEEL MASS", " KG", 1.0f, 0.5f, 100.0f, &Input::flywheelMass, 0.0, 0.5, 100.0, 5.0f},
    {kSteamEngineGroup, "PISTON FRICTION COEFF.", "", 1.0f, 0.0f, 2.0f, &Input::pistonFriction, 0.0, 0.0, 2.0, 0.1f},
    {kSteamEngineGroup, "PISTON MASS", " G", 0.001f, 2.0f, 100.0f, &Input::pistonMass, 0.0, 0.002, 0.1, 0.002f},
    {kSteamEngineGroup, "EXHAUST FLOW RATE", "%", 0.01f, 0.0f, 200.0f, &Input::exhaustFlow, 0.0, 0.0, 2.0, 1.0f},
    {kGeneratorGroup, "ROTOR MASS", " KG", 1.0f, 0.1f, 1000.0f, &Input::rotorMass, 0.0, 0.1, 1000.0, 2.5f},
    {kGeneratorGroup, "EXCITATION", "%", 0.01f, 0.0f, 100.0f, &Input::excitation, 0.0, 0.0, 1.0, 0.0f},
    {kTransmissionGroup, "CLUTCH SLIP TORQUE", Texts::kNewtonMetres, 1.0f, 0.0f, 10.0f, &Input::clutchCapacity, 0.0,
     0.0, 10.0, 1.0f},
};

// The first ENGINE SPEED and GENERATOR SPEED rows belong to the reverser and the second ones to
// the brake. kExclusivePairs refers to toggles by row index, so moving a row means changing the
// pairs too.
const Panel::ToggleSpec Panel::kToggles[kToggleCount] = {
    {kFeedbackGroup, "MASTER ENABLE", &Input::masterEnable},
    {kFeedbackGroup, "WATER LEVEL", &Input::waterLevelLoop},
    {kFeedbackGroup, "INLET FLOW RATE", &Input::inletFlowLoop},
    {kFeedbackGroup, "WATER TEMP.", &Input::waterTemperatureLoop},
    {kFeedbackGroup, "STEAM PRESSURE", &Input::steamPressureLoop},
    {kFeedbackGroup, "ENGINE SPEED", &Input::reverserEngineLoop},
    {kFeedbackGroup, "GENERATOR SPEED", &Input::reverserGeneratorLoop},
    {kFeedbackGroup, "ENGINE SPEED", &Input::brakeEngineLoop},
    {kFeedbackGroup, "GENERATOR SPEED", &Input::brakeGeneratorLoop},
    {kFeedbackGroup, "DYNAMOMETER", &Input::dynamometerLoop},
    {kBoilerGroup, "ENABLE DAMAGE", &Input::damageEnabled},
};

// ---------------------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxVisualization::OnInitialize() {
    BuildDrive();
    BuildControls();
}

void GeneratorSandboxVisualization::BuildDrive() {
    generatorPicture = AddChild<GeneratorVisualization>();
    AddStaticObject(generatorPicture, {"WireSandbox", kBodyShade, 2});
    speedGauge = AddStaticObject(this, {"GeneratorSpeedGaugeFace", kBodyShade, 20});
    speedNeedle = AddStaticObject(speedGauge, {"GeneratorSpeedGaugeNeedle", kOutlineShade, 22});
    needle.Configure(SpringFollower::Bounded(1.0, 5.0, 0.0, 1.0));
    needle.bounce = 1.0;
    // Starts at 0 rpm with practically no limits; SyncObjects restarts it at the real speed and
    // keeps this time constant.
    rotorRpm.Init(0.0f, 0.1f, -FLT_MAX, FLT_MAX);

    transmissionCase = AddStaticObject(this, {"TransmissionCase", kBodyShade, 20});
    shifterBorder = AddStaticObject(transmissionCase, {"ShifterPatternBorder", kBodyShade, 21});
    rangeStick = shifterBorder->AddChild<GearShift>();
    rangeStick->drawLayer = kStickLayer;
    rangeStick->SetUp(GearShift::kHPattern);
    rangeStick->transform.SetPosition({0.011f, 0.0f, 0.0f, 1.0f});
    splitterStick = shifterBorder->AddChild<GearShift>();
    splitterStick->drawLayer = kStickLayer;
    splitterStick->SetUp(GearShift::kSplitter);
    splitterStick->transform.SetPosition({-0.0165f, 0.0f, 0.0f, 1.0f});

    bigPulley = AddStaticObject(this, {"BigPulleyWheel", kBodyShade, 62});
    AddStaticObject(bigPulley, {"BigPulleyWheelOutline", kOutlineShade, 63});
    const float pulleyX[2] = {-0.0123f, 0.0123f};
    for (int32_t i = 0; i < 2; ++i) {
        smallPulleys[i] =
            AddStaticObject(transmissionCase, {"SmallPulleyWheel", kBodyShade, 42, {pulleyX[i], 0.0f, 0.0f, 1.0f}});
        AddStaticObject(smallPulleys[i], {"SmallPulleyWheelOutline", kOutlineShade, 43});
        belts[i] = AddChild<Belt>();
        belts[i]->Shade = kBodyShade;
    }

    speedReadout = AddChild<Readout>();
    speedReadout->Title = "GENERATOR SPEED";
    speedReadout->TextSize = kReadoutLabelSize;
    speedReadout->Side = -1.0f;
    transmissionReadout = AddChild<Readout>();
    transmissionReadout->Title = "TRANSMISSION";
    transmissionReadout->TextSize = kReadoutLabelSize;
    // Right of the gear sticks' plate and below the speed gauge, the one clear space beside the sticks (the case's
    // pulleys and the belts fill the space above them and to their left, GENERATOR SPEED the space below them): the
    // text runs right, and the leader leaves the plate's right edge level with its centre, passes right of where
    // GENERATOR SPEED's leader begins and drops to the text's first line.
    transmissionReadout->Side = 1.0f;
    transmissionReadout->LeaderLength = 0.001f;
    transmissionReadout->UseElbow = true;
    transmissionReadout->ElbowOffset = {0.0377f, 0.0f, 0.0f, 0.0f};
    transmissionReadout->LineGapRadius = 0.029f;
    // TransmissionText returns one line and TransmissionDetail two, splitter above range.
    transmissionReadout->ValueLines = 1;
    transmissionReadout->SecondValueLines = 2;
    transmissionReadout->Clickable = false;
}

void GeneratorSandboxVisualization::BuildControls() {
    // The groups come first because the labels, toggles and sliders below are created as their
    // children.
    for (int32_t g = 0; g < kGroupCount; ++g) {
        groups[g] = AddChild<ControlGroup>();
        groups[g]->SetTitle(kGroupTitles[g]);
    }
    // Button 1 is the one HandleGroupButtons polls for cleaning; button 0 of a group is its reset.
    LabelButton* clean = groups[kBoilerGroup]->GroupButtons[1];
    clean->Caption = "CLEAN";
    clean->Hidden = false;
    groups[kPowerGroup]->GroupButtons[0]->Hidden = true; // the group's own RESET sits in its body

    // Kept out of the groups array, so HandleGroupButtons does not poll it and no table row can
    // belong to it.
    pauseGroup = AddChild<ControlGroup>();
    pauseGroup->GroupButtons[0]->Hidden = true;
    pauseButton = pauseGroup->AddChild<PauseButton>();

    for (int32_t r = 0; r < 5; ++r) {
        rowLabels[r] = groups[kFeedbackGroup]->AddChild<TextLabel>();
        rowLabels[r]->TextHeight = kControlTextSize;
        rowLabels[r]->SetText(kRowLabels[r]);
    }
    // Controls in table order within their groups.
    for (int32_t i = 0; i < kToggleCount; ++i) {
        Toggle* toggle = groups[kToggles[i].group]->AddChild<Toggle>();
        toggle->SetLabel(kToggles[i].label);
        toggle->TextSize = kControlTextSize;
        toggle->DisableWhenPaused = false;
        toggles[i] = toggle;
    }
    for (int32_t i = 0; i < kSliderCount; ++i) {
        const SliderSpec& spec = kSliders[i];
        Slider* slider = groups[spec.group]->AddChild<Slider>();
        slider->SetLabel(spec.label);
        slider->Unit = spec.unit;
        // The range is stored in scaled units and divided back by DisplayScale for reading: 0.1 to
        // 4 ATM becomes 10132.5 to 405300 Pa, and 0 to 1000% becomes 0 to 10.
        slider->Min = spec.scale * spec.low;
        slider->Max = spec.scale * spec.high;
        slider->DisplayScale = spec.scale;
        slider->TrackDirection = {1.0f, 0.0f, 0.0f, 0.0f};
        slider->ValueTextHeight = kControlTextSize;
        slider->LabelFollowsKnob = false;
        slider->TickExponent = 0.0f;
        slider->TickCount = 10;
        // The displayed span decides the decimals: rotor mass, spanning 999.9 kg, shows none,
        // while flywheel mass, spanning 99.5 kg, shows two.
        slider->Precision = spec.high - spec.low >= 100.0f ? 0 : 2;
        // Has to follow Min and Max, since the knob position is worked out from the range.
        SetSliderValue(slider, spec.reset);
        sliders[i] = slider;
    }

    // Index i ties a label to its value, but the energy line beside it is a separate list: input,
    // output and stored energy, in that order.
    for (int32_t i = 0; i < 3; ++i) {
        powerLabels[i] = groups[kPowerGroup]->AddChild<TextLabel>();
        powerLabels[i]->TextHeight = kControlTextSize;
        powerLabels[i]->SetText(kPowerLabels[i]);
        powerValues[i] = groups[kPowerGroup]->AddChild<TextLabel>();
        powerValues[i]->TextHeight = kPowerValueSize;
        energyLines[i] = groups[kPowerGroup]->AddChild<TextLabel>();
        energyLines[i]->TextHeight = kControlTextSize;
    }
    efficiencyReset = groups[kPowerGroup]->AddChild<LabelButton>();
    efficiencyReset->Caption = "RESET";
    efficiencyReset->TextSize = kControlTextSize;
}

void GeneratorSandboxVisualization::SetContext(SimulationHost* simulationHost, GeneratorSandboxChannel* sandboxChannel,
                                               GeneratorSandboxGameMode* sandboxMode) {
    // The pointers are kept, not owned. A null channel stops Process and SyncObjects early, while
    // a null host merely suppresses the two reset messages.
    host = simulationHost;
    channel = sandboxChannel;
    mode = sandboxMode;
}

const GeneratorSandboxSnapshot& GeneratorSandboxVisualization::State() const {
    // No null check here or in Input(): callers must have made sure that the channel is set.
    return channel->CurrentState();
}

GeneratorSandboxInput& GeneratorSandboxVisualization::Input() {
    // Returns the staging record itself, so whatever the panel assigns through it changes the
    // input in place.
    return channel->StagingInput();
}

// ---------------------------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxVisualization::Process(float dt) {
    if (channel == nullptr) {
        return;
    }
    // Runs first so that toggles and sliders put back by a group reset reach the input in this
    // same frame through WriteControls.
    HandleGroupButtons();
    WriteSticks();
    Input().speedReadoutPinned = speedReadout->Pinned ? 1 : 0;
    // The counters belong to the simulation thread, so the click sends a message and does not
    // clear them from here.
    if (efficiencyReset->HitButton->Clicked && !efficiencyReset->Disabled && host != nullptr) {
        host->GetChannel().PendingInput().messages.Push(new GeneratorSandboxBridge::ResetEfficiencyCounter(mode));
    }
    // Before WriteControls, because it may move the excitation knob to the value the dynamometer
    // loop drives; the input then receives that value and not the old knob position.
    RefreshReadouts(false);
    // Also before WriteControls, so that switching on one toggle of a pair never sends both as on.
    ApplyExclusiveToggles();
    WriteControls();
    // Passes on the access state from the latest record, so the slider changes its behaviour when
    // the simulation reports the take-over, not when the toggle is clicked.
    sliders[kExcitationSlider]->InteractionState = State().loadAccess;
}

void GeneratorSandboxVisualization::HandleGroupButtons() {
    for (int32_t g = 0; g < kGroupCount; ++g) {
        if (groups[g]->WasButtonClicked(0)) {
            ResetGroup(static_cast<Group>(g));
        }
    }
    // Cleaning acts on the engine's boiler, which the simulation owns, so it is sent as a message
    // like the efficiency reset.
    if (groups[kBoilerGroup]->WasButtonClicked(1) && host != nullptr) {
        host->GetChannel().PendingInput().messages.Push(new GeneratorSandboxBridge::ResetBoilerSediment(mode));
    }
}

void GeneratorSandboxVisualization::ResetGroup(Group group) {
    // Resets what the tables list for the group and nothing else: for TRANSMISSION that is the
    // clutch slip torque, while the gear sticks stay where they are. For the feedback group it
    // switches off the master and all the loops.
    for (int32_t i = 0; i < kToggleCount; ++i) {
        if (kToggles[i].group == group) {
            toggles[i]->On = false;
        }
    }
    for (int32_t i = 0; i < kSliderCount; ++i) {
        if (kSliders[i].group == group) {
            SetSliderValue(sliders[i], kSliders[i].reset);
        }
    }
}

void GeneratorSandboxVisualization::WriteSticks() {
    // Data runs both ways here: gear and engagement go from the sticks to the input, and the slip
    // measured by the simulation comes back to make the sticks grind.
    GeneratorSandboxInput& input = Input();
    input.rangeGear = std::clamp(rangeStick->GetGear(), 0, 6);
    input.rangeEngagement = std::clamp(rangeStick->GetEngagement(), 0.0, 1.0);
    input.splitterGear = std::clamp(splitterStick->GetGear(), 0, 6);
    input.splitterEngagement = std::clamp(splitterStick->GetEngagement(), 0.0, 1.0);
    const GeneratorSnapshot& g = State().generator;
    // The sign of the slip tells which side turns faster, which does not matter for grinding, so
    // the magnitude is used.
    rangeStick->slippage = std::abs(g.rangeSlip);
    rangeStick->grindRate = kGrindPerSlip * std::abs(g.rangeSlip);
    splitterStick->slippage = std::abs(g.splitterSlip);
    splitterStick->grindRate = kGrindPerSlip * std::abs(g.splitterSlip);
}

void GeneratorSandboxVisualization::ApplyExclusiveToggles() {
    // A toggle counts as newly switched on if it is on now but was off at the end of the last
    // call; it then switches its partner off. With engine speed on and generator speed just
    // clicked, the second branch clears engine speed. If both come on in one frame, the first of
    // the pair wins.
    for (const auto& pair : kExclusivePairs) {
        Toggle* first = toggles[pair[0]];
        Toggle* second = toggles[pair[1]];
        if (first->On && !toggleWasOn[pair[0]]) {
            second->On = false;
        } else if (second->On && !toggleWasOn[pair[1]]) {
            first->On = false;
        }
    }
    // Recorded after the pairs are settled, so a toggle switched off by its partner is remembered
    // as off and counts as new when it is next switched on.
    for (int32_t i = 0; i < kToggleCount; ++i) {
        toggleWasOn[i] = toggles[i]->On;
    }
}

void GeneratorSandboxVisualization::WriteControls() {
    GeneratorSandboxInput& input = Input();
    for (int32_t i = 0; i < kSliderCount; ++i) {
        const SliderSpec& spec = kSliders[i];
        const double value = static_cast<double>(sliders[i]->GetValue()) + spec.offset;
        // The limits are applied after the offset, in the input's own units, so float rounding in
        // the slider cannot push a value past them. A value that is not finite becomes the
        // minimum, as clamping would let NaN through.
        input.*spec.field = std::isfinite(value) ? std::clamp(value, spec.minimum, spec.maximum) : spec.minimum;
    }
    for (int32_t i = 0; i < kToggleCount; ++i) {
        input.*kToggles[i].field = toggles[i]->On ? 1 : 0;
    }
    // The panel does not claim the load itself; the access state it displays comes back in the
    // record's loadAccess.
    input.excitationAccess = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Read-outs
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxVisualization::RefreshReadouts(bool snap) {
    const GeneratorSandboxSnapshot& s = State();
    // A rotor speed of 62.83 rad/s gives 600 rpm, half of the gauge's scale.
    const double rpm = s.rotorSpeed / Texts::kRadPerSecondPerRpm;
    needle.target = Texts::NeedleTarget(rpm);
    // On a normal frame just the target changes and the needle swings towards it; a snap puts it
    // there at rest.
    if (snap) {
        needle.position = needle.target;
        needle.velocity = 0.0;
    }
    // Drawn from the spring's position, not the target, so the swing is visible.
    SetRotation(&speedNeedle->transform, Texts::NeedleAngle(needle.position));
    speedReadout->Value = Texts::SpeedText(rpm);

    transmissionReadout->Value = Texts::TransmissionText(s.generator);
    transmissionReadout->SecondValue = Texts::TransmissionDetail(s.generator);

    powerValues[0]->SetText(Texts::PowerText(s.outputPower));
    powerValues[1]->SetText(Texts::PowerText(s.ratedPower));
    powerValues[2]->SetText(Texts::EfficiencyText(s.efficiency));
    energyLines[0]->SetText("INPUT ENERGY = " + Texts::FormatEnergy(s.inputEnergy));
    energyLines[1]->SetText("OUTPUT ENERGY = " + Texts::FormatEnergy(s.outputEnergy));
    energyLines[2]->SetText("STORED ENERGY = " + Texts::FormatEnergy(s.storedEnergy));
    if (snap) {
        speedReadout->RefreshNow = true;
        transmissionReadout->RefreshNow = true;
    }

    // Uses the staged input, and in Process this runs before WriteControls, so the pictures follow
    // a slider one frame later.
    UpdateEnginePictures();
    // While the load is driven, the knob shows the simulation's level and overrides the player's
    // setting. The level is 0..1 like the slider's value, and this slider's offset is 0, so it
    // needs no conversion.
    if (!IsVisualInteractive(s.loadAccess)) {
        SetSliderValue(sliders[kExcitationSlider], s.excitationLevel);
    }
}

void GeneratorSandboxVisualization::UpdateEnginePictures() {
    // The engine's scene is optional: without it there are no pictures to choose.
    if (engineScene == nullptr) {
        return;
    }
    const GeneratorSandboxInput& input = Input();
    // An input with insulation 0.95, a 5 kg flywheel and exhaust flow 1.0 selects levels 3, 1 and
    // 2.
    engineScene->SetInsulationLevel(Texts::InsulationLevel(input.insulation));
    engineScene->SetFlywheelLevel(Texts::FlywheelLevel(input.flywheelMass));
    engineScene->SetExhaustLevel(Texts::ExhaustLevel(input.exhaustFlow));
}

// ---------------------------------------------------------------------------------------------------------------
// Sync
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxVisualization::SyncObjects() {
    if (channel == nullptr) {
        return;
    }
    const GeneratorSandboxInput& input = Input();
    // Sticks, sliders and toggles are set from the input before the next frame reads them;
    // otherwise that frame would overwrite the input with their old positions.
    rangeStick->PlaceStick(input.rangeGear, input.rangeEngagement);
    splitterStick->PlaceStick(input.splitterGear, input.splitterEngagement);
    for (int32_t i = 0; i < kSliderCount; ++i) {
        // Undoes the offset that WriteControls adds: 298.15 K puts the temperature knob at 25.
        SetSliderValue(sliders[i], input.*kSliders[i].field - kSliders[i].offset);
    }
    for (int32_t i = 0; i < kToggleCount; ++i) {
        toggles[i]->On = input.*kToggles[i].field != 0;
        // Keeps ApplyExclusiveToggles from taking a restored toggle for a fresh click.
        toggleWasOn[i] = toggles[i]->On;
        toggles[i]->SnapAnimation();
    }
    speedReadout->SetPinned(input.speedReadoutPinned != 0);
    pauseButton->SyncToPauseState();
    const float rpm = static_cast<float>(State().rotorSpeed / Texts::kRadPerSecondPerRpm);
    // Restarts the smoothing at the present speed, so the picture does not spin up from the old
    // value.
    rotorRpm.Init(rpm, rotorRpm.timeConstant, -FLT_MAX, FLT_MAX);
    generatorPicture->Speed = rpm;
    generatorPicture->RotorAngle = State().generator.rotorAngle;
    // Comes last because a driven load must replace the excitation knob position set from the
    // input above; the snap also spares the needle a swing from its old place.
    RefreshReadouts(true);
}
