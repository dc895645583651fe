// Game mode 1, the story campaign: the steam engine drives the generator that supplies the town. Beside the engine
// modes' common part it owns the campaign simulation, refers to the campaign scene and turns the simulation's events
// into requests for the campaign interface. Its save is "vnh_wirevale.dat" in cloud storage. Attach, Detach and the
// periodic Serialize run on the simulation thread, everything else on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "app/engine_game_mode.h"
#include "campaign/plot.h"

namespace campaign {

class GeneratorDlcSimulation;
class GeneratorDlcVisualization;
struct GeneratorDlcChannel;

// What the simulation's events asked of the campaign interface, kept until the interface takes it. The town view,
// cable view, control panel and part viewer read and clear their part each frame; while they are not on screen
// the requests simply wait (money transfers are bounded, the oldest dropped). Main thread.
struct CampaignSceneRequests {
    static constexpr size_t kMaxMoneyTransfers = 64;

    // Where a money transfer flows to or from (the other end is the balance read-out).
    enum class MoneyTarget : int32_t { Plot, Burner, LetterClaimButton, PartActionButton, CableSlot };
    struct MoneyTransfer {
        MoneyTarget target = MoneyTarget::Plot;
        double amount = 0.0;                      // $, negative flows from the balance to the target
        PlotCoordinate plot = kInvalidCoordinate; // target Plot
        uint64_t slot = 0;                        // target CableSlot, 0..5
        int32_t style = 0;                        // particle set: 0 town money, 1 bills and purchases
        bool sound = false;                       // with the money sound
    };
    // A part card the part viewer should refresh (or blink) when it shows that part and level.
    struct PartCard {
        int32_t part = -1; // -1 none
        int32_t level = -1;
    };

    std::deque<MoneyTransfer> moneyTransfers; // oldest first
    PlotCoordinate highlightedPlot = kInvalidCoordinate;
    static constexpr int32_t kNoFireworks = -1;
    int32_t fireworksStage = kNoFireworks; // latest stage asked for (0 is a show of its own)
    uint8_t replacedCables = 0; // bit per slot 0..5: a new cable to hang
    uint8_t snappedCables = 0;  // bit per slot 0..5: the cable to cut at its middle
    uint8_t restartedRows = 0;  // bit per row 0..1: the row's animation to restart
    bool panelBlink = false;    // a transaction was refused: the control panel blinks
    PartCard shownPart;         // latest card to open (a part was paid for)
    PartCard refreshedPart;     // latest card to refresh
    PartCard blinkingPart;      // latest card to blink (work refused)

    void AddTransfer(const MoneyTransfer& transfer);
};

class GeneratorDlc final : public EngineGameMode {
public:
    static constexpr int32_t kModeId = 1;
    static constexpr const char* kSaveFileName = "vnh_wirevale.dat";
    // A 0.35555547 x 0.19999999 rectangle about (0.055, 0) enlarged 1.4 times keeping its left and top edges.
    static constexpr Bounds kLayoutRect{-0.12277774f, -0.17999998f, 0.37499994f, 0.099999994f};

    GeneratorDlc();
    ~GeneratorDlc() override;

    // ---- Game mode operations ----

    // The layout rectangle with its height reduced to 97 %, centred vertically.
    Bounds GetViewRect() const override { return LayoutViewRect(); }
    // The top-left 2 x 2 cells of the 6 x 3 layout grid: where the engine scene sits.
    Bounds GetSubViewRect() const override { return LayoutSubViewRect(); }
    double GetGeneratorValue() const override; // J the generator has delivered (interpolated snapshot)
    double GetOutputEnergy() const override;   // W, the generator's smoothed power (interpolated snapshot)
    void Bind(SimulationHost* simulationHost, GameApplication* application) override;
    void CreateObjects() override;
    void OnLoaded() override;
    bool IsUnstepped() const override;

    // ---- Effects of the simulation's events (main thread) ----

    void ShowConstructionPayment(double amount, PlotCoordinate plot);
    void ShowBillPayment(double amount, PlotCoordinate plot);
    void ShowFuelBill(double amount);
    void ShowLetterReward(double amount);
    void ShowPartPayment(double amount);
    void ShowCablePayment(double amount, uint64_t slot);
    void HighlightPlot(PlotCoordinate plot);
    void SetFireworksStage(int32_t stage);
    void OnCableReplaced(uint64_t slot);
    void OnCableRowComplete(uint64_t row);
    void OnCableSnapped(uint64_t slot);
    void OnTransactionRejected(double amount);
    void ShowPart(int32_t part, int32_t level);
    void RefreshPartIfShown(int32_t part, int32_t level);
    void BlinkPartIfShown(int32_t part, int32_t level);

    // ---- Access ----

    // Different for every mode made in this run: tells a campaign from a later one at the same address.
    uint64_t GetSerial() const { return serial; }
    GeneratorDlcSimulation* GetSimulation() const { return simulation.get(); }
    GeneratorDlcChannel* GetChannel() const { return channel; }
    GeneratorDlcVisualization* GetCampaignScene() const { return campaignScene; }
    CampaignSceneRequests& GetSceneRequests() { return sceneRequests; }

protected:
    SimulationExtension* GetModeExtension() const override;
    void ReadModeState(uint64_t t) override;
    void PublishModeInput(uint64_t t) override;
    void StageLoadedModeInput() override;
    void SyncModeObjects() override;
    void DestroyModeObjects() override;

private:
    // Fresh extensions wired to each other and the world set up: from Bind.
    void CreateExtensions();

    const uint64_t serial;
    GeneratorDlcVisualization* campaignScene = nullptr; // owned by the object tree
    std::unique_ptr<GeneratorDlcSimulation> simulation;
    GeneratorDlcChannel* channel = nullptr; // the simulation's
    CampaignSceneRequests sceneRequests;
};

} // namespace campaign
