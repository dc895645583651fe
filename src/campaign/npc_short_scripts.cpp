// Scripts of the welcome sender, the weather office and the parts dealer. Simulation thread only.
//
// Sections: welcome sender | weather office | parts dealer
#include "campaign/npc_short_scripts.h"

#include <array>
#include <cmath>

#include "app/serializer.h"
#include "campaign/npc_script_support.h"
#include "campaign/parts_model.h"
#include "campaign/task_catalogue.h"

namespace campaign::wvdlc {

// ---------------------------------------------------------------------------------------------------------------
// Welcome sender
// ---------------------------------------------------------------------------------------------------------------

namespace {

constexpr int32_t kReadWelcomeLetter = 1; // task type
constexpr int32_t kResponseDifficulty = 3;

} // namespace

Qor::Qor(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
         GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {}

// Each case ends with true, so no event stays queued for a retry. Mission 15 hangs on the letter's
// delivery and not on its sending, so the reading task does not appear during the 1800 s before
// the letter arrives.
bool Qor::HandleEvent(NpcEvent& event, bool /*forced*/) {
    switch (event.type) {
    case kCampaignStarted:
        SendLetter(1800.0, kWelcomeLetter, 0, kResponseDifficulty);
        break;
    case kLetterDelivered:
        if (event.LetterId() == kWelcomeLetter) {
            AddStoryMission(*simulation, 15, CreateTask(kReadWelcomeLetter));
        }
        break;
    case kLetterAnswered:
        // The answer buttons run from the hardest (0) to the easiest (3).
        if (event.LetterId() == kWelcomeLetter) {
            // The mask keeps the result within 0 to 3 whatever number comes back: answer 0 gives
            // 3, answer 3 gives 0, and a stray 5 is read as 1 and gives 2.
            simulation->difficulty = 3 - (event.Answer() & 3);
        }
        break;
    case kMissionCompleted:
        if (event.Tag() == 1032) {
            SendLetter(14400.0, kClosingLetter, 0, 0);
        }
        break;
    default:
        break;
    }
    return true;
}

void Qor::OnTick(double /*gameSeconds*/) {
    // A saved regard lies between 0 and 1, so a full step each tick is enough to lift it to the
    // top from anywhere in that range.
    AdjustRelationship(1.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Weather office
// ---------------------------------------------------------------------------------------------------------------

namespace {

// In Celsius these limits are 40, 30 and -25 degrees.
constexpr double kHeatWarning = 313.15;             // K
constexpr double kWarmWarning = 303.15;             // K
constexpr double kColdWarning = 248.14999999999998; // K
constexpr int32_t kSkyWatchFileVersion = 80;        // files of this version were saved without the sky watch

} // namespace

WeatherOffice::WeatherOffice(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
                             GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {
    impersonal = true;
}

bool WeatherOffice::HandleEvent(NpcEvent& event, bool forced) {
    const bool asleep = !forced && !IsAwake();
    const CityState& town = simulation->city.state;
    switch (event.type) {
    case kCampaignStarted:
        PushEvent(kStartWatches, 0.0);
        return true;
    case kStartWatches:
        // False leaves the event queued, so this waits for power and then starts one chain of each
        // watch.
        if (!forced && !simulation->IsPowered()) {
            return false;
        }
        PushEvent(kColdWatch, kWatchPeriod);
        PushEvent(kHeatWatch, kWatchPeriod);
        PushEvent(kSkyWatch, kWatchPeriod);
        return true;
    case kHeatWatch: {
        if (asleep) {
            return false;
        }
        // The watches judge the temperature 36 hours ahead, not the present one, so a letter comes
        // before the weather it warns of.
        const double t = town.AmbientTemperature(town.clock + kForecastAhead);
        // The hotter limit is tested first, so 315 K sends only 3075 while 305 K sends 3074. A
        // forced summer silences the milder warning but not the severe one.
        if (t > kHeatWarning) {
            WarnAtMostEvery(3075, 7);
        } else if (t > kWarmWarning && !town.forcedSummer) {
            WarnAtMostEvery(3074, 4);
        }
        // Returning true ends this event, so the watch lives on only through the copy queued here.
        // A path that returned true without queueing it would stop the watch for good.
        PushEvent(kHeatWatch, kWatchPeriod);
        return true;
    }
    case kColdWatch:
        if (asleep) {
            return false;
        }
        if (town.AmbientTemperature(town.clock + kForecastAhead) < kColdWarning) {
            WarnAtMostEvery(3073, 4);
        }
        PushEvent(kColdWatch, kWatchPeriod);
        return true;
    case kSkyWatch:
        if (asleep) {
            return false;
        }
        // Only before the heat wave: its forced summer has its own letters.
        if (town.summerBlend == 0.0) {
            // A target of 0.8 sends 3077 and 0.5 sends 3076; exactly 0.75 still counts as the
            // lower band, and 0.4 sends nothing.
            if (town.deviceTarget > 0.75) {
                WarnAtMostEvery(3077, 4);
            } else if (town.deviceTarget > 0.4) {
                WarnAtMostEvery(3076, 4);
            }
        }
        PushEvent(kSkyWatch, kWatchPeriod);
        return true;
    default:
        return true;
    }
}

void WeatherOffice::WarnAtMostEvery(int32_t letterId, uint32_t gapDays) {
    // The watches run every 600 s, so this gap is what keeps lasting weather from sending a letter
    // at each check. With a gap of 4, a cold spell of ten days brings letters about on days 0, 4
    // and 8.
    if (DaysSinceLetter(letterId) >= gapDays) {
        SendLetterNow(letterId, 0, 0);
    }
}

void WeatherOffice::SerializeExtra(Serializer* archive) {
    // Nothing is read or written here, so the file layout stays the same. HasEvent sees the loaded
    // queue, because Npc::Serialize swaps it in before this call and puts the old one back if the
    // archive fails.
    if (archive->IsReading() && archive->version == kSkyWatchFileVersion && !HasEvent(kSkyWatch)) {
        PushEvent(kSkyWatch, kWatchPeriod);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Parts dealer
// ---------------------------------------------------------------------------------------------------------------

namespace {

struct Offer {
    // Stages with fewer than eight offers leave the rest of their array at -1, which the opening
    // loop skips.
    int32_t part = -1; // -1: no offer
    int32_t level = 0;
};

// One stage of the dealer's shop: the residents it waits for, its letter and the levels it starts to sell.
struct StockStage {
    double population;
    int32_t letter;
    std::array<Offer, 8> offers;
};

// Rows are found by event type minus kFirstStockStage, so their order and number must match 4096
// to 4101: event 4098 picks the third row, with 1500 residents and letter 2562. Levels of a part
// must not fall from row to row, because a later stage overwrites the earlier level.
constexpr StockStage kStockStages[] = {
    {250.0, 2560, {{{6, 1}, {4, 1}, {13, 1}, {1, 1}, {0, 1}, {9, 1}, {10, 1}, {3, 1}}}},
    {750.0, 2561, {{{12, 1}, {6, 2}, {2, 1}, {14, 1}, {10, 2}}}},
    {1500.0, 2562, {{{12, 2}, {4, 2}, {13, 2}, {3, 2}}}},
    {4000.0, 2563, {{{1, 2}, {9, 2}, {10, 3}, {0, 2}, {2, 2}, {6, 3}, {14, 2}}}},
    {5000.0, 2564, {{{0, 3}, {2, 3}, {4, 3}, {13, 3}, {12, 3}}}},
    {6500.0, 2565, {{{1, 3}, {9, 3}, {10, 3}, {3, 3}}}},
};

constexpr double kStageGap = 86400.0;        // game s between stages at the earliest
constexpr double kFirstStageDelay = 43200.0; // game s after the town's first milestone mission starts
constexpr double kNoteGap = 172800.0;        // game s between friendship-note draws
constexpr int32_t kNoteOdds = 500;           // one chance in 501
constexpr int32_t kFriendshipLetter = 2566;

} // namespace

OilyOswin::OilyOswin(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
                     GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {}

bool OilyOswin::HandleEvent(NpcEvent& event, bool forced) {
    switch (event.type) {
    case kMissionStarted:
        if (event.Tag() == 12) {
            PushEventUnique(kFirstStockStage, kFirstStageDelay);
            PushEventUnique(kFriendshipNote, kFirstStageDelay);
        }
        return true;
    case kResumed:
        // This restarts the timers when mission 12 is already under way but its start event is
        // past. Once the first stage's letter is sent or pending, that stage is not queued again.
        if (Progress()->IsMissionRunningOrSucceeded(12)) {
            if (!HasSentOrPending(kStockStages[0].letter)) {
                PushEventUnique(kFirstStockStage, kFirstStageDelay);
            }
            PushEventUnique(kFriendshipNote, kFirstStageDelay);
        }
        PushEvent(kResumed, 21600.0);
        return true;
    case kFriendshipNote: {
        // The draw happens only between 03:00 and 03:59, as 3.7 floors to 3; at other hours the
        // event stays queued. The gap of exactly two days brings the next draw due in the same
        // hour.
        if (!forced && std::floor(HourOfDay(simulation->city.state.clock)) != 3.0) {
            return false;
        }
        if (UniformInteger(&simulation->city.layoutRandom, 0, kNoteOdds) == 0) {
            QueueLetter({kFriendshipLetter, 0, 0, 0.0});
        }
        PushEvent(kFriendshipNote, kNoteGap);
        return true;
    }
    default:
        // kFriendshipNote, at 4103, lies outside this range, so it can never be taken for a stage
        // and index past the table.
        if (event.type >= kFirstStockStage && event.type <= kLastStockStage) {
            return OpenStockStage(event.type, forced);
        }
        return true;
    }
}

// A stage opens once the town has its residents (and the dealer is up); each runs once.
bool OilyOswin::OpenStockStage(uint16_t type, bool forced) {
    const size_t index = type - kFirstStockStage;
    const StockStage& stage = kStockStages[index];
    if (!forced && (!IsAwake() || simulation->city.state.population < stage.population)) {
        return false;
    }
    // The letter doubles as the mark that the stage has run. Leaving here also skips queueing the
    // next stage, so a repeated event cannot start a second chain.
    if (HasSentOrPending(stage.letter)) {
        return true;
    }
    QueueLetter({stage.letter, 0, 0, 0.0});
    for (const Offer& offer : stage.offers) {
        if (offer.part >= 0) {
            simulation->parts->parts[offer.part].availableLevel = offer.level;
        }
    }
    // A town that already has 7000 residents still gets the six stages one by one, the last at
    // least five days after the first.
    if (type < kLastStockStage) {
        PushEvent(static_cast<uint16_t>(type + 1), kStageGap);
    }
    return true;
}

} // namespace campaign::wvdlc
