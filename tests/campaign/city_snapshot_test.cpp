// The town's snapshot: a fresh record, filling it from the running town, and blending two records.
#include <gtest/gtest.h>

#include <cmath>

#include "campaign/city_model.h"
#include "campaign/city_snapshot.h"

namespace campaign {
namespace {

// Checks the record the town's state is copied into for display, at three points: as constructed,
// as filled by FillSnapshot from a model, and as blended by Interpolate from two filled or
// hand-set records. Each test builds its own models and records, so no state passes between them.
// A record has header numbers and a nested town state, and the two parts follow different rules.
// FillSnapshot works parts of the header out afresh at the model's clock, and Interpolate blends
// the header field by field but takes the state whole from the later record.
TEST(CitySnapshot, FreshRecordHasZeroHeaderAndDefaultTown) {
    const CitySnapshot fresh;
    const CityState defaults;
    EXPECT_EQ(fresh.balance, 0.0);
    EXPECT_EQ(fresh.hour, 0.0);
    EXPECT_EQ(fresh.season, 0.0);
    EXPECT_EQ(fresh.ambientTemperature, 0.0);
    EXPECT_EQ(fresh.buildingCost, 0.0);
    EXPECT_EQ(fresh.baseDemandFactor, 0.0);
    EXPECT_TRUE(fresh.state.developed.empty());
    EXPECT_TRUE(fresh.state.vacant.empty());
    for (float sample : fresh.state.demandHistory) {
        ASSERT_EQ(sample, 0.0f);
    }
    EXPECT_EQ(fresh.state.clock, defaults.clock);
    EXPECT_EQ(fresh.state.plots[60].kind, kKindCleared);
}

TEST(CitySnapshot, FillComputesTheHeaderAtThePresentClock) {
    CityModel model(21);
    CityState& s = model.state;
    // The clock is in seconds: 604800 + 48600 = 653400, which divided by 86400 is the day 7.5625
    // expected below.
    s.clock = 7.0 * 86400.0 + 13.5 * 3600.0; // day 7, 13:30
    // The weather window has to be moved up to the clock before any temperature is asked for; the
    // two assertions after the loop stop the test if days[1] does not cover the present.
    for (int32_t i = 0; i < 10; ++i) {
        s.KeepWeatherWindow(&model.eventRandom); // one day per call
    }
    ASSERT_LE(s.days[1].start, s.clock);
    ASSERT_GT(s.days[1].end, s.clock);
    s.activePopulation = 60.0;
    s.mood.approval = 0.4;
    // Begun an hour ago and lasting four, the concert is still on at the present clock.
    s.events.Add(kEventConcert, s.clock - 3600.0, 4.0 * 3600.0, 1.0, s.developed.front());
    s.events.slots[0].age = 1e6; // long since announced: at full strength
    // Values the last step left behind must not reach the snapshot.
    s.demand = -1.0;
    s.ambientTemperature = -1.0;

    CitySnapshot snapshot;
    model.FillSnapshot(snapshot);
    const double temperature = s.AmbientTemperature(s.clock);
    EXPECT_NEAR(snapshot.day, 7.5625, 1e-12);
    EXPECT_NEAR(snapshot.hour, 13.5, 1e-9);
    // Worked through, 7.5625 / 5 - 0.5 + 4 is 5.0125, and the remainder by 4 is 1.0125. Adding 4
    // keeps the remainder from going negative early on: day 0 gives 3.5, not -0.5.
    EXPECT_NEAR(snapshot.season, std::fmod(7.5625 / 5.0 - 0.5 + 4.0, 4.0), 1e-12);
    EXPECT_EQ(snapshot.ambientTemperature, temperature);
    EXPECT_GT(temperature, 200.0);
    EXPECT_EQ(snapshot.demand, s.EnergyDemand(s.clock, 60.0, temperature));
    EXPECT_GT(snapshot.demand, 0.0);
    EXPECT_EQ(snapshot.approval, 0.4);
    EXPECT_NEAR(snapshot.consumptionRatio, 0.6, 1e-12);
    EXPECT_EQ(snapshot.capacity, s.Capacity());
    // The price climbs with each developed plot, so a town with three of them pays 600.
    EXPECT_EQ(snapshot.buildingCost, 300.0 + 100.0 * static_cast<double>(s.developed.size()));
    EXPECT_LT(snapshot.baseDemandFactor, 1.0); // the concert keeps residents away from home
    EXPECT_EQ(snapshot.state.developed, s.developed);
    EXPECT_EQ(snapshot.state.demandHistory, s.demandHistory);
    EXPECT_EQ(snapshot.state.events.slots[0].kind, kEventConcert);

    // A record reused for a smaller town holds exactly that town's lists.
    CityModel other(22);
    other.FillSnapshot(snapshot);
    EXPECT_EQ(snapshot.state.developed, other.state.developed);
    EXPECT_EQ(snapshot.state.vacant, other.state.vacant);
}

TEST(CitySnapshot, InterpolationWrapsTheHourAndTheSeason) {
    struct Case {
        const char* name;
        // A pointer to member lets one table drive different header fields through the same loop.
        double CitySnapshot::*field;
        double earlier;
        double later;
        double x;
        double expected;
    };
    // Across a wrap the blend goes the short way round: 23 to 1 is a step of 2 hours, so x = 0.75
    // gives 24.5, brought back to 0.5. The building cost is not blended; it switches to the later
    // value at x = 0.5 exactly.
    const Case cases[] = {
        {"hour across midnight", &CitySnapshot::hour, 23.5, 0.5, 0.5, 0.0},
        {"hour before midnight", &CitySnapshot::hour, 23.0, 1.0, 0.25, 23.5},
        {"hour after midnight", &CitySnapshot::hour, 23.0, 1.0, 0.75, 0.5},
        {"hour within a day", &CitySnapshot::hour, 10.0, 12.0, 0.25, 10.5},
        {"season across the year", &CitySnapshot::season, 3.9, 0.1, 0.5, 0.0},
        {"season before the turn", &CitySnapshot::season, 3.5, 0.5, 0.25, 3.75},
        {"season within the year", &CitySnapshot::season, 1.0, 2.0, 0.5, 1.5},
        {"day grows on", &CitySnapshot::day, 4.9, 5.1, 0.5, 5.0},
        {"balance blends", &CitySnapshot::balance, -100.0, 300.0, 0.25, 0.0},
        {"building cost holds before the middle", &CitySnapshot::buildingCost, 1000.0, 1100.0, 0.49, 1000.0},
        {"building cost jumps at the middle", &CitySnapshot::buildingCost, 1000.0, 1100.0, 0.5, 1100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CitySnapshot earlier;
        CitySnapshot later;
        CitySnapshot out;
        earlier.*c.field = c.earlier;
        later.*c.field = c.later;
        CitySnapshot::Interpolate(c.x, earlier, later, out);
        EXPECT_NEAR(out.*c.field, c.expected, 1e-9);
    }
}

TEST(CitySnapshot, InterpolationTakesTheStateFromTheLaterRecord) {
    CitySnapshot earlier;
    CitySnapshot later;
    // The models are temporaries gone at the end of each statement, so the records are read after
    // their towns no longer exist.
    CityModel(1).FillSnapshot(earlier);
    CityModel(2).FillSnapshot(later);
    later.state.balance = 55.0;
    later.state.demandHistory[9] = 3.0f;
    // Even at x = 0, where the header equals the earlier record's, the state is the later one's.
    for (double x : {0.0, 0.3, 1.0}) {
        SCOPED_TRACE(x);
        CitySnapshot out;
        CitySnapshot::Interpolate(x, earlier, later, out);
        EXPECT_EQ(out.state.balance, 55.0);
        EXPECT_EQ(out.state.demandHistory[9], 3.0f);
        EXPECT_EQ(out.state.developed, later.state.developed);
    }
    // Blending into one of the inputs gives the same result as into a third record.
    CitySnapshot expected;
    // This has to run first, since the next call overwrites `earlier`, one of its own inputs.
    CitySnapshot::Interpolate(0.3, earlier, later, expected);
    CitySnapshot::Interpolate(0.3, earlier, later, earlier);
    EXPECT_EQ(earlier.balance, expected.balance);
    EXPECT_EQ(earlier.hour, expected.hour);
    EXPECT_EQ(earlier.state.balance, 55.0);
}

} // namespace
} // namespace campaign
