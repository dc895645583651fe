// Townsperson base: the event queue with its overflow rule, pending letters and their delivery, regard, and the
// letter and clock queries the scripts use. Saving is in npc_save.cpp. Simulation thread only.
#include "campaign/npc.h"

#include <cmath>
#include <utility>

#include "campaign/campaign_math.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "simulation/varnholt.h"

namespace campaign::wvdlc {

namespace {

constexpr double kRegardDriftLowSeconds = 259200.0;  // 3 days, below neutral regard
constexpr double kRegardDriftHighSeconds = 864000.0; // 10 days, at or above neutral
constexpr double kSecondsPerDay = 86400.0;

// The entry to take early from a full list: the first whose delay is exactly 0, else the one with the smallest
// delay, the later one on ties. `list` is not empty.
template <typename T> size_t PickEarliest(const std::vector<T>& list) {
    size_t pick = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].delay == 0.0) {
            return i;
        }
        if (list[i].delay <= list[pick].delay) {
            pick = i;
        }
    }
    return pick;
}

} // namespace

Npc::Npc(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
         GeneratorDlcSimulation* simulation)
    : simulation(simulation), regard(regardQuarters * 0.25), id(id), wakeHour(wakeHour), sleepHour(sleepHour),
      moodWeight(moodWeight) {
    events.reserve(kMaxEvents);
    inFlight.reserve(kMaxEvents);
    pendingLetters.reserve(kMaxPendingLetters);
    PushEvent(kResumed, 0.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Stepping
// ---------------------------------------------------------------------------------------------------------------

void Npc::SyncBoilerFlag() {
    boilerBrokenSeen = IsBoilerBroken();
}

void Npc::Tick(double dt) {
    const bool broken = IsBoilerBroken();
    if (broken && !boilerBrokenSeen) {
        PushEvent(kBoilerBroken, 0.0);
    }
    boilerBrokenSeen = broken;

    OnTick(dt);

    // Events queued from here on (by handlers or deliveries) are first looked at by the next tick.
    inFlight.clear();
    std::swap(inFlight, events);
    for (inFlightIndex = 0; inFlightIndex < inFlight.size(); ++inFlightIndex) {
        NpcEvent event = inFlight[inFlightIndex];
        event.delay -= dt;
        if (event.delay > 0.0 || !HandleEvent(event, false)) {
            RequeueEvent(event); // still waiting, or deferred by the script: offered again next tick
        }
    }
    inFlight.clear();
    inFlightIndex = 0;

    DeliverDueLetters(dt);

    // Regard drifts back toward neutral; the blend factor is kept in single precision.
    const double period = regard < 0.5 ? kRegardDriftLowSeconds : kRegardDriftHighSeconds;
    const float c = static_cast<float>(dt / (period + dt));
    const float keep = 1.0f - c;
    regard = static_cast<double>(keep) * regard + static_cast<double>(c) * 0.5;
}

void Npc::DeliverDueLetters(double dt) {
    // Only the letters pending when the tick began count down; a delivery may queue further letters.
    size_t remaining = pendingLetters.size();
    for (size_t i = 0; i < remaining; ++i) {
        pendingLetters[i].delay -= dt;
    }
    size_t i = 0;
    while (i < remaining && i < pendingLetters.size()) {
        if (pendingLetters[i].delay <= 0.0) {
            DeliverLetter(i);
            --remaining;
        } else {
            ++i;
        }
    }
}

void Npc::Update(double realDt) {
    const uint16_t count = frameCounter;
    frameCounter = static_cast<uint16_t>(count + 1 >= 64 ? 0 : count + 1);
    if (count == 0) {
        Update64(64.0 * realDt);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Broadcasts
// ---------------------------------------------------------------------------------------------------------------

void Npc::OnCampaignStarted() {
    PushEvent(kCampaignStarted, 0.0);
}

void Npc::OnMissionStarted(int32_t tag) {
    PushEvent(kMissionStarted, 0.0)->SetInt32At(0, tag);
}

void Npc::OnMissionCompleted(int32_t tag) {
    PushEvent(kMissionCompleted, 0.0)->SetInt32At(0, tag);
}

void Npc::OnMissionFailed(int32_t tag) {
    PushEvent(kMissionFailed, 0.0)->SetInt32At(0, tag);
}

void Npc::OnLetterAnswered(uint16_t sequence, int32_t letterId, int32_t answer) {
    NpcEvent* event = PushEvent(kLetterAnswered, 0.0);
    event->SetUInt16At(0, sequence);
    event->SetInt32At(4, letterId);
    event->SetInt32At(8, answer);
}

// ---------------------------------------------------------------------------------------------------------------
// Event queue
// ---------------------------------------------------------------------------------------------------------------

NpcEvent* Npc::PushEvent(uint16_t type, double delay) {
    NpcEvent event;
    event.type = type;
    event.delay = delay;
    return QueueEvent(event);
}

NpcEvent* Npc::PushEventUnique(uint16_t type, double delay) {
    return HasEvent(type) ? nullptr : PushEvent(type, delay);
}

bool Npc::HasEvent(uint16_t type) const {
    for (const NpcEvent& event : events) {
        if (event.type == type) {
            return true;
        }
    }
    for (size_t i = inFlightIndex; i < inFlight.size(); ++i) {
        if (inFlight[i].type == type) {
            return true;
        }
    }
    return false;
}

void Npc::RequeueEvent(const NpcEvent& event) {
    QueueEvent(event);
}

NpcEvent* Npc::QueueEvent(const NpcEvent& event) {
    // A script that queues a new event from every forced handling keeps the queue full; after as many forced
    // handlings as the queue holds the event is appended anyway rather than looping or losing anything.
    for (size_t round = 0; events.size() >= kMaxEvents && round < kMaxEvents; ++round) {
        ResolveOverflow();
    }
    events.push_back(event);
    return &events.back();
}

// Handles one queued event early (forced) to make room. Events the forced handler queues are kept, after the
// events that were waiting before it.
void Npc::ResolveOverflow() {
    std::vector<NpcEvent> waiting;
    std::swap(waiting, events);
    const size_t pick = PickEarliest(waiting);
    NpcEvent chosen = waiting[pick];
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(pick));
    HandleEvent(chosen, true);
    waiting.insert(waiting.end(), events.begin(), events.end());
    events = std::move(waiting);
}

// ---------------------------------------------------------------------------------------------------------------
// Letters
// ---------------------------------------------------------------------------------------------------------------

void Npc::SendLetter(double delay, int32_t letterId, int32_t reward, int32_t responseType) {
    PendingLetter pending;
    pending.id = letterId;
    pending.responseType = responseType;
    pending.reward = reward;
    pending.delay = delay;
    QueueLetter(pending);
}

void Npc::SendLetterNow(int32_t letterId, int32_t reward, int32_t responseType) {
    SendLetter(0.0, letterId, reward, responseType);
}

void Npc::QueueLetter(const PendingLetter& pending) {
    // Delivering queues an event, whose overflow handling may queue a letter in turn: bounded like the events.
    for (size_t round = 0; pendingLetters.size() >= kMaxPendingLetters && round < kMaxPendingLetters; ++round) {
        DeliverLetter(PickEarliest(pendingLetters));
    }
    pendingLetters.push_back(pending);
}

void Npc::DeliverLetter(size_t index) {
    CampaignProgress* progress = Progress();
    if (progress == nullptr) {
        return; // no Mailbox to deliver into: the letter stays pending
    }
    const PendingLetter pending = pendingLetters[index];
    pendingLetters.erase(pendingLetters.begin() + static_cast<std::ptrdiff_t>(index));
    const int32_t variant = progress->NextLetterVariant();
    const int32_t mood =
        impersonal ? Letter::kImpersonalMood : static_cast<int32_t>(std::lround(4.0 * Clamp01(regard)));
    const Letter letter =
        Letter::Pack(pending.id, variant, mood, Letter::RewardHundreds(pending.reward), Today(), pending.responseType);
    const uint16_t sequence = progress->PushLetter(letter);
    NpcEvent* delivered = PushEvent(kLetterDelivered, 0.0);
    delivered->SetUInt16At(0, sequence);
    delivered->SetInt32At(4, letter.Id());
}

// ---------------------------------------------------------------------------------------------------------------
// Regard and queries
// ---------------------------------------------------------------------------------------------------------------

void Npc::AdjustRelationship(double x) {
    if (!std::isfinite(x)) {
        return;
    }
    if (x < 0.0) {
        const double b = DifficultyWeight(simulation != nullptr ? simulation->difficulty : kDifficultyNotChosen);
        x *= (1.0 - b) * 0.6 + b;
    }
    regard = Clamp01(regard + x);
}

CampaignProgress* Npc::Progress() const {
    return simulation != nullptr ? simulation->progress.get() : nullptr;
}

const Letter* Npc::FindLetter(int32_t letterId) const {
    const CampaignProgress* progress = Progress();
    return progress != nullptr ? progress->FindNewestLetter(letterId) : nullptr;
}

int32_t Npc::CountLetters(int32_t letterId) const {
    const CampaignProgress* progress = Progress();
    return progress != nullptr ? progress->CountLetters(letterId) : 0;
}

bool Npc::HasReceived(int32_t letterId) const {
    const Letter* letter = FindLetter(letterId);
    return letter != nullptr && letter->Sender() == id;
}

bool Npc::HasSentOrPending(int32_t letterId) const {
    return HasReceived(letterId) || IsPending(letterId);
}

bool Npc::IsPending(int32_t letterId) const {
    for (const PendingLetter& pending : pendingLetters) {
        if (pending.id == letterId) {
            return true;
        }
    }
    return false;
}

uint32_t Npc::DaysSinceLetter(int32_t letterId) const {
    if (IsPending(letterId)) {
        return 0;
    }
    if (!HasReceived(letterId)) {
        return kNoLetterDays;
    }
    return (Today() - FindLetter(letterId)->Day()) & 0xFFFFu;
}

bool Npc::LetterOlderThan(int32_t letterId, uint32_t days) const {
    if (IsPending(letterId)) {
        return false;
    }
    const Letter* letter = FindLetter(letterId);
    return letter != nullptr && ((Today() - letter->Day()) & 0xFFFFu) >= days;
}

bool Npc::IsHourBetween(double from, double to) const {
    const double hour = HourOfDay(Clock());
    if (from <= to) {
        return from <= hour && hour <= to;
    }
    return (from <= hour && hour <= 24.0) || (0.0 <= hour && hour <= to);
}

double Npc::Clock() const {
    return simulation != nullptr ? simulation->city.state.clock : 0.0;
}

uint32_t Npc::Today() const {
    const double days = std::floor(Clock() / kSecondsPerDay);
    if (!(days >= 0.0)) {
        return 0;
    }
    return static_cast<uint32_t>(std::fmod(days, 65536.0));
}

bool Npc::IsBoilerBroken() const {
    return simulation != nullptr && simulation->engine != nullptr && simulation->engine->burst != 0;
}

} // namespace campaign::wvdlc
