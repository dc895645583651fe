// The engine scene: the repair handler, building every child and the scene's position queries. Main thread only.
//
// Sections: repair handler | build helpers | Build | queries and steam
#include "scene/steam_engine_visualization.h"

#include "app/debug_display.h"

#include "app/game_application.h"
#include "kos_key_codes.h"
#include "scene/cylinder_visualization.h"
#include "scene/flame.h"
#include "scene/gauge_dials.h"
#include "scene/spring_object.h"
#include "scene/static_object.h"
#include "scene/tank_object.h"
#include "scene/valve_object.h"
#include "scene/water_pump_visualization.h"
#include "simulation/engine_events.h"
#include "simulation/host_channel.h"
#include "ui/bounds.h"
#include "ui/button.h"
#include "ui/gauge_target.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/slider.h"
#include "ui/slider_input.h"
#include "ui/toggle.h"

// ---------------------------------------------------------------------------------------------------------------
// Repair handler
// ---------------------------------------------------------------------------------------------------------------

void EngineRepairEventHandler::HandleRepair(HostChannel* channel, Varnholt* engine) {
    // Nothing is repaired here: the request is only queued with the pending input. The event is
    // allocated for the queue and this handler keeps no pointer to it.
    channel->PendingInput().messages.Push(new RepairEngineEvent(engine));
}

// ---------------------------------------------------------------------------------------------------------------
// Build helpers
// ---------------------------------------------------------------------------------------------------------------

namespace {

constexpr float kBodyShade = 0.85f;   // most parts
constexpr float kOutlineShade = 0.0f; // outline and line sprites: palette colour 1
constexpr double kPaPerPsi = 6894.754789509579;
// This is -130 degrees. The speed gauge uses it with both signs, which gives a sweep of 260
// degrees.
constexpr double kNeedleSweepEnd = -2.2689280275927777; // rad

// Hot keys: the digit keys of the engine's controls.
constexpr int32_t kHeatHotKey = koKey::kDigit1;
constexpr int32_t kReverserHotKey = koKey::kDigit2;
constexpr int32_t kBrakeStopHotKey = koKey::kDigit4;
constexpr int32_t kReliefHotKey = koKey::kDigit5;
constexpr int32_t kHeatOffsetHotKey = koKey::kDigit6;
constexpr int32_t kThrottleHotKey = koKey::kDigit7;
constexpr int32_t kWhistleHotKey = koKey::kDigit8;

koMath::Vector At(float x, float y) {
    // Points made here carry w = 1, while the offsets and directions written out as literals in
    // the build steps carry w = 0.
    return {x, y, 0.0f, 1.0f};
}

// Places a child at a position in its parent's frame.
template <class T> T* AddChildAt(GameObject* parent, koMath::Vector position) {
    // The child is attached first and placed afterwards, so the position is read in the parent's
    // frame.
    T* child = parent->AddChild<T>();
    child->transform.SetPosition(position);
    return child;
}

// A point of one object's frame expressed in another's (captions are placed at points of the drawing).
koMath::Vector PointIn(GameObject* frame, GameObject* source, koMath::Vector point) {
    // The point goes through world space, so both transforms must already have their final place.
    // The result is a snapshot: moving either object later does not update it.
    return frame->transform.WorldToLocal(source->transform.LocalToWorld(point));
}

// The settings every rotary control of the engine shares: a child disabled while paused, stepped with W and S.
RadialSlider* AddRotaryControl(GameObject* parent, koMath::Vector position, const char* caption, float min, float max,
                               float displayScale, const char* unit, float radius, float turns) {
    // Callers override these shared settings afterwards where a control differs. The range is in
    // simulation units and displayScale is the size of one displayed unit: the relief set point's
    // 2068426.4 over 6894.755 makes 300 PSI.
    RadialSlider* control = AddChildAt<RadialSlider>(parent, position);
    control->LabelText = caption;
    control->Min = min;
    control->Max = max;
    control->DisplayScale = displayScale;
    control->Unit = unit;
    control->Radius = radius;
    control->Turns = turns;
    control->UseWSKeys = true;
    control->DisableWhenPaused = true;
    return control;
}

// A burner slider from 0 to max: a child disabled while paused, stepped with W and S, its track along direction.
Slider* AddTrackSlider(GameObject* parent, koMath::Vector position, const char* label, float max, float displayScale,
                       const char* unit, koMath::Vector direction, float length) {
    Slider* slider = AddChildAt<Slider>(parent, position);
    slider->SetLabel(label);
    slider->Min = 0.0f;
    slider->Max = max;
    slider->DisplayScale = displayScale;
    slider->Unit = unit;
    slider->TrackDirection = direction;
    slider->Length = length;
    // Evenly growing ticks are the default here; the heat slider replaces the exponent after this
    // call.
    slider->TickExponent = 1.0f;
    slider->UseWSKeys = true;
    slider->DisableWhenPaused = true;
    return slider;
}

void SetTexts(RadialSlider* control, const char* minText, const char* maxText, const char* zeroText) {
    control->MinText = minText;
    control->MaxText = maxText;
    control->ZeroText = zeroText;
}

void SetLinearDrag(RadialSlider* control, float x, float y, float length) {
    // Switching the mode and giving the direction and length belong together, so a control set up
    // this way should not have only one of them changed.
    control->DragMode = RadialSlider::kLinear;
    control->LinearDirection = {x, y, 0.0f, 0.0f};
    control->LinearLength = length;
}

// A gauge read-out: title, text size, offset and dot radius.
void SetUpReadout(Readout* readout, const char* title, float offsetX, float offsetY, float dotRadius) {
    readout->Title = title;
    readout->TextSize = 0.002f;
    readout->Offset = {offsetX, offsetY, 0.0f, 0.0f};
    readout->DotRadius = dotRadius;
}

// A marker's read-out with its leader running sideways from the pivot and up to the text.
void SetElbowReadout(Readout* readout, float leaderLength, float elbowX, float elbowY) {
    // These fields do not overlap with those of SetUpReadout except for the read-out itself, so
    // the two helpers can be called in either order.
    readout->HitMargin = 0.0f;
    readout->Side = -1.0f;
    readout->UseElbow = true;
    readout->LeaderLength = leaderLength;
    readout->ElbowOffset = {elbowX, elbowY, 0.0f, 0.0f};
}

GaugeTarget* AddMarker(GameObject* gauge, koMath::Vector position, double min, double max, double displayScale) {
    // The marker brings its own read-out, which the gauges below take from GaugeReadout and do not
    // create. Range and scale are narrowed to single precision here.
    GaugeTarget* marker = AddChildAt<GaugeTarget>(gauge, position);
    marker->SetRange(static_cast<float>(min), static_cast<float>(max));
    marker->SetDisplayScale(static_cast<float>(displayScale));
    return marker;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Build
// ---------------------------------------------------------------------------------------------------------------

SteamEngineVisualization::~SteamEngineVisualization() = default; // the puffs are children and die with the tree

RadialSlider* SteamEngineVisualization::GetDrainControl() const {
    // The pump is created late in Build, so callers get null until then.
    return WaterPump != nullptr ? WaterPump->drainControl : nullptr;
}

// Wires the scene to the simulation and then creates the children in an order that matters: the
// rotary controls and the dressing attach to parts of the mechanism, and the filter sprite
// attaches to the pipe that the dressing creates. The binding's EngineIo must not be null, because
// it is dereferenced for the mechanism and the pump.
void SteamEngineVisualization::Build(const SceneBinding& binding) {
    RepairHandler = binding.RepairHandler;
    Steam.Initialize(this);
    // Copied after Steam.Initialize, so that the scene's pointer is taken from the initialised
    // steam system.
    ForceField = Steam.forceField;
    EngineIo = binding.EngineIo;
    Engine = binding.Engine;
    Channel = binding.Channel;

    Mechanism = AddChild<CylinderVisualization>(); // constructed, queued and initialised as Create does
    // The mechanism must be complete before BuildRotaryControls reads its lever, screw and
    // reverser pivot, and before BuildDressing hangs the seal read-out on its cylinder wall.
    Mechanism->Build(*EngineIo);

    BuildTank();
    ConfigureFollowers();
    BuildGauges();
    BuildWater();
    BuildBurner();
    BuildRotaryControls();
    BuildDressing();
    WaterPump = AddChild<WaterPumpVisualization>();
    WaterPump->Build(*EngineIo);
    // WaterPipe comes from BuildDressing, so this cannot move above that call. The empty name
    // leaves the sprite without a model until a filter level is set.
    WaterFilter = AddStaticObject(WaterPipe, {"", kBodyShade, 0, At(-0.071984f, -0.046736f)});
    SetWaterFilterLevel(0);
    // The sensor and the filter read-out are also made in BuildDressing. Both start hidden, to
    // match a scene that begins at filter level 0.
    WaterFilterSensor->Hidden = true;
    FilterReadout->Hidden = true;
    DebugPanel = AddChild<DebugDisplay>(); // F4; reads the host's pacing records
    // The panel gets a plain pointer; the application's smart pointer keeps ownership of the host.
    DebugPanel->SetSource(app->host.get());

    // This runs last because every needle, marker and read-out has to exist before the gauges are
    // updated.
    UpdateGauges(true);
}

void SteamEngineVisualization::BuildTank() {
    AddStaticObject(this, {"TankPosts", kBodyShade, 10});
    AddStaticObject(this, {"TankRings", kBodyShade, 0});
    AddStaticObject(this, {"TankSpout", kBodyShade, 0});
    AddStaticObject(this, {"Floor", kBodyShade, 0});
    // The empty name creates the sprite without a model, so it draws nothing by itself; the next
    // call sets the marker level.
    WaterLevelMarker = AddStaticObject(this, {"", kBodyShade, 0});
    SetWaterLevelMarker(3);
    Tank = AddChild<TankObject>();
}

// The needle and handle followers: at rest at 0, range 0..1 with full bounce at the ends and no speed limit, as a
// slider's knob spring; frequency in Hz and the damping divisor.
void SteamEngineVisualization::ConfigureFollowers() {
    // The two numbers are frequency and damping divisor, so the whistle handle at 5.0 Hz responds
    // much faster than the rate needles at 1.0 Hz.
    SliderInput::ConfigureKnobSpring(&WaterTempFollower, 1.5, 5.0);
    SliderInput::ConfigureKnobSpring(&WaterTempRateFollower, 1.0, 3.0);
    SliderInput::ConfigureKnobSpring(&SteamTempFollower, 2.0, 5.0);
    SliderInput::ConfigureKnobSpring(&PressureFollower, 1.5, 5.0);
    SliderInput::ConfigureKnobSpring(&PressureRateFollower, 1.0, 3.0);
    SliderInput::ConfigureKnobSpring(&PressureLimitFollower, 1.0, 1.0);
    SliderInput::ConfigureKnobSpring(&WhistleFollower, 5.0, 1.5);
    SliderInput::ConfigureKnobSpring(&SpeedFollower, 2.0, 5.0);
    // The blink is not a needle or a handle, so it is initialised directly and does not take the
    // knob spring settings.
    OverflowBlink.Init(0.0f, 0.1f, 0.0f, 1.0f);
    SliderInput::ConfigureKnobSpring(&LevelRateFollower, 1.0, 3.0);
    SliderInput::ConfigureKnobSpring(&LevelFollower, 2.0, 5.0);
    SliderInput::ConfigureKnobSpring(&FlowFollower, 2.0, 5.0);
}

void SteamEngineVisualization::BuildGauges() {
    // Boiler pressure: the marker arc covers the needle's 0 to 350 psi part.
    StaticObject* pressureBody = AddStaticObject(this, {"GaugeBody", kBodyShade, 10, At(0.0f, 0.0612671f)});
    AddStaticObject(pressureBody, {"PressureGaugeFace", kBodyShade, 10});
    // The three needles share one parent, so their layers compare directly: 12 for the pressure,
    // 11 for its rate and 10 for the limit. Equal numbers would lose that stacking.
    PressureNeedle = AddStaticObject(pressureBody, {"GaugeNeedle", kBodyShade, 12});
    PressureRateNeedle = AddStaticObject(pressureBody, {"RateOfChangeNeedle", kBodyShade, 11, At(-0.0121448f, 0.0f)});
    PressureLimitNeedle = AddStaticObject(pressureBody, {"LimitNeedle", kBodyShade, 10});
    PressureMarker = AddMarker(pressureBody, At(0.0f, 0.0f), 0.0, kPressureFullScalePa, kPaPerPsi);
    // The arc runs from 97.5 to -130 degrees, 227.5 degrees in all. It has to stay in step with
    // the needle's scale, or the marker would point at a different pressure from the needle.
    PressureMarker->SetSweep(1.7016960206945833, kNeedleSweepEnd);
    // The read-out belongs to the marker; this member is only a shortcut to it, as it is for the
    // other gauges with markers.
    PressureReadout = PressureMarker->GaugeReadout;
    SetUpReadout(PressureReadout, "BOILER PRESSURE", 0.0297671f, 0.0206124f, 0.024f);
    PressureReadout->HitMargin = 0.0f;

    StaticObject* steamFace = AddStaticObject(this, {"SteamTempGaugeFace", kBodyShade, 10, At(0.0417228f, 0.0527899f)});
    SteamTempNeedle = AddStaticObject(steamFace, {"SteamTempGaugeNeedle", kBodyShade, 11});
    // This gauge has no marker to supply a read-out, so one is created directly on the face.
    SteamTempReadout = steamFace->AddChild<Readout>();
    SetUpReadout(SteamTempReadout, "STEAM TEMPERATURE", 0.025f, 0.0125f, 0.017f);
    SteamTempReadout->HitMargin = 0.0f;

    StaticObject* probe =
        AddStaticObject(this, {"TemperatureProbe", kBodyShade, 9, At(-0.0248204f, 0.0112037f), 0.634994415107f});
    AddStaticObject(probe, {"TemperatureProbe_Lines", kOutlineShade, 9});

    StaticObject* waterBody = AddStaticObject(this, {"GaugeBody", kBodyShade, 10, At(-0.0422994f, 0.0341073f)});
    AddStaticObject(waterBody, {"TemperatureGaugeFace", kBodyShade, 10});
    WaterTempNeedle = AddStaticObject(waterBody, {"GaugeNeedle", kBodyShade, 12});
    WaterTempRateNeedle = AddStaticObject(waterBody, {"RateOfChangeNeedle", kBodyShade, 11, At(-0.0121448f, 0.0f)});
    // The range spans 300 units and the display scale of 1 leaves them as they are, unlike the
    // pressure marker, which converts from pascals.
    WaterTempMarker = AddMarker(waterBody, At(0.0f, 0.0f), 273.15, 573.15, 1.0);
    WaterTempReadout = WaterTempMarker->GaugeReadout;
    SetUpReadout(WaterTempReadout, "WATER TEMPERATURE", -0.0297671f, 0.0196124f, 0.024f);
    WaterTempReadout->HitMargin = 0.0f;

    StaticObject* levelFace = AddStaticObject(this, {"WaterLevelGaugeFace", kBodyShade, 10, At(-0.0857146f, 0.005f)});
    // The level and flow needles share one face but turn about different pivots, 0.0124079 above
    // and 0.014094 below its origin.
    LevelNeedle = AddStaticObject(levelFace, {"WaterGaugeNeedle", kBodyShade, 12, At(0.0f, 0.0124079f)});
    FlowNeedle = AddStaticObject(levelFace, {"WaterGaugeNeedle", kBodyShade, 12, At(0.0f, -0.014094f)});
    LevelRateNeedle = AddStaticObject(levelFace, {"RateOfChangeNeedle", kBodyShade, 11, At(0.0f, 0.00241325f)});
    // Placed at the same point as the level needle, so the two positions must be changed together.
    // The range of 8e-5 over a scale of 1e-6 gives 80 displayed units.
    LevelMarker = AddMarker(levelFace, At(0.0f, 0.0124079f), 0.0, 8e-5, 1e-6);
    LevelMarker->SetHandleDistance(0.0105f);
    LevelMarker->SetSprite("GaugeTargetWater");
    LevelReadout = LevelMarker->GaugeReadout;
    // Its stub starts at the water-temperature read-out's x, 0.0226 above the marker; worked out for this layout.
    SetUpReadout(LevelReadout, "WATER LEVEL", 0.0136481f, 0.0231f, 0.011f);
    SetElbowReadout(LevelReadout, 0.0029f, 0.0175481f, 0.0f);
    // This shares the flow needle's pivot in the same way. The maximum divided by the scale gives
    // 8 displayed units.
    FlowMarker = AddMarker(levelFace, At(0.0f, -0.014094f), 0.0, 1.3333333333333336e-7, 1.666666666666667e-8);
    // The flow arc covers 130 degrees, from 0 to the common end, which is half of the speed
    // gauge's sweep.
    FlowMarker->SetSweep(0.0, kNeedleSweepEnd);
    FlowMarker->SetHandleDistance(0.0105f);
    FlowMarker->SetSprite("GaugeTargetWater");
    FlowReadout = FlowMarker->GaugeReadout;
    SetUpReadout(FlowReadout, "WATER INLET FLOW RATE", -0.01868f, -0.0552f, 0.011f);
    SetElbowReadout(FlowReadout, 0.0054f, -0.02508f, 0.0f);

    StaticObject* speedBody = AddStaticObject(this, {"RpmGaugeBody", kBodyShade, 10, At(0.184442f, 0.0527899f)});
    AddStaticObject(speedBody, {"RpmGaugeBodyDark", 0.65f, 6});
    AddStaticObject(speedBody, {"Rpm", kBodyShade, 6});
    AddStaticObject(speedBody, {"RpmGaugeOutline", kOutlineShade, 6});
    SpeedNeedle = AddStaticObject(speedBody, {"RpmGaugeNeedle", kBodyShade, 12});
    SpeedMarker = AddMarker(speedBody, At(0.0f, 0.0f), 0.0, kSpeedFullScale, kRadPerSecPerRpm);
    // The sweep is symmetrical about 0, from 130 to -130 degrees, so the middle of the range lies
    // at angle 0.
    SpeedMarker->SetSweep(-kNeedleSweepEnd, kNeedleSweepEnd);
    SpeedMarker->SetHandleDistance(0.0145f);
    SpeedMarker->SetSprite("GaugeTargetSpeed");
    SpeedMarker->Resettable = true;
    SpeedReadout = SpeedMarker->GaugeReadout;
    SetUpReadout(SpeedReadout, "ENGINE SPEED", 0.005f, 0.03f, 0.0165f);
    SetElbowReadout(SpeedReadout, 0.005f, 0.011f, 0.02f);
    SpeedReadout->ValueLines = 2;
    // Goes with Resettable on the marker above: the hint tells the player to hold the key, so the
    // flags and the text should change together.
    SpeedReadout->HoldToReset = true;
    SpeedReadout->Hint = "HOLD [R] TO RESET";
}

void SteamEngineVisualization::BuildWater() {
    WaterSprite = AddStaticObject(this, {"Water", 0.65f, 5});
    SedimentSprite = AddStaticObject(this, {"Water", kBodyShade, 5});
    // Full weight makes StaticObject::Render end on the tint colour alone. Both sprites use the
    // same model and layer, so TintColor and opacity are what set the water and the sediment
    // apart.
    WaterSprite->TintWeight = 1.0f;
    SedimentSprite->TintWeight = 1.0f;

    // The three read-outs are children of the water sprite and therefore move and fade with it.
    HealthReadout = WaterSprite->AddChild<Readout>();
    SetUpReadout(HealthReadout, "BOILER HEALTH", 0.05f, 0.0125f, 0.025f);
    HealthReadout->LeaderLength = 0.014f;
    HealthReadout->LineGapRadius = 0.01f;
    HealthReadout->Anchor = {0.025f, 0.0f, 0.0f, 0.0f};
    HealthReadout->HoldToReset = true;
    HealthReadout->Hint = "HOLD [R] TO REPAIR";

    SedimentReadout = AddChildAt<Readout>(WaterSprite, At(0.0f, -0.02f));
    SetUpReadout(SedimentReadout, "SEDIMENT", 0.05f, 0.0125f, 0.01f);
    SedimentReadout->LeaderLength = 0.014f;
    SedimentReadout->LineGapRadius = 0.01f;
    SedimentReadout->Anchor = {0.006f, 0.0f, 0.0f, 0.0f};
    SedimentReadout->UseElbow = true;

    ContaminationReadout = WaterSprite->AddChild<Readout>();
    SetUpReadout(ContaminationReadout, "WATER\nCONTAMINATION", 0.003f, -0.0125f, 0.0f);
    ContaminationReadout->TitleLines = 2;
    ContaminationReadout->LeaderLength = 0.002f;
    ContaminationReadout->LineGapRadius = 0.0015f;
    // The sediment read-out has to be created first, because this link takes its pointer.
    ContaminationReadout->Master = SedimentReadout;
}

void SteamEngineVisualization::BuildBurner() {
    // The flame, the heating element and the heat slider hang on this group, so moving it carries
    // them together. GetBurnerPosition reports its origin.
    BurnerGroup = AddChildAt<GameObject>(this, At(0.0f, -0.0554377f));
    // The leading colons are needed because the member Flame hides the class of the same name.
    Flame = BurnerGroup->AddChild<::Flame>();
    HeatingElement = AddStaticObject(BurnerGroup, {"HeatingElement", kBodyShade, 10});

    Heat = AddTrackSlider(BurnerGroup, At(0.0f, 0.0095f), "HEAT", 1.0f, 0.01f, "%", {0.0f, 1.0f, 0.0f, 0.0f}, 0.02f);
    // Replaces the exponent of 1 set by AddTrackSlider. Halfway along the track the cube gives
    // 0.125 of the full growth.
    Heat->TickExponent = 3.0f; // tick length grows with the cube of the position
    Heat->TickCount = 10;
    Heat->HotKey = kHeatHotKey;
    Heat->Gain = 0.5f;
    Heat->SetRect({-0.004f, -0.0175f, 0.024f, 0.0175f});

    HeatOffset =
        AddTrackSlider(this, At(0.0f, -0.07f), "HEAT OFFSET", 0.033f, 0.001f, " MM", {1.0f, 0.0f, 0.0f, 0.0f}, 0.033f);
    HeatOffset->TickCount = 0;
    HeatOffset->HotKey = kHeatOffsetHotKey;
    HeatOffset->LabelOrigin = {-0.001f, -0.002f, 0.0f, 0.0f};
    HeatOffset->SetRect({-0.0132f, -0.0118f, 0.0462f, 0.0182f});
}

void SteamEngineVisualization::BuildRotaryControls() {
    Starter = AddRotaryControl(this, At(0.08278f, -0.00504f), "STARTER", -1.0f, 1.0f, 0.01f, "%", 0.009f, 0.225f);
    SetTexts(Starter, "MAX REV", "MAX FWD", "OFF");
    // This is -40.5 degrees, half of the 81 degrees that 0.225 turns make, so the travel is
    // symmetrical about angle 0 and the OFF position falls in the middle.
    Starter->StartAngle = -0.7068583f;
    // Converts a point of the scene into an offset from the control: with only the translation in
    // play, x is 0.0968 - 0.08278 = 0.01402 and y is 0.0113 + 0.00504 = 0.01634. The control must
    // be placed before this line.
    Starter->ValueTextOffset = PointIn(Starter, this, At(0.0968f, 0.0113f));
    Starter->DrawDial = true;
    Starter->DrawLeader = true;
    Starter->DrawDot = true;
    Starter->LatchKeyboard = true;
    Starter->ClickSoundEnabled = false;

    // The valve object and the control below are separate objects at the same position, so a
    // change to one position has to be made to both.
    ReliefValve = AddChildAt<ValveObject>(this, At(-0.0125681f, 0.0235743f));
    ReliefValve->SetStyle({1.5707964, "BlowOffValveGate", -0.00322974f, -0.00530709f});
    ReliefSetPoint = AddRotaryControl(this, At(-0.0125681f, 0.0235743f), "PRV SET POINT", 0.0f, 2068426.4f, 6894.755f,
                                      " PSI", 0.005f, 5.0f);
    // Handing the control its own zero text back leaves that text unchanged while the other two
    // are set. The throttle, brake, brake stop and whistle do the same.
    SetTexts(ReliefSetPoint, "FULL LIFT", "DISABLED", ReliefSetPoint->ZeroText.c_str());
    ReliefSetPoint->HotKey = kReliefHotKey;
    ReliefSetPoint->ValueTextOffset = {-0.01972f, 0.04232f, 0.0f, 0.0f};
    ReliefSetPoint->LeaderLength = 0.0032f;
    SetLinearDrag(ReliefSetPoint, 1.0f, 0.0f, 0.02f);
    ReliefSetPoint->ReverseKeys = true;
    BlowOffValve = AddStaticObject(ReliefValve, {"BlowOffValve", kBodyShade, 3});
    ReliefSpring = ReliefValve->AddChild<SpringObject>();
    ReliefSpring->Shade = kBodyShade;
    // SpringObject draws along its own x axis, so a quarter turn stands the spring upright in the
    // valve's frame.
    SetRotation(&ReliefSpring->transform, 1.570796326795);

    Reverser = AddRotaryControl(this, At(-0.0155779f, 0.00934253f), "REVERSER", -1.0f, 1.0f, 0.01f, "%", 0.01f, 5.0f);
    // Only the transform is re-parented: the control stays a child of the scene but its position
    // is now read in the pivot's frame, so it follows the linkage. The pivot belongs to the
    // mechanism, which must outlive this link.
    Reverser->transform.parent = &Mechanism->reverserPivot;
    // Assigning the parent directly does not mark the transform, so without this line a cached
    // matrix from the old parent could still be used.
    Reverser->transform.dirty = true;
    SetTexts(Reverser, "FULL REVERSE", "FULL FORWARD", "NEUTRAL");
    Reverser->HotKey = kReverserHotKey;
    Reverser->ValueTextOffset = {0.025f, -0.035f, 0.0f, 0.0f};
    Reverser->LeaderLength = 0.0125f;
    SetLinearDrag(Reverser, -1.0f, 0.0f, 0.1f);
    Reverser->ZeroThreshold = 0.05f;
    Reverser->ReverseKeys = false;

    ThrottleValve = AddChildAt<ValveObject>(this, At(0.00482568f, 0.0351691f));
    Throttle = AddRotaryControl(this, At(0.00482568f, 0.0351691f), "THROTTLE", 0.0f, 1.0f, 0.01f, "%", 0.01f, 5.0f);
    SetTexts(Throttle, "CLOSED", "FULL", Throttle->ZeroText.c_str());
    Throttle->HotKey = kThrottleHotKey;
    // As for the starter, this gives about (0.0165, -0.0154) from the throttle's place in the
    // scene.
    Throttle->ValueTextOffset = PointIn(Throttle, this, At(0.021289f, 0.019799f));
    SetLinearDrag(Throttle, 0.0f, 1.0f, 0.05f);

    // The lever's origin is read once, when the control is built. The control is not linked to the
    // lever, so it does not follow later movement by itself.
    Brake = AddRotaryControl(this, PointIn(this, Mechanism->brakeLever, At(0.0f, 0.0f)), "BRAKE", 0.0f, 1.0f, 0.01f,
                             "%", 0.004f, 1.0f / 12.0f);
    SetTexts(Brake, "DISABLED", "MAX", Brake->ZeroText.c_str());
    Brake->HitMargin = 6.0f;
    Brake->ValueTextOffset = {0.015f, 0.01f, 0.0f, 0.0f};
    Brake->ArcCentre = -1.5707964f;
    Brake->ArcSweep = 5.2359877f;
    Brake->Direction = -1.0f;
    Brake->DrawLeader = true;
    // The hit area is a wedge from 45 to 135 degrees, so only a quarter of the surrounding disc
    // reacts. The drawn arc is set separately and covers 300 degrees centred on -90.
    Brake->HitButton->HitShape = Button::kSector;
    Brake->HitButton->SectorStart = 0.7853982f;
    Brake->HitButton->SectorEnd = 2.3561945f;
    Brake->LatchKeyboard = true;
    Brake->ReverseKeys = true;
    Brake->ClickSoundEnabled = false;

    // Placed at a point 0.01875 along the screw's x axis rather than at its origin, and converted
    // once like the brake's position.
    BrakeStop = AddRotaryControl(this, PointIn(this, Mechanism->brakeHoldScrew, At(0.01875f, 0.0f)), "BRAKE STOP", 0.0f,
                                 1.0f, 0.01f, "%", 0.007f, 5.0f);
    SetTexts(BrakeStop, "DISABLED", "MAX", BrakeStop->ZeroText.c_str());
    BrakeStop->HotKey = kBrakeStopHotKey;
    BrakeStop->ValueTextOffset = {-0.02f, -0.0075f, 0.0f, 0.0f};
    BrakeStop->DrawLeader = true;
    BrakeStop->LeaderLength = 0.011f;
    SetLinearDrag(BrakeStop, -1.0f, 0.0f, 0.025f);
    BrakeStop->Direction = -1.0f;
    BrakeStop->ReverseKeys = true;

    // The handle sprite and the whistle control below share this position, so that the control
    // sits on the handle's pivot.
    WhistleHandle = AddStaticObject(this, {"SteamWhistleHandle", kBodyShade, 3, At(0.0641749f, 0.0366748f)});
    AddStaticObject(this, {"SteamWhistle", kBodyShade, 3, At(0.0631116f, 0.0422472f)});
    AddStaticObject(this, {"SteamWhistleOutline", kOutlineShade, 4, At(0.0631116f, 0.0422472f)});
    Whistle = AddRotaryControl(this, At(0.0641749f, 0.0366748f), "WHISTLE", 0.0f, 1.0f, 0.01f, "%", 0.009f, 0.0713889f);
    SetTexts(Whistle, "OFF", "MAX", Whistle->ZeroText.c_str());
    Whistle->HotKey = kWhistleHotKey;
    Whistle->ValueTextOffset = {0.02f, 0.0135f, 0.0f, 0.0f};
    Whistle->LeaderLength = 0.005f;
    Whistle->LeaderRadius = 0.01f;
    Whistle->ArcCentre = -2.3247786f;
    // The arc covers 324 degrees, far more than the control's own travel of 0.0713889 turns, about
    // 25.7 degrees.
    Whistle->ArcSweep = 5.6548667f;
    Whistle->Direction = -1.0f;
    Whistle->Gain = 0.5f;
    Whistle->DrawLeader = true;
    Whistle->HitMargin = 1.0f;
    Whistle->ReverseKeys = true;
    Whistle->LatchKeyboard = true;
    Whistle->ClickSoundEnabled = false;
}

void SteamEngineVisualization::BuildDressing() {
    AddStaticObject(this, {"Hose", kBodyShade, 4, At(0.00872734f, 0.0310581f)});

    Scythe = AddStaticObject(this, {"Scythe", kBodyShade, 4, At(6.66f, 0.0f)});
    // The scythe starts hidden. The toggle is its child, so its position is relative to the scythe
    // and not to the scene.
    Scythe->Hidden = true;
    Mortality = AddChildAt<Toggle>(Scythe, At(0.0f, -0.0312f));
    Mortality->SetLabel("MORTALITY");
    Mortality->Width = 0.0319f;
    Mortality->Height = 0.0062f;
    Mortality->FrameThickness = 0.0001f;
    Mortality->DrawFill = false;
    Mortality->DisableWhenPaused = true;

    // The pipe is the parent of the sensor, of the filter read-out and, later in Build, of the
    // filter sprite, so it is created before them.
    WaterPipe = AddStaticObject(this, {"WaterPipe", kBodyShade, 6});
    WaterFilterSensor = AddStaticObject(WaterPipe, {"WaterFilterSensor_WithoutFilter", kBodyShade, 6});
    AddStaticObject(this, {"WaterPipeLines", kOutlineShade, 6});
    AddStaticObject(this, {"TankPostShadow", kOutlineShade, 6});
    FilterReadout = AddChildAt<Readout>(WaterPipe, At(-0.0673403f, -0.0606481f));
    SetUpReadout(FilterReadout, "WATER FILTER", 0.003f, -0.0125f, 0.005f);
    FilterReadout->LineGapRadius = 0.000703f;
    FilterReadout->UseElbow = true;
    FilterReadout->ElbowOffset = {0.005f, 0.0f, 0.0f, 0.0f};
    FilterReadout->LeaderLength = 0.0125f;
    // Attached to the cylinder wall, so the read-out keeps its place on the mechanism; the
    // mechanism must already be built.
    SealReadout = AddChildAt<Readout>(Mechanism->cylinderWall, At(0.0f, -0.014f));
    SetUpReadout(SealReadout, "PISTON SEAL", 0.019f, 0.033f, 0.01f);
    SealReadout->Anchor = {0.0f, 0.01f, 0.0f, 0.0f};
    SealReadout->UseElbow = true;
    SealReadout->ElbowOffset = {0.015f, 0.0f, 0.0f, 0.0f};
    SealReadout->LeaderLength = 0.003f;
    // A rectangle 0.02 wide and 0.04 high becomes the hit area of the button that the read-out
    // already owns.
    SealReadout->HitButton->HitShape = Button::kRectangle;
    SealReadout->HitButton->Width = 0.02f;
    SealReadout->HitButton->Height = 0.04f;
    SealReadout->Hidden = true;

    OverflowArrow = AddStaticObject(this, {"WaterOverflowArrow", kBodyShade, 6});
    // At opacity 0 the arrow is skipped by StaticObject::Render, while the ball starts fully
    // visible.
    OverflowArrow->Opacity = 0.0f;
    OverflowBall = AddStaticObject(this, {"WaterOverflowBall", kBodyShade, 6});
    OverflowBall->Opacity = 1.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries and steam
// ---------------------------------------------------------------------------------------------------------------

koMath::Vector SteamEngineVisualization::GetCrankshaftPosition() {
    return Mechanism->GetCrankshaftPosition();
}

koMath::Vector SteamEngineVisualization::GetBurnerPosition() {
    // The group's origin is converted on each call, so the result includes any movement of the
    // burner.
    return BurnerGroup->transform.LocalToWorld(At(0.0f, 0.0f));
}

void SteamEngineVisualization::EmitSteam(float dt) {
    // The steam system holds its own copy of the setting. Refreshing it before each use lets a
    // changed setting take effect at the next call.
    Steam.particleEffects = ParticleEffects();
    Steam.EmitSteam(dt, EngineIo->state);
}

SteamParticle* SteamEngineVisualization::AcquireSteamParticle() {
    // Repeated here because a particle can be requested without EmitSteam having run first.
    Steam.particleEffects = ParticleEffects();
    return Steam.AcquireSteamParticle();
}

float SteamEngineVisualization::ParticleEffects() const {
    const Settings* settings = app->settings.get();
    // Without loaded settings the value comes from a default-constructed Settings, so the fallback
    // always matches the default declared there.
    return settings != nullptr ? settings->particleEffects : Settings{}.particleEffects;
}
