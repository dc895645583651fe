// The engine scene bound to an input and a state record of its own, built into a display test's application and
// drawn in screen space at a given scale and origin. Main thread only.
#pragma once

#include "app/game_application.h"
#include "scene/engine_io.h"
#include "scene/steam_engine_visualization.h"

namespace scenetest {

struct PlacedEngineScene {
    // Builds the scene from the records as they stand (needles and controls start at their values); the scene
    // belongs to the application's object tree.
    void Build(GameApplication& app, float scale, const koMath::Vector& origin) {
        scene = new SteamEngineVisualization();
        app.AddObject(scene);
        scene->Initialize(&app);
        scene->ScreenSpace = true;
        scene->transform.scale = {scale, scale, scale, 1.0f}; // px per scene unit
        scene->transform.SetPosition(origin);                  // px from the screen centre
        scene->transform.dirty = true;
        SceneBinding binding;
        binding.EngineIo = &io;
        binding.RepairHandler = &handler;
        scene->Build(binding);
    }

    EngineInput input;
    EngineState state;
    EngineIo io{&input, &state};
    EngineRepairEventHandler handler;
    SteamEngineVisualization* scene = nullptr;
};

} // namespace scenetest
