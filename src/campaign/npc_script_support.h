// Small helpers the townspeople's scripts share: clock arithmetic, handing a mission with its tasks to the story,
// reminders and a townsperson's script reaching another's queue. Simulation thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "campaign/campaign_math.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/letter.h"
#include "campaign/mission.h"
#include "campaign/npc.h"
#include "campaign/task.h"

namespace campaign::wvdlc {

constexpr double kSecondsPerDay = 86400.0;

// The campaign clock's midnight at or before `clock` (game s).
inline double MidnightOf(double clock) {
    return clock - PositiveMod(clock, kSecondsPerDay);
}

// Whole days of the clock (game s).
inline double WholeDays(double clock) {
    return std::floor(clock / kSecondsPerDay);
}

// Adds a mission with these tasks, in this order, to the story (tasks may be none).
template <typename... Tasks>
void AddStoryMission(GeneratorDlcSimulation& simulation, int32_t tag, std::unique_ptr<Tasks>... tasks) {
    auto mission = std::make_unique<Mission>(tag);
    (mission->AddTask(std::move(tasks)), ...);
    simulation.progress->AddMission(std::move(mission));
}

// A clock-icon reminder with the reminder sound, due at `due` on the campaign clock.
inline void QueueReminder(GeneratorDlcSimulation& simulation, const char* text, double due) {
    QueuedNotification reminder;
    reminder.iconKind = QueuedNotification::kIconClock;
    reminder.soundKind = QueuedNotification::kSoundReminder;
    reminder.title = "REMINDER";
    reminder.text = text;
    reminder.due = due;
    simulation.QueueNotification(reminder);
}

// Queues an event for another townsperson; nothing when that one is missing.
inline void PushEventFor(GeneratorDlcSimulation& simulation, GeneratorDlcSimulation::NpcIndex index, uint16_t type,
                         double delay) {
    if (simulation.npcs[index] != nullptr) {
        simulation.npcs[index]->PushEvent(type, delay);
    }
}

// A letter reward in whole dollars from a dollar amount, kept inside what a letter can carry.
inline int32_t RewardDollars(double dollars) {
    return static_cast<int32_t>(std::clamp(dollars, 0.0, static_cast<double>(Letter::kMaxRewardDollars)));
}

} // namespace campaign::wvdlc
