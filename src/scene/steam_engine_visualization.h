// The drawn steam engine every game mode shows: boiler, burner, mechanism, gauges with draggable markers and
// read-outs, the hand controls, the water pump and the steam puffs, all children of this one root object. Each
// frame it shows the engine's interpolated state and writes its controls into the engine's main-side input.
// Main thread only.
//
// Sections: binding and repair handler | construction and queries | controls exchange | gauges | steam |
// part variants | fields
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "kos_math.h"
#include "scene/engine_io.h"
#include "scene/steam_particle_pool.h"
#include "simulation/followers.h"

#include <array>
#include <cstdint>

class CylinderVisualization;
class DebugDisplay;
class Flame;
class GaugeTarget;
class HostChannel;
class RadialSlider;
class Readout;
class Slider;
class SpringObject;
class StaticObject;
class TankObject;
class Toggle;
class ValveObject;
class Varnholt;
class WaterPumpVisualization;
class EngineRepairEventHandler;

// What a game mode hands to Build. Nothing here is owned by the scene; all of it must outlive the scene.
struct SceneBinding {
    ::EngineIo* EngineIo = nullptr;                    // the model's main-side input and interpolated state
    Varnholt* Engine = nullptr;                        // carried in repair and reset requests
    HostChannel* Channel = nullptr;                    // requests go on its main-to-host message queue
    EngineRepairEventHandler* RepairHandler = nullptr; // what a completed boiler-repair hold calls
};

// What a completed "HOLD [R] TO REPAIR" does. The base queues one boiler repair for the simulation; the campaign
// overrides it with its own paid repair. Main thread.
class EngineRepairEventHandler {
public:
    virtual ~EngineRepairEventHandler() = default;
    virtual void HandleRepair(HostChannel* channel, Varnholt* engine);
};

class SteamEngineVisualization : public GameObject {
public:
    static constexpr int kPinnedReadouts = 10;

    ~SteamEngineVisualization() override;

    // ---- Construction and queries ----

    // Creates and configures every child and binds the engine. Once, right after construction and Initialize.
    void Build(const SceneBinding& binding);
    koMath::Vector GetCrankshaftPosition(); // world x, y of the mechanism's crankshaft
    koMath::Vector GetBurnerPosition();     // world position (x, y, z, w) of the burner group
    // The water pump's DRAIN control, the same object on every call; null before Build.
    RadialSlider* GetDrainControl() const;

    // ---- Controls exchange ----

    void OnActivate() override; // snaps every control to the model (SyncControlsFromSimulation)
    // Followers, overflow blink, steam, spring-back of starter, whistle and brake, then the exchange of controls
    // and input with the interpolated state (dt in s). Only while visible and not paused.
    void Process(float dt) override;
    // Every control, marker, pin, switch and access state snaps to the model's current input, without animation.
    void SyncControlsFromSimulation();
    // AUTOHIDE CONTROLS, REVERSE VALVES and RADIAL CONTROLS applied to the controls; snap makes the fade jump.
    void ApplyAutohide(bool snap);

    // ---- Gauges ----

    void Update(float dt) override; // read-out requests, gauges, autohide, scythe, brake floor (dt in s)
    void Render() override;         // the puffs and the overflow arrow's opacity
    // Needles, texts, water, burner, valves, tank and flame from the interpolated state; snap jumps there.
    void UpdateGauges(bool snap);
    void AdvanceOverflowBlink(float dt); // s; run by Process

    // ---- Steam ----

    void EmitSteam(float dt); // s; run by Process while the mode is not paused
    SteamParticle* AcquireSteamParticle();

    // ---- Part variants and highlights (campaign; indices are kept in range by the caller) ----

    void SetBoilerHighlight(bool on);
    void SetInsulationHighlight(bool on);
    void SetBurnerHighlight(bool on);
    void SetExhaustHighlight(bool on);
    void SetFlywheelHighlight(bool on);
    void SetPistonRingHighlight(bool on);
    void SetWaterFilterHighlight(bool on);
    void SetWaterLevelHighlight(bool on);
    void SetBurnerLevel(int32_t index);      // 0..3
    void SetExhaustLevel(int32_t index);     // 0..4
    void SetPistonRingLevel(int32_t index);  // 0..3
    void SetWaterLevelMarker(int32_t index); // 0..3
    void SetFlywheelLevel(int32_t index);    // 0..3
    void SetBoilerLevel(int32_t level);      // the tank's boiler level
    void SetInsulationLevel(int32_t level);  // the tank's insulation level
    void SetWaterFilterLevel(int32_t index); // 0 none, 1..3
    void SetPistonGrooves(bool grooved);     // also shows the PISTON SEAL read-out exactly when grooved
    void SetWaterFilterSensorVisible(bool visible);

    // ---- Fields ----

    ::EngineIo* EngineIo = nullptr; // not owned
    Varnholt* Engine = nullptr;     // not owned
    HostChannel* Channel = nullptr; // not owned
    ::Flame* Flame = nullptr;
    StaticObject* OverflowBall = nullptr;
    StaticObject* OverflowArrow = nullptr;
    StaticObject* PressureNeedle = nullptr;
    StaticObject* PressureRateNeedle = nullptr;
    StaticObject* WaterTempNeedle = nullptr;
    StaticObject* WaterTempRateNeedle = nullptr;
    StaticObject* SteamTempNeedle = nullptr;
    StaticObject* SpeedNeedle = nullptr;
    StaticObject* PressureLimitNeedle = nullptr;
    StaticObject* LevelNeedle = nullptr;
    StaticObject* FlowNeedle = nullptr;
    StaticObject* LevelRateNeedle = nullptr;
    StaticObject* WaterLevelMarker = nullptr;
    StaticObject* WaterFilter = nullptr;
    StaticObject* WaterPipe = nullptr;
    StaticObject* WaterFilterSensor = nullptr;
    StaticObject* WaterSprite = nullptr;
    StaticObject* SedimentSprite = nullptr;
    GameObject* BurnerGroup = nullptr; // flame, heating element and HEAT; slides with the heat offset
    StaticObject* HeatingElement = nullptr;
    ValveObject* ThrottleValve = nullptr;
    ValveObject* ReliefValve = nullptr;
    StaticObject* BlowOffValve = nullptr;
    StaticObject* WhistleHandle = nullptr;
    SpringObject* ReliefSpring = nullptr;
    WaterPumpVisualization* WaterPump = nullptr;
    SteamParticleForceField* ForceField = nullptr; // the puff pool's
    CylinderVisualization* Mechanism = nullptr;
    TankObject* Tank = nullptr;
    StaticObject* Scythe = nullptr; // hidden far off the drawing until revealed
    Toggle* Mortality = nullptr;
    Slider* Heat = nullptr;
    Slider* HeatOffset = nullptr;
    GaugeTarget* PressureMarker = nullptr;  // Pa, gauge pressure
    GaugeTarget* WaterTempMarker = nullptr; // K
    GaugeTarget* LevelMarker = nullptr;     // m^3
    GaugeTarget* FlowMarker = nullptr;      // m^3/s
    GaugeTarget* SpeedMarker = nullptr;     // rad/s
    RadialSlider* Throttle = nullptr;
    RadialSlider* ReliefSetPoint = nullptr;
    RadialSlider* Starter = nullptr;
    RadialSlider* Brake = nullptr;
    RadialSlider* BrakeStop = nullptr;
    RadialSlider* Whistle = nullptr;
    RadialSlider* Reverser = nullptr;
    Readout* PressureReadout = nullptr;
    Readout* WaterTempReadout = nullptr;
    Readout* LevelReadout = nullptr;
    Readout* FlowReadout = nullptr;
    Readout* SteamTempReadout = nullptr;
    Readout* SpeedReadout = nullptr;
    Readout* HealthReadout = nullptr;
    Readout* SedimentReadout = nullptr;
    Readout* ContaminationReadout = nullptr;
    Readout* FilterReadout = nullptr;
    Readout* SealReadout = nullptr;
    EngineRepairEventHandler* RepairHandler = nullptr; // not owned
    DebugDisplay* DebugPanel = nullptr;                // F4 panel (Build)
    // Needle and handle motion, 0..1 of their dials.
    SpringFollower WaterTempFollower;
    SpringFollower WaterTempRateFollower;
    SpringFollower SteamTempFollower;
    SpringFollower SpeedFollower;
    SpringFollower PressureFollower;
    SpringFollower PressureLimitFollower;
    SpringFollower PressureRateFollower;
    SpringFollower WhistleFollower;
    SpringFollower LevelFollower;
    SpringFollower FlowFollower;
    SpringFollower LevelRateFollower;
    SmoothedValue OverflowBlink;        // 0..1, how strongly the overflow arrow blinks
    SteamParticlePool Steam;            // puffs, pending steam per outlet, emission clock and rate
    double OverflowPhase = 0.0;         // rad
    bool MortalityRevealAllowed = true; // the scythe and MORTALITY may appear at high speed
    bool HeatIndicatorShown = false;    // HEAT shows the simulation's own heat setting
    bool KeyRepairEnabled = true;       // BOILER HEALTH offers "HOLD [R] TO REPAIR"
    bool SedimentReadoutsShown = false; // SEDIMENT and WATER CONTAMINATION exist for the player
    int32_t BurnerLevel = -1;           // last variant applied; -1 none yet
    int32_t WaterLevelMarkerLevel = -1;
    int32_t WaterFilterLevel = -1;

private:
    std::array<Readout*, kPinnedReadouts> PinnedReadouts() const;
    void SpringBack(RadialSlider* control, int32_t slot, int32_t key);
    void BuildTank();
    void ConfigureFollowers();
    void BuildGauges();
    void BuildWater();
    void BuildBurner();
    void BuildRotaryControls();
    void BuildDressing();
    float ParticleEffects() const; // the setting, 0..1
};
