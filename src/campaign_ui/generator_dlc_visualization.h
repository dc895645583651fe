// The campaign scene's root: the generator picture with its speed gauge, the belt drive from the engine's crankshaft
// through the transmission to the generator, the two gear sticks, the read-outs of the drivetrain and the grid,
// the difficulty logo and the money particles. It lays its views out on a 6 x 3 grid over the mode's view
// rectangle, shows the interpolated campaign snapshot every frame and writes the player's gear sticks and pinned
// read-outs into the interface-side campaign input. Main thread only.
//
// Files: generator_dlc_visualization.cpp (construction, binding, layout, money),
// generator_dlc_visualization_frame.cpp (per-frame update and input, sync),
// generator_dlc_visualization_readouts.cpp (read-outs, needles, logo, part visuals).
#pragma once

#include <array>
#include <cstdint>

#include "campaign/generator_dlc.h"
#include "graphics/campaign_visualization.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

class Belt;
class GearShift;
class GeneratorVisualization;
class OnionSkin;
class ParticleEngine;
class Readout;
class SimulationHost;
class StaticObject;

namespace campaign {

class CityBuilder;
class ControlPanel;
class GeneratorDlcSimulation;
class LetterViewer;
class PowerlineVisualization;
struct GeneratorDlcChannel;
namespace wvdlc {
class PartViewer;
class StatsViewer;
} // namespace wvdlc
struct GeneratorDlcInput;
struct GeneratorDlcSnapshot;

// The repair handler the campaign gives its engine scene: asks the simulation for a paid repair of the campaign's
// engine. The scene calls it when a BOILER HEALTH hold completes, and the campaign switches that hold off: its
// boiler is repaired from the part viewer.
class GeneratorDlcEngineRepairHandler final : public EngineRepairEventHandler {
public:
    explicit GeneratorDlcEngineRepairHandler(GeneratorDlc* campaignMode) : mode(campaignMode) {}
    // Posts a RepairEngineEvent on the host's main-to-host queue (which grows when full).
    void HandleRepair(HostChannel* channel, Varnholt* engine) override;

    GeneratorDlc* const mode;
};

class GeneratorDlcVisualization final : public GameObject, public CampaignVisualization {
public:
    static constexpr int32_t kColumns = 6;
    static constexpr int32_t kRows = 3;
    static constexpr double kRadPerSecondPerRpm = 0.10471976; // the picture's smoothed speed
    static constexpr int32_t kPinnedReadouts = 3; // GENERATOR SPEED, MAGICAL ENERGY MULTIPLIER, FREQUENCY CHANGER

    ~GeneratorDlcVisualization() override;

    // Builds every child. Once, when the object is initialised, before Bind.
    void OnInitialize() override;
    // Pulleys and belts, the generator picture, the controls' access, read-out placement and the logo.
    void Update(float dt) override;
    // Only while visible and the game runs: gear sticks and pins into the input record, texts, needles, parts.
    void Process(float dt) override;
    void OnDestroy() override;

    // Connects the scene to the campaign; all must outlive the scene. Creates the repair handler.
    void Bind(SimulationHost* simulationHost, GeneratorDlc* campaignMode, GeneratorDlcSimulation* simulation);
    // The engine scene beside this one (its crankshaft carries the big pulley; its part pictures follow the
    // campaign). Set by the mode after Bind.
    void SetEngineScene(SteamEngineVisualization* scene) { engineScene = scene; }
    // The view rectangle in this object's frame, centred on its origin.
    void SetViewRect(const Bounds& rect) { viewRect = rect; }
    const Bounds& GetViewRect() const { return viewRect; }
    // Places every view on the grid over the view rectangle. Once, after the rectangle and position are set.
    void Layout();
    // The whole scene at the current snapshot and input record at once: after an attach or a load.
    void SyncFromState();

    // Needles, read-out texts and the logo opacity; immediate jumps instead of animating.
    void UpdateReadouts(float dt, bool immediate);
    // Levels and highlights of the engine parts' pictures.
    void UpdatePartVisuals();

    // ---- Money ----

    // A landed money particle's amount joins the displayed balance.
    void AddDisplayedFunds(double amount) override;
    // The displayed balance at once (no bounce), e.g. when the bank balance is reset.
    void SetDisplayedFunds(double amount);
    double GetDisplayedFunds() const { return displayedFunds; }
    // World point where money particles start or end at the balance read-out.
    koMath::Vector GetMoneyAnchor();
    // World position of the city map's centre.
    koMath::Vector GetCityViewOrigin() override;

    GeneratorDlcEngineRepairHandler* GetRepairHandler() const { return repairHandler; }
    // The difficulty logo, created by the mode on the grid's logo button; may stay null.
    void SetDifficultyLogo(StaticObject* logo) { difficultyLogo = logo; }

    // ---- State (public for the owner's tests) ----

    double displayedFunds = 0.0;  // $, lags the balance while money particles fly
    SmoothedValue generatorSpeed; // rpm shown by the generator picture
    SmoothedValue logoOpacity;
    SpringFollower speedNeedleFollower; // 0..1 of the gauge's scale
    SpringFollower limitNeedleFollower;

    // ---- Children, created by OnInitialize (owned by the application's lists) ----

    CityBuilder* cityMap = nullptr;
    ControlPanel* controlPanel = nullptr;
    PowerlineVisualization* powerlines = nullptr;
    LetterViewer* letterViewer = nullptr;
    wvdlc::PartViewer* partViewer = nullptr;
    wvdlc::StatsViewer* statsViewer = nullptr;
    GeneratorVisualization* generatorPicture = nullptr;
    StaticObject* speedNeedle = nullptr;
    StaticObject* limitNeedle = nullptr;
    OnionSkin* bigPulley = nullptr;
    GameObject* transmissionGroup = nullptr;
    StaticObject* transmissionCase = nullptr;
    OnionSkin* inputPulley = nullptr;
    OnionSkin* outputPulley = nullptr;
    StaticObject* gaugeFace = nullptr;
    StaticObject* shifterBorder = nullptr;
    Belt* engineBelt = nullptr;
    Belt* generatorBelt = nullptr;
    GearShift* gearStick = nullptr;
    GearShift* splitterStick = nullptr;
    ParticleEngine* particles = nullptr;
    StaticObject* difficultyLogo = nullptr;
    Readout* transmissionReadout = nullptr;
    Readout* multiplierReadout = nullptr;
    Readout* converterReadout = nullptr;
    Readout* speedReadout = nullptr;

private:
    const GeneratorDlcSnapshot& State() const;
    GeneratorDlcInput& Input();
    std::array<Readout*, kPinnedReadouts> PinnedReadouts() const;
    void BuildDrive();
    void BuildReadouts();
    void BuildViews();
    void UpdateDrive();
    void PlaceReadouts();
    void UpdateLogo();
    void TakeMoneyTransfers();
    // Where a transfer's money comes from (or goes to, when negative), in world coordinates.
    koMath::Vector TransferTarget(const CampaignSceneRequests::MoneyTransfer& transfer);

    GeneratorDlcChannel* channel = nullptr;
    SimulationHost* host = nullptr;
    GeneratorDlc* mode = nullptr;
    GeneratorDlcEngineRepairHandler* repairHandler = nullptr; // owned; deleted in OnDestroy
    SteamEngineVisualization* engineScene = nullptr;
    Bounds viewRect;
    Bounds cityRect; // the city map's cell in this frame, set by Layout
};

} // namespace campaign
