// The story campaign's simulation extension: the town, the generator and frequency changer the steam engine
// drives, the six power-line cables, the economy and supply state, the townspeople, story progress, the engine
// parts, timed notifications and the channel to the interface. Simulation thread only, except construction,
// set-up, PublishInput, loading while detached and destruction (main thread).
//
// Definitions: generator_dlc_simulation.cpp (construction, set-up, services, slots, the plant and owner
// interfaces), generator_dlc_step.cpp (the per-sample step), generator_dlc_cables.cpp (cables and scheduled
// outages), generator_dlc_publish.cpp (notifications and state publishing), generator_dlc_simulation_save.cpp
// (the campaign save section).
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/city_model.h"
#include "campaign/city_owner.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/parts_model.h"
#include "campaign/parts_plant.h"
#include "campaign/statistics_block.h"
#include "generator/frequency_changer.h"
#include "generator/generator.h"
#include "simulation/simulation_extension.h"

class Message;
class Varnholt;

namespace campaign {

class CampaignProgress;
class GeneratorDlc;
class Task;
namespace wvdlc {
class Npc;
}

// One power-line cable slot.
struct Cable {
    double temperature = 0.0; // K
    double health = 1.0;      // 0..2; the cable snaps at 0
    bool connected = false;
    bool initial = false; // present since the campaign began and not yet replaced by the player
};

// A notification waiting for its due time on the campaign clock.
struct QueuedNotification {
    enum IconKind : int32_t { kIconTaskComplete = 0, kIconTaskFailed = 1, kIconMail = 2, kIconClock = 3 };
    enum SoundKind : int32_t { kSoundNewLetter = 1, kSoundTaskFailed = 2, kSoundTaskCompleted = 3, kSoundReminder = 4 };

    int32_t iconKind = 0;
    int32_t soundKind = 0;
    std::string title;
    std::string text;
    double due = 0.0; // campaign clock, game s
};

class alignas(64) GeneratorDlcSimulation final : public SimulationExtension,
                                                 public CityOwner,
                                                 public PartsOwner,
                                                 public PartsPlant {
public:
    // Townspeople in the order they are held, ticked and told.
    enum NpcIndex : int32_t { kOberic, kMrPellow, kTobiah, kFeodor, kOilyOswin, kWeatherOffice, kQor, kNpcCount };

    static constexpr int32_t kCableCount = 6;    // slots 0..2 row 0, 3..5 row 1
    static constexpr int32_t kHistorySlots = 72; // 20 game minutes each
    static constexpr int32_t kDifficultyUnchosen = 4;
    static constexpr int32_t kLockedState = 6;                                // interaction state of a locked control
    static constexpr double kGameSpeed = 400.0;                               // game s per simulated s at speed 1
    static constexpr double kFastTimeSpeed = 100.0;                           // town speed with the fastTime flag
    static constexpr double kEngineWattScale = 1.7460132697008499e-9;         // before the difficulty blend and x 400
    static constexpr double kFuelEnergyPerKg = 5.03e7;                        // J/kg
    static constexpr double kBaseFuelPricePerKg = 11203300.37037037;          // $
    static constexpr double kMinimumPrice = GeneratorDlcInput::kMinimumPrice; // $/J
    static constexpr double kMaximumPrice = GeneratorDlcInput::kMaximumPrice; // $/J
    static constexpr double kGridVoltage = 120.0;                             // V
    static constexpr double kNpcTickPeriod = 300.0;                           // game s
    static constexpr double kFuelBillPeriod = 900.0;                          // game s
    static constexpr double kOutageWindow = 115200.0;                         // game s a scheduled outage lasts
    static constexpr double kNoOutageStart = -DBL_MAX;
    static constexpr double kColdStartTemperature = 298.15; // K
    // The boiler's heat-loss coefficient: the training's (and EASY's), blended toward EXPERT's by difficulty.
    static constexpr double kTrainingHeatLoss = 0.01;
    static constexpr double kHardestHeatLoss = 0.05;
    static constexpr double kWaterReserveShare = 0.01; // of the boiler's water mass, kept back from the drain
    static constexpr int32_t kMaxSavedNotifications = 4096;
    static constexpr uint32_t kMaxNotificationText = 1024;

    // Main thread, from the mode's Bind: the campaign at its start values, not yet set up.
    GeneratorDlcSimulation();
    ~GeneratorDlcSimulation() override;
    GeneratorDlcSimulation(const GeneratorDlcSimulation&) = delete;
    GeneratorDlcSimulation& operator=(const GeneratorDlcSimulation&) = delete;

    // Right after construction: binds the owning mode (may be null in tests; never dereferenced here) and its
    // engine model (must outlive the extension), couples the generator, creates the story and the parts model,
    // lays the two starting cables, creates the townspeople and starts the engine cold and locked.
    void SetUpWorld(GeneratorDlc* owner, Varnholt* engineModel);

    // a at EASY, 0.75a + 0.25b at NORMAL, 0.5a + 0.5b at HARD and while unchosen, b at EXPERT.
    static double DifficultyBlend(int32_t difficultyLevel, double a, double b);
    double DifficultyBlend(double a, double b) const { return DifficultyBlend(difficulty, a, b); }
    // Town watts to engine watts.
    double ScalePrice(double x) const;
    bool IsRowComplete(int32_t row) const;
    bool IsGridConnected() const;
    // 120 V with alwaysPowered; else the converter's output while a row is complete; else 0.
    double GridVoltage() const;
    bool IsPowered() const { return powered != 0; }

    // Services for tasks, scripts and messages.
    void PayTankRepair();
    // Records the answer of a letter awaiting one and tells the townspeople; anything else changes nothing.
    void RespondToLetter(int32_t sequence, int32_t answer);
    void QueueNotification(const QueuedNotification& notification);
    void FreezeFinalStatistics();
    void PostTaskCompleted(const Task& task);
    void BroadcastCampaignStarted();
    void BroadcastMissionStarted(int32_t tag);
    void BroadcastMissionCompleted(int32_t tag);
    void BroadcastMissionFailed(int32_t tag);
    // Pushes onto the host's output queue; without a host the message is disposed and freed at once.
    void Post(Message* message);

    // Scheduled-outage window [outageStart, outageStart + 115200] tests.
    bool IsOutageInProgress() const;
    bool IsOutageCovering(double t) const;
    bool IsOutageCoveringSpan(double a, double b) const;
    // The engine's ambient temperature from the campaign's state.
    void UpdateEngineSurroundings();
    // Hands the part-dependent engine values the parts model wrote to the engine model: at set-up, after loading
    // and at every input tick.
    void SyncEngineParts();

    // Cables and scheduled outages (generator_dlc_cables.cpp).
    void ReplaceCable(uint64_t slot);
    void UpdateCables(double dt);
    void ToggleScheduledOutage();
    void UpdateScheduledOutage(double gameDt, double c0, double c1);
    void CloseHistorySlot();

    // Notifications and state publishing (generator_dlc_publish.cpp).
    void DeliverNotifications();

    // ---- SimulationExtension ----
    void PublishInput(uint64_t t) override; // main thread
    void Serialize(Serializer* archive) override;
    void Attach(SimulationHost* newHost) override;
    void Detach(SimulationHost* oldHost) override;
    void AudioSampleStep(double dt, double fraction) override;
    void RenderAudio(double* channels, const double* listener) override;
    void PublishState(uint64_t t) override;
    void ConsumeInput(uint64_t t) override;

    // ---- CityOwner ----
    int32_t Difficulty() const override { return difficulty; }
    bool TrainingActive() const override { return trainingActive != 0; }
    bool OccupancyFrozen() const override;
    void AddMoneyStatistic(double amount, int32_t category) override;
    void SendFireworks(int32_t stage) override;
    void PostHighlightPlot(PlotCoordinate plot) override;
    void PostTransactionRejection(double amount) override; // also PartsOwner's
    void PostConstructionTransaction(PlotCoordinate plot, double amount) override;
    void PostResidentBillPayment(double amount, PlotCoordinate plot) override;

    // ---- PartsOwner ----
    double GameSpeed() const override;
    void PostPartInstalled(int32_t part, int32_t installedLevel) override;
    void PostPartPurchaseTransaction(int32_t part, int32_t level, double amount) override;

    // ---- PartsPlant ----
    PlantReadings Readings() const override;
    EnginePartParameters& Engine() override;
    void SetRotorMass(double kg) override;
    void SetClutchCapacity(double newtonMetres) override;
    void SetConverterLimit(double hertz) override;
    void SetControlLock(PartControl control, bool locked) override;

    GeneratorDlcChannel& GetChannel() { return channel; }

    // ---- Data, in the campaign's order ----
    std::array<std::unique_ptr<wvdlc::Npc>, kNpcCount> npcs;
    double npcTickTimer = 0.0; // game s since the last townspeople tick
    CityModel city;
    Generator generator;
    FrequencyChanger converter;
    double lastFuelCounter = 0.0; // kg, the engine's fuel total at the previous sample
    uint8_t gearLock = 0;         // the parts model holds the gear sticks
    int32_t gearAccess = 0;       // interaction states 0..8 of the campaign controls
    int32_t cableAccess = 0;
    int32_t priceAccess = 0;
    int32_t storyAccess = 0; // the city view's
    std::array<Cable, kCableCount> cables{};
    // Economy.
    double fuelPricePerKg = kBaseFuelPricePerKg;
    double billTimer = 0.0;     // game s since the last fuel bill
    double fuelSinceBill = 0.0; // kg
    double fuelBill = 0.0;      // $ accrued since the last bill
    double fuelRate = 0.0;      // kg per game s
    double recoverTimer = 0.0;  // simulated s of nominal power still needed to recover
    double tripTimer = 0.0;     // simulated s off nominal still allowed before a trip
    // Supply flags and the copies of the input's developer flags.
    uint8_t tripped = 1;
    uint8_t powered = 0;
    uint8_t neverPowered = 1;
    uint8_t fixedAmbient = 0;
    uint8_t fastTime = 0;
    uint8_t alwaysPowered = 0;
    int32_t difficulty = kDifficultyUnchosen;
    uint8_t assistanceFlag = 1; // read and cleared by the townspeople's scripts
    uint8_t unstepped = 1;      // until the first audio sample
    // Scheduled outage and run-out forecast.
    uint8_t outagePlanned = 0;
    double outageStart = kNoOutageStart; // campaign clock
    double outageCooldown = 0.0;         // game s
    uint8_t outageSchedulingUnlocked = 0;
    double forecastTimer = 0.0; // simulated s to the next run-out forecast
    uint8_t forecastEnabled = 0;
    double runOutForecast = 0.0; // game s
    // History of the day, one slot per 20 game minutes.
    std::array<double, kHistorySlots> historyEnergy{};   // town J served
    std::array<double, kHistorySlots> historyFuelCost{}; // $
    std::array<double, kHistorySlots> historyRevenue{};  // $
    std::array<double, kHistorySlots> historyReserved{}; // only cleared and saved
    double marketPrice = kMaximumPrice;                  // $/J
    double forecastEnergy24h = 0.0;                      // town J
    double averageCostPerJoule = 0.0;
    double currentCostPerJoule = 0.0;
    double reservedValue = 0.0; // held at 0
    double profit24h = 0.0;
    double profitChange = 0.0;
    uint8_t storyFlag = 0; // demolition available in the city view
    StatisticsBlock statistics;
    StatisticsBlock finalStatistics;
    // Story and tab flags.
    uint8_t mailboxVisited = 0;
    uint8_t marketplaceVisited = 0;
    uint8_t mailboxAttention = 0;
    uint8_t marketplaceAttention = 0;
    uint8_t storyFlagB = 0; // hint arrows on the cables
    uint8_t storyFlagC = 0; // warning marks on the cable slots
    uint8_t trainingActive = 0;
    std::vector<QueuedNotification> notifications;
    std::unique_ptr<CampaignProgress> progress;
    std::unique_ptr<PartsModel> parts;
    GeneratorDlcChannel channel;
    Varnholt* engine = nullptr;     // not owned
    GeneratorDlc* mode = nullptr;   // not owned; only messages carry it
    SimulationHost* host = nullptr; // not owned; set by Attach

private:
    void StartEngineCold();
    void LockEngineControls();
    bool IsInOutageWindow(double t) const;
    void PushWear();
    template <typename F> void ForEachNpc(F&& f) {
        for (std::unique_ptr<wvdlc::Npc>& npc : npcs) {
            if (npc != nullptr) {
                f(*npc);
            }
        }
    }

    // The parts model's view of the engine's part-dependent values, mirrored to and from the engine model, and
    // the worn values as the parts model last saw them.
    EnginePartParameters engineParts;
    EnginePartParameters wearSeen;
    // Engine controls held by part work, and the access state each had before.
    std::array<uint8_t, static_cast<size_t>(PartControl::Count)> partLocks{};
    std::array<int32_t, static_cast<size_t>(PartControl::Count)> stateBeforeLock{};

    // ---- Step helpers (generator_dlc_step.cpp, generator_dlc_cables.cpp) ----
    double TownsfolkMood() const; // -1..1: the townspeople's regard weighted by their say
    // Trip and recovery timing from the grid voltage (dt simulated s); a loss at game time `clock` inside a
    // running outage window counts as planned.
    void UpdateSupply(double dt, double clock);
    double BookFuel(double gameDt); // the fuel burnt since the last sample; returns its cost ($)
    void UpdateFuelBill(double gameDt);
    void UpdateRunOutForecast();
    void UpdateStatistics(double gameDt);
};

} // namespace campaign
