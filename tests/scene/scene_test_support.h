// A headless application with a root object and a pausable mode for scene-object tests, and one frame of the
// object passes. No asset packs are loaded, so every sprite model is missing. Main thread only.
#pragma once

#include "../app/object_test_support.h"
#include "app/game_application.h"
#include "graphics/game_object.h"

#include <gtest/gtest.h>

namespace scenetest {

struct SceneFixture : ::testing::Test {
    void SetUp() override {
        root = new GameObject();
        app.AddObject(root);
        root->Initialize(&app);
        app.currentMode = &mode;
        app.paused = false;
        app.ActivatePendingObjects();
    }
    // The frame loop's object passes that scene objects take part in.
    void RunFrame(float dt) {
        app.ActivatePendingObjects();
        app.RemoveDeletedObjects();
        app.UpdateObjects(dt);
        app.ProcessObjects(dt);
        app.RenderObjects();
    }
    GameApplication app;
    apptest::PausableMode mode;
    GameObject* root = nullptr;
};

} // namespace scenetest
