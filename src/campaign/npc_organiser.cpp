// The events organiser's script: booking the town's events with their missions, and the residents' letters about
// prices, service and temperature. Simulation thread only.
#include "campaign/npc_organiser.h"

#include <algorithm>
#include <cmath>

#include "campaign/npc_script_support.h"
#include "campaign/tasks_events.h"

namespace campaign::wvdlc {

namespace {

constexpr double kRetryDelay = 3600.0;            // game s: an outage overlaps the event
constexpr double kNewYearRetry = 1800.0;          // game s between New Year's Eve checks
constexpr double kWatchDelay = 10800.0;           // game s between price and service checks
constexpr double kQuietDelay = 432000.0;          // game s after the residents spoke up (5 days)
constexpr double kColdLimit = 248.14999999999998; // K
constexpr double kHotLimit = 303.15;              // K
constexpr uint32_t kLetterGapDays = 5;

// Scale of the concert and the sporting event by town level 0..4.
constexpr double kLevelScale[] = {0.0, 0.5, 1.25, 2.5, 3.5};

} // namespace

// One of the two weekly events: when it starts (after tomorrow's midnight), how long it lasts, its demand kind,
// its mission, reminder and letter.
struct Tobiah::TownEvent {
    double startAfterMidnight; // game s
    double duration;           // game s
    int32_t kind;
    int32_t missionTag;
    const char* reminder;
    int32_t letter;
    bool sporting;
};

Tobiah::Tobiah(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
               GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {}

bool Tobiah::HandleEvent(NpcEvent& event, bool forced) {
    static constexpr TownEvent kConcertEvent{79200.0, 36000.0, kEventConcert, 1025, "Concert starts in 1 hour!",
                                             1538,    false};
    static constexpr TownEvent kSportEvent{46800.0, 28800.0, kEventSport, 1030, "Sporting event starts in 1 hour!",
                                           1544,    true};
    const bool asleep = !forced && !IsAwake();
    switch (event.type) {
    case kMissionStarted:
        if (event.Tag() != 12) {
            return true;
        }
        if (asleep) {
            return false;
        }
        SendLetter(21600.0, 1536, 1000, 0);
        return true;
    case kMissionCompleted:
        switch (event.Tag()) {
        case 1031:
            AdjustRelationship(0.25);
            return true;
        case 1025:
        case 1029:
        case 1030:
            if (asleep) {
                return false;
            }
            if (event.Tag() == 1029) {
                SendLetter(7200.0, 1543, 1500, 0);
                AdjustRelationship(0.5);
            } else {
                SendLetter(7200.0, event.Tag() == 1025 ? 1540 : 1545, 500, 0);
                AdjustRelationship(0.25);
            }
            return true;
        default:
            return true;
        }
    case kMissionFailed: {
        struct Loss {
            int32_t tag, letter;
            double regard;
        };
        static constexpr Loss kLosses[] = {{1025, 1539, -0.5}, {1029, 1542, -0.75}, {1030, 1546, -0.3}};
        for (const Loss& loss : kLosses) {
            if (loss.tag == event.Tag()) {
                if (asleep) {
                    return false;
                }
                SendLetter(43200.0, loss.letter, 0, 0);
                AdjustRelationship(loss.regard);
            }
        }
        return true;
    }
    case kResumed:
        if (!HasEvent(kNewYearsEve) && !HasEvent(kWaitForNewYear)) {
            PushEvent(kNewYearsEve, 0.0);
        }
        if (HasSentOrPending(1536)) {
            PushEventUnique(kTemperatureWatch, 259200.0);
            PushEventUnique(kConcert, 259200.0);
            PushEventUnique(kSportingEvent, 518400.0);
            PushEventUnique(kPriceWatch, 10800.0);
            PushEventUnique(kServiceWatch, 21600.0);
        }
        PushEvent(kResumed, 21600.0);
        return true;
    case kConcert:
        BookTownEvent(kConcertEvent, kConcert);
        return true;
    case kSportingEvent:
        BookTownEvent(kSportEvent, kSportingEvent);
        return true;
    case kNewYearsEve:
        if (asleep) {
            return false;
        }
        return BookNewYear(forced);
    case kWaitForNewYear:
        if (asleep) {
            return false;
        }
        if (!forced && std::fmod(WholeDays(simulation->city.state.clock), kDaysPerYear) != 0.0) {
            return false;
        }
        PushEvent(kNewYearsEve, kSecondsPerDay);
        return true;
    case kPriceWatch:
        if (asleep) {
            return false;
        }
        WatchPrices();
        return true;
    case kServiceWatch:
        if (asleep) {
            return false;
        }
        WatchService();
        return true;
    case kTemperatureWatch:
        WatchTemperature();
        return true;
    default:
        return true;
    }
}

// Books the event with its demand, mission, reminder and letter unless the town is too small, the heat wave is
// on or all demand-event slots are taken (then it is skipped); an outage over it retries within the hour.
void Tobiah::BookTownEvent(const TownEvent& town, uint16_t type) {
    const CityState& state = simulation->city.state;
    const double start = MidnightOf(state.clock) + kSecondsPerDay + town.startAfterMidnight;
    if (simulation->IsOutageCoveringSpan(start, start + town.duration)) {
        PushEvent(type, kRetryDelay);
        return;
    }
    if (state.radius != 0 && !state.forcedSummer) {
        const double scale = PopulationScale() * kLevelScale[std::min<uint64_t>(state.radius, 4)];
        const PlotCoordinate venue = simulation->city.PickEventVenue();
        if (simulation->city.state.events.Add(town.kind, start, town.duration, scale, venue) >= 0) {
            std::unique_ptr<MaintainElectricityForEventTask> task;
            if (town.sporting) {
                task = std::make_unique<KeepSportingEventPoweredTask>();
            } else {
                task = std::make_unique<KeepConcertPoweredTask>();
            }
            task->start = start;
            task->duration = town.duration;
            AddStoryMission(*simulation, town.missionTag, std::move(task));
            QueueReminder(*simulation, town.reminder, start - 3600.0);
            SendLetterNow(town.letter, 0, 0);
        }
    }
    PushEvent(type, NextEventDelay());
}

// On the last day of the year: the celebration from 18:00 for 16 hours with its whistle signal at midnight.
// Returns false to wait for a free demand-event slot.
bool Tobiah::BookNewYear(bool forced) {
    CityState& state = simulation->city.state;
    if (std::fmod(WholeDays(state.clock), kDaysPerYear) != kDaysPerYear - 1 || state.forcedSummer) {
        PushEvent(kNewYearsEve, kNewYearRetry);
        return true;
    }
    const double midnight = MidnightOf(state.clock);
    const double start = midnight + 64800.0;
    constexpr double kDuration = 57600.0;
    if (state.events.Add(kEventNewYear, start, kDuration, PopulationScale(), 0) < 0) {
        if (forced) {
            PushEvent(kNewYearsEve, kNewYearRetry); // keep watching rather than lose the year
        }
        return forced;
    }
    auto keep = std::make_unique<KeepNewYearsPoweredTask>();
    keep->start = start;
    keep->duration = kDuration;
    QueueReminder(*simulation, "New Year's celebration starts in 1 hour!", start - 3600.0);
    auto fireworks = std::make_unique<SignalNewYearsFireworksTask>();
    fireworks->windowStart = midnight + kSecondsPerDay - 1800.0;
    fireworks->windowLength = 3600.0;
    AddStoryMission(*simulation, 1029, std::move(keep), std::move(fireworks));
    SendLetterNow(1541, 0, 0);
    PushEvent(kWaitForNewYear, 0.0);
    return true;
}

void Tobiah::WatchPrices() {
    const CityMood& mood = simulation->city.state.mood;
    const bool heard =
        RandomChance(std::max(std::abs(mood.priceMood) - 0.5, 0.0)) && mood.powerMood > 0.25 && simulation->IsPowered();
    PushEvent(kPriceWatch, SpeakUp(mood.priceMood, heard, 1547, 1548));
}

void Tobiah::WatchService() {
    const double s = simulation->city.state.mood.powerMood;
    const bool heard = RandomChance(std::max(std::abs(s) - 0.5, 0.0));
    PushEvent(kServiceWatch, SpeakUp(s, heard, 1549, 1550));
}

// When heard, a strong opinion (-1..1) moves the regard and brings praise with a reward above 0.5 or a complaint
// below -0.5 (not at EASY), each letter at most once in 5 days. Returns the delay to the next check.
double Tobiah::SpeakUp(double opinion, bool heard, int32_t praiseLetter, int32_t complaintLetter) {
    if (heard && opinion > 0.5) {
        AdjustRelationship(0.05);
        if (DaysSinceLetter(praiseLetter) > kLetterGapDays) {
            SendLetterNow(praiseLetter, 500, 0);
        }
        return kQuietDelay;
    }
    if (heard && opinion < -0.5 && simulation->difficulty > 0) {
        AdjustRelationship(-0.1);
        if (DaysSinceLetter(complaintLetter) > kLetterGapDays) {
            SendLetterNow(complaintLetter, 0, 0);
        }
        return kQuietDelay;
    }
    return kWatchDelay;
}

// A town without power in a freeze or a heat wave complains; at the two easiest levels a running scheduled
// outage excuses it.
void Tobiah::WatchTemperature() {
    const bool excused = simulation->IsOutageInProgress() && simulation->difficulty <= 1;
    double next = 3600.0;
    if (!simulation->IsPowered() && !excused) {
        const double t = simulation->city.state.ambientTemperature;
        if (t < kColdLimit) {
            SendLetterNow(1551, 0, 0);
            AdjustRelationship(-0.4);
            next = 259200.0;
        } else if (t > kHotLimit) {
            SendLetterNow(1552, 0, 0);
            AdjustRelationship(-0.3);
            next = 259200.0;
        }
    }
    PushEvent(kTemperatureWatch, next);
}

bool Tobiah::RandomChance(double p) {
    return p != 0.0 && p >= simulation->city.layoutRandom.Uniform();
}

double Tobiah::NextEventDelay() {
    return 604800.0 + kSecondsPerDay * UniformReal(&simulation->city.layoutRandom, -1.0, 1.0);
}

double Tobiah::PopulationScale() const {
    const double f = std::clamp(simulation->city.state.population / 10000.0, 0.0, 1.0);
    return 0.05 + (1.0 - 0.05) * f;
}

} // namespace campaign::wvdlc
