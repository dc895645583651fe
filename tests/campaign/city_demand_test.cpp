// Town demand, special events, the demand history and forecasts, weather and prices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "campaign/city_model.h"

namespace campaign {
namespace {

constexpr double kHour = 3600.0;
// 21 degrees Celsius: at this temperature the cases below expect neither heating nor cooling, so
// only the daily curve is left.
constexpr double kComfortK = 294.15;

TEST(CityDemand, ResidentDemandFollowsHourAndTemperature) {
    // A default state has no events running, so the figures are the residents' share alone.
    const CityState s;
    // Heating below comfort: (1.3 x (294.15 - T)/71)^2 x 3000 W before the division by 3, capped at 71 K below.
    const auto heating = [](double belowK) { return std::pow(1.3 * std::min(belowK, 71.0) / 71.0, 2.0) * 3000.0; };
    struct Case {
        double hour;
        double temperatureK;
        double wattsPerResident;
    };
    // Household watts are divided by 3. The afternoon plateau is (750 + 1350) / 3 = 700 and the
    // night floor 750 / 3 = 250; at 08:00 half the rise gives 1425 / 3 = 475. Ten kelvin below
    // comfort at night adds about 100.6 W of heating, (100.6 + 750) / 3 = 283.5, and at the 71 K
    // cap it is 5820 / 3 = 1940.
    const Case cases[] = {
        {13.0, kComfortK, 700.0},
        {15.0, kComfortK, 700.0},
        {17.0, kComfortK, 700.0},
        {3.0, kComfortK, 250.0},
        {0.5, kComfortK, 250.0},
        {23.0, kComfortK, 250.0},
        {23.75, kComfortK, 250.0},
        {8.0, kComfortK, (750.0 + 1350.0 * 0.5) / 3.0}, // halfway up the morning rise
        {3.0, kComfortK - 10.0, (heating(10.0) + 750.0) / 3.0},
        {3.0, kComfortK - 71.0, (5070.0 + 750.0) / 3.0},
        {3.0, 100.0, (5070.0 + 750.0) / 3.0}, // the heating ceiling holds further down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << " h at " << c.temperatureK << " K");
        EXPECT_NEAR(s.EnergyDemand(c.hour * kHour, 1.0, c.temperatureK), c.wattsPerResident, 1e-9);
        // A week later with a hundred residents: the curve repeats daily and scales linearly with
        // the population. The tolerance grows by the same factor of 100.
        EXPECT_NEAR(s.EnergyDemand(c.hour * kHour + 86400.0 * 7, 100.0, c.temperatureK), 100.0 * c.wattsPerResident,
                    1e-7);
    }
    // Warm weather adds cooling.
    EXPECT_GT(s.EnergyDemand(13.0 * kHour, 1.0, kComfortK + 15.0), 700.0);
}

TEST(CityDemand, ConcertDampsResidentsAndAddsItsOwnLoad) {
    CityState s;
    // A fully faded-in concert from 08:00 to 18:00 is at full envelope at 13:00, half way through.
    const int32_t slot = s.events.Add(kEventConcert, 8 * kHour, 36000.0, 1.0, PackCoordinate(0, 0));
    ASSERT_EQ(slot, 0);
    // The fade-in runs on the event's own age, not on the clock passed to the queries, so it has
    // to be set by hand; four hours is enough for full strength.
    s.events.slots[slot].age = 14400.0;
    EXPECT_NEAR(s.events.Envelope(slot, 13 * kHour), 1.0, 1e-12);
    EXPECT_NEAR(s.events.BaseDemandFactor(13 * kHour), 0.9, 1e-12);
    // 0.75 x 2500 kW x (bump 1 + 1) at the middle.
    EXPECT_NEAR(s.events.EventDemand(slot, 13 * kHour), 3750000.0, 1e-6);
    // The concert takes 10 % off the residents' 70 kW and adds its own load undamped: 63,000 +
    // 3,750,000 W.
    EXPECT_NEAR(s.EnergyDemand(13 * kHour, 100.0, kComfortK), 100.0 * 700.0 * 0.9 + 3750000.0, 1e-6);
    // Before the concert starts it changes nothing.
    EXPECT_NEAR(s.EnergyDemand(2 * kHour, 100.0, kComfortK), 100.0 * 250.0, 1e-9);
}

TEST(CityDemand, ZeroDurationEventsLeaveDemandFinite) {
    for (int32_t kind = kEventConcert; kind <= kEventAttack; ++kind) {
        SCOPED_TRACE(kind);
        CityState s;
        const double t = 13 * kHour;
        ASSERT_GE(s.events.Add(kind, t, 0.0, 1.0, kInvalidCoordinate), 0);
        // Older than the four hours that complete the fade-in above, so a zero envelope must come
        // from the zero duration and not from a young event.
        s.events.slots[0].age = 20000.0;
        // One second either side of the start covers before, at and after an interval of no
        // length, where a position computed as elapsed time over duration would divide by zero.
        for (double at : {t - 1.0, t, t + 1.0}) {
            EXPECT_EQ(s.events.Envelope(0, at), 0.0);
            EXPECT_TRUE(std::isfinite(s.events.EventDemand(0, at)));
            EXPECT_EQ(s.events.BaseDemandFactor(at), 1.0);
            EXPECT_NEAR(s.EnergyDemand(at, 10.0, kComfortK), 7000.0, 1e-9);
        }
    }
}

TEST(CityDemand, SlotsFillUpAndCancelledEventsFadeOut) {
    CityState s;
    // Slots are handed out in index order. A duration of 1e7 s is about 115 days, so no event runs
    // out by itself during the test.
    for (int32_t i = 0; i < SpecialEventSlots::kSlotCount; ++i) {
        EXPECT_EQ(s.events.Add(kEventSport, 0.0, 1e7, 1.0, kInvalidCoordinate), i);
    }
    EXPECT_EQ(s.events.Add(kEventConcert, 0.0, 1e7, 1.0, kInvalidCoordinate), -1);

    // Cancelling only marks the event: it keeps its slot while Update fades it, and the slot is
    // free once its kind is back to kEventNone.
    s.events.slots[3].cancelled = true;
    double clock = 0.0;
    double minutes = 0.0;
    // The 48 hour limit ends the loop even if the slot is never released; the checks after it then
    // fail instead of the test hanging.
    while (s.events.slots[3].kind != kEventNone && minutes < 48 * 60) {
        clock += 60.0;
        s.events.Update(60.0, clock);
        minutes += 1.0;
        if (minutes == 60.0) {
            EXPECT_GT(s.events.slots[3].intensity, 0.3); // still well audible an hour later
        }
    }
    EXPECT_EQ(s.events.slots[3].kind, kEventNone);
    EXPECT_GT(minutes, 4 * 60.0);
    EXPECT_LT(s.events.slots[3].intensity, 0.001);
    EXPECT_EQ(s.events.slots[2].kind, kEventSport); // the others run on
    // The released slot is the only free one, so the next event must land in it.
    EXPECT_EQ(s.events.Add(kEventConcert, 0.0, 1e7, 1.0, kInvalidCoordinate), 3);
}

TEST(CityDemandHistory, SamplesRunOldestToNewest) {
    CityState s;
    // The head is the oldest sample and the next to be overwritten. Starting at 100 makes the ring
    // wrap: value 0 sits at index 100 and the newest, 4095, at index 99.
    s.historyHead = 100;
    for (int32_t k = 0; k < CityState::kHistorySize; ++k) {
        s.demandHistory[(s.historyHead + k) % CityState::kHistorySize] = static_cast<float>(k);
    }
    std::vector<double> out;
    s.SampleDemandHistory(50, out);
    ASSERT_EQ(out.size(), 50u);
    EXPECT_EQ(out.front(), 0.0);
    EXPECT_EQ(out.back(), 4095.0);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));

    out.clear();
    s.SampleDemandHistory(1, out); // one point: the newest sample
    EXPECT_EQ(out, std::vector<double>{4095.0});
    // Zero points add nothing and leave the vector's earlier content alone, hence still one
    // element.
    s.SampleDemandHistory(0, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(CityDemandHistory, RecordsOneSampleEverySlot) {
    CityState s;
    s.demand = 1234.0;
    // Ten half periods make five samples, at indices 0 to 4, which shows that the time left over
    // is carried between calls. The head then points at the untouched index 5.
    for (int i = 0; i < 10; ++i) {
        s.RecordDemandSample(CityState::kHistorySampleSeconds / 2.0);
    }
    EXPECT_EQ(s.historyHead, 5u);
    EXPECT_EQ(s.demandHistory[4], 1234.0f);
    EXPECT_EQ(s.demandHistory[5], 0.0f);
}

TEST(CityDemandHistory, ForecastOfOnePointIsTheDemandNow) {
    CityModel model(17);
    CityState& s = model.state;
    std::vector<double> out;
    s.SampleDemandForecast(1, 86400.0, out, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], s.EnergyDemand(s.clock, s.population, s.AmbientTemperature(s.clock)));
    out.clear();
    // Both ends of the span are included: 25 points over 24 hours are an hour apart and the last
    // falls exactly a day ahead.
    s.SampleDemandForecast(25, 86400.0, out, false);
    ASSERT_EQ(out.size(), 25u);
    EXPECT_EQ(out.back(), s.EnergyDemand(s.clock + 86400.0, s.population, s.AmbientTemperature(s.clock + 86400.0)));
    for (double v : out) {
        EXPECT_GT(v, 0.0);
    }
}

TEST(CityWeather, TenGameDaysOfContinuousTemperature) {
    CityModel model(31);
    CityState& s = model.state;
    constexpr double kStep = 10.0; // game s
    double previous = s.AmbientTemperature(s.clock);
    double lowest = previous;
    double highest = previous;
    // 86,400 steps of 10 s are ten game days. Update takes real seconds, hence the division by the
    // game speed.
    for (int i = 0; i < 10 * 8640; ++i) {
        model.Update(kStep / CityModel::kGameSpeed, false, false, 1e-7, 0.0);
        // The day window must roll forward at each day's end so that the clock stays inside
        // days[1].
        ASSERT_GE(s.clock, s.days[1].start);
        ASSERT_LT(s.clock, s.days[1].end);
        const double t = s.ambientTemperature;
        // At most 0.1 K per 10 s step, which would expose a jump where one day's curve joins the
        // next.
        ASSERT_NEAR(t, previous, 0.1) << "at " << s.clock;
        ASSERT_GE(s.CloudLevel(s.clock), 0.0);
        ASSERT_LE(s.CloudLevel(s.clock), 1.0);
        lowest = std::min(lowest, t);
        highest = std::max(highest, t);
        previous = t;
    }
    EXPECT_GT(lowest, 200.0);
    EXPECT_LT(highest, 330.0);
    EXPECT_GT(highest - lowest, 5.0); // days and nights differ
}

TEST(CityWeather, OutsideTheWindowTheNearestKnownTemperatureHolds) {
    CityModel model(8);
    const CityState& s = model.state;
    const double first = s.AmbientTemperature(s.days[1].start);
    // The end of days[3] is exclusive, so the last known temperature is read at the largest double
    // below it.
    const double last = s.AmbientTemperature(std::nextafter(s.days[3].end, 0.0));
    EXPECT_GT(first, 200.0);
    EXPECT_GT(last, 200.0);
    EXPECT_EQ(s.AmbientTemperature(s.days[1].start - 50000.0), first);
    EXPECT_EQ(s.AmbientTemperature(s.days[3].end), last);
    EXPECT_EQ(s.AmbientTemperature(s.days[3].end + 1e9), last);
    // NaN fails every ordered comparison, so it needs a defined result too: the start of the
    // window.
    EXPECT_EQ(s.AmbientTemperature(std::nan("")), first);
}

TEST(CityWeather, ForcedSummerWarmsTheTown) {
    CityModel model(12);
    CityState& s = model.state;
    const double t = s.days[1].start + 15 * kHour; // late winter blending into spring
    // Read before the blend is set, as AmbientTemperature uses summerBlend on every call.
    const double spring = s.AmbientTemperature(t);
    s.summerBlend = 1.0;
    const double summer = s.days[1].Day(0).value * 1.05; // the summer day point, 5 % warmer
    EXPECT_NEAR(s.AmbientTemperature(t), summer, 1e-9);
    EXPECT_NE(spring, summer);
}

TEST(CityPrices, FairPriceOfAnEmptyTownIsTheCeiling) {
    CityModel model(21);
    // With nobody to supply, the forecast energy is zero and the price must settle at the ceiling
    // of 4 $/kWh, about 1.11e-6 $/J, instead of becoming infinite or NaN.
    model.state.population = 0.0;
    model.state.activePopulation = 0.0;
    EXPECT_NEAR(model.FairMarketPrice24h() * kJoulesPerKwh, 4.0, 1e-9);
    EXPECT_EQ(model.ForecastEnergy24h(), 0.0);
}

TEST(CityPrices, PricesStayFiniteAndInRange) {
    CityModel model(22);
    const double fair = model.FairMarketPrice24h();
    EXPECT_GE(fair, kMinPricePerJoule);
    EXPECT_LE(fair, kMaxPricePerJoule);
    // Without usable output no cost per joule can be worked out, so zero, negative and NaN power
    // all give the highest price.
    for (double power : {0.0, -5.0, std::nan("")}) {
        EXPECT_EQ(model.FuelCostPerJoule(power), kMaxPricePerJoule) << power;
    }
    for (double power : {1000.0, 70000.0, 1e7}) {
        EXPECT_GT(model.FuelCostPerJoule(power), 0.0);
        for (double temperature : {0.0, 103.9, 250.0, 300.0}) {
            const double price = model.MarketPricePerJoule(power, temperature);
            EXPECT_TRUE(std::isfinite(price) && price > 0.0) << power << " W at " << temperature << " K";
        }
    }
}

TEST(CityPrices, EventVenuePrefersTheSportsCourt) {
    CityModel model(44);
    const PlotCoordinate court = model.state.FindPlotOfKind(kSportsCourtKind);
    ASSERT_NE(court, kInvalidCoordinate);
    // Repeated, since one pick could hit the court by chance if venues were drawn at random.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(model.PickEventVenue(), court);
    }
    // Venues come from the developed list: emptying it leaves none, although the court's plot
    // itself is not touched.
    model.state.developed.clear();
    EXPECT_EQ(model.PickEventVenue(), kInvalidCoordinate);
}

} // namespace
} // namespace campaign
