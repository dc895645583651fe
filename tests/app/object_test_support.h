// Fixtures for game-object tests: a game object that logs every call the frame loop makes into a shared journal
// and can be told what to answer and do, a game mode whose pause a test sets, and one frame of object passes.
// Main thread only.
#pragma once

#include "app/game_application.h"
#include "app/game_mode.h"
#include "graphics/game_object.h"

#include <functional>
#include <string>
#include <vector>

namespace apptest {

class PausableMode : public GameMode {
public:
    PausableMode() : GameMode(0, true) {}
    void Attach(SimulationHost*) override {}
    void Detach(SimulationHost*) override {}
    bool IsPaused() const override { return modePaused; }
    bool modePaused = false;
};

class RecordingObject : public GameObject {
public:
    RecordingObject(std::vector<std::string>* journal, std::string name) : journal(journal), name(std::move(name)) {}

    void OnActivate() override { Log("OnActivate"); }
    void BeginFrame() override { Log("BeginFrame"); }
    bool WantsScroll() override { return wantsScroll; }
    void Scroll(float amount) override {
        scrolled += amount;
        Log("Scroll");
    }
    void ScrollSteps(int32_t steps) override { scrollSteps += steps; }
    bool HitTest() override { return hit; }
    bool Press() override {
        Log("Press");
        return true;
    }
    bool Release(bool cancelled) override {
        Log("Release");
        return false;
    }
    void HoverEnter() override { Log("HoverEnter"); }
    void Update(float dt) override {
        lastUpdateStep = dt;
        Log("Update");
    }
    void Process(float dt) override {
        lastProcessStep = dt;
        Log("Process");
        if (onProcess) {
            onProcess();
        }
    }
    void Render() override { Log("Render"); }
    void LateRender() override { Log("LateRender"); }
    void OnDestroy() override {
        Log("OnDestroy");
        if (onDestroy) {
            onDestroy();
        }
    }

    void Log(const char* what) { journal->push_back(name + "." + what); }

    std::vector<std::string>* journal;
    std::string name;
    bool wantsScroll = false;
    bool hit = false;
    float scrolled = 0.0f;
    float lastUpdateStep = -1.0f;  // s
    float lastProcessStep = -1.0f; // s
    int32_t scrollSteps = 0;
    std::function<void()> onProcess;
    std::function<void()> onDestroy;
};

// Creates, queues and initialises a recording object, as every creator does.
inline RecordingObject* Spawn(GameApplication* app, std::vector<std::string>* journal, const std::string& name) {
    auto* object = new RecordingObject(journal, name);
    app->AddObject(object);
    object->Initialize(app);
    return object;
}

// The object passes of one frame of the given length (s) in the frame loop's order.
inline void RunFrame(GameApplication* app, const MouseInput& input = {}, float frameLength = 1.0f / 60.0f) {
    const float dt = GameApplication::ObjectFrameStep(frameLength);
    app->ActivatePendingObjects();
    app->RemoveDeletedObjects();
    app->BeginObjectFrame();
    app->DispatchMouseInput(input);
    app->StepPulses(dt);
    app->UpdateObjects(dt);
    app->ProcessObjects(dt);
    app->RenderObjects();
}

} // namespace apptest
