// The steam-engine sandbox mode: its extensions, its scene, its save and the exchange with the simulation.
#include "app/base_game_mode.h"

#include "app/game_application.h"
#include "app/save_manager.h"
#include "app/serializer.h"
#include "scene/camera_controller.h"
#include "scene/grid_object.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/simulation_host.h"

#include <algorithm>
#include <utility>

namespace {

// Queued on the application and initialised, as every creator of a top-level object does.
template <class T> T* Register(GameApplication* app) {
    T* object = new T();
    app->AddObject(object);
    object->Initialize(app);
    return object;
}

template <class T> void DeleteObject(T*& object) {
    if (object != nullptr) {
        object->Delete();
        object = nullptr;
    }
}

} // namespace

BaseGameMode::BaseGameMode()
    : GameMode(kModeId, true), controls(std::make_unique<CommonControlsExtension>()),
      engine(std::make_unique<Varnholt>()) {
    engine->commonControls = controls.get();
    engineIo.input = &engine->inputChannel.PendingRecord();
    engineIo.state = &engine->stateChannel.InterpolatedRecord();
    // The listener starts at the scene centre; the stored zoom keeps the controls' default.
    double* listener = controls->InputQueue().PendingRecord().listenerView;
    const double initial[4] = {kSceneRect.CenterX(), kSceneRect.CenterY(), 0.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        listener[i] = std::clamp(initial[i], -kListenerLimit, kListenerLimit);
    }
}

BaseGameMode::~BaseGameMode() = default;

void BaseGameMode::CreateObjects() {
    grid = Register<GridObject>(app);
    repairHandler = std::make_unique<EngineRepairEventHandler>();
    visualization = Register<SteamEngineVisualization>(app);
    visualization->Build(SceneBinding{&engineIo, engine.get(), &host->GetChannel(), repairHandler.get()});

    // The camera rests on the scene centre at zoom 1, which is also its home view; SyncObjects then puts it
    // where the player left it.
    camera = Register<CameraController>(app);
    const float x = kSceneRect.CenterX();
    const float y = kSceneRect.CenterY();
    camera->savedViews[0] = Bounds{x, y, x, y};
    camera->SetPan(x, y);
    camera->SetZoom(1.0f, 1.0f);
}

void BaseGameMode::DestroyObjects() {
    DeleteObject(visualization);
    DeleteObject(camera);
    DeleteObject(grid);
    repairHandler.reset();
    DeleteObject(debugPanel);
}

void BaseGameMode::Attach(SimulationHost* simulationHost) {
    simulationHost->AddExtension(controls.get());
    simulationHost->AddExtension(engine.get());
}

void BaseGameMode::Detach(SimulationHost* simulationHost) {
    simulationHost->RemoveExtension(engine.get());
    simulationHost->RemoveExtension(controls.get());
}

void BaseGameMode::Serialize(Serializer& archive) {
    engine->Serialize(&archive);
    controls->Serialize(&archive);
}

void BaseGameMode::OnLoaded() {
    engine->inputChannel.PendingRecord() = engine->inputChannel.InterpolatedRecord();
    controls->InputQueue().PendingRecord() = controls->InputQueue().InterpolatedRecord();
}

void BaseGameMode::Save(std::unique_ptr<Serializer> archive, bool now) {
    if (now) {
        app->saveManager->Save(kSaveFileName, *archive, false);
    } else {
        app->saveManager->QueueSave(kSaveFileName, std::move(archive), false);
    }
}

bool BaseGameMode::Load(Serializer& archive) {
    return app->saveManager->Load(kSaveFileName, archive, false);
}

void BaseGameMode::SyncObjects() {
    visualization->SyncControlsFromSimulation();
    if (grid->demonModeButton != nullptr) {
        grid->demonModeButton->UpdateEnabled();
    }
    RestoreCamera(camera, controls.get());
}

void BaseGameMode::ReadState(uint64_t t) {
    engine->stateChannel.Consume(t);
    controls->StateQueue().Consume(t);
}

void BaseGameMode::PublishInput(uint64_t t) {
    // Each channel on its own: one that is full (the simulation has stalled) skips this frame.
    engine->inputChannel.Publish(t);
    controls->InputQueue().Publish(t);
}

void BaseGameMode::StoreListenerView() {
    GameMode::StoreListenerView(controls.get());
}

std::array<float, 2> BaseGameMode::GetCameraPosition() const {
    if (camera == nullptr) {
        return {kSceneRect.CenterX(), kSceneRect.CenterY()};
    }
    return {camera->GetX(), camera->GetY()};
}

float BaseGameMode::GetZoom() const {
    return camera != nullptr ? camera->GetZoom() : 1.0f;
}
