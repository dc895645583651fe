// The campaign mode: its extensions, its scene, its save and the exchange with the simulation.
#include "campaign/generator_dlc.h"

#include <atomic>

#include "app/game_application.h"
#include "app/save_manager.h"
#include "app/serializer.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "scene/grid_object.h"
#include "scene/static_object.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/host_channel.h"
#include "simulation/varnholt.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"

namespace campaign {
namespace {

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

// A point of the engine scene's own frame in the local frame of one of its descendants.
koMath::Vector ScenePointIn(SteamEngineVisualization* scene, GameObject* object, koMath::Vector point) {
    return object->transform.WorldToLocal(scene->transform.LocalToWorld(point));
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

GeneratorDlc::GeneratorDlc() : EngineGameMode(kModeId, false, kSaveFileName, kLayoutRect), serial(NextSerial()) {}

GeneratorDlc::~GeneratorDlc() = default;

// ---- Layout and figures ----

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
    CreateEngine();
    controls->startsPaused = 1; // a campaign restored from its save comes up paused
    simulation = std::make_unique<GeneratorDlcSimulation>();
    simulation->SetUpWorld(this, engine.get());
    channel = &simulation->GetChannel();
    ResetListener();
}

void GeneratorDlc::Bind(SimulationHost* simulationHost, GameApplication* application) {
    GameMode::Bind(simulationHost, application);
    CreateExtensions();
}

void GeneratorDlc::CreateObjects() {
    CreateGrid();

    campaignScene = Register<GeneratorDlcVisualization>();
    campaignScene->Bind(host, this, simulation.get());
    if (grid->demonModeButton != nullptr) {
        // Faded in by the campaign scene once a difficulty is chosen; its model follows the difficulty.
        StaticObject* logo = AddStaticObject(grid->demonModeButton, {"", 1.0f, 0});
        logo->Opacity = 0.0f;
        campaignScene->SetDifficultyLogo(logo);
    }

    RegisterEngineScene();
    engineScene->MortalityRevealAllowed = false; // no over-speed warning in the campaign
    // No "HOLD [R] TO REPAIR": the boiler is repaired from the part viewer, paid, with its checklist and its time.
    engineScene->KeyRepairEnabled = false;
    engineScene->HeatIndicatorShown = true; // the burner's own heat mark and its power in watts
    engineScene->SedimentReadoutsShown = true;
    BuildEngineScene(campaignScene->GetRepairHandler());
    engineScene->SetWaterFilterSensorVisible(true);
    engineScene->SetPistonGrooves(true);
    PlaceBrakeLabels();
    // DRAIN's label moves above the WATER FILTER read-out and keeps the usual text height: its two lines in text
    // over four times as high would cover the read-out below them.
    if (RadialSlider* drain = engineScene->GetDrainControl()) {
        drain->ValueTextOffset = ScenePointIn(engineScene, drain, kDrainLabelPoint);
    }
    if (Readout* filter = engineScene->FilterReadout) {
        filter->Offset = ScenePointIn(engineScene, filter, kWaterFilterLabelPoint);
    }

    campaignScene->SetEngineScene(engineScene);
    const float halfWidth = 0.5f * kLayoutRect.Width();
    const float halfHeight = 0.5f * kLayoutRect.Height();
    campaignScene->SetViewRect({-halfWidth, -halfHeight, halfWidth, halfHeight});
    campaignScene->transform.SetPosition({kLayoutRect.CenterX(), kLayoutRect.CenterY(), 0.0f, 1.0f});
    campaignScene->Layout();

    CreateCamera({kSavedViews[0], kSavedViews[1], kSavedViews[2], kSavedViews[3]});
}

void GeneratorDlc::SyncModeObjects() {
    campaignScene->SyncFromState();
}

void GeneratorDlc::DestroyModeObjects() {
    DeleteObject(campaignScene);
}

SimulationExtension* GeneratorDlc::GetModeExtension() const {
    return simulation.get();
}

// ---- Saving ----

void GeneratorDlc::OnLoaded() {
    EngineGameMode::OnLoaded();
    // The engine's surroundings are not in the save: the heat-loss coefficient follows the loaded difficulty, and
    // during the training the water reserve follows the loaded boiler. The engine's section is read by now, so
    // they are right before the first step rather than after it.
    simulation->UpdateEngineSurroundings();
}

void GeneratorDlc::StageLoadedModeInput() {
    channel->StagingInput() = channel->CurrentInput();
}

// ---- Frame exchange ----

void GeneratorDlc::ReadModeState(uint64_t t) {
    channel->ReadSnapshot(t);
}

void GeneratorDlc::PublishModeInput(uint64_t t) {
    channel->PublishInput(t);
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
