// The boiler feed pump: the water inlet valve with its WATER control, the drain valve with its DRAIN control,
// and two arrows that pulse with the pump while water flows into the boiler or out through the drain. The two
// controls are the only place the player sets the engine's water inlet and drain. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "scene/engine_io.h"
#include "simulation/followers.h"

class RadialSlider;
class StaticObject;
class ValveObject;

class WaterPumpVisualization : public GameObject {
public:
    static constexpr double kFlowingThreshold = 1.6666666666666667e-8; // m^3/s (1 cc per minute)

    // Binds the engine's records and creates the drain valve, the arrows, the inlet valve and both controls.
    void Build(const EngineIo& engineIo);
    // Snaps both controls to the engine's input and the drain handle to its drain opening, without animation;
    // takes the controls' interaction states from the input at once and shows them unless controls autohide.
    void SyncFromSimulation();
    void Process(float dt) override;
    void Update(float dt) override;

    double pumpPhase = 0.0; // rad, 0..2 pi
    double stroke = 0.0;    // 0..1
    bool flowing = false;
    ValveObject* inletValve = nullptr;
    DampedFollower drainHandle;
    StaticObject* drainValve = nullptr;
    StaticObject* inflowArrow = nullptr;
    StaticObject* drainArrow = nullptr;
    RadialSlider* waterControl = nullptr;
    RadialSlider* drainControl = nullptr;
    EngineIo io;
    SmoothedValue inflowAmount; // 0..1
    SmoothedValue drainAmount;  // 0..1
};
