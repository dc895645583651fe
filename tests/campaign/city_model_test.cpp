// The town model: a new town, purchases and demolitions, the grid's growth and the per-step bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "campaign/city_model.h"
#include "recording_city_owner.h"

namespace campaign {
namespace {

// The set spans zero, small values, the largest signed 32-bit value 0x7FFFFFFF and two values
// above it, so the seed is also tried where a signed reading would turn negative.
constexpr uint32_t kSeeds[] = {0, 1, 2, 7, 12345, 0x7FFFFFFF, 0xDEADBEEF, 4000000000u};

// Game step of dt simulated seconds at speed 1.
constexpr double SimulatedSeconds(double gameSeconds) {
    // Update takes simulated seconds while these tests think in game time. Dividing by kGameSpeed
    // undoes the scaling, so Update(SimulatedSeconds(10.0), ...) moves the clock by ten game
    // seconds as long as the town's speed is 1.
    return gameSeconds / CityModel::kGameSpeed;
}

TEST(CityModelNewTown, InvariantsHoldForEverySeed) {
    for (uint32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        CityModel model(seed);
        const CityState& s = model.state;
        // The clock counts seconds, so 21600 is 6 x 3600: a new town starts at six in the morning.
        EXPECT_EQ(s.clock, 21600.0);
        EXPECT_EQ(s.balance, 0.0);
        EXPECT_EQ(s.gridSize, 3u);
        // The open area is 3 x 3, so seven buildings and two vacant plots account for all nine
        // plots. Both sizes are asserted, not just expected, because the loops below would prove
        // little on wrong lists.
        ASSERT_EQ(s.developed.size(), 7u);
        ASSERT_EQ(s.vacant.size(), 2u);

        double residents = 0.0;
        bool hasCourt = false;
        for (PlotCoordinate c : s.developed) {
            const Plot& plot = s.PlotAt(c);
            EXPECT_TRUE(s.IsOpen(c));
            EXPECT_GE(plot.kind, kFirstBuildingKind);
            EXPECT_LE(plot.kind, kLastBuildingKind);
            EXPECT_EQ(plot.level, 0);
            EXPECT_GE(plot.population, 0.0);
            EXPECT_LE(plot.population, PlotCapacity(0));
            // Residents start exactly at both the plot's floor and its target. The values are
            // compared without a tolerance, so the three fields have to hold the same number and
            // not merely close ones.
            EXPECT_EQ(plot.population, plot.minPopulation);
            EXPECT_EQ(plot.population, plot.targetPopulation);
            hasCourt = hasCourt || plot.kind == kSportsCourtKind;
            residents += plot.population;
        }
        EXPECT_TRUE(hasCourt);
        // The hundred residents are spread over seven plots as fractions, so adding them up can
        // leave a rounding error; hence the tolerance here, where the per-plot checks need none.
        EXPECT_NEAR(residents, 100.0, 1e-9);
        EXPECT_NEAR(s.population, 100.0, 1e-9);
        EXPECT_EQ(s.activePopulation, 0.0);

        // The full map has 11 x 11 = 121 plots. Nine are open, which leaves 112 closed ones, and
        // each of them must hold a nature kind from 1 to kLastNatureKind for the count to match.
        int closedNature = 0;
        for (const Plot& plot : s.plots) {
            if (!s.IsOpen(plot.coordinate)) {
                closedNature += plot.kind >= 1 && plot.kind <= kLastNatureKind ? 1 : 0;
            }
        }
        EXPECT_EQ(closedNature, 112);
        for (PlotCoordinate c : s.vacant) {
            EXPECT_TRUE(s.IsOpen(c));
            EXPECT_GE(s.PlotAt(c).kind, 1);
            EXPECT_LE(s.PlotAt(c).kind, kLastNatureKind);
        }
        EXPECT_GT(s.ambientTemperature, 200.0);
        EXPECT_LT(s.ambientTemperature, 330.0);
    }
}

// Generation may depend on nothing but the seed. Exact equality of kinds, residents and payment
// timers also means the random draws were made in the same order; the temperature point at the end
// samples the generated weather in the same way.
TEST(CityModelNewTown, SameSeedBuildsSameTown) {
    CityModel a(99);
    CityModel b(99);
    for (int32_t i = 0; i < kPlotCount; ++i) {
        EXPECT_EQ(a.state.plots[i].kind, b.state.plots[i].kind);
        EXPECT_EQ(a.state.plots[i].population, b.state.plots[i].population);
        EXPECT_EQ(a.state.plots[i].paymentTimer, b.state.plots[i].paymentTimer);
    }
    EXPECT_EQ(a.state.days[2].temperaturePoints[3].value, b.state.days[2].temperaturePoints[3].value);
}

// A town attached to a recorder, with one vacant and one built open plot at hand.
struct TownFixture {
    // The body runs after every member has been constructed, so Attach receives the address of a
    // live recorder, although owner is declared after model. Both plots are copied by value and
    // stay usable when a trade changes the lists they came from.
    TownFixture() : model(4242) {
        model.Attach(&owner);
        vacantPlot = model.state.vacant.front();
        builtPlot = model.state.developed.front();
    }
    CityModel model;
    RecordingCityOwner owner;
    PlotCoordinate vacantPlot;
    PlotCoordinate builtPlot;
};

TEST(CityModelTrade, BuyAndDemolishAgainstTheBalance) {
    struct Case {
        const char* name;
        bool demolish;
        double balance;
        bool succeeds;
        double balanceAfter;
    };
    // A new town has 7 buildings, so the next one costs 300 + 7 x 100, the same as a demolition.
    constexpr double cost = 1000.0;
    const Case cases[] = {
        {"buy with exactly the cost", false, 1000.0, true, 0.0},
        {"buy a dollar short", false, 999.0, false, 999.0},
        {"buy with plenty", false, 5000.0, true, 4000.0},
        {"demolish with exactly the cost", true, 1000.0, true, 0.0},
        {"demolish a dollar short", true, 999.0, false, 999.0},
    };
    // Each case builds its own town. A purchase or demolition changes the number of buildings and
    // with it the next price, so a shared town would no longer match the fixed cost of 1000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TownFixture town;
        CityState& s = town.model.state;
        s.balance = c.balance;
        const PlotCoordinate plot = c.demolish ? town.builtPlot : town.vacantPlot;
        const int32_t kindBefore = s.PlotAt(plot).kind;
        const size_t developedBefore = s.developed.size();

        const bool done = c.demolish ? town.model.Demolish(plot) : town.model.BuyBuilding(plot);
        EXPECT_EQ(done, c.succeeds);
        EXPECT_EQ(s.balance, c.balanceAfter);
        // A completed trade must show up in several places that have to agree: the balance, one
        // ledger booking, one construction report with the same negative amount, the plot's kind
        // and the developed list. A refused one may leave only a rejection.
        if (c.succeeds) {
            ASSERT_EQ(town.owner.bookings.size(), 1u);
            EXPECT_EQ(town.owner.bookings[0].amount, -cost);
            EXPECT_EQ(town.owner.bookings[0].category, kLedgerConstruction);
            ASSERT_EQ(town.owner.constructions.size(), 1u);
            EXPECT_EQ(town.owner.constructions[0].plot, plot);
            EXPECT_EQ(town.owner.constructions[0].amount, -cost);
            EXPECT_TRUE(town.owner.rejections.empty());
            if (c.demolish) {
                EXPECT_EQ(s.PlotAt(plot).kind, kKindCleared);
                EXPECT_EQ(s.developed.size(), developedBefore - 1);
            } else {
                EXPECT_GE(s.PlotAt(plot).kind, kFirstBuildingKind);
                EXPECT_EQ(s.developed.size(), developedBefore + 1);
            }
        } else {
            EXPECT_EQ(s.PlotAt(plot).kind, kindBefore);
            EXPECT_EQ(s.developed.size(), developedBefore);
            EXPECT_TRUE(town.owner.bookings.empty());
            EXPECT_TRUE(town.owner.constructions.empty());
            // The rejection carries the full price and not the shortfall: with 999 in hand the
            // recorder gets 1000, not 1.
            EXPECT_EQ(town.owner.rejections, std::vector<double>{cost});
        }
    }
}

TEST(CityModelTrade, EachBuildingRaisesTheNextPrice) {
    TownFixture town;
    CityState& s = town.model.state;
    // The first building costs 300 + 7 x 100 = 1000 and the second, with eight standing, 300 + 8 x
    // 100 = 1100. The sum pays for both to the last dollar, so any other price step leaves a
    // remainder or makes a purchase fail.
    s.balance = 1000.0 + 1100.0;
    ASSERT_TRUE(town.model.BuyBuilding(s.vacant[0]));
    // Index 0 names a different plot this time, because the first purchase took its plot out of
    // the vacant list and the remaining one moved up.
    ASSERT_TRUE(town.model.BuyBuilding(s.vacant[0]));
    EXPECT_EQ(s.balance, 0.0);
    EXPECT_TRUE(s.vacant.empty());
}

TEST(CityModelTrade, WrongPlotsAreRefusedSilently) {
    TownFixture town;
    CityState& s = town.model.state;
    // Ample money rules out the price as the reason for a refusal, so only the choice of plot can
    // make the calls below return false.
    s.balance = 1e6;
    const CityState before = s;
    // Built plots cannot be bought, vacant ones not demolished; closed, off-grid and invalid plots take neither.
    const PlotCoordinate buyRefused[] = {town.builtPlot,       PackCoordinate(2, 0),  PackCoordinate(0, -5),
                                         PackCoordinate(6, 0), PackCoordinate(-7, 9), kInvalidCoordinate};
    // The open area runs from -1 to 1 on both axes and the whole map from -5 to 5. That makes (-2,
    // 2) a closed plot, while (0, 6) and (100, 100) lie off the map.
    const PlotCoordinate demolishRefused[] = {town.vacantPlot, PackCoordinate(-2, 2), PackCoordinate(0, 6),
                                              PackCoordinate(100, 100), kInvalidCoordinate};
    // A building outside the open area stays untouchable too.
    s.plots[PlotIndex(PackCoordinate(4, 4))].kind = kFirstBuildingKind;
    for (PlotCoordinate c : buyRefused) {
        EXPECT_FALSE(town.model.BuyBuilding(c)) << std::hex << c;
    }
    for (PlotCoordinate c : demolishRefused) {
        EXPECT_FALSE(town.model.Demolish(c)) << std::hex << c;
    }
    // The kind alone would allow this demolition. The plot at (4, 4) lies outside the open 3 x 3
    // area, so the call has to check that the plot is open as well as what stands on it.
    EXPECT_FALSE(town.model.Demolish(PackCoordinate(4, 4)));
    EXPECT_EQ(s.balance, before.balance);
    EXPECT_EQ(s.developed, before.developed);
    EXPECT_EQ(s.vacant, before.vacant);
    // The owner hears of a rejection when money is short, but not when the plot itself is
    // unsuitable. Code that reports every false result as a lack of funds would break this.
    EXPECT_TRUE(town.owner.rejections.empty());
    EXPECT_TRUE(town.owner.constructions.empty());
    EXPECT_TRUE(town.owner.highlights.empty());
}

TEST(CityModelTrade, RebuildingKeepsTheResidentsAndTheirFloor) {
    TownFixture town;
    CityState& s = town.model.state;
    // This is a copy on purpose: a reference would follow the plot through the demolition and the
    // rebuilding and compare it with itself.
    const Plot before = s.PlotAt(town.builtPlot);
    // Demolishing costs 1000 with seven buildings, and rebuilding then costs 300 + 6 x 100 = 900,
    // so this balance covers both.
    s.balance = 10000.0;
    ASSERT_TRUE(town.model.Demolish(town.builtPlot));
    ASSERT_TRUE(town.model.BuyBuilding(town.builtPlot));
    const Plot& after = s.PlotAt(town.builtPlot);
    EXPECT_EQ(after.population, before.population);
    EXPECT_EQ(after.minPopulation, before.minPopulation);
    EXPECT_EQ(after.targetPopulation, before.targetPopulation);
    EXPECT_EQ(after.level, 0);
}

TEST(CityModelGrid, RadiusOpensPlotsPlacesTheCompoundAndFiresStages) {
    TownFixture town;
    CityState& s = town.model.state;
    town.model.SetGridRadius(1);
    EXPECT_EQ(s.gridSize, 5u);
    // The side of the open square is 2 x radius + 3: radius 1 gives 5 and so 25 plots, radius 2
    // gives 7, radius 4 gives 11. Every open plot is in exactly one of the two lists, so their
    // sizes add up to the square.
    EXPECT_EQ(s.developed.size() + s.vacant.size(), 25u);
    EXPECT_EQ(s.FindPlotOfKind(kCompoundKind), kInvalidCoordinate);

    town.model.SetGridRadius(2);
    const PlotCoordinate compound = s.FindPlotOfKind(kCompoundKind);
    ASSERT_NE(compound, kInvalidCoordinate);
    // Radius 2 opens the plots from -3 to 3. The compound must stand in the leftmost or rightmost
    // column of that square, while its row may be any within it.
    EXPECT_EQ(std::abs(CoordinateX(compound)), 3);
    EXPECT_LE(std::abs(CoordinateY(compound)), 3);

    town.model.SetGridRadius(3);
    town.model.SetGridRadius(99); // counts as the largest radius
    EXPECT_EQ(s.radius, 4u);
    EXPECT_EQ(s.gridSize, 11u);
    EXPECT_EQ(s.developed.size() + s.vacant.size(), 121u);
    // Each of the four calls fires once. Radius 1 and 2 give stage 0, radius 3 gives stage 1, and
    // the call with 99, cut to 4, gives stage 2.
    EXPECT_EQ(town.owner.fireworks, (std::vector<int32_t>{0, 0, 1, 2}));
}

TEST(CityModelGrid, SportsCourtNeedsAVacantPlot) {
    TownFixture town;
    CityState& s = town.model.state;
    while (!s.vacant.empty()) {
        // SetPlot has to move the plot from the vacant to the developed list, or the loop would
        // never end; the assertion stops the test if a call is refused. A null owner is accepted
        // here.
        ASSERT_TRUE(s.SetPlot(s.vacant.front(), kFirstBuildingKind, 0, nullptr));
    }
    // With no plot to choose from, PlaceSportsCourt must return before it draws a number. A wasted
    // draw would shift every later event that uses this generator.
    const uint32_t randomBefore = town.model.eventRandom.state;
    s.PlaceSportsCourt(&town.model.eventRandom, &town.owner);
    EXPECT_EQ(town.model.eventRandom.state, randomBefore);
    EXPECT_EQ(s.developed.size(), 9u);
    EXPECT_TRUE(town.owner.highlights.empty());
}

TEST(CityModelGrid, StoryChangesTakeOnlyRealKindsAndLevels) {
    CityModel model(5);
    CityState& s = model.state;
    const PlotCoordinate c = s.developed.front();
    EXPECT_TRUE(s.SetPlotLevel(c, 2));
    EXPECT_EQ(s.PlotAt(c).level, 2);
    // Levels run from 0 to 2, so -1 and 3 are the nearest values outside on either side. A refused
    // call must keep the level set earlier, which is checked after the loop.
    for (int32_t level : {-1, 3, 1000}) {
        EXPECT_FALSE(s.SetPlotLevel(c, level));
    }
    EXPECT_FALSE(s.SetPlotLevel(PackCoordinate(9, 0), 1));
    EXPECT_EQ(s.PlotAt(c).level, 2);
    s.RaisePlotLevel(c, nullptr); // level 2 is the top
    EXPECT_EQ(s.PlotAt(c).level, 2);

    const PlotCoordinate lot = s.vacant.front();
    const int32_t kindBefore = s.PlotAt(lot).kind;
    struct Change {
        PlotCoordinate plot;
        int32_t kind;
        int32_t level;
    };
    // Three entries have a kind that does not exist, two have a level outside 0 to 2, and the last
    // is well formed but names (3, 0), a plot outside the open 3 x 3 area.
    const Change refused[] = {{lot, 14, 0},
                              {lot, 300, 0},
                              {lot, -1, 0},
                              {lot, kFirstBuildingKind, 3},
                              {lot, kFirstBuildingKind, -1},
                              {PackCoordinate(3, 0), kFirstBuildingKind, 0}};
    for (const Change& change : refused) {
        EXPECT_FALSE(s.SetPlot(change.plot, change.kind, change.level, nullptr));
    }
    EXPECT_EQ(s.PlotAt(lot).kind, kindBefore);
    EXPECT_EQ(s.developed.size(), 7u);
    EXPECT_TRUE(s.SetPlot(lot, kCompoundKind, 0, nullptr));
    EXPECT_EQ(s.FindPlotOfKind(kCompoundKind), lot);
}

TEST(CityModelGrid, LoadedValuesAreBroughtIntoRange) {
    CityModel model(6);
    CityState& s = model.state;
    struct KindCase {
        int32_t index;
        int32_t kind;
        int32_t level;
        int32_t expectedKind;
        int32_t expectedLevel;
    };
    // Plots 60 (the centre) and 59/61 are open; 0 is a closed corner.
    const KindCase cases[] = {
        {60, -4, 7, kKindCleared, 2},
        {59, 100, -3, kLastNatureKind, 0},
        {61, 300, 1, kLastBuildingKind, 1},
        {0, 70000, 2, kLastBuildingKind, 2},
        {49, kCompoundKind, 1, kCompoundKind, 1},
        {71, 260, 2, 260, 2},
    };
    for (const KindCase& c : cases) {
        // The raw fields are written directly, as a damaged save would leave them, bypassing the
        // checks in SetPlot and SetPlotLevel. The false coordinate shows that FinishLoading
        // derives it from the index and does not trust the stored one.
        s.plots[c.index].kind = c.kind;
        s.plots[c.index].level = static_cast<int16_t>(c.level);
        s.plots[c.index].coordinate = 0xDEADBEEF;
    }
    s.clock = -500.0;
    s.radius = 9;
    // A grid size that contradicts the radius must be derived again: radius 9 is cut to 4, and 2 x
    // 4 + 3 gives 11.
    s.gridSize = 1;
    s.historyHead = 5000;
    s.FinishLoading();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(s.plots[c.index].kind, c.expectedKind);
        EXPECT_EQ(s.plots[c.index].level, c.expectedLevel);
        EXPECT_EQ(s.plots[c.index].coordinate, CoordinateOfIndex(c.index));
    }
    EXPECT_EQ(s.clock, 0.0);
    EXPECT_EQ(s.radius, 4u);
    EXPECT_EQ(s.gridSize, 11u);
    EXPECT_LT(s.historyHead, 4096u);
    EXPECT_EQ(s.developed.size() + s.vacant.size(), 121u);
    EXPECT_TRUE(std::isfinite(s.AmbientTemperature(s.clock)));
}

TEST(CityModelGrid, AtMostOneClearedLotGrowsWildPerMinute) {
    TownFixture town;
    CityState& s = town.model.state;
    town.model.SetGridRadius(4);
    // The loop walks a copy because SetPlot can take plots out of s.vacant, which would upset an
    // iteration over the list itself.
    for (PlotCoordinate c : std::vector<PlotCoordinate>(s.vacant)) {
        s.SetPlot(c, kKindCleared, 0, nullptr);
    }
    const size_t cleared = s.vacant.size();
    ASSERT_GT(cleared, 100u);
    s.requestedPrice = 1e-7;
    size_t clearedBefore = cleared;
    int grown = 0;
    for (int minute = 0; minute < 2000; ++minute) {
        town.model.Update(SimulatedSeconds(60.0), true, false, 1e-7, 0.0);
        const auto clearedNow = static_cast<size_t>(std::count_if(
            s.vacant.begin(), s.vacant.end(), [&](PlotCoordinate c) { return s.PlotAt(c).kind == kKindCleared; }));
        // Both counts are unsigned, so if the number of cleared lots ever rose, the difference
        // would wrap to a huge value and fail here too. The check therefore covers both
        // directions.
        ASSERT_LE(clearedBefore - clearedNow, 1u) << "minute " << minute;
        grown += static_cast<int>(clearedBefore - clearedNow);
        clearedBefore = clearedNow;
    }
    // About 5 % of updates see one lot grow back with this many cleared lots.
    EXPECT_GT(grown, 20);
    EXPECT_LT(grown, 200);
}

TEST(CityModelStep, NothingIsBilledBeforeResidentsDrawPower) {
    TownFixture town;
    CityState& s = town.model.state;
    s.requestedPrice = 1e-7;
    bool sawIdle = false;
    bool sawActive = false;
    // Nine game hours: every plot has its first four-hourly update and later pays its first bill.
    for (int i = 0; i < 9 * 360; ++i) {
        town.model.Update(SimulatedSeconds(10.0), true, false, 1e-7, 0.0);
        // A per-resident figure needs the number of active residents as its divisor, and that is 0
        // in a new town. The figure must then be exactly 0 and never infinite or NaN.
        ASSERT_TRUE(std::isfinite(s.demandPerResident));
        if (s.activePopulation == 0.0) {
            sawIdle = true;
            EXPECT_EQ(s.demandPerResident, 0.0);
            EXPECT_EQ(s.billedThisStep, 0.0);
            for (PlotCoordinate c : s.developed) {
                EXPECT_EQ(s.PlotAt(c).bill, 0.0);
            }
        } else {
            sawActive = true;
        }
    }
    // Both states have to occur during the nine hours. Without an idle phase the zero checks above
    // would never have run, and without an active one no bill could follow.
    EXPECT_TRUE(sawIdle);
    EXPECT_TRUE(sawActive);
    EXPECT_GT(s.balance, 0.0);
    EXPECT_FALSE(town.owner.bills.empty());
    // all_of is also true for an empty list; the positive balance checked above shows that money
    // did come in.
    const bool bookedAsBills = std::all_of(town.owner.bookings.begin(), town.owner.bookings.end(),
                                           [](const auto& b) { return b.category == kLedgerResidentBills; });
    EXPECT_TRUE(bookedAsBills);
}

TEST(CityModelStep, BusinessDayTurnsAtNineNotMidnight) {
    struct Case {
        double clock;
        bool resets;
    };
    // Each step lasts ten seconds. From 8:59:55 it ends at 9:00:05 and crosses the turn; from
    // 23:59:55 it crosses midnight only; from 9:00:05 the turn has already passed.
    const Case cases[] = {{9 * 3600.0 - 5.0, true}, {86400.0 - 5.0, false}, {9 * 3600.0 + 5.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        CityModel model(3);
        model.state.clock = c.clock;
        model.state.todayIncome = 50.0;
        model.state.todayNet = 20.0;
        // No owner is attached to this model, so a step has to work without one.
        model.Update(SimulatedSeconds(10.0), false, false, 1e-7, 0.0);
        EXPECT_EQ(model.state.todayIncome, c.resets ? 0.0 : 50.0);
        EXPECT_EQ(model.state.todayNet, c.resets ? 0.0 : 20.0);
    }
}

TEST(CityModelStep, AddFundsBooksEveryAmountAndIgnoresNonFiniteOnes) {
    TownFixture town;
    town.model.AddFunds(250.0, true, kLedgerRewards);
    town.model.AddFunds(-400.0, false, kLedgerFuel);
    town.model.AddFunds(std::nan(""), true, kLedgerRewards);
    // 250 - 400 = -150: unlike a purchase, AddFunds may push the balance below zero. One NaN let
    // through would turn the balance into NaN for good, since every later sum would be NaN as
    // well.
    EXPECT_EQ(town.model.state.balance, -150.0);
    EXPECT_EQ(town.model.state.todayIncome, 250.0);
    ASSERT_EQ(town.owner.bookings.size(), 2u);
    EXPECT_EQ(town.owner.bookings[1].category, kLedgerFuel);
}

} // namespace
} // namespace campaign
