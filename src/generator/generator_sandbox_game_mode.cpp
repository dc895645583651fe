// The generator sandbox mode: its extensions, its scene, its save and the exchange with the simulation.
#include "generator/generator_sandbox_game_mode.h"

#include <algorithm>
#include <utility>

#include "app/game_application.h"
#include "app/save_manager.h"
#include "app/serializer.h"
#include "generator/generator_sandbox_simulation.h"
#include "generator/generator_sandbox_visualization.h"
#include "scene/camera_controller.h"
#include "scene/grid_object.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"
#include "ui/radial_slider.h"
#include "ui/text_label.h"

namespace {

constexpr float kViewHeightScale = 0.97f;
constexpr float kBrakeLabelTextSize = 0.005f;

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

// Keeps the engine scene's repair handler alive exactly as long as the scene: a child of the scene, purged with
// it, so a repair the scene completes in its last frames never reaches a freed handler.
class RepairHandlerHolder final : public GameObject {
public:
    EngineRepairEventHandler handler;
};

void MoveValueLabel(RadialSlider* control, float x, float y) {
    if (control == nullptr || control->ValueLabel == nullptr) {
        return;
    }
    control->ValueLabel->transform.SetPosition({x, y, 0.0f, 1.0f});
    control->ValueLabel->SetTextHeight(kBrakeLabelTextSize);
}

} // namespace

GeneratorSandboxGameMode::GeneratorSandboxGameMode()
    : GameMode(kModeId, true), controls(std::make_unique<CommonControlsExtension>()),
      engine(std::make_unique<Varnholt>()), simulation(std::make_unique<GeneratorSandboxSimulation>()) {
    engine->commonControls = controls.get();
    engineIo.input = &engine->inputChannel.PendingRecord();
    engineIo.state = &engine->stateChannel.InterpolatedRecord();
    channel = &simulation->GetChannel();
}

GeneratorSandboxGameMode::~GeneratorSandboxGameMode() = default;

Bounds GeneratorSandboxGameMode::GetViewRect() const {
    const float centre = kModeRect.CenterY();
    const float half = 0.5f * kModeRect.Height() * kViewHeightScale;
    return {kModeRect.x0, centre - half, kModeRect.x1, centre + half};
}

Bounds GeneratorSandboxGameMode::GetSubViewRect() const {
    const float width = kModeRect.Width();
    const float height = kModeRect.Height();
    return {kModeRect.x0, kModeRect.y1 - 2.0f * height / kGridRows, kModeRect.x0 + 2.0f * width / kGridColumns,
            kModeRect.y1};
}

double GeneratorSandboxGameMode::GetGeneratorValue() const {
    return channel->CurrentState().generator.energy;
}

double GeneratorSandboxGameMode::GetInputEnergy() const {
    return channel->CurrentState().inputEnergy;
}

double GeneratorSandboxGameMode::GetOutputEnergy() const {
    return channel->CurrentState().outputEnergy;
}

void GeneratorSandboxGameMode::Bind(SimulationHost* simulationHost, GameApplication* application) {
    GameMode::Bind(simulationHost, application);
    simulation->Bind(this, engine.get());
    // A sandbox restored from its save comes up paused.
    controls->startsPaused = 1;
    double* listener = controls->InputQueue().PendingRecord().listenerView;
    const double initial[4] = {kModeRect.CenterX(), kModeRect.CenterY(), 0.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        listener[i] = std::clamp(initial[i], -kListenerLimit, kListenerLimit);
    }
}

void GeneratorSandboxGameMode::CreateObjects() {
    grid = Register<GridObject>(app);

    panel = Register<GeneratorSandboxVisualization>(app);
    panel->SetContext(host, channel, this);

    visualization = Register<SteamEngineVisualization>(app);
    visualization->MortalityRevealAllowed = false; // no over-speed warning on the bench
    visualization->SedimentReadoutsShown = true;
    auto* repair = visualization->AddChild<RepairHandlerHolder>();
    visualization->Build(SceneBinding{&engineIo, engine.get(), &host->GetChannel(), &repair->handler});
    MoveValueLabel(visualization->Brake, 0.015f, 0.005f);
    MoveValueLabel(visualization->BrakeStop, 0.015f, -0.005f);

    panel->SetEngineScene(visualization);
    const float width = kModeRect.Width();
    const float height = kModeRect.Height();
    panel->SetLayoutRect({-0.5f * width, -0.5f * height, 0.5f * width, 0.5f * height});
    panel->transform.SetPosition({kModeRect.CenterX(), kModeRect.CenterY(), 0.0f, 1.0f});

    camera = Register<CameraController>(app);
    const float x = kModeRect.CenterX();
    const float y = kModeRect.CenterY();
    camera->savedViews[0] = Bounds{x, y, x, y};
    camera->SetPan(x, y);
    camera->SetZoom(1.0f, 1.0f);
}

void GeneratorSandboxGameMode::DestroyObjects() {
    DeleteObject(visualization);
    DeleteObject(panel);
    DeleteObject(camera);
    DeleteObject(grid);
    DeleteObject(debugPanel);
}

void GeneratorSandboxGameMode::Attach(SimulationHost* simulationHost) {
    simulationHost->AddExtension(controls.get());
    simulationHost->AddExtension(engine.get());
    simulationHost->AddExtension(simulation.get());
}

void GeneratorSandboxGameMode::Detach(SimulationHost* simulationHost) {
    simulationHost->RemoveExtension(simulation.get());
    simulationHost->RemoveExtension(engine.get());
    simulationHost->RemoveExtension(controls.get());
}

void GeneratorSandboxGameMode::Serialize(Serializer& archive) {
    simulation->Serialize(&archive);
    engine->Serialize(&archive);
    controls->Serialize(&archive);
}

void GeneratorSandboxGameMode::OnLoaded() {
    channel->StagingInput() = channel->CurrentInput();
    engine->inputChannel.PendingRecord() = engine->inputChannel.InterpolatedRecord();
    controls->InputQueue().PendingRecord() = controls->InputQueue().InterpolatedRecord();
}

void GeneratorSandboxGameMode::Save(std::unique_ptr<Serializer> archive, bool now) {
    if (now) {
        app->saveManager->Save(kSaveFileName, *archive, false);
    } else {
        app->saveManager->QueueSave(kSaveFileName, std::move(archive), false);
    }
}

bool GeneratorSandboxGameMode::Load(Serializer& archive) {
    return app->saveManager->Load(kSaveFileName, archive, false);
}

void GeneratorSandboxGameMode::SyncObjects() {
    visualization->SyncControlsFromSimulation();
    panel->SyncObjects();
    if (grid->demonModeButton != nullptr) {
        grid->demonModeButton->UpdateEnabled();
    }
    RestoreCamera(camera, controls.get());
}

void GeneratorSandboxGameMode::ReadState(uint64_t t) {
    engine->stateChannel.Consume(t);
    channel->ReadState(t);
    controls->StateQueue().Consume(t);
}

void GeneratorSandboxGameMode::PublishInput(uint64_t t) {
    // Each channel on its own: one that is full (the simulation has stalled) skips this frame.
    engine->inputChannel.Publish(t);
    channel->PublishInput(t);
    controls->InputQueue().Publish(t);
}

void GeneratorSandboxGameMode::StoreListenerView() {
    GameMode::StoreListenerView(controls.get());
}

std::array<float, 2> GeneratorSandboxGameMode::GetCameraPosition() const {
    if (camera == nullptr) {
        return {kModeRect.CenterX(), kModeRect.CenterY()};
    }
    return {camera->GetX(), camera->GetY()};
}

float GeneratorSandboxGameMode::GetZoom() const {
    return camera != nullptr ? camera->GetZoom() : 1.0f;
}

bool GeneratorSandboxGameMode::IsUnstepped() const {
    return simulation->unstepped != 0;
}
