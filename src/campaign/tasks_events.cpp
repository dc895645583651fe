// Event and whistle tasks: powered spans on the campaign clock, the demand events of the device and the attack,
// and the whistle signals. Simulation thread only.
#include "campaign/tasks_events.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "campaign/campaign_math.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/task_engine_access.h"
#include "campaign/task_fields.h"

namespace campaign {

namespace {

constexpr int32_t kReminderVersion = 80;
constexpr int32_t kEventSlotVersion = 81;
constexpr int32_t kDeviceTimesVersion = 86;

constexpr double kEventLeadTime = 21600.0;             // game s: demand events are scheduled six hours ahead
constexpr double kEventDelay = 1800.0;                 // game s from a wave's time to its demand event
constexpr double kWhistlePressure = 68947.54789509579; // Pa above ambient (10 psi)
constexpr double kWhistleOpen = 0.5;
constexpr double kWhistleReminderLead = 5400.0; // game s before the whistle window

double ClockOf(const Task& task) {
    return task.simulation->city.state.clock;
}

SpecialEventSlots& EventsOf(const Task& task) {
    return task.simulation->city.state.events;
}

// Cancels the attack-kind event in `slot` unless the slot was never filled or holds something else by now.
void CancelAttackEvent(SpecialEventSlots& events, int32_t slot) {
    if (slot >= 0 && slot < SpecialEventSlots::kSlotCount && events.slots[slot].kind == kEventAttack) {
        events.slots[slot].cancelled = true;
    }
}

void SerializeEventSlot(Serializer* archive, int32_t& slot) {
    TaskInt32(archive, slot, -1, SpecialEventSlots::kSlotCount - 1);
}

} // namespace

// ---- Powered spans (types 18, 21, 30, 31, 32)

bool MaintainElectricityForEventTask::IsComplete() const {
    return ClockOf(*this) >= start + duration;
}

bool MaintainElectricityForEventTask::IsFailed() const {
    const double clock = ClockOf(*this);
    return clock >= start && clock <= start + duration && !simulation->IsPowered();
}

void MaintainElectricityForEventTask::Serialize(Serializer* archive) {
    TaskDouble(archive, start);
    TaskDouble(archive, duration);
}

KeepConcertPoweredTask::KeepConcertPoweredTask() : MaintainElectricityForEventTask(18, "Keep the concert powered") {}

KeepNewYearsPoweredTask::KeepNewYearsPoweredTask()
    : MaintainElectricityForEventTask(21, "Keep New Year's celebration powered") {}

KeepSportingEventPoweredTask::KeepSportingEventPoweredTask()
    : MaintainElectricityForEventTask(30, "Keep the sporting event powered") {}

// ---- Type 31

KeepTheDevicePoweredTask::KeepTheDevicePoweredTask()
    : MaintainElectricityForEventTask(31, "Keep \"The Device\" powered") {}

void KeepTheDevicePoweredTask::Update(double /*gameDt*/) {
    // With every slot taken Add gives -1 and the next step tries again.
    if (eventSlot == -1 && ClockOf(*this) >= start - kEventLeadTime) {
        eventSlot = EventsOf(*this).Add(kEventAttack, start + kEventDelay, duration, 1.5, 0);
    }
}

void KeepTheDevicePoweredTask::OnFailed() {
    CancelAttackEvent(EventsOf(*this), eventSlot);
}

void KeepTheDevicePoweredTask::Serialize(Serializer* archive) {
    {
        Serializer::VersionGate gate(archive, kDeviceTimesVersion);
        MaintainElectricityForEventTask::Serialize(archive);
    }
    Serializer::VersionGate gate(archive, kEventSlotVersion);
    SerializeEventSlot(archive, eventSlot);
}

// ---- Type 32

KeepTheAttackPoweredTask::KeepTheAttackPoweredTask() : MaintainElectricityForEventTask(32, "Keep the attack powered") {}

void KeepTheAttackPoweredTask::DrawVenues() {
    CityModel& city = simulation->city;
    std::vector<PlotCoordinate> candidates;
    for (int32_t x = -kGridExtent; x <= kGridExtent; ++x) {
        for (int32_t y = -kGridExtent; y <= kGridExtent; ++y) {
            const PlotCoordinate c = PackCoordinate(x, y);
            const int32_t kind = city.state.PlotAt(c).kind;
            if (IsDevelopedKind(kind) && kind != kCompoundKind) {
                candidates.push_back(c);
            }
        }
    }
    // Six distinct buildings, or as many as the town has; the rest stay without a venue.
    const size_t count = std::min<size_t>(kWaveCount, candidates.size());
    for (size_t i = 0; i < count; ++i) {
        const auto pick = UniformInteger(&city.layoutRandom, 0, static_cast<int64_t>(candidates.size()) - 1);
        venues[i] = candidates[static_cast<size_t>(pick)];
        candidates.erase(candidates.begin() + pick);
    }
    venuesDrawn = true;
}

void KeepTheAttackPoweredTask::Update(double /*gameDt*/) {
    if (!venuesDrawn) {
        DrawVenues();
    }
    const double clock = ClockOf(*this);
    SpecialEventSlots& events = EventsOf(*this);
    for (int32_t j = 0; j < kWaveCount; ++j) {
        const PlotCoordinate venue = venues[kWaveCount - 1 - j];
        const double t = start + j * kWaveSpacing;
        if (eventSlots[j] == -1 && venue != kInvalidCoordinate && clock >= t - kEventLeadTime) {
            eventSlots[j] = events.Add(kEventAttack, t + kEventDelay, duration - j * kWaveSpacing, 1.0, venue);
        }
    }
}

void KeepTheAttackPoweredTask::OnFailed() {
    SpecialEventSlots& events = EventsOf(*this);
    for (int32_t slot : eventSlots) {
        CancelAttackEvent(events, slot);
    }
}

void KeepTheAttackPoweredTask::Serialize(Serializer* archive) {
    MaintainElectricityForEventTask::Serialize(archive);
    Serializer::VersionGate gate(archive, kEventSlotVersion);
    for (int32_t j = 0; j < kWaveCount; ++j) {
        SerializeEventSlot(archive, eventSlots[j]);
        TaskUInt32(archive, venues[j]);
    }
    if (archive->IsReading()) {
        // A venue off the grid would place an event nowhere; such a wave is treated as having no venue.
        for (PlotCoordinate& venue : venues) {
            if (!IsOnGrid(venue)) {
                venue = kInvalidCoordinate;
            }
        }
        venuesDrawn =
            std::any_of(venues.begin(), venues.end(), [](PlotCoordinate c) { return c != kInvalidCoordinate; });
    }
}

// ---- Whistle signals (types 19, 20)

void BlowWhistleTask::OnStart() {
    timer = required;
    started = true;
}

void BlowWhistleTask::Update(double gameDt) {
    const double clock = ClockOf(*this);
    if (clock < windowStart || clock > WindowEnd()) {
        return;
    }
    const Varnholt& engine = *simulation->engine;
    if (ControlSetting(engine, kSlotWhistle) > kWhistleOpen &&
        BoilerGasPressure(engine) > AmbientPressure(engine) + kWhistlePressure) {
        timer = std::max(0.0, timer - gameDt);
    }
}

bool BlowWhistleTask::IsComplete() const {
    return Reached() || ClockOf(*this) > WindowEnd();
}

bool BlowWhistleTask::IsFailed() const {
    return ClockOf(*this) > WindowEnd() && !Reached();
}

void BlowWhistleTask::Serialize(Serializer* archive) {
    TaskDouble(archive, timer, 0.0, DBL_MAX);
    TaskBool(archive, started);
    TaskDouble(archive, windowStart);
    TaskDouble(archive, windowLength);
    TaskDouble(archive, required);
}

WakeUpObericTask::WakeUpObericTask() : BlowWhistleTask(19, "Wake up Oberic at 5 AM") {}

SignalNewYearsFireworksTask::SignalNewYearsFireworksTask()
    : BlowWhistleTask(20, "Signal New Year's fireworks at midnight") {}

void SignalNewYearsFireworksTask::Update(double gameDt) {
    BlowWhistleTask::Update(gameDt);
    const double clock = ClockOf(*this);
    // A task that has already ended (a file from before the flag was saved, loaded after the window) has nothing
    // left to remind of.
    if (!reminderPosted && !done && clock >= windowStart - kWhistleReminderLead) {
        QueuedNotification reminder;
        reminder.iconKind = 3;  // clock
        reminder.soundKind = 4; // reminder
        reminder.title = "REMINDER";
        reminder.text = "Blow your whistle at midnight!";
        reminder.due = clock;
        simulation->QueueNotification(reminder);
        reminderPosted = true;
    }
}

void SignalNewYearsFireworksTask::OnFinished() {
    if (!failed) {
        simulation->SendFireworks(1);
    }
}

void SignalNewYearsFireworksTask::Serialize(Serializer* archive) {
    BlowWhistleTask::Serialize(archive);
    Serializer::VersionGate gate(archive, kReminderVersion);
    TaskBool(archive, reminderPosted);
}

} // namespace campaign
