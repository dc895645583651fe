// The short scripts over simulated days: the welcome letter's difficulty choice, the weather office's warnings
// and their gaps, the parts dealer's stock stages, and the antagonist's attacks on the sky.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "campaign/npc_antagonist.h"
#include "campaign/npc_script_support.h"
#include "campaign/npc_short_scripts.h"
#include "campaign/parts_model.h"
#include "campaign/tasks_events.h"
#include "story_rig.h"

namespace campaign::wvdlc {
namespace {

constexpr double kDay = StoryRig::kDay;

TEST(QorTest, WelcomeAnswerChoosesTheDifficultyOnce) {
    const int32_t answers[] = {0, 1, 2, 3};
    for (int32_t answer : answers) {
        SCOPED_TRACE(answer);
        StoryRig story;
        // Half an hour plus one tick: by then the letter must lie in the Mailbox, still
        // unanswered.
        story.Advance(1800.0 + StoryRig::kTick);
        ASSERT_EQ(story.Letters(Qor::kWelcomeLetter), 1);
        EXPECT_EQ(story.Newest(Qor::kWelcomeLetter)->ResponseType(), 3);
        EXPECT_EQ(story.Missions(15), 1) << "read the welcome letter";
        EXPECT_EQ(story.Sim().difficulty, GeneratorDlcSimulation::kDifficultyUnchosen);

        story.Answer(Qor::kWelcomeLetter, answer);
        story.Advance(StoryRig::kTick);
        // Buttons count down from the hardest: answer 0 gives difficulty 3 (EXPERT), answer 3
        // gives 0 (EASY).
        EXPECT_EQ(story.Sim().difficulty, 3 - answer) << "the first button is EXPERT, the last EASY";
        // 3 - answer never equals answer for a whole number, so the second click asks for a
        // different difficulty each time. After answer 1 the difficulty is 2; a second answer of 2
        // would turn it into 1 if it were accepted.
        story.Answer(Qor::kWelcomeLetter, 3 - answer);
        story.Advance(StoryRig::kTick);
        EXPECT_EQ(story.Sim().difficulty, 3 - answer) << "a second answer is impossible";
    }
}

// Every day point of the forecast at one temperature (K).
void SetWeather(StoryRig& story, double kelvin) {
    for (DayWeather& day : story.Town().days) {
        for (WeatherPoint& point : day.temperaturePoints) {
            point.value = kelvin;
        }
    }
}

TEST(WeatherOfficeTest, WarningsKeepTheirGaps) {
    struct Case {
        double kelvin;
        bool heatWave;
        int32_t letter; // 0: none
        int32_t inFifteenDays;
    };
    // The first warning comes at the start, so 15 days hold three with a 7-day gap (days 0, 7, 14)
    // and four with a 4-day gap (days 0, 4, 8, 12). A heat wave silences the 305 K warning but not
    // the one at 314 K.
    const Case cases[] = {
        {314.0, false, 3075, 3},                          // once every 7 days
        {314.0, true, 3075, 3},  {305.0, false, 3074, 4}, // every 4 days
        {305.0, true, 0, 0},     {240.0, false, 3073, 4}, {290.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kelvin << " K" << (c.heatWave ? ", heat wave" : ""));
        StoryRig story;
        // Without power the watches send nothing, and the cases that expect silence would pass for
        // the wrong reason.
        story.Sim().powered = 1;
        story.Town().forcedSummer = c.heatWave;
        SetWeather(story, c.kelvin);
        story.Advance(15 * kDay);
        int32_t warnings = 0;
        // Adds up the whole range of warnings, so a letter of the wrong kind, or one sent beside
        // the right one, also spoils the count.
        for (int32_t id = 3073; id <= 3077; ++id) {
            warnings += story.Letters(id);
        }
        EXPECT_EQ(warnings, c.inFifteenDays);
        if (c.letter != 0) {
            EXPECT_EQ(story.Letters(c.letter), c.inFifteenDays);
            EXPECT_EQ(story.Newest(c.letter)->Mood(), Letter::kImpersonalMood);
        }
    }
}

TEST(WeatherOfficeTest, WatchesWaitForTheFirstPower) {
    StoryRig story;
    SetWeather(story, 314.0);
    story.Advance(3 * kDay);
    EXPECT_EQ(story.Letters(3075), 0);
    // The same heat has lasted three days, yet only one letter follows: the days without power are
    // not made up for.
    story.Sim().powered = 1;
    story.Advance(kDay);
    EXPECT_EQ(story.Letters(3075), 1);
}

// The dealer's stages open one a day at the earliest, each once its residents live in the town.
TEST(OilyOswinTest, StockStagesFollowTheTownsGrowth) {
    struct Case {
        double population;
        int32_t stages;
    };
    // Ten days leave room for all six stages at one a day, so the population alone decides how
    // many open. 1499 residents still give two stages, the same as 750.
    const Case cases[] = {{249.0, 0}, {300.0, 1}, {750.0, 2}, {1499.0, 2}, {4000.0, 4}, {7000.0, 6}};
    constexpr int32_t kFirstLetter = 2560;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.population);
        StoryRig story;
        story.Town().population = c.population;
        // Both dealer tests announce mission 12 before any day passes, and the stage letters are
        // expected only after it.
        story.Sim().BroadcastMissionStarted(12);
        story.Advance(10 * kDay);
        for (int32_t stage = 0; stage < 6; ++stage) {
            EXPECT_EQ(story.Letters(kFirstLetter + stage), stage < c.stages ? 1 : 0) << "stage " << stage;
        }
        const PartState& burner = story.Sim().parts->parts[2];
        const PartState& seal = story.Sim().parts->parts[6];
        // The seal goes to level 1 at the first stage, 2 at the second and 3 at the fourth; the
        // burner follows later, at stages two, four and five. With 4000 residents four stages are
        // open, so the seal stands at 3 and the burner at 2.
        EXPECT_EQ(seal.availableLevel, c.stages >= 4 ? 3 : c.stages >= 2 ? 2 : c.stages);
        EXPECT_EQ(burner.availableLevel, c.stages >= 5 ? 3 : c.stages >= 4 ? 2 : c.stages >= 2 ? 1 : 0);
    }
}

TEST(OilyOswinTest, WaitingStageOpensWhenTheTownGrowsWhileTheDealerIsUp) {
    StoryRig story;
    story.Town().population = 300.0;
    story.Sim().BroadcastMissionStarted(12);
    story.Advance(4 * kDay);
    ASSERT_EQ(story.Letters(2560), 1);
    EXPECT_EQ(story.Letters(2561), 0);
    story.SetClock(5, 23.0); // the dealer sleeps from 22:00
    story.Town().population = 750.0;
    // From 23:00 this reaches 02:00, when the dealer is asleep; the seven hours below lead to
    // 09:00, past his waking. The stage is thus held back overnight, not lost.
    story.Advance(3 * 3600.0);
    EXPECT_EQ(story.Letters(2561), 0);
    story.Advance(7 * 3600.0);
    EXPECT_EQ(story.Letters(2561), 1) << "from 08:00";
}

// The antagonist attacks every 3 days with a chance by town level, unless he is beaten or the attack mission
// runs; that mission's start gets his answer a full day later.
TEST(FeodorTest, SkyAttacksByLevelDefeatAndTheAttackMission) {
    struct Case {
        const char* name;
        uint64_t radius;
        bool defeated;
        bool attackMission;
        int32_t deviceEvents; // over 9 days
    };
    // Nine days hold three attack times, and at level 4 each must bring an attack. The single
    // event of the last case is his answer to the mission, so the regular attacks have to stay
    // away while it runs.
    const Case cases[] = {
        {"level 0", 0, false, false, 0},
        {"level 4", 4, false, false, 3},
        {"level 4, defeated", 4, true, false, 0},
        {"level 4, attack mission", 4, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryRig story;
        for (uint64_t r = 1; r <= c.radius; ++r) {
            story.Sim().city.SetGridRadius(r); // the border opens step by step; radius 2 brings the compound
        }
        Feodor& feodor = story.Person<Feodor>(GeneratorDlcSimulation::kFeodor);
        feodor.defeated = c.defeated;
        double missionStart = 0.0;
        if (c.attackMission) {
            story.Sim().powered = 1; // the attack holds
            story.Advance(StoryRig::kTick);
            missionStart = story.Clock();
            auto attack = std::make_unique<KeepTheAttackPoweredTask>();
            attack->start = missionStart;
            // Longer than the nine days watched, so the mission is still running at the end and no
            // regular attack can slip in after it.
            attack->duration = 30 * kDay;
            AddStoryMission(story.Sim(), 1032, std::move(attack));
        }
        story.Advance(9 * kDay);
        int32_t deviceEvents = 0;
        for (const SpecialEventSlot& slot : story.Town().events.slots) {
            // The town's slots are shared with other kinds of event, which must not enter the
            // count.
            if (slot.kind != kEventDevice) {
                continue;
            }
            ++deviceEvents;
            if (c.attackMission) {
                // Scripts act only at ticks, so the start may lie up to one tick off the exact
                // day.
                EXPECT_NEAR(slot.start, missionStart + kDay, StoryRig::kTick) << "a full day after the start";
                EXPECT_DOUBLE_EQ(slot.duration, kDay);
            } else {
                EXPECT_DOUBLE_EQ(std::fmod(slot.start, kDay), 0.0) << "at midnight";
                // That is 39600 s, so an attack from midnight lasts until 11:00. The answer to the
                // mission lasts a full day instead.
                EXPECT_DOUBLE_EQ(slot.duration, 43200.0 - 3600.0);
                EXPECT_DOUBLE_EQ(slot.scale, 0.8);
            }
        }
        // The loop checks nothing when there are no slots; this count is what catches a missing
        // attack.
        EXPECT_EQ(deviceEvents, c.deviceEvents);
    }
}

} // namespace
} // namespace campaign::wvdlc
