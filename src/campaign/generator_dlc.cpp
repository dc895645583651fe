// The campaign mode: its extensions, its scene, its save and the exchange with the simulation.
#include "campaign/generator_dlc.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "app/game_application.h"
#include "app/save_manager.h"
#include "app/serializer.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_simulation.h"
#include "scene/camera_controller.h"
#include "scene/grid_object.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/host_channel.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"

namespace campaign {
namespace {

constexpr float kViewHeightScale = 0.97f;
constexpr float kBrakeLabelTextSize = 0.005f;
constexpr float kDrainLabelTextSize = 0.011f;
constexpr koMath::Vector kDrainLabelPoint{-0.0432f, -0.05f, 0.0f, 1.0f};         // in the engine scene
constexpr koMath::Vector kWaterFilterLabelPoint{-0.0432f, -0.0575f, 0.0f, 1.0f}; // in the engine scene
// The camera's saved views 1..4 (left, bottom, right, top): engine, generator, panel, town.
constexpr Bounds kSavedViews[4] = {{-0.112f, -0.092f, 0.23f, 0.09f},
                                   {0.12f, -0.092f, 0.374f, 0.09f},
                                   {0.12f, -0.173f, 0.374f, -0.092f},
                                   {-0.115f, -0.173f, 0.178f, -0.081f}};

uint64_t NextSerial() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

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

// The campaign's BOILER HEALTH hold: a paid repair of the campaign's engine.
class CampaignRepairHandler final : public EngineRepairEventHandler {
public:
    void HandleRepair(HostChannel* channel, Varnholt* engine) override {
        channel->PendingInput().messages.Push(new GeneratorDlcBridge::RepairEngineEvent(engine, mode));
    }
    GeneratorDlc* mode = nullptr;
};

// Keeps the repair handler alive exactly as long as the engine scene: a child of the scene, purged with it.
class RepairHandlerHolder final : public GameObject {
public:
    CampaignRepairHandler handler;
};

// A point of the engine scene's own frame in the local frame of one of its descendants.
koMath::Vector ScenePointIn(SteamEngineVisualization* scene, GameObject* object, koMath::Vector point) {
    return object->transform.WorldToLocal(scene->transform.LocalToWorld(point));
}

// The slider lays out its value label from these two every frame.
void PlaceValueLabel(RadialSlider* control, koMath::Vector offset, float textHeight) {
    if (control != nullptr) {
        control->ValueTextOffset = offset;
        control->ValueTextHeight = textHeight;
    }
}

size_t SlotBit(uint64_t slot, uint64_t count) {
    return slot < count ? (size_t{1} << slot) : 0;
}

} // namespace

void CampaignSceneRequests::AddTransfer(const MoneyTransfer& transfer) {
    if (moneyTransfers.size() >= kMaxMoneyTransfers) {
        moneyTransfers.pop_front();
    }
    moneyTransfers.push_back(transfer);
}

GeneratorDlc::GeneratorDlc() : GameMode(kModeId, false), serial(NextSerial()) {}

GeneratorDlc::~GeneratorDlc() = default;

// ---- Layout and figures ----

Bounds GeneratorDlc::GetViewRect() const {
    const float centre = kLayoutRect.CenterY();
    const float half = 0.5f * kLayoutRect.Height() * kViewHeightScale;
    return {kLayoutRect.x0, centre - half, kLayoutRect.x1, centre + half};
}

Bounds GeneratorDlc::GetSubViewRect() const {
    const float width = kLayoutRect.Width();
    const float height = kLayoutRect.Height();
    return {kLayoutRect.x0, kLayoutRect.y1 - 2.0f * height / kGridRows, kLayoutRect.x0 + 2.0f * width / kGridColumns,
            kLayoutRect.y1};
}

double GeneratorDlc::GetGeneratorValue() const {
    return channel->CurrentState().generator.energy;
}

double GeneratorDlc::GetOutputEnergy() const {
    return channel->CurrentState().generator.power;
}

bool GeneratorDlc::IsUnstepped() const {
    return simulation->unstepped != 0;
}

// ---- Lifetime ----

void GeneratorDlc::CreateExtensions() {
    // The simulation refers to the engine and the engine to the controls: free them in that order.
    simulation.reset();
    engine.reset();
    controls = std::make_unique<CommonControlsExtension>();
    controls->startsPaused = 1; // a campaign restored from its save comes up paused
    engine = std::make_unique<Varnholt>();
    engine->commonControls = controls.get();
    simulation = std::make_unique<GeneratorDlcSimulation>();
    simulation->SetUpWorld(this, engine.get());
    channel = &simulation->GetChannel();
    engineIo.input = &engine->inputChannel.PendingRecord();
    engineIo.state = &engine->stateChannel.InterpolatedRecord();

    double* listener = controls->InputQueue().PendingRecord().listenerView;
    const double initial[4] = {kLayoutRect.CenterX(), kLayoutRect.CenterY(), 0.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        listener[i] = std::clamp(initial[i], -kListenerLimit, kListenerLimit);
    }
}

void GeneratorDlc::Bind(SimulationHost* simulationHost, GameApplication* application) {
    GameMode::Bind(simulationHost, application);
    CreateExtensions();
}

void GeneratorDlc::CreateObjects() {
    grid = Register<GridObject>(app);

    engineScene = Register<SteamEngineVisualization>(app);
    engineScene->MortalityRevealAllowed = false; // no over-speed warning in the campaign
    engineScene->KeyRepairEnabled = true;        // the paid boiler repair
    engineScene->HeatIndicatorShown = false;
    engineScene->SedimentReadoutsShown = true;
    auto* repair = engineScene->AddChild<RepairHandlerHolder>();
    repair->handler.mode = this;
    engineScene->Build(SceneBinding{&engineIo, engine.get(), &host->GetChannel(), &repair->handler});
    engineScene->SetWaterFilterSensorVisible(true);
    engineScene->SetPistonGrooves(true);
    PlaceValueLabel(engineScene->Brake, {0.015f, 0.005f, 0.0f, 1.0f}, kBrakeLabelTextSize);
    PlaceValueLabel(engineScene->BrakeStop, {0.015f, -0.005f, 0.0f, 1.0f}, kBrakeLabelTextSize);
    if (RadialSlider* drain = engineScene->GetDrainControl()) {
        PlaceValueLabel(drain, ScenePointIn(engineScene, drain, kDrainLabelPoint), kDrainLabelTextSize);
    }
    if (Readout* filter = engineScene->FilterReadout) {
        filter->Offset = ScenePointIn(engineScene, filter, kWaterFilterLabelPoint);
    }

    camera = Register<CameraController>(app);
    const float x = kLayoutRect.CenterX();
    const float y = kLayoutRect.CenterY();
    camera->savedViews.assign({Bounds{x, y, x, y}, kSavedViews[0], kSavedViews[1], kSavedViews[2], kSavedViews[3]});
    camera->SetPan(x, y);
    camera->SetZoom(1.0f, 1.0f);
}

void GeneratorDlc::DestroyObjects() {
    DeleteObject(engineScene);
    DeleteObject(camera);
    DeleteObject(grid);
    DeleteObject(debugPanel);
}

void GeneratorDlc::Attach(SimulationHost* simulationHost) {
    simulationHost->AddExtension(controls.get());
    simulationHost->AddExtension(engine.get());
    simulationHost->AddExtension(simulation.get());
}

void GeneratorDlc::Detach(SimulationHost* simulationHost) {
    simulationHost->RemoveExtension(simulation.get());
    simulationHost->RemoveExtension(engine.get());
    simulationHost->RemoveExtension(controls.get());
}

// ---- Saving ----

void GeneratorDlc::Serialize(Serializer& archive) {
    simulation->Serialize(&archive);
    engine->Serialize(&archive);
    controls->Serialize(&archive);
    if (!archive.IsReading() || (!archive.HasFailed() && archive.IsValid())) {
        return;
    }
    // A damaged file: the campaign starts afresh instead of running on half-read sections. The campaign's own
    // save is kept aside under another name (the player is told), so the next save cannot overwrite it; a file
    // the player picked elsewhere stays where it is.
    if (readingOwnSave && !loadDiscarded && app != nullptr && app->saveManager != nullptr) {
        app->saveManager->KeepUnreadable(kSaveFileName, archive, false);
    }
    loadDiscarded = true;
    CreateExtensions();
}

void GeneratorDlc::OnLoaded() {
    if (loadDiscarded) {
        return; // the fresh campaign keeps its own staging records
    }
    channel->StagingInput() = channel->CurrentInput();
    engine->inputChannel.PendingRecord() = engine->inputChannel.InterpolatedRecord();
    controls->InputQueue().PendingRecord() = controls->InputQueue().InterpolatedRecord();
}

void GeneratorDlc::Save(std::unique_ptr<Serializer> archive, bool now) {
    if (now) {
        app->saveManager->Save(kSaveFileName, *archive, false);
    } else {
        app->saveManager->QueueSave(kSaveFileName, std::move(archive), false);
    }
}

bool GeneratorDlc::Load(Serializer& archive) {
    readingOwnSave = app->saveManager->Load(kSaveFileName, archive, false);
    return readingOwnSave;
}

// ---- Frame exchange ----

void GeneratorDlc::SyncObjects() {
    engineScene->SyncControlsFromSimulation();
    if (grid->demonModeButton != nullptr) {
        grid->demonModeButton->UpdateEnabled();
    }
    RestoreCamera(camera, controls.get());
}

void GeneratorDlc::ReadState(uint64_t t) {
    engine->stateChannel.Consume(t);
    channel->ReadSnapshot(t);
    controls->StateQueue().Consume(t);
}

void GeneratorDlc::PublishInput(uint64_t t) {
    engine->inputChannel.Publish(t);
    channel->PublishInput(t);
    controls->InputQueue().Publish(t);
}

void GeneratorDlc::StoreListenerView() {
    GameMode::StoreListenerView(controls.get());
}

std::array<float, 2> GeneratorDlc::GetCameraPosition() const {
    if (camera == nullptr) {
        return {kLayoutRect.CenterX(), kLayoutRect.CenterY()};
    }
    return {camera->GetX(), camera->GetY()};
}

float GeneratorDlc::GetZoom() const {
    return camera != nullptr ? camera->GetZoom() : 1.0f;
}

// ---- Effects of the simulation's events ----

void GeneratorDlc::ShowConstructionPayment(double amount, PlotCoordinate plot) {
    sceneRequests.AddTransfer({CampaignSceneRequests::MoneyTarget::Plot, amount, plot, 0, 0, true});
}

void GeneratorDlc::ShowBillPayment(double amount, PlotCoordinate plot) {
    sceneRequests.AddTransfer({CampaignSceneRequests::MoneyTarget::Plot, amount, plot, 0, 0, false});
}

void GeneratorDlc::ShowFuelBill(double amount) {
    sceneRequests.AddTransfer({CampaignSceneRequests::MoneyTarget::Burner, amount, kInvalidCoordinate, 0, 1, false});
}

void GeneratorDlc::ShowLetterReward(double amount) {
    sceneRequests.AddTransfer(
        {CampaignSceneRequests::MoneyTarget::LetterClaimButton, amount, kInvalidCoordinate, 0, 1, true});
}

void GeneratorDlc::ShowPartPayment(double amount) {
    sceneRequests.AddTransfer(
        {CampaignSceneRequests::MoneyTarget::PartActionButton, amount, kInvalidCoordinate, 0, 1, true});
}

void GeneratorDlc::ShowCablePayment(double amount, uint64_t slot) {
    sceneRequests.AddTransfer(
        {CampaignSceneRequests::MoneyTarget::CableSlot, amount, kInvalidCoordinate, slot, 1, true});
}

void GeneratorDlc::HighlightPlot(PlotCoordinate plot) {
    sceneRequests.highlightedPlot = plot;
}

void GeneratorDlc::SetFireworksStage(int32_t stage) {
    sceneRequests.fireworksStage = stage;
}

void GeneratorDlc::OnCableReplaced(uint64_t slot) {
    sceneRequests.replacedCables |= static_cast<uint8_t>(SlotBit(slot, GeneratorDlcSimulation::kCableCount));
}

void GeneratorDlc::OnCableRowComplete(uint64_t row) {
    sceneRequests.restartedRows |= static_cast<uint8_t>(SlotBit(row, 2));
}

void GeneratorDlc::OnCableSnapped(uint64_t slot) {
    sceneRequests.snappedCables |= static_cast<uint8_t>(SlotBit(slot, GeneratorDlcSimulation::kCableCount));
}

void GeneratorDlc::OnTransactionRejected(double) {
    sceneRequests.panelBlink = true;
}

void GeneratorDlc::ShowPart(int32_t part, int32_t level) {
    sceneRequests.shownPart = {part, level};
}

void GeneratorDlc::RefreshPartIfShown(int32_t part, int32_t level) {
    sceneRequests.refreshedPart = {part, level};
}

void GeneratorDlc::BlinkPartIfShown(int32_t part, int32_t level) {
    sceneRequests.blinkingPart = {part, level};
}

} // namespace campaign
