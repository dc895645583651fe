// The mayor's script over simulated days: the training offer and its deadline, the debt letters and their
// follow-up, the wake-up call around scheduled outages, the READY question for the attack, and the story's
// continuation after the training.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/random_generator.h"
#include "campaign/campaign_math.h"
#include "campaign/npc_mayor.h"
#include "campaign/tasks_events.h"
#include "story_rig.h"

namespace campaign::wvdlc {
namespace {

constexpr auto kMayor = GeneratorDlcSimulation::kOberic;
constexpr auto kAssistant = GeneratorDlcSimulation::kMrPellow;
constexpr double kDay = StoryRig::kDay;

TEST(ObericTest, TrainingOfferFollowsDifficultyAnswerAndDeadline) {
    constexpr int32_t kNoAnswer = -1;
    struct Case {
        const char* name;
        int32_t difficulty;
        int32_t answer; // given 600 s after delivery
        bool offered;
        bool training;
    };
    const Case cases[] = {
        {"EASY, unanswered", 0, kNoAnswer, true, true},
        {"NORMAL, ACCEPT", 1, 0, true, true},
        {"EASY, REJECT", 0, 1, true, false},
        {"HARD", 2, kNoAnswer, false, false},
        {"EXPERT", 3, kNoAnswer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryRig story;
        story.Sim().difficulty = c.difficulty;
        story.SetClock(2, 10.0);
        story.Sim().BroadcastMissionCompleted(2); // the repairs are done
        story.Advance(900.0);
        EXPECT_EQ(story.Sim().storyFlagC, 1);
        ASSERT_EQ(story.Letters(528), c.offered ? 1 : 0);
        if (!c.offered) {
            EXPECT_EQ(story.Sim().assistanceFlag, 0);
            EXPECT_TRUE(story.SentOrPending(kAssistant, 1045)) << "the keys at once";
            continue;
        }
        EXPECT_EQ(story.Newest(528)->ResponseType(), 1);
        story.Advance(600.0);
        if (c.answer != kNoAnswer) {
            story.Answer(528, c.answer);
        }
        // Unanswered, the offer stays open for 18,000 game s after its delivery, then counts as accepted.
        story.Advance(18000.0 - 600.0);
        EXPECT_EQ(story.Newest(528)->IsAwaiting(), c.answer == kNoAnswer);
        EXPECT_EQ(story.Missions(16), c.answer == kNoAnswer ? 0 : (c.training ? 1 : 0));
        story.Advance(2 * StoryRig::kTick);
        EXPECT_FALSE(story.Newest(528)->IsAwaiting()) << "no answer is possible any more";
        EXPECT_EQ(story.Missions(16), c.training ? 1 : 0);
        EXPECT_EQ(story.Sim().trainingActive, c.training ? 1 : 0);
        EXPECT_EQ(story.Sim().assistanceFlag, c.training ? 1 : 0);
        EXPECT_TRUE(story.SentOrPending(kAssistant, c.training ? 1024 : 1045));
        story.Answer(528, 1);
        EXPECT_EQ(story.Newest(528)->Answer(), c.answer == kNoAnswer ? 0 : c.answer) << "a late answer is ignored";
    }
}

TEST(ObericTest, ServiceMissionEndsWithDebtLetterOrReward) {
    struct Case {
        double balance; // $
        int32_t letter;
        double reward; // $, as the letter carries it
        int32_t nextMission;
        bool followUp;
    };
    const Case cases[] = {
        {-5000.0, 515, 4900.0, 14, true},
        {-150.0, 516, 1500.0, 11, false},
        {-200.0, 516, 1500.0, 11, false},
        {-1234.0, 515, 1100.0, 14, true}, // 1134 $ carried in whole hundreds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        StoryRig story;
        story.SetClock(4, 21.5);
        story.Town().balance = c.balance;
        story.Town().moodSuspended = true;
        story.Sim().BroadcastMissionCompleted(10);
        story.Advance(3600.0);
        EXPECT_EQ(story.Letters(515) + story.Letters(516), 0) << "the mayor sleeps after 21:00";
        story.SetClock(5, 8.0);
        story.Advance(1500.0);
        ASSERT_EQ(story.Letters(c.letter), 1);
        EXPECT_EQ(story.Letters(c.letter == 515 ? 516 : 515), 0);
        EXPECT_DOUBLE_EQ(story.Newest(c.letter)->RewardDollars(), c.reward);
        EXPECT_EQ(story.Missions(c.nextMission), 1);
        EXPECT_FALSE(story.Town().moodSuspended);
        EXPECT_EQ(story.Queued(kMayor, Oberic::kDebtFollowUp) != nullptr, c.followUp);
    }
}

// The follow-up sends the relief letter 517 while the earlier ones are claimed and the debt stays; it stops at
// three of them however long the debt lasts.
TEST(ObericTest, DebtFollowUpSendsAtMostThreeReliefLetters) {
    StoryRig story;
    story.SetClock(4, 10.0);
    story.Town().balance = -5000.0;
    story.Sim().BroadcastMissionCompleted(10);
    for (int day = 0; day < 12; ++day) {
        story.Advance(kDay);
        for (int32_t id : {515, 517}) {
            Letter* letter = story.Newest(id);
            if (letter != nullptr && !letter->IsClaimed()) {
                story.Progress().ClaimLetterReward(static_cast<uint16_t>(letter->Sequence()));
            }
        }
        story.Town().balance = -5000.0; // spent again
    }
    EXPECT_EQ(story.Letters(515), 1);
    EXPECT_EQ(story.Letters(517), 3);
    EXPECT_DOUBLE_EQ(story.Newest(517)->RewardDollars(), 4900.0);
    ASSERT_NE(story.Queued(kMayor, Oberic::kDebtFollowUp), nullptr) << "the watch goes on";

    // Paid off: the follow-up ends.
    story.Town().balance = 0.0;
    story.Advance(3.0 * kDay);
    EXPECT_EQ(story.Queued(kMayor, Oberic::kDebtFollowUp), nullptr);
}

TEST(ObericTest, WakeUpCallIsSkippedInAnOutageOnlyAtTheEasyLevels) {
    struct Case {
        int32_t difficulty;
        bool outage;
        bool forcedSummer;
        bool booked;
    };
    const Case cases[] = {
        {0, true, false, false}, {1, true, false, false}, {2, true, false, true},
        {3, true, false, true},  {0, false, false, true}, {3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "difficulty " << c.difficulty << (c.outage ? ", outage" : "")
                                          << (c.forcedSummer ? ", heat wave" : ""));
        StoryRig story;
        story.Sim().difficulty = c.difficulty;
        story.Town().forcedSummer = c.forcedSummer;
        story.SetClock(6, 14.0);
        const double call = 7 * kDay + 5 * 3600.0; // tomorrow 05:00
        if (c.outage) {
            story.Sim().outagePlanned = 1;
            story.Sim().outageStart = call - 7200.0;
        }
        Oberic& mayor = story.Person<Oberic>(kMayor);
        mayor.events.clear();
        mayor.PushEvent(Oberic::kWakeUpCall, 0.0);
        RandomGenerator expected = story.Sim().city.layoutRandom;
        mayor.Tick(StoryRig::kTick);

        EXPECT_EQ(story.Missions(1026), c.booked ? 1 : 0);
        EXPECT_EQ(mayor.HasSentOrPending(531), c.booked);
        EXPECT_EQ(story.Sim().notifications.size(), c.booked ? 1u : 0u);
        if (c.booked) {
            const auto* task = static_cast<const WakeUpObericTask*>(story.NewestMission(1026)->tasks.at(0));
            EXPECT_DOUBLE_EQ(task->windowStart, call - 1800.0);
            EXPECT_DOUBLE_EQ(task->windowLength, 3600.0);
            EXPECT_DOUBLE_EQ(task->required, 300.0);
            EXPECT_EQ(story.Sim().notifications[0].text, "Wake up Oberic at 5 AM!");
            EXPECT_DOUBLE_EQ(story.Sim().notifications[0].due, call - 3600.0);
        }
        // The next call in 7 to 9 days, drawn from the generator the other scripts use.
        const NpcEvent* next = story.Queued(kMayor, Oberic::kWakeUpCall);
        ASSERT_NE(next, nullptr);
        EXPECT_DOUBLE_EQ(next->delay, 691200.0 + kDay * UniformReal(&expected, -1.0, 1.0));
    }
}

// During the heat wave, after three tests of The Device: the READY question is asked at 8,800 residents (544 the
// first time, 546 after a failed attack) and withdrawn again when the town shrinks below that.
TEST(ObericTest, ReadyQuestionFollowsPopulationAndFailedAttacks) {
    struct Case {
        int32_t attackAttempts;
        double laterPopulation;
        int32_t question;
        bool withdrawn;
    };
    const Case cases[] = {
        {0, 8800.0, 544, false},
        {0, 8799.0, 544, true},
        {1, 9500.0, 546, false},
        {2, 100.0, 546, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.attackAttempts << " failed, then " << c.laterPopulation);
        StoryRig story;
        story.SetClock(30, 9.0);
        story.Town().forcedSummer = true;
        story.Town().population = 8800.0;
        Oberic& mayor = story.Person<Oberic>(kMayor);
        mayor.deviceSuccesses = 3;
        mayor.attackAttempts = c.attackAttempts;
        // The heat-wave letter, three days old.
        story.Progress().PushLetter(Letter::Pack(540, 0, 2, 0, 27, 0));
        mayor.events.clear();
        mayor.PushEvent(Oberic::kAttackCheck, 0.0);

        story.Advance(3600.0 + StoryRig::kTick);
        Letter* question = story.Newest(c.question);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->ResponseType(), 4);
        EXPECT_TRUE(question->IsAwaiting());
        EXPECT_EQ(story.Letters(c.question == 544 ? 546 : 544), 0);

        story.Town().population = c.laterPopulation;
        story.Advance(4 * 3600.0);
        EXPECT_EQ(story.Newest(c.question)->IsAwaiting(), !c.withdrawn);
        EXPECT_EQ(mayor.HasSentOrPending(553), c.withdrawn);
        EXPECT_EQ(story.Queued(kMayor, Oberic::kDeviceTest) != nullptr, c.withdrawn) << "another test in 2 days";
        EXPECT_EQ(story.Letters(c.question), 1) << "asked once while open";

        story.Answer(c.question, 0);
        story.Advance(StoryRig::kTick);
        EXPECT_EQ(story.Missions(1032), c.withdrawn ? 0 : 1);
    }
}

// After the training the mayor's letter asks for the day of steady service: its delivery starts the service
// mission, once, whichever way the power came back.
TEST(ObericTest, ServiceMissionFollowsTheEndOfTraining) {
    struct Case {
        const char* name;
        bool serviceAlreadyStarted;
    };
    const Case cases[] = {{"power back during training", false}, {"power back before the offer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryRig story;
        story.SetClock(3, 9.0);
        if (c.serviceAlreadyStarted) {
            story.Person(kMayor).SendLetterNow(529, 1000, 0);
            story.Advance(2 * StoryRig::kTick);
            ASSERT_EQ(story.Missions(10), 1);
        }
        story.Sim().trainingActive = 1;
        story.Person(kMayor).SendLetterNow(556, 1000, 0);
        story.Advance(2 * StoryRig::kTick);
        EXPECT_EQ(story.Missions(10), c.serviceAlreadyStarted ? 1 : 0) << "not while the training runs";

        story.Sim().trainingActive = 0;
        story.Sim().BroadcastMissionCompleted(16);
        story.Advance(3600.0 + 2 * StoryRig::kTick);
        ASSERT_EQ(story.Letters(557), 1);
        EXPECT_EQ(story.Missions(10), 1);
    }
}

} // namespace
} // namespace campaign::wvdlc
