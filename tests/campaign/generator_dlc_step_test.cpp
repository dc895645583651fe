// The campaign step: supply trip and recovery over voltage sequences, the price premium and its lock, fuel
// accounting and the fuel bill, the history slots with the market price, and the run-out forecast.
//
// The step runs here by itself (no physics): the generator's rotor is pinned at a chosen speed before every
// sample, which fixes the voltage the frequency changer hands the grid. Supply sequences use samples of 1 ms:
// the trip and recovery timers count simulated seconds whatever the sample length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "campaign/campaign_math.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign_rig.h"

namespace campaign {
namespace {

using Bridge = GeneratorDlcBridge::PoweredStateChange;

constexpr double kCoarseDt = 0.001;                                      // s
constexpr double kAudioDt = 1.0 / 44100.0;                               // s
constexpr double kInBand = 60.0;                                         // rad/s: exactly 120 V at the grid
constexpr double kJustBelowBand = Generator::kBandLow * 119.999 / 120.0; // rad/s: 119.999 V
constexpr double kStall = 40.0;                                          // rad/s, below 500 rpm

class StepBench {
public:
    explicit StepBench(int32_t difficulty) {
        Sim().difficulty = difficulty;
        Sim().city.state.speed = 1.0;
    }

    GeneratorDlcSimulation& Sim() { return rig.Simulation(); }

    // Connects every cable of row 0 (the grid then carries the converter's voltage).
    void CompleteRow0() {
        for (int32_t slot = 0; slot < 3; ++slot) {
            Sim().cables[slot].connected = true;
        }
    }

    // `seconds` of simulated time in samples of dt with the rotor held at w rad/s.
    void Hold(double w, double seconds, double dt = kCoarseDt) {
        const auto samples = static_cast<int64_t>(std::llround(seconds / dt));
        for (int64_t i = 0; i < samples; ++i) {
            Sim().generator.rotor.angularVelocity = w;
            Sim().generator.filteredSpeed = w;
            Sim().AudioSampleStep(dt, 0.0);
        }
    }

    // A complete row at nominal voltage until the town is powered. Right after set-up the recovery counts down
    // from 1 s, the longest delay of any difficulty.
    void PowerUp() {
        CompleteRow0();
        Hold(kInBand, 1.0 + 2.0 * kCoarseDt);
    }

    std::vector<Bridge*> PowerChanges() { return rig.Posted<Bridge>(); }

    CampaignRig rig;
};

struct DifficultyDelays {
    int32_t difficulty;
    double tripDelay;     // simulated s
    double recoveryDelay; // simulated s
};

constexpr DifficultyDelays kDelays[] = {{0, 4.0, 0.5}, {1, 3.5, 0.625}, {2, 3.0, 0.75}, {3, 2.0, 1.0}};

// Two samples either side of a timer's end.
constexpr double kMargin = 2.0 * kCoarseDt;

TEST(CampaignSupply, StartsTrippedAndPowersUpAfterTheRecoveryDelayOfNominalVoltage) {
    for (const DifficultyDelays& d : kDelays) {
        SCOPED_TRACE(d.difficulty);
        StepBench bench(d.difficulty);
        GeneratorDlcSimulation& sim = bench.Sim();
        EXPECT_TRUE(sim.tripped);
        EXPECT_TRUE(sim.neverPowered);

        // Nominal speed without a complete row: no grid, no power, however long.
        bench.Hold(kInBand, 1.5);
        EXPECT_FALSE(sim.IsPowered());
        EXPECT_EQ(sim.generator.loadResistance, 0.0);

        bench.CompleteRow0();
        bench.Hold(kInBand, d.recoveryDelay - kMargin);
        EXPECT_FALSE(sim.IsPowered());
        EXPECT_TRUE(sim.neverPowered);
        EXPECT_GT(sim.generator.loadResistance, 0.0);
        bench.Hold(kInBand, 2.0 * kMargin);
        EXPECT_TRUE(sim.IsPowered());
        EXPECT_FALSE(sim.tripped);

        bench.Hold(kInBand, kMargin); // neverPowered follows one sample later
        EXPECT_FALSE(sim.neverPowered);
        const auto changes = bench.PowerChanges();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0]->powered, 1);
        EXPECT_EQ(changes[0]->planned, 0);
    }
}

TEST(CampaignSupply, OffNominalVoltageTripsAfterTheDelayAndAReturnWithinItResetsTheTimer) {
    for (const DifficultyDelays& d : kDelays) {
        SCOPED_TRACE(d.difficulty);
        StepBench bench(d.difficulty);
        GeneratorDlcSimulation& sim = bench.Sim();
        bench.PowerUp();
        ASSERT_TRUE(sim.IsPowered());

        // 119.999 V for most of the delay, then a moment of 120 V: the delay starts over.
        bench.Hold(kJustBelowBand, d.tripDelay - 5.0 * kMargin);
        EXPECT_TRUE(sim.IsPowered());
        bench.Hold(kInBand, kMargin);
        bench.Hold(kJustBelowBand, d.tripDelay - kMargin);
        EXPECT_TRUE(sim.IsPowered());
        EXPECT_FALSE(sim.tripped);
        bench.Hold(kJustBelowBand, 2.0 * kMargin);
        EXPECT_TRUE(sim.tripped);
        EXPECT_FALSE(sim.IsPowered());
        EXPECT_EQ(sim.statistics.unplannedOutages, 1);
        EXPECT_EQ(sim.statistics.plannedOutages, 0);

        // Back in the band: power returns after the recovery delay; the campaign no longer counts as new.
        bench.Hold(kInBand, d.recoveryDelay + kMargin);
        EXPECT_TRUE(sim.IsPowered());
        EXPECT_FALSE(sim.neverPowered);

        const auto changes = bench.PowerChanges();
        ASSERT_EQ(changes.size(), 3u);
        EXPECT_EQ(changes[1]->powered, 0);
        EXPECT_EQ(changes[1]->planned, 0);
        EXPECT_EQ(changes[2]->powered, 1);
    }
}

TEST(CampaignSupply, LosingTheOnlyRowCutsThePowerAtOnce) {
    StepBench bench(1);
    GeneratorDlcSimulation& sim = bench.Sim();
    bench.PowerUp();
    ASSERT_TRUE(sim.IsPowered());

    sim.cables[1].connected = false;
    bench.Hold(kInBand, kCoarseDt);
    EXPECT_FALSE(sim.IsPowered());
    EXPECT_FALSE(sim.tripped); // the trip delay has only just begun
    EXPECT_EQ(sim.generator.loadResistance, 0.0);

    // Reconnected within the trip delay: power again without a recovery wait.
    sim.cables[1].connected = true;
    bench.Hold(kInBand, kCoarseDt);
    EXPECT_TRUE(sim.IsPowered());
}

TEST(CampaignSupply, ALossInsideAnUnplannedRunningWindowCountsAsPlanned) {
    struct Case {
        const char* name;
        bool planned;       // the outage is still waiting for its start
        double startOffset; // game s from the clock to the window's start
        bool countsPlanned;
    };
    const Case cases[] = {
        {"window running", false, -100.0, true},
        {"outage still planned", true, 50000.0, false},
        {"window over", false, -200000.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepBench bench(3);
        GeneratorDlcSimulation& sim = bench.Sim();
        bench.PowerUp();
        ASSERT_TRUE(sim.IsPowered());

        sim.outagePlanned = c.planned;
        sim.outageStart = sim.city.state.clock + c.startOffset;
        bench.Hold(kStall, 2.0 + kMargin);
        ASSERT_FALSE(sim.IsPowered());

        const auto changes = bench.PowerChanges();
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[1]->planned, c.countsPlanned ? 1 : 0);
        EXPECT_EQ(sim.statistics.plannedOutages, c.countsPlanned ? 1 : 0);
        EXPECT_EQ(sim.statistics.unplannedOutages, c.countsPlanned ? 0 : 1);

        const double plannedTime = sim.statistics.plannedOutageTime;
        const double unplannedTime = sim.statistics.unplannedOutageTime;
        bench.Hold(kStall, 0.1);
        EXPECT_GT(c.countsPlanned ? sim.statistics.plannedOutageTime : sim.statistics.unplannedOutageTime,
                  c.countsPlanned ? plannedTime : unplannedTime);
    }
}

TEST(CampaignSupply, AlwaysPoweredCountsAsNominalWithoutCables) {
    StepBench bench(0);
    GeneratorDlcSimulation& sim = bench.Sim();
    sim.alwaysPowered = 1;
    bench.Hold(kStall, 1.0 + kMargin);
    EXPECT_TRUE(sim.IsPowered());
    EXPECT_EQ(sim.GridVoltage(), 120.0);
}

// The player's premium moves the town's price only while the price control takes input (states 0, 1 and 8).
TEST(CampaignStep, PricePremiumAppliesOnlyWhileThePriceControlIsUsable) {
    struct Case {
        int32_t access;
        double premium;
        double expectedOffset; // $/J over the market price
    };
    const Case cases[] = {
        {6, 1.0, 0.0},
        {7, -1.0, 0.0},
        {0, 1.0, kMinPricePerJoule},
        {1, 0.5, 0.5 * kMinPricePerJoule},
        {8, -1.0, -kMinPricePerJoule},
    };
    StepBench bench(1);
    GeneratorDlcSimulation& sim = bench.Sim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        sim.priceAccess = c.access;
        sim.channel.CurrentInput().pricePremium = c.premium;
        bench.Hold(kStall, kAudioDt, kAudioDt);
        EXPECT_DOUBLE_EQ(sim.city.state.requestedPrice, sim.marketPrice + c.expectedOffset);
    }
}

TEST(CampaignStep, FastTimeRunsTheClockAHundredTimesFaster) {
    StepBench bench(1);
    GeneratorDlcSimulation& sim = bench.Sim();
    const double c0 = sim.city.state.clock;
    bench.Hold(kStall, 0.01);
    const double normal = sim.city.state.clock - c0;
    sim.fastTime = 1;
    bench.Hold(kStall, 0.01);
    EXPECT_NEAR(sim.city.state.clock - c0 - normal, 100.0 * normal, 1e-6);
    EXPECT_NEAR(normal, 4.0, 1e-9);

    // The supply's delays are simulated seconds and stay as they are: 0.625 s to recover at NORMAL.
    bench.CompleteRow0();
    bench.Hold(kInBand, 0.625 - kMargin);
    EXPECT_FALSE(sim.IsPowered());
    bench.Hold(kInBand, 2.0 * kMargin);
    EXPECT_TRUE(sim.IsPowered());
}

// The real loop: the host steps the engine, the generator's bodies and the campaign, and publishes its state.
TEST(CampaignStep, ThroughTheHostTheDeveloperFlagPowersTheTown) {
    CampaignRig rig;
    rig.Input().alwaysPowered = 1;
    rig.Run(1.2);
    EXPECT_TRUE(rig.Simulation().IsPowered());
    EXPECT_FALSE(rig.State().tripped);
    EXPECT_EQ(rig.State().gridVoltage, 120.0);
    EXPECT_FALSE(rig.Simulation().unstepped);
}

// ---------------------------------------------------------------------------------------------------------------
// Fuel and the fuel bill
// ---------------------------------------------------------------------------------------------------------------

TEST(CampaignFuel, BurntFuelIsCostedAndBooked) {
    StepBench bench(3);
    GeneratorDlcSimulation& sim = bench.Sim();
    const double balance = sim.city.state.balance;
    const double todayNet = sim.city.state.todayNet;
    const double kg = 1e-6;
    sim.engine->fuelBurned += kg;
    bench.Hold(kStall, kAudioDt, kAudioDt);

    const double gameDt = 400.0 * kAudioDt;
    const double cost = kg * 11203300.37037037;
    EXPECT_NEAR(sim.fuelBill, cost, 1e-9);
    EXPECT_NEAR(sim.fuelSinceBill, kg, 1e-15);
    EXPECT_NEAR(sim.fuelRate, kg / gameDt, 1e-12);
    EXPECT_NEAR(sim.city.state.todayNet, todayNet - cost, 1e-9);
    EXPECT_EQ(sim.city.state.balance, balance); // charged only when the bill falls due
    double slotCost = 0.0;
    for (double c : sim.historyFuelCost) {
        slotCost += c;
    }
    EXPECT_NEAR(slotCost, cost, 1e-9);

    // No new fuel: nothing more accrues.
    bench.Hold(kStall, kAudioDt, kAudioDt);
    EXPECT_NEAR(sim.fuelBill, cost, 1e-9);
    EXPECT_EQ(sim.fuelRate, 0.0);
}

TEST(CampaignFuel, BillChargesWholeDollarsAndCarriesTheRest) {
    struct Case {
        double accrued; // $ before the bill falls due
        double charged; // $ taken from the balance
    };
    const Case cases[] = {{0.6, 0.0}, {0.999, 0.0}, {1.0, 1.0}, {2.75, 2.0}, {1234.5, 1234.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accrued);
        StepBench bench(2);
        GeneratorDlcSimulation& sim = bench.Sim();
        sim.fuelBill = c.accrued;
        sim.fuelSinceBill = 3.0;
        sim.billTimer = 899.995;
        const double balance = sim.city.state.balance;
        const double income = sim.city.state.todayIncome;
        bench.Hold(kStall, kAudioDt, kAudioDt);

        EXPECT_LT(sim.billTimer, 0.01);
        EXPECT_EQ(sim.fuelSinceBill, 0.0);
        EXPECT_NEAR(sim.fuelBill, c.accrued - c.charged, 1e-9);
        EXPECT_DOUBLE_EQ(sim.city.state.balance, balance - c.charged);
        EXPECT_DOUBLE_EQ(sim.city.state.todayIncome, income - c.charged);
        EXPECT_EQ(sim.statistics.money[kLedgerFuel], -c.charged);
        const auto bills = bench.rig.Posted<GeneratorDlcBridge::FuelBillEvent>();
        if (c.charged == 0.0) {
            EXPECT_TRUE(bills.empty());
        } else {
            ASSERT_EQ(bills.size(), 1u);
            EXPECT_EQ(bills[0]->amount, -c.charged);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// History slots and the market price
// ---------------------------------------------------------------------------------------------------------------

TEST(CampaignHistory, ClosingASlotAveragesCostClearsTheNewSlotAndSumsProfit) {
    StepBench bench(1);
    GeneratorDlcSimulation& sim = bench.Sim();
    sim.historyEnergy.fill(1e6);
    sim.historyFuelCost.fill(0.5);
    sim.historyRevenue.fill(2.0);
    sim.historyReserved.fill(7.0);
    sim.profit24h = 100.0;
    sim.city.state.clock = 86400.0 * 3 + 5 * 1200.0 + 1.0; // slot 5 of day 3
    sim.CloseHistorySlot();

    EXPECT_DOUBLE_EQ(sim.averageCostPerJoule, 0.5 / 1e6);
    for (const auto* history : {&sim.historyEnergy, &sim.historyFuelCost, &sim.historyRevenue, &sim.historyReserved}) {
        EXPECT_EQ((*history)[5], 0.0);
        EXPECT_NE((*history)[4], 0.0);
        EXPECT_NE((*history)[6], 0.0);
    }
    EXPECT_DOUBLE_EQ(sim.profit24h, 71 * 1.5);
    EXPECT_DOUBLE_EQ(sim.profitChange, 71 * 1.5 - 100.0);
    EXPECT_EQ(sim.forecastEnergy24h, sim.city.ForecastEnergy24h());
}

TEST(CampaignHistory, AverageCostIsZeroWithoutEnergyOrCostAndCapped) {
    struct Case {
        double energy; // town J per slot
        double cost;   // $ per slot
        double average;
    };
    const Case cases[] = {{0.0, 5.0, 0.0}, {1e6, -0.5, 0.0}, {1e6, 0.0, 0.0}, {1.0, 1.0, 1.111111111111111e-5}};
    StepBench bench(1);
    GeneratorDlcSimulation& sim = bench.Sim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        sim.historyEnergy.fill(c.energy);
        sim.historyFuelCost.fill(c.cost);
        sim.CloseHistorySlot();
        EXPECT_EQ(sim.averageCostPerJoule, c.average);
    }
}

TEST(CampaignHistory, MarketPriceStepsTowardTheFairPriceByAtMostOneLimitPerSlot) {
    const double fair = StepBench(1).Sim().city.FairMarketPrice24h();
    const double start[] = {kMinPricePerJoule, kMaxPricePerJoule, fair + 0.3 * kMinPricePerJoule,
                            fair - 0.3 * kMinPricePerJoule};
    for (double price : start) {
        SCOPED_TRACE(price);
        StepBench bench(1);
        GeneratorDlcSimulation& sim = bench.Sim();
        ASSERT_EQ(sim.city.FairMarketPrice24h(), fair); // the same town every time
        sim.marketPrice = price;
        for (int32_t slot = 0; slot < 80; ++slot) {
            const double before = sim.marketPrice;
            sim.CloseHistorySlot();
            EXPECT_LE(std::fabs(sim.marketPrice - before), kMinPricePerJoule * (1.0 + 1e-12));
            EXPECT_GE(sim.marketPrice, kMinPricePerJoule);
            EXPECT_LE(sim.marketPrice, kMaxPricePerJoule);
            // Never overshoots: the gap to the fair price only shrinks.
            EXPECT_LE(std::fabs(fair - sim.marketPrice), std::fabs(fair - before) + 1e-20);
        }
        EXPECT_NEAR(sim.marketPrice, fair, 1e-18);
    }
}

TEST(CampaignHistory, TheStepClosesASlotWhenTheClockEntersIt) {
    StepBench bench(1);
    GeneratorDlcSimulation& sim = bench.Sim();
    sim.city.state.clock = 7 * 1200.0 - 0.001; // just before slot 7
    sim.historyRevenue[7] = 9.0;
    sim.historyFuelCost[7] = 9.0;
    const double fair = sim.city.FairMarketPrice24h();
    sim.marketPrice = fair > 0.5 * kMaxPricePerJoule ? kMinPricePerJoule : kMaxPricePerJoule;
    const double before = sim.marketPrice;
    bench.Hold(kStall, kAudioDt, kAudioDt);
    EXPECT_EQ(sim.historyRevenue[7], sim.city.state.billedThisStep);
    EXPECT_EQ(sim.historyFuelCost[7], 0.0);
    EXPECT_NEAR(std::fabs(sim.marketPrice - before), kMinPricePerJoule, 1e-20);
}

// ---------------------------------------------------------------------------------------------------------------
// Run-out forecast
// ---------------------------------------------------------------------------------------------------------------

class ForecastBench : public StepBench {
public:
    ForecastBench() : StepBench(1) {
        Sim().forecastEnabled = 1;
        // A town that uses power around the clock.
        Sim().city.state.activePopulation = Sim().city.state.population;
    }

    double Forecast(double w, double inertia) {
        Sim().generator.rotor.inertia = inertia;
        Sim().forecastTimer = 0.0;
        Hold(w, kAudioDt, kAudioDt);
        EXPECT_EQ(Sim().forecastTimer, 0.25);
        return Sim().runOutForecast;
    }
};

TEST(CampaignForecast, RunOutTimeFromTheRotorsEnergy) {
    ForecastBench bench;
    const double normalInertia = bench.Sim().generator.rotor.inertia;
    EXPECT_EQ(bench.Forecast(kStall, 1e6), 0.0); // below 500 rpm
    EXPECT_EQ(bench.Forecast(Generator::kBandLow - 1e-9, 1e6), 0.0);
    EXPECT_EQ(bench.Forecast(kInBand, 1e6), 86400.0); // outlasts the day

    // Between those the forecast interpolates the crossing inside the last hour and grows with the stored energy.
    const double small = bench.Forecast(kInBand, normalInertia);
    const double larger = bench.Forecast(kInBand, 4.0 * normalInertia);
    EXPECT_GT(small, 0.0);
    EXPECT_LT(larger, 86400.0);
    EXPECT_GT(larger, small);
    EXPECT_NE(std::fmod(small, 3600.0), 0.0);
}

TEST(CampaignForecast, RunsFourTimesPerSimulatedSecondOnlyWhileEnabled) {
    ForecastBench bench;
    GeneratorDlcSimulation& sim = bench.Sim();
    const double inertia = sim.generator.rotor.inertia;
    ASSERT_GT(bench.Forecast(kInBand, 1e6), 0.0);
    sim.generator.rotor.inertia = inertia;
    bench.Hold(kStall, 0.2, kAudioDt);
    EXPECT_EQ(sim.runOutForecast, 86400.0); // not yet due
    bench.Hold(kStall, 0.06, kAudioDt);
    EXPECT_EQ(sim.runOutForecast, 0.0);

    sim.forecastEnabled = 0;
    bench.Hold(kInBand, 0.3, kCoarseDt);
    EXPECT_EQ(sim.runOutForecast, 0.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------------------------------------------

TEST(CampaignStatistics, EnergyTimeAndEfficiencyFollowThePoweredTown) {
    StepBench bench(3);
    GeneratorDlcSimulation& sim = bench.Sim();
    bench.Hold(kStall, 0.5);
    // Never powered yet: no outage time accrues, efficiency stays 1 without fuel.
    EXPECT_EQ(sim.statistics.unplannedOutageTime, 0.0);
    EXPECT_EQ(sim.statistics.efficiency, 1.0);

    sim.alwaysPowered = 1;
    bench.Hold(kStall, 2.0);
    ASSERT_TRUE(sim.IsPowered());
    EXPECT_GT(sim.statistics.poweredTime, 0.0);
    EXPECT_EQ(sim.statistics.lastUpdateClock, sim.city.state.clock);

    // A powered sample serves the town's demand of that sample.
    sim.city.state.activePopulation = sim.city.state.population;
    const double served = sim.statistics.energyServed;
    const double poweredTime = sim.statistics.poweredTime;
    bench.Hold(kStall, kAudioDt, kAudioDt);
    ASSERT_GT(sim.city.state.demand, 0.0);
    EXPECT_NEAR(sim.statistics.energyServed - served, sim.city.state.demand * 400.0 * kAudioDt, 1e-9 * served);
    EXPECT_NEAR(sim.statistics.poweredTime - poweredTime, 400.0 * kAudioDt, 1e-12);

    sim.engine->fuelBurned += 1.0;
    bench.Hold(kStall, kCoarseDt);
    EXPECT_GT(sim.statistics.fuelEnergy, 0.0);
    EXPECT_GE(sim.statistics.efficiency, 0.0);
    EXPECT_LE(sim.statistics.efficiency, 1.0);
    EXPECT_DOUBLE_EQ(sim.statistics.efficiency, std::min(1.0, sim.statistics.energyServed / sim.statistics.fuelEnergy));
}

} // namespace
} // namespace campaign
