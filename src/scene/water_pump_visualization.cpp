// Pump arrows, phase and the two valves.
#include "scene/water_pump_visualization.h"

#include "app/game_application.h"
#include "scene/follower_setup.h"
#include "scene/static_object.h"
#include "scene/valve_object.h"

#include <algorithm>
#include <cmath>

void WaterPumpVisualization::Build(const EngineIo& engineIo) {
    io = engineIo;
    drainValve = AddStaticObject(this, {"DrainValve", 0.85f, 10, {-0.06686f, -0.04676f, 0.0f, 1.0f}});
    StaticObject* drainLines = AddStaticObject(this, {"DrainValveLines", 0.0f, 10});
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
}

void WaterPumpVisualization::SyncFromSimulation() {
    drainHandle.target = io.state->pumpDrainState;
    drainHandle.position = io.state->pumpDrainState;
}

void WaterPumpVisualization::Update(float dt) {
    const double q = io.state->pumpWaterFlow;
    flowing = q > kFlowingThreshold || q < -kFlowingThreshold;
    inflowAmount.Update(dt, q > kFlowingThreshold ? 1.0f : 0.0f);
    drainAmount.Update(dt, q < -kFlowingThreshold ? 1.0f : 0.0f);
    drainHandle.Update(dt);
    drainHandle.target = io.state->pumpDrainState;
    if (inflowAmount.value < 0.001f && drainAmount.value < 0.001f) {
        pumpPhase = 0.0;
    }
    const double p = drainHandle.position;
    SetRotation(&drainValve->transform, p * -2.3561944901925 - (1.0 - p) * 0.7853981633975);
    inflowArrow->Opacity = static_cast<float>(inflowAmount.value * stroke);
    drainArrow->Opacity = static_cast<float>(drainAmount.value * stroke);
    inletValve->SetOpeningTarget(std::clamp(io.input->waterInlet, 0.0, 1.0));
}

void WaterPumpVisualization::Process(float dt) {
    const double q = std::min(std::fabs(io.state->pumpWaterFlow), 0.02);
    if (flowing) {
        pumpPhase = std::remainder(pumpPhase + std::exp2(q / 0.01) * 0.5 * 6.283185307179586 * dt, 6.28318530718);
    }
    stroke = (std::sin(pumpPhase) + 1.0) / 2.0;
}
