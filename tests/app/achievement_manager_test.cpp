// Achievements and statistics: what each reads from the controls and the application, the aggregation with the
// platform's values, and a mode without controls.
#include "app/achievement_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/steam_wrapper.h"
#include "fake_platform.h"
#include "simulation/common_controls_state.h"

namespace {

// Checks the achievement manager between two fakes: a context that supplies the controls and
// flags, and a platform that holds the stored statistics. Each test fills the platform before the
// wrapper is initialised, steps the wrapper, and then lets the manager combine the stored values
// with the current ones. The first test compares the set of earned achievements case by case; the
// second follows the counters through to the values and achievements that arrive on the platform.
constexpr double kRadPerSecondPerRpm = 0.104719755;

struct FakeContext : AchievementContext {
    CommonControlsState controls;
    bool hasControls = true;
    uint32_t linkMask = 0;
    bool hiddenMessage = false;
    bool demonEntered = false;
    bool demonLeft = false;

    // Null stands for a mode without controls; the controls member stays reachable, so a test can
    // check that its counters were left alone.
    CommonControlsState* GetAchievementControls() override { return hasControls ? &controls : nullptr; }
    uint32_t GetLinkMask() const override { return linkMask; }
    bool IsHiddenMessageFound() const override { return hiddenMessage; }
    bool HasEnteredDemonMode() const override { return demonEntered; }
    bool HasLeftDemonMode() const override { return demonLeft; }
};

TEST(AchievementManager, ConditionsEarnTheirAchievements) {
    struct Case {
        const char* name;
        void (*arrange)(FakePlatform&, FakeContext&);
        std::set<int32_t> earned;
    };
    // Each case lists the exact set of earned indices, so an extra achievement fails as surely as
    // a missing one. Water is counted in cubic metres: 0.0251e-3 is 25.1 ml, just past the 25 ml
    // mark. A link mask of 7 has three bits set and earns index 10, while 3 has two and earns
    // nothing.
    const Case cases[] = {
        {"nothing happened", [](FakePlatform&, FakeContext&) {}, {}},
        {"99 on the platform and 1 counted",
         [](FakePlatform& p, FakeContext& c) {
             // Neither value reaches 100 alone; only the sum 99 + 1 does. The next case stops at
             // 99 and earns nothing.
             p.intStats["QorVnhRevolutionsStat"] = 99;
             c.controls.revolutions = 1;
         },
         {0}},
        {"98 and 1",
         [](FakePlatform& p, FakeContext& c) {
             p.intStats["QorVnhRevolutionsStat"] = 98;
             c.controls.revolutions = 1;
         },
         {}},
        {"a million revolutions",
         [](FakePlatform& p, FakeContext&) { p.intStats["QorVnhRevolutionsStat"] = 1000000; },
         {0, 1, 2, 3, 4}},
        {"600 rpm on the platform, 700 now",
         [](FakePlatform& p, FakeContext& c) {
             // Speeds combine as a maximum, not a sum: the stored 600 rpm falls short of the 650
             // rpm goal, and the current 700 rpm passes it.
             p.floatStats["QorVnhMaxSpeedStat"] = 600.0f;
             c.controls.maximumSpeed = 700.0 * kRadPerSecondPerRpm;
         },
         {11}},
        {"25 ml boiled", [](FakePlatform&, FakeContext& c) { c.controls.waterBoiled = 0.0251e-3; }, {5}},
        {"whistle blown", [](FakePlatform&, FakeContext& c) { c.controls.whistleFlag = 1; }, {9}},
        {"all links", [](FakePlatform&, FakeContext& c) { c.linkMask = 7; }, {10}},
        {"two links", [](FakePlatform&, FakeContext& c) { c.linkMask = 3; }, {}},
        {"hidden message", [](FakePlatform&, FakeContext& c) { c.hiddenMessage = true; }, {13}},
        {"demon mode entered and left",
         [](FakePlatform&, FakeContext& c) { c.demonEntered = c.demonLeft = true; },
         {14, 15}},
        {"16 inches of vacuum",
         [](FakePlatform&, FakeContext& c) { c.controls.minimumPressure = 101325.0 - 54000.0; },
         {16}},
        {"29 inches of vacuum", [](FakePlatform&, FakeContext& c) { c.controls.minimumPressure = 2000.0; }, {16, 17}},
        {"a mode without controls",
         [](FakePlatform&, FakeContext& c) {
             c.hasControls = false;
             // These values would earn achievements if the manager read them, so the empty set
             // shows that it does not.
             c.controls.revolutions = 1000;
             c.controls.whistleFlag = 1;
             c.controls.minimumPressure = 0.0;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapper takes ownership; the raw pointer serves to arrange the platform and stays
        // valid as long as the wrapper lives.
        auto* platform = new FakePlatform;
        // The braces matter: with parentheses this line would declare a function.
        SteamWrapper steam{std::unique_ptr<GamePlatform>(platform)};
        FakeContext context;
        c.arrange(*platform, context);
        ASSERT_TRUE(steam.Initialize());
        // The stored statistics have to be in the wrapper before the manager runs, or the case of
        // 99 and 1 would see a single revolution.
        steam.Update(0.016);
        steam.Update(0.016);
        AchievementManager achievements;
        achievements.Initialize(&steam, &context);
        achievements.Update();
        std::set<int32_t> earned;
        for (int32_t i = 0; i < SteamWrapper::kAchievementCount; ++i) {
            if (steam.Achievement(i).earned) {
                earned.insert(i);
            }
        }
        EXPECT_EQ(earned, c.earned);
        if (!context.hasControls) {
            EXPECT_EQ(steam.Stat(0).localInt, 0);
            EXPECT_EQ(context.controls.revolutions, 1000) << "counters are left for the mode";
        }
    }
}

TEST(AchievementManager, CountersAreConsumedAndTheMaximumIsPushed) {
    auto* platform = new FakePlatform;
    platform->intStats["QorVnhRevolutionsStat"] = 99;
    platform->floatStats["QorVnhTotalWaterBoiledStat"] = 1.0f;
    platform->floatStats["QorVnhMaxSpeedStat"] = 600.0f;
    SteamWrapper steam{std::unique_ptr<GamePlatform>(platform)};
    ASSERT_TRUE(steam.Initialize());
    steam.Update(0.016);
    steam.Update(0.016);
    FakeContext context;
    AchievementManager achievements;
    achievements.Initialize(&steam, &context);

    // Each value crosses a mark only together with the platform's: 99 + 1 revolutions, 1 l + 0.5 l
    // of water. The speed replaces the stored 600 rpm because it is higher.
    context.controls.revolutions = 1;
    context.controls.waterBoiled = 0.5e-3; // m³
    context.controls.maximumSpeed = 700.0 * kRadPerSecondPerRpm;
    achievements.Update();
    // The counters are handed over and reset to zero, so a control that keeps counting adds only
    // what is new.
    EXPECT_EQ(context.controls.revolutions, 0);
    EXPECT_EQ(context.controls.waterBoiled, 0.0);
    achievements.Update(); // nothing new counted twice
    steam.Update(1.0);
    // Counting the same revolution in both manager updates would give 101 here.
    EXPECT_EQ(platform->intStats["QorVnhRevolutionsStat"], 100);
    EXPECT_NEAR(platform->floatStats["QorVnhTotalWaterBoiledStat"], 1.5f, 1e-5);
    // The speed is converted from rpm to rad/s and back and stored as a float, hence the
    // tolerance.
    EXPECT_NEAR(platform->floatStats["QorVnhMaxSpeedStat"], 700.0f, 1e-3);
    // Compares order and number as well: each achievement is reported once although the manager
    // ran twice, and the 1.5 l total earns all three water marks in one step.
    EXPECT_EQ(platform->achievementsSet,
              (std::vector<std::string>{"QorVnh100RevolutionsAchievement", "QorVnh25mlWaterBoiledAchievement",
                                        "QorVnh100mlWaterBoiledAchievement", "QorVnh1lWaterBoiledAchievement",
                                        "QorVnhReach650Rpm"}));
}

} // namespace
