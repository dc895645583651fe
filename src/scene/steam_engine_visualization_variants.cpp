// The engine scene's part variants and highlights: bought parts swap their sprites' pictures, highlighted parts
// pulse. Only the pictures change; what a part does belongs to the engine model. Main thread only.
#include "scene/steam_engine_visualization.h"

#include "scene/cylinder_visualization.h"
#include "scene/static_object.h"
#include "scene/tank_object.h"
#include "scene/water_pump_visualization.h"
#include "ui/readout.h"

#include <string>

namespace {

// Changes how the engine's parts look when the scene is told of a new level or highlight.
// Highlight calls write the sprite's interaction state each time, while level calls handled here
// compare the index with a stored one and look up a model only on a change. Boiler, insulation and
// flywheel levels are passed on to the tank or mechanism. The sprites are used without null
// checks, so they must exist before these calls.
constexpr int32_t kHighlighted = 8; // the interaction state that pulses

void Highlight(GameObject* sprite, bool on) {
    // Switching off writes 0 rather than restoring an earlier state, so another interaction state
    // on the same sprite is lost.
    sprite->InteractionState = on ? kHighlighted : 0;
}

// The sprite's normal picture becomes the named model; its demon-mode picture stays.
void SetPicture(StaticObject* sprite, const std::string& model) {
    sprite->Model = FindSpriteModel(sprite->app, model);
}

// The picture `prefix` + index, looked up only when the index differs from the stored one.
void SwapPicture(StaticObject* sprite, const char* prefix, int32_t index, int32_t* stored) {
    // The stored index must describe the picture already shown, because a call with an equal index
    // leaves the sprite as it is.
    if (index == *stored) {
        return;
    }
    // The index is appended in decimal, so prefix "Exhaust" with index 2 looks up "Exhaust2".
    SetPicture(sprite, prefix + std::to_string(index));
    *stored = index;
}

} // namespace

void SteamEngineVisualization::SetBoilerHighlight(bool on) {
    Highlight(Tank->boiler, on);
}

void SteamEngineVisualization::SetInsulationHighlight(bool on) {
    Tank->SetInsulationHighlight(on);
}

void SteamEngineVisualization::SetBurnerHighlight(bool on) {
    Highlight(HeatingElement, on);
}

void SteamEngineVisualization::SetExhaustHighlight(bool on) {
    Highlight(Mechanism->exhaust, on);
}

void SteamEngineVisualization::SetFlywheelHighlight(bool on) {
    Highlight(Mechanism->flywheelInside, on);
}

void SteamEngineVisualization::SetPistonRingHighlight(bool on) {
    Highlight(Mechanism->pistonRing, on);
}

void SteamEngineVisualization::SetWaterFilterHighlight(bool on) {
    Highlight(WaterFilter, on);
}

void SteamEngineVisualization::SetWaterLevelHighlight(bool on) {
    Highlight(WaterLevelMarker, on);
}

void SteamEngineVisualization::SetBurnerLevel(int32_t index) {
    SwapPicture(HeatingElement, "BurnerLevel", index, &BurnerLevel);
}

void SteamEngineVisualization::SetExhaustLevel(int32_t index) {
    SwapPicture(Mechanism->exhaust, "Exhaust", index, &Mechanism->exhaustVariant);
}

void SteamEngineVisualization::SetPistonRingLevel(int32_t index) {
    SwapPicture(Mechanism->pistonRing, "PistonRing", index, &Mechanism->pistonRingVariant);
}

void SteamEngineVisualization::SetWaterLevelMarker(int32_t index) {
    SwapPicture(WaterLevelMarker, "WaterLevel", index, &WaterLevelMarkerLevel);
}

void SteamEngineVisualization::SetFlywheelLevel(int32_t index) {
    Mechanism->SetFlywheelVariant(index);
}

void SteamEngineVisualization::SetBoilerLevel(int32_t level) {
    Tank->SetBoilerLevel(level);
}

void SteamEngineVisualization::SetInsulationLevel(int32_t level) {
    Tank->SetInsulationLevel(level);
}

void SteamEngineVisualization::SetWaterFilterLevel(int32_t index) {
    if (index == WaterFilterLevel) {
        return;
    }
    // Index 0 stands for no filter; it has no numbered picture to look up and instead selects the
    // plain pipe, arrow and sensor pictures below.
    const bool fitted = index != 0;
    if (fitted) {
        SetPicture(WaterFilter, "WaterFilter" + std::to_string(index));
    } else {
        WaterFilter->Model = nullptr; // no filter: draws nothing
    }
    // These three pictures depend only on whether a filter is fitted, so going from level 1 to 2
    // sets the same ones again.
    SetPicture(WaterPump->inflowArrow, fitted ? "WaterFlowArrowFilter" : "WaterFlowArrow");
    SetPicture(WaterPipe, fitted ? "WaterPipeFilter" : "WaterPipe");
    SetPicture(WaterFilterSensor, fitted ? "WaterFilterSensor_WithFilter" : "WaterFilterSensor_WithoutFilter");
    WaterFilterLevel = index;
}

void SteamEngineVisualization::SetPistonGrooves(bool grooved) {
    if (grooved != Mechanism->pistonWithGrooves) {
        Mechanism->pistonWithGrooves = grooved;
        SetPicture(Mechanism->piston, grooved ? "PistonWithGrooves" : "Piston");
        SetPicture(Mechanism->pistonLines, grooved ? "PistonWithGrooves_Lines" : "Piston_Lines");
        // The ring shows only on the grooved piston, so its visibility changes together with the
        // piston's pictures.
        Mechanism->pistonRing->Hidden = !grooved;
    }
    // This stands outside the change test, so the read-out's visibility is set even when the
    // piston already has the requested form.
    SealReadout->Hidden = !grooved;
}

void SteamEngineVisualization::SetWaterFilterSensorVisible(bool visible) {
    WaterFilterSensor->Hidden = !visible;
    FilterReadout->Hidden = !visible;
}
