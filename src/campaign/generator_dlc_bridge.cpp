// The campaign message base (which campaign a message belongs to) and the simulation-thread side of the
// interface's requests.
#include "campaign/generator_dlc_bridge.h"

#include "app/game_application.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/parts_model.h"
#include "simulation/simulation_host.h"

namespace campaign::GeneratorDlcBridge {
namespace {

// The mode at `current` when it is the campaign `mode` with the serial `campaignId`. The address is compared
// first: only a current mode is dereferenced, never the one the message remembers.
GeneratorDlc* SameCampaign(GameMode* current, GeneratorDlc* mode, uint64_t campaignId) {
    if (mode == nullptr || current == nullptr || current != static_cast<GameMode*>(mode) ||
        current->GetId() != GeneratorDlc::kModeId) {
        return nullptr;
    }
    GeneratorDlc* campaign = static_cast<GeneratorDlc*>(current);
    return campaign->GetSerial() == campaignId ? campaign : nullptr;
}

// The letter sequence of a request as the Mailbox numbers them; -1 for a value no letter can have.
int32_t MailboxSequence(int16_t sequence) {
    return sequence >= 0 ? sequence : -1;
}

} // namespace

CampaignMessage::CampaignMessage(GeneratorDlc* campaignMode)
    : mode(campaignMode), campaignId(campaignMode != nullptr ? campaignMode->GetSerial() : 0) {}

GeneratorDlc* CampaignMessage::AttachedMode(SimulationHost* host) const {
    return host != nullptr ? SameCampaign(host->GetCurrentMode(), mode, campaignId) : nullptr;
}

GeneratorDlcSimulation* CampaignMessage::AttachedSimulation(SimulationHost* host) const {
    GeneratorDlc* campaign = AttachedMode(host);
    return campaign != nullptr ? campaign->GetSimulation() : nullptr;
}

GeneratorDlc* CampaignMessage::CurrentMode(GameApplication* app) const {
    return app != nullptr ? SameCampaign(app->GetCurrentMode(), mode, campaignId) : nullptr;
}

// ---- Town ----

bool ConstructionRequestEvent::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
        simulation->city.BuyBuilding(plot);
    }
    return true;
}

bool DemolitionRequestEvent::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
        simulation->city.Demolish(plot);
    }
    return true;
}

bool ScheduleOrCancelScheduledOutage::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
        simulation->ToggleScheduledOutage();
    }
    return true;
}

// ---- Letters and tabs ----

bool ReadLetterEvent::ApplySimulationSide(SimulationHost* host) {
    GeneratorDlcSimulation* simulation = AttachedSimulation(host);
    const int32_t wanted = MailboxSequence(sequence);
    Letter* letter = (simulation != nullptr && wanted >= 0)
                         ? simulation->progress->GetLetter(static_cast<uint16_t>(wanted))
                         : nullptr;
    if (letter == nullptr) {
        return false;
    }
    letter->SetRead(true);
    return true;
}

bool ClaimLetterRewardEvent::ApplySimulationSide(SimulationHost* host) {
    GeneratorDlcSimulation* simulation = AttachedSimulation(host);
    const int32_t wanted = MailboxSequence(sequence);
    return simulation != nullptr && wanted >= 0 &&
           simulation->progress->ClaimLetterReward(static_cast<uint16_t>(wanted));
}

bool RespondToLetterMessage::ApplySimulationSide(SimulationHost* host) {
    GeneratorDlcSimulation* simulation = AttachedSimulation(host);
    const int32_t wanted = MailboxSequence(sequence);
    if (simulation != nullptr && wanted >= 0) {
        simulation->RespondToLetter(static_cast<uint16_t>(wanted), answer);
    }
    return true;
}

bool InteractMailbox::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
        simulation->mailboxAttention = 0;
        simulation->mailboxVisited = 1;
    }
    return true;
}

bool InteractMarketplace::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
        simulation->marketplaceAttention = 0;
        simulation->marketplaceVisited = 1;
    }
    return true;
}

// ---- Engine and cables ----

bool RepairEngineEvent::ApplySimulationSide(SimulationHost* host) {
    // The charge belongs to the campaign the engine runs in; a repair of an engine left behind is not paid for.
    GeneratorDlcSimulation* simulation = AttachedSimulation(host);
    repair.ApplySimulationSide(host);
    if (simulation != nullptr) {
        simulation->PayTankRepair();
    }
    return true;
}

NewCableEvent::NewCableEvent(uint64_t slot, GeneratorDlcSimulation* simulation)
    : CampaignMessage(simulation != nullptr ? simulation->mode : nullptr), slot(slot) {}

bool NewCableEvent::ApplySimulationSide(SimulationHost* host) {
    if (GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
        simulation->ReplaceCable(slot);
    }
    return true;
}

// ---- Parts ----

bool PurchasePart::ApplySimulationSide(SimulationHost* host) {
    // Refusals of every kind are settled by the parts model: an owned or unoffered level charges and posts
    // nothing, too little money posts a rejection.
    if (GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
        simulation->parts->PurchasePart(simulation->city, part, level);
    }
    return true;
}

namespace {

// How a part-work request that was not done is reported back: busy or checklist not met is a refusal (the card
// blinks); anything else means the request does not apply to that part and level.
bool ReportWorkResult(PartRequestResult result, uint8_t& refused, uint8_t& unavailable) {
    switch (result) {
    case PartRequestResult::Done:
    case PartRequestResult::TooLittleMoney: // the rejection has been posted
        return true;
    case PartRequestResult::Busy:
    case PartRequestResult::ConditionsNotMet:
        refused = 1;
        return false;
    default:
        unavailable = 1;
        return false;
    }
}

} // namespace

bool InstallPart::ApplySimulationSide(SimulationHost* host) {
    GeneratorDlcSimulation* simulation = AttachedSimulation(host);
    if (simulation == nullptr) {
        unavailable = 1;
        return false;
    }
    return ReportWorkResult(simulation->parts->InstallPart(part, level), refused, unavailable);
}

bool RepairPart::ApplySimulationSide(SimulationHost* host) {
    GeneratorDlcSimulation* simulation = AttachedSimulation(host);
    if (simulation == nullptr) {
        unavailable = 1;
        return false;
    }
    return ReportWorkResult(simulation->parts->RepairPart(simulation->city, part, level), refused, unavailable);
}

} // namespace campaign::GeneratorDlcBridge
