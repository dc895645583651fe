// Saving the scripts' own fields across file versions: the mayor's counters, the antagonist's defeat, and the
// weather office's sky watch that files of version 80 lack; a damaged record changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "archive_round_trip.h"
#include "campaign/npc_antagonist.h"
#include "campaign/npc_mayor.h"
#include "campaign/npc_short_scripts.h"
#include "story_rig.h"

namespace campaign::wvdlc {
namespace {

// Counts the events instead of asking whether there is one, so a watch that loading queued twice
// shows up as 2.
int32_t Queued(const Npc& npc, uint16_t type) {
    int32_t n = 0;
    for (const NpcEvent& event : npc.events) {
        n += event.type == type ? 1 : 0;
    }
    return n;
}

TEST(NpcScriptsSaveTest, ScriptFieldsFollowTheFileVersion) {
    struct Case {
        int32_t version;
        int32_t deviceSuccesses;
        int32_t attackAttempts;
        bool defeated;
        int32_t skyWatches; // after loading a weather office saved without one
    };
    // Every record is written from the same values: 4 successes, -2 attempts, defeated. A file too
    // old for a field leaves the freshly constructed value: at 87 the successes come back as 4
    // while the attempts stay 0.
    const Case cases[] = {
        {80, 0, 0, false, 1},
        {81, 0, 0, true, 0},
        {87, 4, 0, true, 0},
        {Serializer::kCurrentVersion, 4, -2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        StoryRig story;
        GeneratorDlcSimulation* sim = &story.Sim();
        Oberic mayor(1, 3, 6, 21, 1.0, sim);
        mayor.deviceSuccesses = 4;
        mayor.attackAttempts = -2;
        Oberic loadedMayor(1, 3, 6, 21, 1.0, sim);
        ASSERT_FALSE(LoadRecordFailed(loadedMayor, SavedRecord(mayor, c.version)));
        EXPECT_EQ(loadedMayor.deviceSuccesses, c.deviceSuccesses);
        EXPECT_EQ(loadedMayor.attackAttempts, c.attackAttempts);

        Feodor feodor(4, 0, 12, 3, 0.0, sim);
        feodor.defeated = true;
        Feodor loadedFeodor(4, 0, 12, 3, 0.0, sim);
        ASSERT_FALSE(LoadRecordFailed(loadedFeodor, SavedRecord(feodor, c.version)));
        EXPECT_EQ(loadedFeodor.defeated, c.defeated);

        WeatherOffice office(6, 2, 8, 23, 0.0, sim);
        // Drops what construction queued, so the record holds the heat watch alone; the one
        // kResumed found after loading was therefore queued by the load.
        office.events.clear();
        office.PushEvent(WeatherOffice::kHeatWatch, 300.0);
        WeatherOffice loadedOffice(6, 2, 8, 23, 0.0, sim);
        ASSERT_FALSE(LoadRecordFailed(loadedOffice, SavedRecord(office, c.version)));
        // Only a version-80 load adds the missing watch. From 81 on, the saved queue is taken as
        // it stands and an absent watch stays absent.
        EXPECT_EQ(Queued(loadedOffice, WeatherOffice::kSkyWatch), c.skyWatches);
        EXPECT_EQ(Queued(loadedOffice, WeatherOffice::kHeatWatch), 1);
        EXPECT_EQ(Queued(loadedOffice, kResumed), 1);

        // A version-80 file that has its sky watch keeps just that one.
        office.PushEvent(WeatherOffice::kSkyWatch, 1200.0);
        WeatherOffice again(6, 2, 8, 23, 0.0, sim);
        ASSERT_FALSE(LoadRecordFailed(again, SavedRecord(office, c.version)));
        EXPECT_EQ(Queued(again, WeatherOffice::kSkyWatch), 1);
    }
}

TEST(NpcScriptsSaveTest, DamagedRecordLeavesTheScriptAsItWas) {
    StoryRig story;
    Oberic mayor(1, 3, 6, 21, 1.0, &story.Sim());
    mayor.deviceSuccesses = 2;
    std::vector<uint8_t> bytes = SavedRecord(mayor);
    // The successes lie before the cut and could still be read. That they stay 0 below shows that
    // fields are taken over only once the whole record has been read.
    bytes.resize(bytes.size() - 2); // cut inside the attack counter

    Oberic target(1, 3, 6, 21, 1.0, &story.Sim());
    // Queue and regard are set to values the saved mayor does not have, so even a partly applied
    // record would be noticed.
    target.events.clear();
    target.PushEvent(Oberic::kDebtWatch, 500.0);
    target.regard = 0.1;
    EXPECT_TRUE(LoadRecordFailed(target, bytes));
    EXPECT_EQ(target.deviceSuccesses, 0);
    EXPECT_EQ(target.regard, 0.1);
    ASSERT_EQ(target.events.size(), 1u);
    EXPECT_EQ(target.events[0].type, Oberic::kDebtWatch);
}

} // namespace
} // namespace campaign::wvdlc
