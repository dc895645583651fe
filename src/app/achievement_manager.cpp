// The fixed set of statistics and achievements and their per-frame update. Main thread only.
#include "app/achievement_manager.h"

#include "app/steam_wrapper.h"

void AchievementManager::Initialize(SteamWrapper* steamWrapper, AchievementContext* context) {
    steam = steamWrapper;
    // The owner pair is copied into every object below as raw pointers, so the wrapper and the
    // context must outlive this manager's use of them.
    const AchievementOwner owner{steamWrapper, context};
    stats.clear();
    stats.push_back(std::make_unique<RevolutionsStat>(0, owner));
    stats.push_back(std::make_unique<WaterBoiledStat>(1, owner));
    stats.push_back(std::make_unique<MaxSpeedStat>(2, owner));

    achievements.clear();
    // The stat argument is the index given to one of the statistics above, and useFloat picks
    // which limit Check compares; the other limit is ignored and passed as 0. For example, index 5
    // is earned once statistic 1 reaches 0.025 litres.
    const auto byStat = [&](int32_t index, int32_t stat, bool useFloat, int32_t intLimit, float floatLimit) {
        achievements.push_back(
            std::make_unique<StatBasedAchievement>(index, owner, stat, useFloat, intLimit, floatLimit));
    };
    byStat(0, 0, false, 100, 0.0f);
    byStat(1, 0, false, 1000, 0.0f);
    byStat(2, 0, false, 10000, 0.0f);
    byStat(3, 0, false, 100000, 0.0f);
    byStat(4, 0, false, 1000000, 0.0f);
    byStat(5, 1, true, 0, 0.025f);
    byStat(6, 1, true, 0, 0.1f);
    byStat(7, 1, true, 0, 1.0f);
    byStat(8, 1, true, 0, 10.0f);
    achievements.push_back(std::make_unique<UseWhistleAchievement>(9, owner));
    achievements.push_back(std::make_unique<LinkClickingAchievement>(10, owner));
    byStat(11, 2, true, 0, 650.0f);
    byStat(12, 2, true, 0, 3500.0f);
    achievements.push_back(std::make_unique<HiddenMessageAchievement>(13, owner));
    achievements.push_back(std::make_unique<AnnoyQorAchievement>(14, owner));
    achievements.push_back(std::make_unique<ApologizeToQorAchievement>(15, owner));
    // The limit is a depth below one atmosphere in Pa, so this one needs a lowest pressure under
    // 101325 - 50795.83 = 50529.17 Pa.
    achievements.push_back(std::make_unique<VacuumAchievement>(16, owner, 50795.83000000007));
    achievements.push_back(std::make_unique<VacuumAchievement>(17, owner, 94818.88266666679));
}

void AchievementManager::Update() {
    // Statistics go first, so this frame's amounts are handed to the wrapper before the
    // achievements compare its totals.
    for (const auto& stat : stats) {
        stat->Update();
    }
    for (const auto& achievement : achievements) {
        // Nothing here remembers an earned achievement, so it is marked again on each frame its
        // condition still holds.
        if (achievement->Check()) {
            steam->MarkAchievementEarned(achievement->GetIndex());
        }
    }
}
