// Town, money and story tasks: each completes exactly on its condition (a table of just-short and just-reached
// states), the letter tasks look only at the newest letter of their id, and the tasks that open the cables, the
// price control and the tabs set those access states.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "campaign/campaign_progress.h"
#include "campaign/task_engine_access.h"
#include "campaign/tasks_town.h"
#include "task_test_support.h"

namespace campaign {
namespace {

using TownTaskTest = TaskTest;

// Brings all cables to one known state, so that the cable a case changes afterwards decides the
// outcome alone.
void SetAllCables(GeneratorDlcSimulation& sim, bool connected, double health) {
    for (Cable& cable : sim.cables) {
        cable.connected = connected;
        cable.health = health;
    }
}

TEST_F(TownTaskTest, TasksCompleteExactlyWhenTheirConditionIsReached) {
    struct ConditionCase {
        int32_t type;
        std::function<void(TaskTest&, bool)> set; // false: just short, true: reached
    };
    // The false and true states lie close together on either side of each limit. In the premium
    // rows the field counts in units of 0.1 $/kWh, so 0.0005 there is the 0.00005 $/kWh named
    // below.
    const ConditionCase cases[] = {
        {3,
         [](TaskTest& t, bool on) {
             SetAllCables(*t.sim, true, 1.0);
             t.sim->cables[5].connected = on;
         }},
        {4,
         [](TaskTest& t, bool on) {
             SetAllCables(*t.sim, true, 1.0);
             // Exactly 0.5 is enough for a connected cable.
             t.sim->cables[2].health = on ? 0.5 : 0.49;
             t.sim->cables[3].connected = false; // an empty position does not count
             t.sim->cables[3].health = 0.0;
         }},
        {12,
         [](TaskTest& t, bool on) {
             t.sim->averageCostPerJoule = 1e-7;
             // The price has to reach 99.9 percent of the average cost: 0.9991 of it passes and
             // 0.9989 does not.
             t.sim->city.state.appliedPrice = on ? 0.9991e-7 : 0.9989e-7;
         }},
        {13, [](TaskTest& t, bool on) { t.sim->city.state.balance = on ? 0.0 : -0.01; }},
        {14,
         [](TaskTest& t, bool on) {
             t.sim->city.state.population = 149.5; // rounds to 150
             // An exact zero is not enough here, unlike for type 13, which accepts a balance of
             // 0.0.
             t.sim->city.state.balance = on ? 0.01 : 0.0;
         }},
        {15,
         [](TaskTest& t, bool on) {
             // The population is rounded before it is compared: 799.5 becomes 800 and passes,
             // 799.49 becomes 799 and does not.
             t.sim->city.state.population = on ? 799.5 : 799.49;
             t.sim->city.state.balance = 1.0;
         }},
        {16,
         [](TaskTest& t, bool on) {
             t.sim->city.state.population = on ? 3000.0 : 2999.0;
             t.sim->city.state.balance = 1.0;
         }},
        {17,
         [](TaskTest& t, bool on) {
             t.sim->city.state.population = on ? 7000.0 : 6999.0;
             t.sim->city.state.balance = 1.0;
         }},
        {38,
         [](TaskTest& t, bool on) {
             t.sim->city.state.population = on ? 9000.0 : 8999.0;
             t.sim->city.state.balance = 1.0;
         }},
        {34,
         [](TaskTest& t, bool on) {
             t.sim->city.state.population = 1000.0;
             // With 1000 residents the limit is 750, or 75 percent, and the active population has
             // to fall below it; 750 itself does not count.
             t.sim->city.state.activePopulation = on ? 749.0 : 750.0;
         }},
        // Premiums: 0.00005 $/kWh counts as cleared, 0.04995 $/kWh as raised.
        {35, [](TaskTest& t, bool on) { t.sim->channel.CurrentInput().pricePremium = on ? 0.00049 : 0.00051; }},
        {36, [](TaskTest& t, bool on) { t.sim->channel.CurrentInput().pricePremium = on ? 0.4996 : 0.4994; }},
        {40, [](TaskTest& t, bool on) { t.sim->trainingActive = on ? 0 : 1; }},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.type);
        // The short state is set before Start, so a task that reads its condition on starting sees
        // it unmet as well.
        c.set(*this, false);
        std::unique_ptr<Task> task = Start(c.type);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done);
        c.set(*this, true);
        Step(*task, 1.0);
        EXPECT_TRUE(task->done);
        EXPECT_FALSE(task->failed);
    }
}

TEST_F(TownTaskTest, BuildingTaskCountsFromTheDevelopedPlotsAtItsStart) {
    auto task = StartAs<BuildBuildingTask>(33);
    const auto atStart = static_cast<int32_t>(sim->city.state.developed.size());
    // The task remembers how many plots were developed when it began and asks for growth, so
    // buildings that already stand earn nothing.
    EXPECT_EQ(task->countAtStart, atStart);
    Step(*task, 1.0);
    EXPECT_FALSE(task->done);
    // Adds to the developed list alone and leaves the plot's kind as it is, which shows that the
    // task goes by the length of this list.
    sim->city.state.developed.push_back(PackCoordinate(5, 5));
    Step(*task, 1.0);
    EXPECT_TRUE(task->done);
}

TEST_F(TownTaskTest, LetterTasksLookOnlyAtTheNewestLetterOfTheirIdAndNeedItReadAndAnswered) {
    struct LetterCase {
        int32_t type;
        int32_t letterId;
    };
    // Both rows share one progress, so the first row's letters are still there in the second. The
    // ids differ, which is why the second can still begin with no letter of its own.
    for (const LetterCase& c : {LetterCase{1, 3584}, LetterCase{37, 1045}}) {
        SCOPED_TRACE(c.type);
        CampaignProgress& progress = *sim->progress;
        std::unique_ptr<Task> task = Start(c.type);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done) << "no letter yet";

        // Read and answered, so this letter would complete the task if any letter of the id were
        // accepted.
        Letter old = Letter::Pack(c.letterId, 0, 2, 0, 0, 0);
        old.SetRead(true);
        old.SetAwaiting(false);
        progress.PushLetter(old);
        Letter newest = Letter::Pack(c.letterId, 0, 2, 0, 0, 1);
        // The sequence number is the handle to the stored letter; the later flag changes go
        // through GetLetter with it, not through the local variable.
        const uint16_t sequence = progress.PushLetter(newest);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done) << "an older letter that was read does not count";

        // The two flags are tried one at a time and then together, so a task that checks only one
        // of them fails at one of the next steps.
        progress.GetLetter(sequence)->SetAwaiting(false);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done) << "answered but unread";
        progress.GetLetter(sequence)->SetAwaiting(true);
        progress.GetLetter(sequence)->SetRead(true);
        Step(*task, 1.0);
        EXPECT_FALSE(task->done) << "read but still awaiting an answer";
        progress.GetLetter(sequence)->SetAwaiting(false);
        Step(*task, 1.0);
        EXPECT_TRUE(task->done);
    }
}

TEST_F(TownTaskTest, FundingTaskNeedsTheNewestFundingLetterClaimed) {
    std::unique_ptr<Task> task = Start(2);
    Letter claimed = Letter::Pack(512, 0, 2, 150, 0, 0);
    // Claimed before it is pushed. It is the older of the two letters, so its claim must not
    // complete the task.
    claimed.SetClaimed(true);
    sim->progress->PushLetter(claimed);
    // The same letter again but unclaimed; being the newest, it alone decides.
    const uint16_t sequence = sim->progress->PushLetter(Letter::Pack(512, 0, 2, 150, 0, 0));
    Step(*task, 1.0);
    EXPECT_FALSE(task->done);
    sim->progress->GetLetter(sequence)->SetClaimed(true);
    Step(*task, 1.0);
    EXPECT_TRUE(task->done);
}

TEST_F(TownTaskTest, StartAndFinishEffectsOnTheCampaignControlsAndTabs) {
    EXPECT_EQ(sim->cableAccess, kAccessLocked);
    Start(3);
    EXPECT_EQ(sim->cableAccess, kAccessFree);
    // Locked again so that type 4 has to free the cables itself and not profit from what type 3
    // did.
    sim->cableAccess = kAccessLocked;
    Start(4);
    EXPECT_EQ(sim->cableAccess, kAccessFree);

    EXPECT_EQ(sim->gearAccess, kAccessLocked);
    std::unique_ptr<Task> gears = Start(10);
    EXPECT_EQ(sim->gearAccess, kAccessFree);

    for (int32_t type : {12, 36}) {
        SCOPED_TRACE(type);
        // Both types must highlight the price control from a locked state, so the second pass
        // cannot rely on the first having freed it.
        sim->priceAccess = kAccessLocked;
        std::unique_ptr<Task> task = Start(type);
        EXPECT_EQ(sim->priceAccess, kAccessHighlighted);
        // Called directly, so the effect of finishing is tested without bringing the price or the
        // premium to its goal.
        task->OnFinished();
        EXPECT_EQ(sim->priceAccess, kAccessFree);
    }

    sim->mailboxVisited = 0;
    Start(1);
    EXPECT_TRUE(sim->mailboxAttention);
    sim->mailboxVisited = 1;
    // The flag is still raised from the start above, so this start has to clear it, not merely
    // leave it alone.
    Start(1);
    EXPECT_FALSE(sim->mailboxAttention);
}

} // namespace
} // namespace campaign
