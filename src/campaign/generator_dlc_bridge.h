// The campaign's discrete requests and events. Requests are made by the campaign interface on the main thread,
// pushed onto the host channel's interface-to-simulation queue and applied on the simulation thread first; events
// are posted by the campaign simulation to the host's output queue and applied on the main thread first. Either
// way the message is then passed once to the other side and freed there (the rule of Message).
//
// Payloads are copied in at construction. The campaign mode a message carries is an address and a campaign serial
// only: a side reaches the mode (and through it the simulation and the scene) only while that very mode is the
// current one of its host or application, so a message still queued when its campaign was left, deleted, or
// replaced by a new campaign at the same address does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "campaign/plot.h"
#include "simulation/engine_events.h"
#include "simulation/message.h"

namespace campaign {

class GeneratorDlc;
class GeneratorDlcSimulation;

namespace GeneratorDlcBridge {

// Names of the sounds and notification texts the handlers use (assets looked up by name).
inline constexpr const char* kBoilerRepairSound = "BoilerRepair_01";
inline constexpr const char* kRejectedSound = "RejectedTransaction_01";
inline constexpr double kTankRepairCost = 5000.0; // $, charged for every boiler repair

// ---- Base ----

// A message that belongs to one campaign. Any thread may construct it while the mode is alive (the simulation
// posts with its own mode pointer; null in tests without a mode, and then neither side does anything).
class CampaignMessage : public Message {
public:
    explicit CampaignMessage(GeneratorDlc* campaignMode);

    // Address only: never dereference it outside the checks below.
    GeneratorDlc* GetMode() const { return mode; }

protected:
    // Simulation thread: the mode when it is the host's current mode and the same campaign, else null.
    GeneratorDlc* AttachedMode(SimulationHost* host) const;
    // Simulation thread: that mode's campaign simulation, else null.
    GeneratorDlcSimulation* AttachedSimulation(SimulationHost* host) const;
    // Main thread: the mode when it is the application's current mode and the same campaign, else null.
    GeneratorDlc* CurrentMode(GameApplication* app) const;

private:
    GeneratorDlc* mode;  // address only, see above
    uint64_t campaignId; // the mode's serial when the message was made; 0 without a mode
};

// ---- Requests of the interface (simulation side first) ----

// City map click: build on the plot.
class ConstructionRequestEvent final : public CampaignMessage {
public:
    ConstructionRequestEvent(PlotCoordinate plot, GeneratorDlc* mode) : CampaignMessage(mode), plot(plot) {}
    bool ApplySimulationSide(SimulationHost* host) override;

    PlotCoordinate plot;
};

// City map click with Shift: demolish the plot's building.
class DemolitionRequestEvent final : public CampaignMessage {
public:
    DemolitionRequestEvent(PlotCoordinate plot, GeneratorDlc* mode) : CampaignMessage(mode), plot(plot) {}
    bool ApplySimulationSide(SimulationHost* host) override;

    PlotCoordinate plot;
};

// Mailbox tab: the letter with this 9-bit sequence number is marked read. False when it is not in the mailbox.
class ReadLetterEvent final : public CampaignMessage {
public:
    ReadLetterEvent(int16_t sequence, GeneratorDlc* mode) : CampaignMessage(mode), sequence(sequence) {}
    bool ApplySimulationSide(SimulationHost* host) override;

    int16_t sequence;
};

// Letter viewer CLAIM: the letter's reward is paid (once); the claim's result.
class ClaimLetterRewardEvent final : public CampaignMessage {
public:
    ClaimLetterRewardEvent(int16_t sequence, GeneratorDlc* mode) : CampaignMessage(mode), sequence(sequence) {}
    bool ApplySimulationSide(SimulationHost* host) override;

    int16_t sequence;
};

// Letter viewer response button: answer 0..3 to a letter awaiting an answer.
class RespondToLetterMessage final : public CampaignMessage {
public:
    RespondToLetterMessage(int16_t sequence, int32_t answer, GeneratorDlc* mode)
        : CampaignMessage(mode), sequence(sequence), answer(answer) {}
    bool ApplySimulationSide(SimulationHost* host) override;

    int16_t sequence;
    int32_t answer;
};

// The mailbox tab was opened: its attention mark goes, the mailbox counts as visited.
class InteractMailbox final : public CampaignMessage {
public:
    using CampaignMessage::CampaignMessage;
    bool ApplySimulationSide(SimulationHost* host) override;
};

// The marketplace tab was opened: its attention mark goes, the marketplace counts as visited.
class InteractMarketplace final : public CampaignMessage {
public:
    using CampaignMessage::CampaignMessage;
    bool ApplySimulationSide(SimulationHost* host) override;
};

// Plot information button: schedules the planned outage, or cancels the one scheduled.
class ScheduleOrCancelScheduledOutage final : public CampaignMessage {
public:
    using CampaignMessage::CampaignMessage;
    bool ApplySimulationSide(SimulationHost* host) override;
};

// BOILER HEALTH held: the boiler is restored and the repair charged, also into debt. The engine is touched only
// while it is attached to the host (see EngineModelMessage); the charge only while the campaign is.
class RepairEngineEvent final : public CampaignMessage {
public:
    RepairEngineEvent(Varnholt* engine, GeneratorDlc* mode) : CampaignMessage(mode), repair(engine) {}
    bool ApplySimulationSide(SimulationHost* host) override;
    bool ApplyMainSide(GameApplication* app) override; // the repair sound

private:
    ::RepairEngineEvent repair; // the engine's own boiler repair, applied in place
};

// A cable dropped on a slot pair of the power-line view: the cable in the slot is replaced (and paid for).
class NewCableEvent final : public CampaignMessage {
public:
    // Main thread; the campaign is the simulation's mode.
    NewCableEvent(uint64_t slot, GeneratorDlcSimulation* simulation);
    bool ApplySimulationSide(SimulationHost* host) override;

    uint64_t slot; // 0..5
};

// Part viewer action on a level not owned: buys it when the balance allows (or the part is a service on credit).
class PurchasePart final : public CampaignMessage {
public:
    PurchasePart(GeneratorDlc* mode, int32_t part, int32_t level) : CampaignMessage(mode), part(part), level(level) {}
    bool ApplySimulationSide(SimulationHost* host) override; // always true

    int32_t part;
    int32_t level;
};

// Base of the two part-work requests: the simulation side reports why it said no, the main side then refreshes
// (success) or blinks (refused) the part viewer's card.
class PartWorkRequest : public CampaignMessage {
public:
    PartWorkRequest(GeneratorDlc* mode, int32_t part, int32_t level)
        : CampaignMessage(mode), part(part), level(level) {}
    bool ApplyMainSide(GameApplication* app) override;

    int32_t part;
    int32_t level;
    uint8_t refused = 0;     // allowed, but the part is busy or its work conditions are not met
    uint8_t unavailable = 0; // not allowed for this part and level
};

// Part viewer action on an owned level other than the installed one, or on a service part: starts the install.
class InstallPart final : public PartWorkRequest {
public:
    using PartWorkRequest::PartWorkRequest;
    bool ApplySimulationSide(SimulationHost* host) override;
};

// Part viewer action on the installed level of a repairable part: pays and starts the repair.
class RepairPart final : public PartWorkRequest {
public:
    using PartWorkRequest::PartWorkRequest;
    bool ApplySimulationSide(SimulationHost* host) override;
};

// ---- Events of the simulation (main side first) ----

// A building was bought or demolished; amount $ (negative: paid).
class ConstructionTransactionEvent final : public CampaignMessage {
public:
    ConstructionTransactionEvent(PlotCoordinate plot, double amount, GeneratorDlc* mode)
        : CampaignMessage(mode), plot(plot), amount(amount) {}
    bool ApplyMainSide(GameApplication* app) override;

    PlotCoordinate plot;
    double amount;
};

// A plot paid its electricity bill.
class ResidentBillPaymentEvent final : public CampaignMessage {
public:
    ResidentBillPaymentEvent(double amount, PlotCoordinate plot, GeneratorDlc* mode)
        : CampaignMessage(mode), amount(amount), plot(plot) {}
    bool ApplyMainSide(GameApplication* app) override;

    double amount;
    PlotCoordinate plot;
};

// A plot was built on or raised a level: the town view highlights it.
class HighlightPlot final : public CampaignMessage {
public:
    HighlightPlot(GeneratorDlc* mode, PlotCoordinate plot) : CampaignMessage(mode), plot(plot) {}
    bool ApplyMainSide(GameApplication* app) override;

    PlotCoordinate plot;
};

// A purchase, building or repair the balance could not pay; amount $ asked.
class TransactionRejectionEvent final : public CampaignMessage {
public:
    TransactionRejectionEvent(double amount, GeneratorDlc* mode) : CampaignMessage(mode), amount(amount) {}
    // The "INSUFFICIENT FUNDS" notice (one while queued), its sound and the control panel's blink.
    bool ApplyMainSide(GameApplication* app) override;

    double amount;
};

// A letter's reward was paid.
class ClaimLetterRewardTransaction final : public CampaignMessage {
public:
    ClaimLetterRewardTransaction(double amount, GeneratorDlc* mode) : CampaignMessage(mode), amount(amount) {}
    bool ApplyMainSide(GameApplication* app) override;

    double amount;
};

// A new letter arrived: "LETTER RECEIVED".
class LetterReceivedEvent final : public Message {
public:
    bool ApplyMainSide(GameApplication* app) override;
};

// A task was finished or failed: "TASK COMPLETED" / "TASK FAILED" with the task's text.
class TaskCompletedMessage final : public Message {
public:
    TaskCompletedMessage(const char* text, bool failed) : text(text), failed(failed ? 1 : 0) {}
    bool ApplyMainSide(GameApplication* app) override;

    const char* text; // the task's constant text; null shows an empty line
    uint8_t failed;
};

// A queued notification fell due: shown with these four strings.
class NotificationMessage final : public Message {
public:
    NotificationMessage(std::string title, std::string text, std::string icon, std::string sound)
        : title(std::move(title)), text(std::move(text)), icon(std::move(icon)), sound(std::move(sound)) {}
    bool ApplyMainSide(GameApplication* app) override;

    std::string title;
    std::string text;
    std::string icon;  // model asset
    std::string sound; // audio asset
};

// A part level was bought or a repair paid; amount $ (negative).
class PartPurchaseTransaction final : public CampaignMessage {
public:
    PartPurchaseTransaction(int32_t part, int32_t level, double amount, GeneratorDlc* mode)
        : CampaignMessage(mode), part(part), level(level), amount(amount) {}
    bool ApplyMainSide(GameApplication* app) override;

    int32_t part;
    int32_t level;
    double amount;
};

// Work on a part completed: the repair sound, and the part's card refreshed.
class PartInstalled final : public CampaignMessage {
public:
    PartInstalled(GeneratorDlc* mode, int32_t part, int32_t level) : CampaignMessage(mode), part(part), level(level) {}
    bool ApplyMainSide(GameApplication* app) override;

    int32_t part;
    int32_t level;
};

// A boiler repair was charged. Nothing to show.
class TankRepairTransactionEvent final : public CampaignMessage {
public:
    TankRepairTransactionEvent(double amount, GeneratorDlc* mode) : CampaignMessage(mode), amount(amount) {}

    double amount;
};

// A replacement cable was paid.
class PowerCableTransactionEvent final : public CampaignMessage {
public:
    PowerCableTransactionEvent(double amount, uint64_t slot, GeneratorDlc* mode)
        : CampaignMessage(mode), amount(amount), slot(slot) {}
    bool ApplyMainSide(GameApplication* app) override;

    double amount;
    uint64_t slot;
};

// A cable slot got a new cable.
class CableReplaceEvent final : public CampaignMessage {
public:
    CableReplaceEvent(uint64_t slot, GeneratorDlc* mode) : CampaignMessage(mode), slot(slot) {}
    bool ApplyMainSide(GameApplication* app) override;

    uint64_t slot;
};

// A row of three cables is complete again.
class CableRowCompleteEvent final : public CampaignMessage {
public:
    CableRowCompleteEvent(uint64_t row, GeneratorDlc* mode) : CampaignMessage(mode), row(row) {}
    bool ApplyMainSide(GameApplication* app) override;

    uint64_t row; // 0 or 1
};

// A cable's health ran out.
class CableSnapEvent final : public CampaignMessage {
public:
    CableSnapEvent(uint64_t slot, GeneratorDlc* mode) : CampaignMessage(mode), slot(slot) {}
    bool ApplyMainSide(GameApplication* app) override;

    uint64_t slot;
};

// The fuel bill fell due; amount $ (negative).
class FuelBillEvent final : public CampaignMessage {
public:
    FuelBillEvent(double amount, GeneratorDlc* mode) : CampaignMessage(mode), amount(amount) {}
    bool ApplyMainSide(GameApplication* app) override;

    double amount;
};

// The town lost or regained its supply, planned or not: one of four sounds.
class PoweredStateChange final : public CampaignMessage {
public:
    PoweredStateChange(bool powered, bool planned, GeneratorDlc* mode)
        : CampaignMessage(mode), powered(powered ? 1 : 0), planned(planned ? 1 : 0) {}
    bool ApplyMainSide(GameApplication* app) override;

    // The sound for a change: "Outage_01", "PlannedOutage_01", "Reconnect_01" or "PlannedReconnect_01".
    static const char* SoundName(bool powered, bool planned);

    uint8_t powered;
    uint8_t planned;
};

// Fireworks over the town: stage 1 or 2 (0 none).
class FireworksEvent final : public CampaignMessage {
public:
    FireworksEvent(int32_t stage, GeneratorDlc* mode) : CampaignMessage(mode), stage(stage) {}
    bool ApplyMainSide(GameApplication* app) override;

    int32_t stage;
};

} // namespace GeneratorDlcBridge
} // namespace campaign
