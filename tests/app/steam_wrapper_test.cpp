// Game-platform wrapper: start-up retries, the statistics request, aggregation, pushing and storing, rejected
// stores, achievements held before the first load, and cloud files.
#include "app/steam_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/serializer.h"
#include "fake_platform.h"

namespace {

// Runs SteamWrapper against an in-memory platform whose fields decide how it answers and record
// what it was asked. Update drives the work: it retries start-up, requests the statistics, takes
// in replies, and pushes and stores values, so tests typically change the fake, call Update and
// compare both sides. A statistic's reported value combines what the platform delivered with a
// part the wrapper keeps locally. The wrapper addresses statistics and achievements by index, the
// platform by name.
constexpr double kFrame = 0.016; // s

class SteamWrapperTest : public ::testing::Test {
protected:
    // Initialises, requests the statistics and delivers them, as the first frames do.
    void Start() {
        ASSERT_TRUE(steam.Initialize());
        steam.Update(kFrame);
        // The request goes out in the first Update and its answer is taken in by the second, so
        // HasStats needs both.
        steam.Update(kFrame);
        ASSERT_TRUE(steam.HasStats());
    }
    const char* Name(int32_t achievement) { return steam.Achievement(achievement).apiName; }

    // Owned by steam through the unique_ptr below; the test keeps a plain pointer to steer it and
    // must not delete it. It has to be declared before steam, whose initialiser reads it.
    FakePlatform* platform = new FakePlatform;
    SteamWrapper steam{std::unique_ptr<GamePlatform>(platform)};
};

TEST_F(SteamWrapperTest, InitialisationAndStatisticsRequestAreRetried) {
    platform->running = false;
    steam.Update(kFrame);
    EXPECT_EQ(platform->initCalls, 1);
    // 5 s after the first attempt is too early; the next 5 s complete the 10 s interval.
    steam.Update(5.0);
    EXPECT_EQ(platform->initCalls, 1);
    steam.Update(5.0);
    EXPECT_EQ(platform->initCalls, 2) << "retried every 10 s";
    EXPECT_FALSE(steam.IsInitialized());

    platform->running = true;
    platform->loggedOn = false;
    // Initialisation succeeds here, but the statistics request is turned down for lack of a login.
    // The two 10 s updates that follow add up to the 20 s until it is tried again.
    steam.Update(10.0);
    EXPECT_TRUE(steam.IsInitialized());
    EXPECT_EQ(platform->statsRequests, 0) << "not logged on";
    steam.Update(10.0);
    EXPECT_EQ(platform->statsRequests, 0);
    platform->loggedOn = true;
    steam.Update(10.0);
    EXPECT_EQ(platform->statsRequests, 1) << "asked again after 20 s";
    steam.Update(kFrame);
    EXPECT_TRUE(steam.HasStats());
}

TEST_F(SteamWrapperTest, StatisticsAggregateLocalAndPlatformValues) {
    // Set before Start, because the values are read when the statistics are delivered.
    platform->intStats["QorVnhRevolutionsStat"] = 99;
    platform->floatStats["QorVnhTotalWaterBoiledStat"] = std::numeric_limits<float>::quiet_NaN();
    platform->floatStats["QorVnhMaxSpeedStat"] = 600.0f;
    Start();
    steam.AddStat(0, 1);
    steam.AddStat(1, 0.5f);
    steam.AddStat(1, std::numeric_limits<float>::infinity());
    steam.OfferStatMaximum(2, 700.0f);
    steam.OfferStatMaximum(2, std::numeric_limits<float>::quiet_NaN());
    // The integer is a sum, 99 + 1 = 100. The float sum starts from 0 and skips the infinite
    // addition, leaving 0.5. The maximum takes the larger of 600 and 700 and ignores the NaN
    // offer.
    EXPECT_EQ(steam.GetStatInt(0), 100);
    EXPECT_FLOAT_EQ(steam.GetStatFloat(1), 0.5f) << "a non-finite platform value reads as 0";
    EXPECT_FLOAT_EQ(steam.GetStatFloat(2), 700.0f);

    steam.Update(1.0);
    EXPECT_EQ(platform->intStats["QorVnhRevolutionsStat"], 100);
    EXPECT_FLOAT_EQ(platform->floatStats["QorVnhTotalWaterBoiledStat"], 0.5f);
    EXPECT_FLOAT_EQ(platform->floatStats["QorVnhMaxSpeedStat"], 700.0f);

    steam.OfferStatMaximum(2, 650.0f);
    EXPECT_FLOAT_EQ(steam.GetStatFloat(2), 700.0f) << "a maximum never goes down";
}

TEST_F(SteamWrapperTest, StatisticsThePlatformLacksAreNotPushed) {
    Start();
    steam.AddStat(0, 5);
    steam.Update(1.0);
    EXPECT_FALSE(steam.Stat(0).loaded);
    // Looked up with count because operator[] would insert the very entry that must not exist.
    EXPECT_EQ(platform->intStats.count("QorVnhRevolutionsStat"), 0u);
}

TEST_F(SteamWrapperTest, RejectedStoreReloadsAndClearsLocalValues) {
    platform->intStats["QorVnhRevolutionsStat"] = 10;
    platform->storeResult = GamePlatform::kResultInvalidParam;
    Start(); // pushes and stores; the rejection arrives with the next frame
    // Added after the rejected store but before the wrapper learns of the rejection, so these 5
    // are lost as well: the value falls from 10 + 5 = 15 to the reloaded 12 + 0.
    steam.AddStat(0, 5);
    EXPECT_EQ(steam.GetStatInt(0), 15);
    platform->intStats["QorVnhRevolutionsStat"] = 12; // the platform reverted to its own value
    steam.Update(kFrame);
    EXPECT_EQ(steam.Stat(0).localInt, 0);
    EXPECT_EQ(steam.GetStatInt(0), 12);
}

TEST_F(SteamWrapperTest, AcceptedStoreKeepsLocalValues) {
    platform->intStats["QorVnhRevolutionsStat"] = 10;
    Start();
    steam.AddStat(0, 5);
    steam.Update(kFrame);
    // The sum stays loaded 10 plus local 5. Reloading a pushed 15 while keeping the local 5 would
    // count them twice and give 20.
    EXPECT_EQ(steam.GetStatInt(0), 15);
}

TEST_F(SteamWrapperTest, EarnedAchievementsAreSetAndStoredAtOnce) {
    platform->achieved[Name(0)] = true;
    platform->achieved[Name(1)] = false;
    Start();
    // Start already stores once statistics arrive, so the checks below count from here.
    const int storesBefore = platform->storeCalls;
    steam.MarkAchievementEarned(0);
    steam.MarkAchievementEarned(1);
    steam.Update(kFrame);
    EXPECT_EQ(platform->achievementsSet, std::vector<std::string>{Name(1)}) << "one held at first load is left";
    EXPECT_FALSE(steam.Achievement(0).earned);
    EXPECT_EQ(platform->storeCalls, storesBefore + 1);
    steam.Update(kFrame);
    EXPECT_EQ(platform->achievementsSet.size(), 1u);
    EXPECT_EQ(platform->storeCalls, storesBefore + 1) << "the next periodic store is 60 s away";

    // Setting an achievement does not mark it as achieved on the platform; this confirmation does,
    // and one carrying another application's id is ignored.
    steam.OnAchievementStored(FakePlatform::kAppId, Name(1));
    EXPECT_TRUE(steam.Achievement(1).achievedOnPlatform);
    steam.OnAchievementStored(FakePlatform::kAppId + 1, Name(2));
    EXPECT_FALSE(steam.Achievement(2).achievedOnPlatform);
}

TEST_F(SteamWrapperTest, RefusedAchievementIsRetriedEveryFrame) {
    Start();
    platform->setAchievementAccepted = false;
    steam.MarkAchievementEarned(3);
    // A refusal leaves setOnPlatform false, which is what makes the next Update try again; after
    // acceptance the name has been recorded just once.
    steam.Update(kFrame);
    steam.Update(kFrame);
    EXPECT_FALSE(steam.Achievement(3).setOnPlatform);
    platform->setAchievementAccepted = true;
    steam.Update(kFrame);
    EXPECT_TRUE(steam.Achievement(3).setOnPlatform);
    EXPECT_EQ(platform->achievementsSet, std::vector<std::string>{Name(3)});
}

TEST_F(SteamWrapperTest, CloudFilesNeedARunningPlatform) {
    Serializer archive;
    archive.BeginWrite(3, 102);
    EXPECT_FALSE(steam.WriteCloudFile("vnh_program.dat", archive));
    EXPECT_FALSE(steam.ReadCloudFile("vnh_program.dat", archive));
    ASSERT_TRUE(steam.Initialize());
    EXPECT_TRUE(steam.WriteCloudFile("vnh_program.dat", archive));
    Serializer read;
    ASSERT_TRUE(steam.ReadCloudFile("vnh_program.dat", read));
    EXPECT_EQ(read.buffer, archive.buffer);
    // A file that exists but holds no bytes counts as a failed read, just like an absent one.
    platform->files["empty.dat"] = {};
    EXPECT_FALSE(steam.ReadCloudFile("empty.dat", read));
    EXPECT_FALSE(steam.ReadCloudFile("missing.dat", read));

    // No Update ran in this test, so the single store counted below comes from Shutdown. The fake
    // is still read afterwards, so Shutdown must not destroy it.
    steam.Shutdown();
    EXPECT_EQ(platform->storeCalls, 1) << "statistics are stored at exit";
    EXPECT_FALSE(steam.ReadCloudFile("vnh_program.dat", read));
}

} // namespace
