// The campaign's per-sample step: the town's clock and supply, the trip and recovery of the supply, fuel and its
// bill, the day's history slots with the market price, the story, the cables and the statistics. Simulation
// thread only; per sample it does a fixed amount of arithmetic, the slot sums run 72 times a game day and the
// run-out forecast at most four times per simulated second.
//
// Sections: the step | supply | fuel and money | history slots | run-out forecast | statistics
#include "campaign/generator_dlc_simulation.h"

#include <algorithm>
#include <cmath>

#include "campaign/campaign_math.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/npc.h"
#include "simulation/varnholt.h"

namespace campaign {

namespace {

constexpr double kMaxAverageCost = 1.111111111111111e-5; // $/J
constexpr double kPriceStepLimit = kMinPricePerJoule;    // $/J per history slot, 0.10 $/kWh
constexpr double kForecastPeriod = 0.25;                 // simulated s
constexpr double kForecastHorizon = 86400.0;             // game s
constexpr double kForecastStep = 3600.0;                 // game s

bool TakesPlayerInput(int32_t access) {
    return access == 0 || access == 1 || access == 8;
}

// Slot 0..71 of the day's history (20 game minutes each) at clock c.
int32_t HistorySlot(double c) {
    return std::clamp(static_cast<int32_t>(std::floor(PositiveMod(c / 3600.0, 24.0) * 3.0)), 0, 71);
}

double MinuteOf(double c) {
    return std::floor(PositiveMod(c / 60.0, 60.0));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcSimulation::AudioSampleStep(double dt, double /*fraction*/) {
    unstepped = false;
    CityState& town = city.state;

    fuelPricePerKg = DifficultyBlend(0.95, 1.0) * kBaseFuelPricePerKg;
    currentCostPerJoule = forecastEnergy24h != 0.0 ? fuelRate * 86400.0 * fuelPricePerKg / forecastEnergy24h : 0.0;

    // The premium is the player's: with the price control locked the town pays the market price.
    town.speed = fastTime ? kFastTimeSpeed : 1.0;
    const double premium = TakesPlayerInput(priceAccess) ? channel.CurrentInput().pricePremium : 0.0;
    town.requestedPrice = marketPrice + premium * kMinPricePerJoule;
    const double gameDt = kGameSpeed * town.speed * dt;

    forecastTimer = std::max(0.0, forecastTimer - dt);

    generator.UpdateElectrical(dt);
    converter.Update();

    const double c0 = town.clock;
    const double minute0 = MinuteOf(c0);
    const int32_t slot0 = HistorySlot(c0);

    city.Update(dt, powered, !outagePlanned && IsInOutageWindow(c0), marketPrice, TownsfolkMood());
    const double c1 = town.clock;
    if (MinuteOf(c1) != minute0) {
        DeliverNotifications();
    }
    if (HistorySlot(c1) != slot0) {
        CloseHistorySlot();
    }

    // The town draws its demand plus one town watt at 120 V; without a grid the generator runs open.
    generator.loadResistance = 0.0;
    if (IsGridConnected()) {
        const double k = ScalePrice(town.demand + 1.0);
        if (k > 0.0 && std::isfinite(k)) {
            generator.loadResistance = kGridVoltage * kGridVoltage / k;
        }
    }

    UpdateScheduledOutage(gameDt, c0, c1);
    UpdateSupply(dt, c1);
    const double cost = BookFuel(gameDt);

    const int32_t slot1 = HistorySlot(c1);
    historyEnergy[slot1] += (powered ? town.demand : 0.0) * gameDt;
    historyFuelCost[slot1] += cost;
    historyRevenue[slot1] += town.billedThisStep;

    if (forecastEnabled && forecastTimer == 0.0) {
        UpdateRunOutForecast();
    }
    town.todayNet -= cost;
    UpdateFuelBill(gameDt);

    progress->Update(gameDt);
    parts->Update(dt, gameDt);

    npcTickTimer += gameDt;
    if (npcTickTimer > kNpcTickPeriod) {
        npcTickTimer -= kNpcTickPeriod;
        ForEachNpc([](wvdlc::Npc& npc) { npc.Tick(kNpcTickPeriod); });
    }
    ForEachNpc([dt](wvdlc::Npc& npc) { npc.Update(dt); });

    UpdateCables(dt);
    UpdateEngineSurroundings();
    UpdateStatistics(gameDt);
}

// The townspeople's regard, from -1 (all against) to 1, weighted by their say in the town.
double GeneratorDlcSimulation::TownsfolkMood() const {
    double sum = 0.0;
    double weights = 0.0;
    for (const auto& npc : npcs) {
        if (npc == nullptr) {
            continue;
        }
        sum += (2.0 * npc->regard - 1.0) * npc->moodWeight;
        weights += npc->moodWeight;
    }
    return weights != 0.0 ? sum / weights : 0.0;
}

// ---------------------------------------------------------------------------------------------------------------
// Supply
// ---------------------------------------------------------------------------------------------------------------

// Trip and recovery. Off-nominal voltage (anything but exactly 120 V, no grid included) must last the trip delay
// before the supply trips; nominal voltage must last the recovery delay before it comes back. Both delays are
// simulated seconds, so fast game time does not shorten them.
void GeneratorDlcSimulation::UpdateSupply(double dt, double clock) {
    const bool nominal = GridVoltage() == kGridVoltage;
    const double tripDelay = 2.0 * DifficultyBlend(2.0, 1.0);
    const double recoveryDelay = DifficultyBlend(0.5, 1.0);

    neverPowered = neverPowered && tripped;
    if (nominal || tripped) {
        tripTimer = tripDelay;
        if (nominal && tripped) {
            recoverTimer -= dt;
            if (recoverTimer <= 0.0) {
                recoverTimer = 0.0;
                tripped = false;
            }
        } else {
            recoverTimer = recoveryDelay;
        }
    } else {
        tripTimer -= dt;
        if (tripTimer <= 0.0) {
            tripTimer = 0.0;
            tripped = true;
        }
        recoverTimer = recoveryDelay;
    }

    const bool poweredNow = IsGridConnected() && !tripped;
    if (poweredNow == static_cast<bool>(powered)) {
        return;
    }
    powered = poweredNow;
    const bool planned = !outagePlanned && IsInOutageWindow(clock);
    Post(new GeneratorDlcBridge::PoweredStateChange(powered, planned, mode));
    if (!powered) {
        if (planned) {
            statistics.plannedOutages += 1;
        } else {
            statistics.unplannedOutages += 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Fuel and money
// ---------------------------------------------------------------------------------------------------------------

// Books the fuel the engine burnt in this sample; returns its cost ($).
double GeneratorDlcSimulation::BookFuel(double gameDt) {
    const double total = engine->fuelBurned;
    const double used = total - lastFuelCounter;
    lastFuelCounter = total;
    fuelSinceBill += used;
    fuelRate = gameDt > 0.0 ? used / gameDt : 0.0;
    const double cost = used * fuelPricePerKg;
    fuelBill += cost;
    return cost;
}

// Every 900 game seconds the whole dollars of the accrued fuel bill are charged; the cents carry over.
void GeneratorDlcSimulation::UpdateFuelBill(double gameDt) {
    billTimer += gameDt;
    if (!(billTimer > kFuelBillPeriod)) {
        return;
    }
    billTimer -= kFuelBillPeriod;
    const double bill = std::floor(fuelBill);
    if (bill >= 1.0) {
        Post(new GeneratorDlcBridge::FuelBillEvent(-bill, mode));
        city.AddFunds(-bill, true, kLedgerFuel);
    }
    fuelSinceBill = 0.0;
    fuelBill -= bill;
}

// ---------------------------------------------------------------------------------------------------------------
// History slots
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcSimulation::CloseHistorySlot() {
    const int32_t current = HistorySlot(city.state.clock);

    double energy = 0.0;
    double fuelCost = 0.0;
    for (int32_t i = 0; i < kHistorySlots; ++i) {
        energy += historyEnergy[i];
        fuelCost += historyFuelCost[i];
    }
    const double average = energy != 0.0 ? fuelCost / energy : 0.0;
    averageCostPerJoule = average > 0.0 ? std::min(average, kMaxAverageCost) : 0.0;

    historyEnergy[current] = 0.0;
    historyFuelCost[current] = 0.0;
    historyRevenue[current] = 0.0;
    historyReserved[current] = 0.0;

    double profit = 0.0;
    for (int32_t i = 0; i < kHistorySlots; ++i) {
        if (i != current) {
            profit += historyRevenue[i] - historyFuelCost[i];
        }
    }
    profitChange = profit - profit24h;
    profit24h = profit;

    // Toward the fair price by at most 0.10 $/kWh per slot, within 0.10..4.00 $/kWh.
    const double fair = city.FairMarketPrice24h();
    const double t = Clamp01((fair - marketPrice + kPriceStepLimit) / (2.0 * kPriceStepLimit));
    marketPrice = std::clamp(marketPrice + (2.0 * t - 1.0) * kPriceStepLimit, kMinPricePerJoule, kMaxPricePerJoule);

    forecastEnergy24h = city.ForecastEnergy24h();
}

// ---------------------------------------------------------------------------------------------------------------
// Run-out forecast
// ---------------------------------------------------------------------------------------------------------------

// Game time the rotor's kinetic energy could keep the town supplied with nothing driving it: hour by hour the
// town's demand at that hour drains E = I w^2 / 2 until w falls below 500 rpm, with the crossing interpolated
// inside the last hour. At most one game day.
void GeneratorDlcSimulation::UpdateRunOutForecast() {
    forecastTimer = kForecastPeriod;
    const CityState& town = city.state;
    const double inertia = generator.rotor.inertia;
    const double scale = ScalePrice(1.0);
    const double simulatedHour = kForecastStep / (kGameSpeed * town.speed);

    double w = std::fabs(generator.rotor.angularVelocity);
    double previous = w;
    double tau = 0.0;
    while (w >= Generator::kBandLow && tau < kForecastHorizon) {
        const double t = town.clock + tau;
        const double demand = town.EnergyDemand(t, town.activePopulation, town.AmbientTemperature(t));
        // Load power V^2 / R with R = 120^2 / (S d).
        const double v = generator.VoltageAtSpeed(w);
        const double loadPower = v * v * scale * demand / (kGridVoltage * kGridVoltage);
        const double e = 0.5 * inertia * w * w - (loadPower + Generator::kBearingDrag * w) * simulatedHour;
        previous = w;
        w = inertia > 0.0 ? std::sqrt(std::max(0.0, 2.0 * e / inertia)) : 0.0;
        tau += kForecastStep;
    }
    if (previous != w) {
        const double a = Clamp01((Generator::kBandLow - w) / (previous - w));
        tau = (tau - kForecastStep) * a + (1.0 - a) * tau;
    }
    runOutForecast = std::clamp(tau, 0.0, kForecastHorizon);
}

// ---------------------------------------------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcSimulation::UpdateStatistics(double gameDt) {
    const CityState& town = city.state;
    StatisticsBlock& s = statistics;
    s.fuelEnergy = engine->fuelBurned * kFuelEnergyPerKg / (DifficultyBlend(0.67, 1.5) * kEngineWattScale);
    if (powered) {
        // The city computed its demand at this clock in this step.
        s.energyServed += town.demand * gameDt;
    }
    s.efficiency = s.fuelEnergy != 0.0 ? Clamp01(s.energyServed / s.fuelEnergy) : 1.0;
    s.feedWater = engine->waterFed;

    if (powered) {
        s.poweredTime += gameDt;
    } else if (neverPowered) {
    } else if (outagePlanned) {
        s.unplannedOutageTime += gameDt;
    } else if (IsInOutageWindow(town.clock)) {
        s.plannedOutageTime += gameDt;
    } else {
        s.unplannedOutageTime += gameDt;
    }
    s.lastUpdateClock = town.clock;
}

} // namespace campaign
