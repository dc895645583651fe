// Turns what happens in the game into the player's statistics and achievements, once per frame. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/achievements.h"

class AchievementManager {
public:
    // Creates the statistics and achievements in row order, bound to the wrapper and the application.
    void Initialize(SteamWrapper* steam, AchievementContext* context);
    // Before the wrapper's update: every statistic reads its counters, then every achievement whose condition
    // holds is marked earned.
    void Update();

private:
    std::vector<std::unique_ptr<Achievement>> achievements;
    std::vector<std::unique_ptr<Stat>> stats;
    SteamWrapper* steam = nullptr;
};
