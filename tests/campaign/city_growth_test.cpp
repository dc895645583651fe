// The four-hourly plot update: accepted prices, level rises and growth.
#include <gtest/gtest.h>

#include "campaign/city_model.h"
#include "recording_city_owner.h"

namespace campaign {
namespace {

constexpr double kPriceStep = 5.555555555555556e-9; // $/J, 0.02 $/kWh

// Makes the plot's four-hourly update due at the next UpdatePlots.
void MakeDue(Plot& plot) {
    plot.paymentTimer = CityState::kPaymentPeriod + 1.0;
}

TEST(CityPlotUpdate, AcceptedPriceFollowsCutsAtOnceAndRisesInSteps) {
    CityModel model(61);
    CityState& s = model.state;
    Plot& plot = s.PlotAt(s.developed.front());
    struct Case {
        double accepted;
        double applied;
        double market;
        double expected;
    };
    const Case cases[] = {
        {3e-7, 1e-7, 1e-7, 1e-7},                // a cut is taken at once
        {1e-7, 3e-7, 0.5e-7, 1e-7 + kPriceStep}, // a rise moves one step
        {1e-7, 3e-7, 2e-7, 2e-7},                // at once up to the market price
        {1e-7, 1.01e-7, 0.5e-7, 1.01e-7},        // never above the applied price
    };
    for (const Case& c : cases) {
        plot.acceptedPrice = c.accepted;
        s.appliedPrice = c.applied;
        MakeDue(plot);
        s.UpdatePlots(c.market, &model.eventRandom, nullptr);
        EXPECT_NEAR(plot.acceptedPrice, c.expected, 1e-15);
    }
}

TEST(CityPlotUpdate, LevelsRiseOnlyInBusyNeighbourhoodsOfLargeGrids) {
    struct Case {
        const char* name;
        int32_t level;
        int32_t score;
        uint64_t radius;
        int32_t kind;
        bool rises;
    };
    const Case cases[] = {
        {"level 0 at score 10 on 5 x 5", 0, 10, 1, kFirstBuildingKind, true},
        {"level 0 at score 9", 0, 9, 1, kFirstBuildingKind, false},
        {"level 0 on 3 x 3", 0, 40, 0, kFirstBuildingKind, false},
        {"level 1 at score 26 on 7 x 7", 1, 26, 2, kFirstBuildingKind, true},
        {"level 1 at score 25", 1, 25, 2, kFirstBuildingKind, false},
        {"level 1 on 5 x 5", 1, 40, 1, kFirstBuildingKind, false},
        {"the compound", 0, 40, 1, kCompoundKind, false},
        {"level 2 is the top", 2, 100, 4, kFirstBuildingKind, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityModel model(62);
        CityState& s = model.state;
        model.SetGridRadius(c.radius);
        const PlotCoordinate centre = PackCoordinate(0, 0);
        ASSERT_TRUE(s.SetPlot(centre, c.kind, c.level, nullptr));
        Plot& plot = s.PlotAt(centre);
        const double cap = PlotCapacity(c.level);
        plot.minPopulation = plot.targetPopulation = plot.population = cap; // full, so it wants to grow
        bool rose = false;
        // Each due update raises an eligible plot with a chance of 3 % or more.
        for (int i = 0; i < 600 && !rose; ++i) {
            plot.neighbourScore = static_cast<int16_t>(c.score);
            MakeDue(plot);
            s.UpdatePlots(1e-7, &model.eventRandom, nullptr);
            rose = plot.level != c.level;
        }
        EXPECT_EQ(rose, c.rises);
        if (rose) {
            EXPECT_EQ(plot.level, c.level + 1);
        }
    }
}

// A 5 x 5 town built up plot by plot after its last grid change: its neighbourhood scores must follow the
// buildings, or no plot could ever reach level 1 and the town would stop at its level-0 capacity.
TEST(CityPlotUpdate, BuildingAndDemolishingRefreshTheNeighbourhoodScores) {
    CityModel model(62);
    CityState& s = model.state;
    model.SetGridRadius(1);
    for (int32_t y = -2; y <= 2; ++y) {
        for (int32_t x = -2; x <= 2; ++x) {
            ASSERT_TRUE(s.SetPlot(PackCoordinate(x, y), kFirstBuildingKind, 0, nullptr));
        }
    }
    const PlotCoordinate centre = PackCoordinate(0, 0);
    EXPECT_EQ(s.PlotAt(centre).neighbourScore, 24);
    ASSERT_TRUE(s.SetPlot(PackCoordinate(2, 2), kKindCleared, 0, nullptr));
    EXPECT_EQ(s.PlotAt(centre).neighbourScore, 23);
}

TEST(CityPlotUpdate, GrowthFollowsApprovalUnlessTrainingRuns) {
    for (bool training : {false, true}) {
        SCOPED_TRACE(training);
        CityModel model(63);
        RecordingCityOwner owner;
        owner.training = training;
        model.Attach(&owner);
        CityState& s = model.state;
        s.appliedPrice = 1e-7;
        s.mood.approval = 0.5;
        Plot& plot = s.PlotAt(s.developed.front());
        plot.minPopulation = plot.targetPopulation = 5.0;
        MakeDue(plot);
        s.UpdatePlots(1e-7, &model.eventRandom, &owner);
        // NORMAL growth: 3 x approval x (0.75 x 1.5 + 0.25).
        EXPECT_NEAR(plot.targetPopulation, training ? 5.0 : 5.0 + 3.0 * 0.5 * 1.375, 1e-12);

        // Disapproval takes residents away, but never below 70 % of the capacity or the starting residents.
        s.mood.approval = -1.0;
        plot.targetPopulation = 30.0;
        for (int i = 0; i < 20; ++i) {
            MakeDue(plot);
            s.UpdatePlots(1e-7, &model.eventRandom, &owner);
        }
        EXPECT_NEAR(plot.targetPopulation, training ? 30.0 : 0.7 * PlotCapacity(0), 1e-12);
    }
}

TEST(CityPlotUpdate, PaidBillsReachTheBalanceAndTheLedger) {
    CityModel model(64);
    RecordingCityOwner owner;
    model.Attach(&owner);
    CityState& s = model.state;
    const PlotCoordinate c = s.developed.front();
    Plot& plot = s.PlotAt(c);
    plot.bill = 12.5;
    MakeDue(plot);
    s.UpdatePlots(1e-7, &model.eventRandom, &owner);
    EXPECT_EQ(plot.bill, 0.0);
    EXPECT_EQ(s.balance, 12.5);
    EXPECT_EQ(s.todayIncome, 12.5);
    ASSERT_EQ(owner.bills.size(), 1u);
    EXPECT_EQ(owner.bills[0].plot, c);
    EXPECT_EQ(owner.bills[0].amount, 12.5);
    ASSERT_EQ(owner.bookings.size(), 1u);
    EXPECT_EQ(owner.bookings[0].category, kLedgerResidentBills);
}

} // namespace
} // namespace campaign
