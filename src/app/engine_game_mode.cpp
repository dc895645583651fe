// The steam-engine modes' common part: extensions, save, scene helpers and the exchange with the simulation.
#include "app/engine_game_mode.h"

#include <algorithm>
#include <utility>

#include "app/game_application.h"
#include "app/save_manager.h"
#include "app/serializer.h"
#include "scene/camera_controller.h"
#include "scene/grid_object.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"
#include "ui/radial_slider.h"

namespace {

// The layout grid of the modes that place the engine scene beside a scene of their own.
constexpr int32_t kGridColumns = 6;
constexpr int32_t kGridRows = 3;
// Share of the scene height that LayoutViewRect keeps, trimmed equally at top and bottom.
constexpr float kViewHeightScale = 0.97f;

// Keeps the plain boiler-repair handler alive exactly as long as the engine scene: a child of the scene, purged
// with it, so a repair the scene completes in its last frames never reaches a freed handler.
class RepairHandlerHolder final : public GameObject {
public:
    // BuildEngineScene hands out this member's address, so it must live inside the holder and not
    // be moved.
    EngineRepairEventHandler handler;
};

} // namespace

// Creates neither engine nor controls. A derived constructor has to call CreateEngine before
// ResetListener, which dereferences the controls.
EngineGameMode::EngineGameMode(int32_t modeId, bool allowsDemonMode, const char* saveFile, Bounds rect)
    : GameMode(modeId, allowsDemonMode), saveFileName(saveFile), sceneRect(rect) {}

// Defined here because destroying the owned engine needs the complete Varnholt type, which this
// file includes.
EngineGameMode::~EngineGameMode() = default;

// ---- Helpers ----

Bounds EngineGameMode::LayoutViewRect() const {
    // A scene height of 0.196 gives a half height of 0.09506 about the unchanged centre.
    const float centre = sceneRect.CenterY();
    const float half = 0.5f * sceneRect.Height() * kViewHeightScale;
    return {sceneRect.x0, centre - half, sceneRect.x1, centre + half};
}

// The top left block of the layout grid, two of six columns by two of three rows: a third of the
// width and two thirds of the height, measured down from y1.
Bounds EngineGameMode::LayoutSubViewRect() const {
    const float width = sceneRect.Width();
    const float height = sceneRect.Height();
    return {sceneRect.x0, sceneRect.y1 - 2.0f * height / kGridRows, sceneRect.x0 + 2.0f * width / kGridColumns,
            sceneRect.y1};
}

void EngineGameMode::CreateEngine() {
    // The old engine holds a raw pointer to the old controls, so it goes before they are replaced.
    engine.reset();
    controls = std::make_unique<CommonControlsExtension>();
    engine = std::make_unique<Varnholt>();
    engine->commonControls = controls.get();
    // Both pointers lead into this engine's channels and must be set again whenever the engine is
    // replaced. The scene gets the address of engineIo itself, so the mode has to outlive the
    // scene's use of it.
    engineIo.input = &engine->inputChannel.PendingRecord();
    engineIo.state = &engine->stateChannel.InterpolatedRecord();
}

// Writes the scene centre at zoom 1 into the pending input, each component limited to
// kListenerLimit either way; the simulation gets it with the next PublishInput.
void EngineGameMode::ResetListener() {
    double* listener = controls->InputQueue().PendingRecord().listenerView;
    const double initial[4] = {sceneRect.CenterX(), sceneRect.CenterY(), 0.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        listener[i] = std::clamp(initial[i], -kListenerLimit, kListenerLimit);
    }
}

void EngineGameMode::RegisterObject(GameObject* object) {
    app->AddObject(object);
    object->Initialize(app);
}

// Takes the pointer by reference to clear the caller's copy, so a second call does nothing and the
// null checks in the camera getters work.
void EngineGameMode::DeleteObject(GameObject*& object) {
    if (object != nullptr) {
        object->Delete();
        object = nullptr;
    }
}

SteamEngineVisualization* EngineGameMode::RegisterEngineScene() {
    engineScene = Register<SteamEngineVisualization>();
    return engineScene;
}

// Needs RegisterEngineScene to have run and both the engine and the host to be set. A null handler
// selects the plain one, owned by a child of the scene.
void EngineGameMode::BuildEngineScene(EngineRepairEventHandler* repairHandler) {
    if (repairHandler == nullptr) {
        repairHandler = &engineScene->AddChild<RepairHandlerHolder>()->handler;
    }
    engineScene->Build(SceneBinding{&engineIo, engine.get(), &host->GetChannel(), repairHandler});
}

void EngineGameMode::CreateGrid() {
    grid = Register<GridObject>();
}

// Call once the scene has its Brake and BrakeStop controls. The two labels sit 0.01 apart, twice
// the text height, so they do not overlap.
void EngineGameMode::PlaceBrakeLabels() {
    constexpr float kTextHeight = 0.005f;
    const std::pair<RadialSlider*, float> labels[] = {{engineScene->Brake, 0.005f}, {engineScene->BrakeStop, -0.005f}};
    for (const auto& [control, y] : labels) {
        control->ValueTextOffset = {0.015f, y, 0.0f, 1.0f};
        control->ValueTextHeight = kTextHeight;
    }
}

void EngineGameMode::CreateCamera(std::initializer_list<Bounds> extraViews) {
    camera = Register<CameraController>();
    const float x = sceneRect.CenterX();
    const float y = sceneRect.CenterY();
    // The first saved view is a rectangle of zero size at the scene centre, which carries a
    // position but no extent; the modes' extra views follow it.
    camera->savedViews.assign({Bounds{x, y, x, y}});
    camera->savedViews.insert(camera->savedViews.end(), extraViews.begin(), extraViews.end());
    camera->SetPan(x, y);
    camera->SetZoom(1.0f, 1.0f);
}

// ---- Lifetime ----

void EngineGameMode::DestroyObjects() {
    // The engine scene goes first, before the mode's own objects and the camera and grid.
    DeleteObject(engineScene);
    DestroyModeObjects();
    DeleteObject(camera);
    DeleteObject(grid);
    DeleteObject(debugPanel);
}

// Controls go in first, then the engine that points to them, then the mode's extension if it has
// one. Detach removes them in the reverse order, so the engine is never registered without its
// controls.
void EngineGameMode::Attach(SimulationHost* simulationHost) {
    simulationHost->AddExtension(controls.get());
    simulationHost->AddExtension(engine.get());
    if (SimulationExtension* extension = GetModeExtension()) {
        simulationHost->AddExtension(extension);
    }
}

void EngineGameMode::Detach(SimulationHost* simulationHost) {
    if (SimulationExtension* extension = GetModeExtension()) {
        simulationHost->RemoveExtension(extension);
    }
    simulationHost->RemoveExtension(engine.get());
    simulationHost->RemoveExtension(controls.get());
}

// ---- Saving ----

void EngineGameMode::Serialize(Serializer& archive) {
    if (SimulationExtension* extension = GetModeExtension()) {
        extension->Serialize(&archive);
    }
    engine->Serialize(&archive);
    controls->Serialize(&archive);
}

// Copies the loaded input into the pending records. Without this the next PublishInput would send
// the values from before the load and overwrite the restored ones.
void EngineGameMode::OnLoaded() {
    StageLoadedModeInput();
    engine->inputChannel.PendingRecord() = engine->inputChannel.InterpolatedRecord();
    controls->InputQueue().PendingRecord() = controls->InputQueue().InterpolatedRecord();
}

// An immediate save works on the archive during the call, and it is freed on return. A queued one
// hands over ownership, so the archive must not be used afterwards.
void EngineGameMode::Save(std::unique_ptr<Serializer> archive, bool now) {
    if (now) {
        app->saveManager->Save(saveFileName, *archive, false);
    } else {
        app->saveManager->QueueSave(saveFileName, std::move(archive), false);
    }
}

bool EngineGameMode::Load(Serializer& archive) {
    return app->saveManager->Load(saveFileName, archive, false);
}

// ---- Frame exchange ----

void EngineGameMode::SyncObjects() {
    engineScene->SyncControlsFromSimulation();
    SyncModeObjects();
    // The grid may have no demon mode button, but the grid itself must exist by now, as must the
    // engine scene.
    if (grid->demonModeButton != nullptr) {
        grid->demonModeButton->UpdateEnabled();
    }
    RestoreCamera(camera, controls.get());
}

// Engine, mode and controls consume up to the same time t, so a frame does not mix states of
// different moments. PublishInput likewise stamps all three with one time.
void EngineGameMode::ReadState(uint64_t t) {
    engine->stateChannel.Consume(t);
    ReadModeState(t);
    controls->StateQueue().Consume(t);
}

void EngineGameMode::PublishInput(uint64_t t) {
    engine->inputChannel.Publish(t);
    PublishModeInput(t);
    controls->InputQueue().Publish(t);
}

void EngineGameMode::StoreListenerView() {
    // The qualified name picks the base class overload, which takes the controls to store the view
    // in.
    GameMode::StoreListenerView(controls.get());
}

std::array<float, 2> EngineGameMode::GetCameraPosition() const {
    // Before CreateCamera and after DestroyObjects there is no camera; the scene centre, and zoom
    // 1 in GetZoom, match the view a new camera starts with.
    if (camera == nullptr) {
        return {sceneRect.CenterX(), sceneRect.CenterY()};
    }
    return {camera->GetX(), camera->GetY()};
}

float EngineGameMode::GetZoom() const {
    return camera != nullptr ? camera->GetZoom() : 1.0f;
}
