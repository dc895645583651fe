// The events organiser's script over simulated days: booking the concert around scheduled outages and town
// levels, and the New Year's celebration on the last day of every year.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "campaign/npc_organiser.h"
#include "campaign/tasks_events.h"
#include "story_rig.h"

namespace campaign::wvdlc {
namespace {

constexpr auto kOrganiser = GeneratorDlcSimulation::kTobiah;
constexpr double kDay = StoryRig::kDay;

int32_t EventsOfKind(StoryRig& story, int32_t kind) {
    int32_t n = 0;
    for (const SpecialEventSlot& slot : story.Town().events.slots) {
        n += slot.kind == kind ? 1 : 0;
    }
    return n;
}

// The concert is booked for tomorrow 22:00; an outage over it retries every hour until the day moves on, and a
// town at level 0 never gets one while the timer keeps running.
TEST(TobiahTest, ConcertWaitsForOutagesAndTownLevel) {
    struct Case {
        const char* name;
        uint64_t radius;
        bool outage;
        double bookedAfterHours; // < 0: never within the run
    };
    const Case cases[] = {
        {"level 1", 1, false, 0.0},
        {"outage over tomorrow 22:00", 1, true, 16.0}, // the next day's concert lies past the window
        {"level 0", 0, false, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryRig story;
        story.SetClock(3, 8.0);
        story.Sim().city.SetGridRadius(c.radius);
        story.Town().population = 5000.0;
        if (c.outage) {
            story.Sim().outagePlanned = 1;
            story.Sim().outageStart = 4 * kDay; // tomorrow 00:00 for 32 hours
        }
        Tobiah& tobiah = story.Person<Tobiah>(kOrganiser);
        tobiah.events.clear();
        tobiah.PushEvent(Tobiah::kConcert, 0.0);

        const int hours = c.bookedAfterHours < 0.0 ? 30 * 24 : static_cast<int>(c.bookedAfterHours) + 1;
        for (int hour = 0; hour < hours; ++hour) {
            story.Advance(3600.0);
            const bool due = c.bookedAfterHours >= 0.0 && hour >= c.bookedAfterHours;
            ASSERT_EQ(story.Missions(1025), due ? 1 : 0) << "hour " << hour;
            const NpcEvent* next = story.Queued(kOrganiser, Tobiah::kConcert);
            ASSERT_NE(next, nullptr) << "the timer keeps running";
            if (!due && c.outage) {
                EXPECT_LE(next->delay, 3600.0) << "retried within the hour";
            }
        }
        if (c.bookedAfterHours < 0.0) {
            EXPECT_EQ(EventsOfKind(story, kEventConcert), 0);
            EXPECT_EQ(story.Letters(1538), 0);
            continue;
        }
        const auto* task = static_cast<const KeepConcertPoweredTask*>(story.NewestMission(1025)->tasks.at(0));
        const double bookedDay = std::floor((story.Clock() - 3600.0) / kDay);
        EXPECT_DOUBLE_EQ(task->start, (bookedDay + 1) * kDay + 22 * 3600.0);
        EXPECT_DOUBLE_EQ(task->duration, 36000.0);
        ASSERT_EQ(EventsOfKind(story, kEventConcert), 1);
        for (const SpecialEventSlot& slot : story.Town().events.slots) {
            if (slot.kind == kEventConcert) {
                EXPECT_DOUBLE_EQ(slot.start, task->start);
                EXPECT_DOUBLE_EQ(slot.duration, 36000.0);
                EXPECT_DOUBLE_EQ(slot.scale, (0.05 + 0.95 * 0.5) * 0.5) << "half way to 10,000 residents, level 1";
            }
        }
        EXPECT_EQ(story.Letters(1538), 1);
        ASSERT_EQ(story.Sim().notifications.size(), 1u);
        EXPECT_EQ(story.Sim().notifications[0].text, "Concert starts in 1 hour!");
        EXPECT_DOUBLE_EQ(story.Sim().notifications[0].due, task->start - 3600.0);
        const NpcEvent* next = story.Queued(kOrganiser, Tobiah::kConcert);
        EXPECT_GE(next->delay, 6 * kDay - 3600.0);
        EXPECT_LT(next->delay, 8 * kDay);
    }
}

// From the start of the campaign the New Year's Eve watch books the celebration on day 19 of every 20-day year,
// with the whistle signal around the following midnight, and sleeps in between.
TEST(TobiahTest, NewYearIsCelebratedOnTheLastDayOfEveryYear) {
    StoryRig story;
    struct Year {
        int32_t lastDay;
        int32_t celebrations; // after that day
    };
    const Year years[] = {{19, 1}, {39, 2}};
    for (const Year& year : years) {
        SCOPED_TRACE(year.lastDay);
        story.Advance(year.lastDay * kDay - story.Clock());
        EXPECT_EQ(story.Missions(1029), year.celebrations - 1) << "nothing before the last day";
        story.Advance(kDay);
        ASSERT_EQ(story.Missions(1029), year.celebrations);
        const Mission& mission = *story.NewestMission(1029);
        ASSERT_EQ(mission.tasks.size(), 2u);
        const auto* keep = static_cast<const KeepNewYearsPoweredTask*>(mission.tasks[0]);
        const auto* signal = static_cast<const SignalNewYearsFireworksTask*>(mission.tasks[1]);
        EXPECT_DOUBLE_EQ(keep->start, year.lastDay * kDay + 18 * 3600.0);
        EXPECT_DOUBLE_EQ(keep->duration, 57600.0);
        EXPECT_DOUBLE_EQ(signal->windowStart, (year.lastDay + 1) * kDay - 1800.0);
        EXPECT_DOUBLE_EQ(signal->windowLength, 3600.0);
        EXPECT_EQ(story.Letters(1541), year.celebrations);
    }
}

// Once the welcome tip is out the residents speak up about strong opinions on prices and service: praise at any
// level, complaints never at EASY.
TEST(TobiahTest, ResidentsPraiseAndComplainButNeverComplainAtEasy) {
    struct Case {
        int32_t difficulty;
        double priceMood;
        double powerMood;
        int32_t letter;
        bool sent;
    };
    const Case cases[] = {
        {0, -1.0, 0.5, 1548, false}, {1, -1.0, 0.5, 1548, true}, {0, 1.0, 0.5, 1547, true},
        {0, 0.0, -1.0, 1550, false}, {3, 0.0, -1.0, 1550, true}, {0, 0.0, 1.0, 1549, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "difficulty " << c.difficulty << ", letter " << c.letter);
        StoryRig story;
        story.Sim().difficulty = c.difficulty;
        story.Sim().powered = 1;
        story.Town().mood.priceMood = c.priceMood;
        story.Town().mood.powerMood = c.powerMood;
        story.Person(kOrganiser).SendLetterNow(1536, 1000, 0);
        story.Advance(10 * kDay);
        EXPECT_EQ(story.Letters(c.letter) > 0, c.sent);
        for (int32_t id = 1547; id <= 1550; ++id) {
            if (id != c.letter) {
                EXPECT_EQ(story.Letters(id), 0) << id;
            }
        }
    }
}

} // namespace
} // namespace campaign::wvdlc
