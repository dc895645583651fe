// What the scene objects read and write of one engine model on the main thread: the input record they fill and
// the interpolated state they draw from. Both records belong to the model, which outlives the scene.
#pragma once

#include "simulation/engine_input.h"
#include "simulation/engine_state.h"

struct EngineIo {
    EngineInput* input = nullptr; // main-side input record, written by the controls
    EngineState* state = nullptr; // interpolated state, read every frame
};
