// A scripted player for headless campaign runs on the campaign rig: reads every letter, claims rewards, answers
// questions with fixed choices, works the engine controls and the price premium the open tasks ask for through
// the input channels, lays the cables and repairs the boiler through the same handlers the interface's requests
// reach, and records the order in which missions start. The test plays the main thread between host steps, so it may
// call the simulation's handlers directly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/mission.h"
#include "campaign/task.h"
#include "campaign/task_engine_access.h"
#include "campaign/tasks_events.h"
#include "campaign_rig.h"
#include "engine_driver.h"
#include "fuel_economy.h"
#include "simulation/varnholt.h"
#include "upgrade_plan.h"

namespace campaign {

class CampaignPlayer {
public:
    // Fixed answers: the welcome letter's difficulty (EASY unless chosen), the training offer's ACCEPT, READY to the
    // attack.
    static constexpr int32_t kWelcomeLetter = 3584;
    static constexpr int32_t kEasiest = 3; // the welcome letter's answer for EASY; difficulty := 3 - answer
    static constexpr int32_t kTrainingOffer = 528;
    static constexpr int32_t kRefuseAnswer = 1;
    static constexpr double kWorkingPressure = 206842.64; // Pa above ambient (30 psi): the boiler's first aim
    static constexpr double kLowestAim = 68947.57;        // Pa above ambient (10 psi)
    static constexpr double kAimRate = 3447.38;           // Pa per simulated s the aim moves with the load (0.5 psi)
    static constexpr double kBuildingReserve = 5000.0;    // $ kept when building
    static constexpr double kLevelZeroCapacity = 31.25;   // residents a new building holds
    static constexpr double kFullTown = 0.9;              // share of that the town fills before it needs new buildings
    static constexpr double kCableRenewal = 0.05;         // health below which a cable is renewed
    static constexpr double kStalledSpeed = 0.5;          // rad/s of the crank below which the engine has stalled
    static constexpr double kPartReserve = 250.0;         // $ kept when buying an upgrade, at least
    static constexpr double kFuelReserveDays = 0.25;      // game days of fuel kept when buying an upgrade
    // Seal condition below which the seal is renewed: the piston's blow-by grows with the square of the wear, which
    // begins at 0.5, and a worn seal let the fully upgraded engine hold only 530 rpm at 4 W.
    static constexpr double kSealRepair = 0.5;
    static constexpr double kBoilerRepair = 0.85;    // integrity below which the boiler is repaired
    static constexpr double kWarmAir = 318.15;       // K (45 °C) of air in which a boiler still cools to 50 °C
    static constexpr double kFlushedWater = 318.15;  // K (45 °C) of boiler water cool enough for a checklist
    static constexpr double kFlushFill = 4e-5;       // m^3 (40 cc) of cold water a hot boiler is filled to
    static constexpr double kFlushDrained = 5e-6;    // m^3 (5 cc) it is drained to, below the checklist's 6 cc
    static constexpr double kWorkPatience = 43200.0; // game s a stop waits for a work's checklist
    // Game s a stop waits for a boiler to cool to 50 °C by itself: a well insulated one, stopped at its working
    // heat, takes one and a half to two game days in mild air; after giving up, work that needs it waits a day.
    static constexpr double kCoolPatience = 259200.0;
    static constexpr double kCoolRetry = 86400.0;
    static constexpr int32_t kDeviceTest = 31; // task types of the story's tests of the supply: the engine must run
    static constexpr int32_t kAttack = 32;
    static constexpr double kTestedShare = 0.88;   // of the burst pressure the boiler is worked up to under a test
    static constexpr double kLagSeconds = 2.0;     // simulated s of a lagging rotor before a downshift
    static constexpr double kLightSeconds = 30.0;  // simulated s of a light load before an upshift
    static constexpr double kLightReverser = 0.35; // the reverser this far back is a light load
    static constexpr double kRacingSeconds = 5.0;  // simulated s of a lagging rotor behind a fast crank
    static constexpr double kRangeStep = 1.75;     // crank speed ratio between neighbouring range gears
    static constexpr double kSplitterStep = 0.175; // ratio each splitter gear adds to the range gear's
    static constexpr int32_t kSplitterGears = 4;
    // The gears the player drives in, numbered from the first range gear with the splitter in 1 (step 1) to the
    // sixth range gear with the splitter in 1 (step 21): the splitter's gears lie between neighbouring range gears.
    static constexpr int32_t kTopStep = 21;
    // rad/s (76 rpm) of the crank a gear may ask at the governed rotor speed through the first, restrictive
    // exhaust: past it the ports throttle the steam and the power falls (a crank at 130 rpm gave a sixth of what
    // 30 rpm gave), so the fourth range gear with the splitter in 4 is the lowest. A freer exhaust lets the crank
    // run faster in proportion to its size: out of gear at 60 psi, the crank ran at 115 rpm through the first
    // exhaust, 185 through the next (1.5 times its size) and 300 through the one after (2.5 times).
    static constexpr double kFastestCrank = 8.0;
    static constexpr double kFastCrank = 8.0;    // rad/s beyond which a lagging rotor wants more steam, not more torque
    static constexpr double kSlip = 1.1;         // crank speed over the gear's share of the rotor's: the clutch slips
    static constexpr double kFirstExhaust = 0.4; // size of the first exhaust, which the crank speeds above are for
    static constexpr double kForecastHours = 6.0;     // game hours of the demand forecast the aim heeds
    static constexpr double kRisingDemand = 1.15;     // forecast peak over present demand that raises the aim
    static constexpr double kReliefMargin = 68947.57; // Pa (10 psi)
    static constexpr double kReliefScale = 2068427.0; // Pa gauge the relief valve opens at when set to 0
    static constexpr double kRotorAtRest = 1e-4;      // rad/s of the generator rotor that counts as stopped
    static constexpr ControlSlot kWorkControls[] = {kSlotHeat, kSlotWater, kSlotDrain, kSlotThrottle, kSlotReverser};
    static constexpr double kGovernedSpeed = 62.8318531; // rad/s of the generator rotor (600 rpm)
    static constexpr double kTestedSpeed = 68.0678408;   // rad/s (650 rpm) while the story tests the supply
    // With a frequency changer fitted the grid keeps its 60 Hz and 120 V up to the changer's limit: under a test the
    // rotor is held this many Hz below it. The governor eases the reverser to its least some 40 rpm above the
    // speed it holds, and a rotor past the limit takes the town off nominal supply.
    static constexpr double kConverterMargin = 10.0;
    static constexpr double kHertzPerRadian = 60.0 / kGovernedSpeed; // the generator's frequency per rad/s
    // The harder levels, whose tests of the supply ask more at their peak than the fully upgraded engine gives.
    static constexpr int32_t kChangerDifficulty = 2;
    // Share of the fastest crank the exhaust lets through below which the gear goes down a step, and above which
    // it goes up one, while the rotor runs above the band; simulated s the crank stays outside before a shift.
    static constexpr double kSlowCrankShare = 0.68;
    static constexpr double kFastCrankShare = 0.95;
    static constexpr double kMatchSeconds = 1.0;
    // Engine watts a town watt asks on EASY and on EXPERT (the other levels lie between, as the game blends them).
    static constexpr double kEasyWattShare = 0.67;
    static constexpr double kExpertWattShare = 1.5;
    static constexpr double kOverloadMemory = 86400.0; // game s after an overload in which the town is not built up
    // The premium that holds an overloading town's draw back: the residents use about half as much, short of the
    // 0.09 $/kWh above the market at which households start to leave.
    static constexpr double kHoldBackPremium = 0.9;
    // The premium is asked only around the peaks: while the town, drawing in full, would ask within the next few
    // game hours (the residents take about two to cut their use) this share of what the engine last failed to carry.
    static constexpr double kPeakShare = 0.85;
    static constexpr double kPremiumLeadHours = 3.0;
    static constexpr double kPremiumApproval = 0.25; // the town's approval a premium is asked from, at least
    // The price cut asked on EXPERT while the dealer's next power parts wait for more residents and the buildings have
    // room for them: the full 0.10 $/kWh below the market, which the town's approval counts in full while it is
    // supplied (its regard for the supply counts only a third of that when good). At 3,000 residents it is about a
    // quarter of the bill (0.35-0.45 $/kWh), but without it a town kept dark by its peaks never grew back past them.
    static constexpr double kGrowthDiscount = -1.0;
    // Share of the residents the dealer's next power parts wait for from which the town's growth is shielded by a
    // planned outage (GrowthOutageDue).
    static constexpr double kPushShare = 0.7;
    // Pa the heat's aim is lifted above the ceiling on EXPERT while the boiler is aimed at it: the heat, in
    // proportion to how far the boiler is below its aim, held it 7-8 psi short of the ceiling under a load the engine
    // could not carry (32 of the first pump's 40 psi in the first winter's cold snap, 83 of the 100 psi pump's 90 at
    // 2,600 residents), the burner at 0.7-0.8. Lifted by half the band, it runs full up to the ceiling, and with the
    // load gone it stops 5 psi above, no higher than the relief valve opens (HoldBoiler).
    static constexpr double kTopHeatLift = 0.5 * EngineDriver::kHeatBand;
    // The level whose fuel bill outruns its revenue until the insulation is fitted: only there does the player
    // play for money (FuelEconomy), blow the story's whistle signals, ask the premium only of an approving town,
    // buy power parts without the fuel reserve and take the gear out while a cooled boiler drains. The other
    // levels keep the play their games were won with.
    static constexpr int32_t kFrugalDifficulty = 3;
    // Game hours ahead over which a dark town's draw must stay above what the engine last carried for the fire to be
    // banked on EXPERT: about what the burner takes to bring a cooled boiler back up, so the engine is ready once the
    // draw falls within its reach.
    static constexpr double kBankLeadHours = 3.0;

    explicit CampaignPlayer(CampaignRig& rig) : rig(rig), sim(rig.Simulation()), engine(*rig.engine) {}

    // Runs `seconds` of simulated time, acting every `actEvery` simulated seconds. `fast` lets the town's clock
    // run 100 times faster (the developer flag) while the engine keeps its own pace.
    void Play(double seconds, bool fast = false, double actEvery = 0.05) {
        rig.Input().fastTime = fast ? 1 : 0;
        actSeconds = actEvery;
        for (double done = 0.0; done < seconds; done += actEvery) {
            rig.Run(actEvery);
            Act();
        }
    }
    // Plays until `done` holds or `limit` simulated seconds have passed; true when it holds.
    template <typename F> bool PlayUntil(F done, double limit, bool fast = false, double actEvery = 0.05) {
        rig.Input().fastTime = fast ? 1 : 0;
        actSeconds = actEvery;
        for (double t = 0.0; t < limit; t += actEvery) {
            if (done()) {
                return true;
            }
            rig.Run(actEvery);
            Act();
        }
        return done();
    }

    // Picks up a campaign loaded from a save, as a player who continues it reads the engine and the controls again:
    // the gear driven in is where the sticks stand, the boiler is aimed at the pressure it holds, and an outage
    // planned is the one booked for the next stop's work.
    void Resume() {
        const GeneratorDlcInput& sticks = rig.Input();
        if (sticks.rangeGear >= 1 && sticks.splitterGear >= 1) {
            step = std::clamp((sticks.rangeGear - 1) * kSplitterGears + sticks.splitterGear, 1, kTopStep);
        }
        const EngineReading reading = Reading();
        aim = std::clamp(reading.boilerPressure - reading.ambientPressure, kLowestAim,
                         std::max(kLowestAim, Ceiling(reading)));
        waitingForOutage = sim.outagePlanned != 0;
    }

    double GameClock() const { return sim.city.state.clock; }
    bool MissionFinished(int32_t tag) const { return sim.progress->HasFinishedMission(tag, false); }
    bool MissionStarted(int32_t tag) const {
        return std::find(startedMissions.begin(), startedMissions.end(), tag) != startedMissions.end();
    }

    // Mission tags in the order they were first seen.
    std::vector<int32_t> startedMissions;
    bool autoBuild = false;      // build whenever the money allows, not only when a task asks for it
    bool buyUpgrades = false;    // buy and fit the upgrades that pay once the money allows
    int32_t difficulty = 0;      // answered in the welcome letter: 0 EASY .. 3 EXPERT
    bool refuseTraining = false; // the training offer refused: every control is handed over at once
    bool shiftGears = false;     // shift down when the rotor lags at full cut-off, up again under a light load

private:
    void Act() {
        DropPosted();
        RecordMissions();
        HandleLetters();
        RecordCarried();
        WorkTasks();
        if (autoBuild || TaskOpen(33)) {
            BuildWhenAffordable();
        }
        if (buyUpgrades) {
            UpgradeParts();
        }
        PublishControls();
    }

    // One building on the first vacant plot while the money covers it with a reserve to spare: once the town
    // has filled its buildings, new ones are what lets it grow, so then only a quarter day's fuel is kept.
    // Not while the engine has lately been overloaded and the dealer has a part in stock that raises its power: a
    // new building only adds load the engine cannot carry, and the money goes to that part. With none in stock,
    // holding the town back buys nothing: the dealer's next parts come only with more residents. Nor while the money
    // is saved for the insulation that stops the engine losing it (FuelEconomy).
    void BuildWhenAffordable() {
        CityState& town = sim.city.state;
        const double capacity = kLevelZeroCapacity * static_cast<double>(town.developed.size());
        if ((Overloaded() && PowerPartInStock()) || (Frugal() && FuelEconomy(sim).SavingForInsulation(capacity))) {
            return;
        }
        const double reserve = town.population >= kFullTown * capacity ? FuelReserve() : kBuildingReserve;
        if (!town.vacant.empty() && town.balance > sim.city.BuildingCost() + reserve) {
            sim.city.BuyBuilding(town.vacant.front());
        }
    }

    // Parts bought as the advice letters recommend them (UpgradePlan), then fitted together in one stop: when the
    // work stops the engine the player first books a planned outage (a day ahead) if one can be booked, so the town
    // takes the stop as announced. Fitting needs the work's checklist: the player sets the controls the conditions
    // name, starts each work as its conditions hold and, once all is done, brings the engine back. A worn piston
    // seal is repaired in the same way.
    void UpgradeParts() {
        if (!works.empty()) {
            DoWorks();
            return;
        }
        if (restarting || !ControlsHandedOver()) {
            return;
        }
        BuyFrequencyChanger();
        BuyRecommended();
        if (waitingForOutage) {
            if (!sim.IsOutageInProgress() && (sim.outagePlanned != 0)) {
                return;
            }
            waitingForOutage = false;
        }
        PlanWorks();
        // No stop while the story tests the town's supply, unless it fits a part that raises the engine's power or
        // repairs one: a test the engine cannot carry fails whether it stands or runs.
        if ((TaskOpen(kDeviceTest) || TaskOpen(kAttack)) &&
            std::none_of(works.begin(), works.end(), [this](const Work& w) {
                return w.repair || RaisesPower(w.part) || w.part == kPartFrequencyChanger;
            })) {
            works.clear();
        }
        if (!works.empty() && !sim.IsOutageInProgress() &&
            std::any_of(works.begin(), works.end(), [](const Work& w) { return StopsEngine(PartCatalogue(w.part)); }) &&
            sim.outagePlanned == 0 && sim.outageSchedulingUnlocked != 0 && sim.outageCooldown == 0.0) {
            sim.ToggleScheduledOutage();
            waitingForOutage = sim.outagePlanned != 0;
            works.clear();
        } else if (works.empty() && GrowthOutageDue()) {
            // Work planned meanwhile waits for it.
            sim.ToggleScheduledOutage();
            waitingForOutage = sim.outagePlanned != 0;
        }
    }

    // Money kept back for fuel when spending: a quarter of the last game day's fuel bill.
    double FuelReserve() const {
        const double dayFuel = std::accumulate(sim.historyFuelCost.begin(), sim.historyFuelCost.end(), 0.0);
        return std::max(kPartReserve, kFuelReserveDays * dayFuel);
    }

    // The next recommended level of each part in the plan's order, saving up for the first one not yet affordable;
    // while the town overloads the engine, the next level in stock of the parts that raise its power. While the
    // engine loses money, the insulation in stock comes before all of them.
    void BuyRecommended() {
        PartsModel& parts = *sim.parts;
        const double capacity = kLevelZeroCapacity * static_cast<double>(sim.city.state.developed.size());
        if (Frugal() && FuelEconomy(sim).SavingForInsulation(capacity)) {
            const int32_t next = parts.parts[static_cast<size_t>(kPartBoilerInsulation)].installedLevel + 1;
            if (sim.city.state.balance >= PartCatalogue(kPartBoilerInsulation).prices[static_cast<size_t>(next)]) {
                parts.PurchasePart(sim.city, kPartBoilerInsulation, next);
            }
            return;
        }
        const double reserve = FuelReserve();
        const bool overloaded = Overloaded();
        for (int32_t part : BuyingOrder(overloaded)) {
            const PartState& state = parts.parts[static_cast<size_t>(part)];
            const int32_t next = state.installedLevel + 1;
            const bool advised =
                next <= UpgradePlan::Recommended(part, LoadLikePopulation()) || (overloaded && RaisesPower(part));
            if (next >= PartCatalogue(part).levelCount || next > state.availableLevel || state.installing ||
                state.repairing || !advised || state.owned[static_cast<size_t>(next)]) {
                continue;
            }
            // A part that lets the engine carry the peaks it trips at is worth more than the fuel money kept back:
            // every trip costs the town's approval, and the fuel is billed into debt all the same.
            const double kept = Frugal() && overloaded && RaisesPower(part) ? 0.0 : reserve;
            if (sim.city.state.balance <= PartCatalogue(part).prices[static_cast<size_t>(next)] + kept) {
                return;
            }
            parts.PurchasePart(sim.city, part, next);
        }
    }

    // On the harder levels the best frequency changer, bought outright once the dealer stocks it and the money
    // covers it: it lets the rotor run far above the generator's band under a test and store several times the
    // energy to ride through the peak on. The lesser levels are not bought on the way: an early one takes the money
    // a young town needs for buildings, and the story's tests come long after the best is in stock.
    void BuyFrequencyChanger() {
        PartState& state = sim.parts->parts[static_cast<size_t>(kPartFrequencyChanger)];
        const int32_t level = PartCatalogue(kPartFrequencyChanger).levelCount - 1;
        if (difficulty < kChangerDifficulty || level > state.availableLevel || level <= state.installedLevel ||
            state.owned[static_cast<size_t>(level)] || state.installing) {
            return;
        }
        if (sim.city.state.balance >
            PartCatalogue(kPartFrequencyChanger).prices[static_cast<size_t>(level)] + FuelReserve()) {
            sim.parts->PurchasePart(sim.city, kPartFrequencyChanger, level);
        }
    }

    // The parts whose next level an overloaded town's player buys first (UpgradePlan::RaisesPower), and on EXPERT the
    // exhaust too: there the town's peaks outgrew the engine at 85 psi in the lowest gear the first exhaust lets the
    // crank run in (1.1-1.6 W of the 2 W asked, the burner at half), while the exhaust, which lets the crank run
    // faster in proportion to its size, was never bought: dearer parts ahead of it in the plan (the $5,000 rotor)
    // held the money back.
    bool RaisesPower(int32_t part) const {
        return UpgradePlan::RaisesPower(part) || (Frugal() && part == kPartExhaust);
    }

    // The plan's order of buying, with the exhaust moved up on EXPERT: just after the clutch, ahead of the rotor; and
    // the burner first of all while the last overload found the boiler short of steam with the burner at full.
    UpgradePlan::Order BuyingOrder(bool overloaded) const {
        UpgradePlan::Order order = overloaded ? UpgradePlan::kOverloadOrder : UpgradePlan::kOrder;
        if (Frugal()) {
            const auto clutch = std::find(order.begin(), order.end(), kPartClutch);
            const auto exhaust = std::find(order.begin(), order.end(), kPartExhaust);
            if (clutch < exhaust) {
                std::rotate(clutch + 1, exhaust, exhaust + 1);
            }
            if (overloaded && sim.city.state.clock - steamShortAt < kOverloadMemory) {
                const auto burner = std::find(order.begin(), order.end(), kPartBurner);
                std::rotate(order.begin(), burner, burner + 1);
            }
        }
        return order;
    }

    // True for a day after the rotor lagged at full cut-off in the lowest gear that still gives more power.
    bool Overloaded() const { return sim.city.state.clock - overloadedAt < kOverloadMemory; }

    // The most the engine carried with the town supplied and the rotor up to speed, over about the last day: the load
    // it can be trusted with.
    void RecordCarried() {
        const CityState& town = sim.city.state;
        // A lagging rotor only rides on its stored energy: the engine does not carry that draw.
        if (!Frugal() || sim.powered == 0 || std::fabs(sim.generator.rotor.angularVelocity) < kGovernedSpeed - 4.0) {
            return;
        }
        const double carrying = sim.ScalePrice(town.demand);
        if (carrying >= carried || town.clock - carriedAt > kOverloadMemory) {
            carried = carrying;
            carriedAt = town.clock;
        }
    }

    // On EXPERT the fire is banked while an overloaded town is dark and asks, for the next few game hours, more than
    // the engine last carried: the engine cannot bring the generator back under that draw, and a burner at full
    // under a load it cannot carry burnt $10,000-11,000 a game day at 2,800-3,700 residents without any revenue.
    // The engine stalls and is started again once the draw comes within its reach. Not under the story's tests,
    // nor before the engine has carried the town since the player took over.
    bool BanksFire() const {
        const CityState& town = sim.city.state;
        if (!Frugal() || sim.powered != 0 || !Overloaded() || carried <= 0.0 || TaskOpen(kDeviceTest) ||
            TaskOpen(kAttack) || !ControlsHandedOver()) {
            return false;
        }
        for (double hours = 0.0; hours <= kBankLeadHours; hours += 0.5) {
            const double t = town.clock + 3600.0 * hours;
            if (sim.ScalePrice(town.EnergyDemand(t, town.activePopulation, town.AmbientTemperature(t))) < carried) {
                return false;
            }
        }
        return true;
    }

    // True while a level of a part that raises the engine's power is in stock and not yet bought.
    bool PowerPartInStock() const {
        for (int32_t part : UpgradePlan::kOverloadOrder) {
            const PartState& state = sim.parts->parts[static_cast<size_t>(part)];
            const int32_t next = state.installedLevel + 1;
            if (RaisesPower(part) && next < PartCatalogue(part).levelCount && next <= state.availableLevel &&
                !state.owned[static_cast<size_t>(next)]) {
                return true;
            }
        }
        return false;
    }

    // True while no level of a part that raises the engine's power is in stock and not yet bought, and the next one
    // of some such part comes only with more residents: the town has to grow for the engine to.
    bool PowerStockAwaited() const { return AwaitedStock() > 0.0; }

    // Residents at which the dealer stocks the next power part the town waits for (PowerStockAwaited); 0 for none.
    double AwaitedStock() const {
        if (PowerPartInStock()) {
            return 0.0;
        }
        double awaited = 0.0;
        for (int32_t part : UpgradePlan::kOverloadOrder) {
            const PartState& state = sim.parts->parts[static_cast<size_t>(part)];
            const int32_t next = state.installedLevel + 1;
            if (!RaisesPower(part) || next >= PartCatalogue(part).levelCount || next <= state.availableLevel) {
                continue;
            }
            const double stocked = PartCatalogue(part).minPopulation[static_cast<size_t>(next)];
            if (stocked > sim.city.state.population && (awaited == 0.0 || stocked < awaited)) {
                awaited = stocked;
            }
        }
        return awaited;
    }

    // On EXPERT a planned outage is booked once an overloaded town nears the residents at which the dealer stocks the
    // next power parts and its buildings hold them: for its 32 game hours the town takes a trip as announced and its
    // regard for the supply keeps rising, so the peaks it is left dark in no longer drive residents out, and in the
    // hours the engine carries it, with the price cut (kGrowthDiscount), it grows. At 3,300-3,600 residents the
    // peaks of a single day took the town back to 2,800 each time.
    bool GrowthOutageDue() const {
        const CityState& town = sim.city.state;
        const double awaited = AwaitedStock();
        if (!Frugal() || !Overloaded() || awaited == 0.0 || town.population < kPushShare * awaited ||
            sim.outagePlanned != 0 || sim.IsOutageInProgress() || sim.outageSchedulingUnlocked == 0 ||
            sim.outageCooldown != 0.0 || TaskOpen(kDeviceTest) || TaskOpen(kAttack)) {
            return false;
        }
        return Capacity() >= awaited;
    }

    // True while the price cut (kGrowthDiscount) can lift the town's approval above zero: the price's opinion at its
    // best beside the supply's and the townsfolk's as they stand. Below zero the town shrinks to seven tenths of its
    // buildings whatever the price, and at 2,740 residents with the supply's regard at -0.7 to -0.9 the cut gave away
    // a quarter of the bill for nothing.
    bool CutLiftsApproval() const {
        const CityMood& mood = sim.city.state.mood;
        return CityMood::WeightedOpinion(mood.powerMood) + 1.0 + CityMood::WeightedOpinion(mood.townsfolkMood) > 0.0;
    }

    // Residents the town's buildings hold.
    double Capacity() const {
        const CityState& town = sim.city.state;
        double capacity = 0.0;
        for (PlotCoordinate plot : town.developed) {
            capacity += PlotCapacity(town.PlotAt(plot).level);
        }
        return capacity;
    }

    // True while the town's buildings hold a tenth more than its residents: approval that makes it grow has room to.
    bool HasRoom() const { return sim.city.state.population < kFullTown * Capacity(); }

    // True when the town, drawing in full, asks within the next few game hours nearly what the engine last failed
    // to carry: the energy graph's forecast, at the residents' full use, as the premium itself lowers the present.
    bool PeakAhead() const {
        const CityState& town = sim.city.state;
        for (double hours = 0.0; hours <= kPremiumLeadHours; hours += 0.5) {
            const double t = town.clock + 3600.0 * hours;
            const double full = sim.ScalePrice(town.EnergyDemand(t, town.population, town.AmbientTemperature(t)));
            if (full >= kPeakShare * overloadDemand) {
                return true;
            }
        }
        return false;
    }

    // The advice letters' table reckons with the load an EASY town draws: on the harder levels each resident asks
    // more of the engine, so the table is read at the population that would ask the same on EASY.
    double LoadLikePopulation() const {
        const double share = GeneratorDlcSimulation::DifficultyBlend(sim.difficulty, kEasyWattShare, kExpertWattShare);
        return sim.city.state.population * share / kEasyWattShare;
    }

    // Every level owned and not yet fitted, and the repair of a worn seal or boiler for which no new level waits;
    // only work whose checklist can come true now.
    void PlanWorks() {
        const PartsModel& parts = *sim.parts;
        worksPlannedAt = sim.city.state.clock;
        for (int32_t part : UpgradePlan::kOrder) {
            const PartState& state = parts.parts[static_cast<size_t>(part)];
            const int32_t next = state.installedLevel + 1;
            if (next < kPartLevelSlots && state.owned[static_cast<size_t>(next)] && Workable(part)) {
                works.push_back({part, next, false, false});
            }
        }
        PlanChanger();
        PlanRepair(kPartPistonSeal, engine.pistonSealCondition < kSealRepair);
        PlanRepair(kPartBoilerStructure, engine.boilerIntegrity < kBoilerRepair);
    }

    // The best frequency changer owned, if it is better than the one fitted; its work needs only a generator
    // inside its own band, where the governor holds it outside a test.
    void PlanChanger() {
        const PartState& state = sim.parts->parts[static_cast<size_t>(kPartFrequencyChanger)];
        for (int32_t level = kPartLevelSlots - 1; level > state.installedLevel; --level) {
            if (state.owned[static_cast<size_t>(level)]) {
                works.push_back({kPartFrequencyChanger, level, false, false});
                return;
            }
        }
    }

    void PlanRepair(int32_t part, bool worn) {
        const bool renewed = std::any_of(works.begin(), works.end(), [&](const Work& w) { return w.part == part; });
        if (worn && !renewed && Workable(part)) {
            works.push_back({part, sim.parts->parts[static_cast<size_t>(part)].installedLevel, true, false});
        }
    }

    // False for work that asks for a boiler cooled to 50 °C while the air is nearly that warm (a heat wave): the
    // boiler would never cool to it, and the engine would stand stopped until the weather turns; and for such work
    // within a day of giving it up.
    bool Workable(int32_t part) const {
        const CityState& town = sim.city.state;
        return !NeedsCool(part) || (town.ambientTemperature < kWarmAir && town.clock - coolGivenUpAt > kCoolRetry);
    }

    static bool NeedsCool(int32_t part) {
        const auto& conditions = PartCatalogue(part).conditions;
        return std::find(conditions.begin(), conditions.end(), 4) != conditions.end();
    }

    // Starts each work whose conditions hold; once every one has finished, the engine is brought back. Work whose
    // checklist has not come true within its patience is given up, so the engine does not stand stopped for good,
    // and so is a short one not yet begun once the story tests the supply.
    void DoWorks() {
        PartsModel& parts = *sim.parts;
        const double waited = sim.city.state.clock - worksPlannedAt;
        const bool tested = TaskOpen(kDeviceTest) || TaskOpen(kAttack);
        const auto givenUp = [&](const Work& w) {
            return !w.started && (NeedsCool(w.part) ? waited > kCoolPatience : tested || waited > kWorkPatience);
        };
        if (std::any_of(works.begin(), works.end(), [&](const Work& w) { return givenUp(w) && NeedsCool(w.part); })) {
            coolGivenUpAt = sim.city.state.clock;
        }
        works.erase(std::remove_if(works.begin(), works.end(), givenUp), works.end());
        bool open = false;
        for (Work& work : works) {
            const PartState& state = parts.parts[static_cast<size_t>(work.part)];
            if (work.started && !state.installing && !state.repairing) {
                continue;
            }
            open = true;
            if (!work.started && state.conditionsMet) {
                const PartRequestResult result = work.repair ? parts.RepairPart(sim.city, work.part, work.level)
                                                             : parts.InstallPart(work.part, work.level);
                // Anything but a wait (a refusal the player cannot mend here) ends the work as well.
                work.started = result != PartRequestResult::ConditionsNotMet && result != PartRequestResult::Busy;
            }
        }
        if (open) {
            return;
        }
        restarting =
            std::any_of(works.begin(), works.end(), [](const Work& w) { return StopsEngine(PartCatalogue(w.part)); });
        works.clear();
        if (restarting) {
            driver = EngineDriver{};
            rig.Input().rangeGear = 0;
            rig.Input().rangeEngagement = 0.0;
        }
    }

    // The controls the checklists of the works not yet started ask for: the burner out, the boiler drained and
    // vented through the drain (which lets steam out once the water is below its dip tube), the engine stopped,
    // the transmission out of gear. What no checklist names keeps the boiler at its aim.
    void PrepareForWork() {
        HoldBoiler();
        for (const Work& work : works) {
            if (!work.started) {
                PrepareFor(PartCatalogue(work.part));
            }
        }
        wanted.starter = 0.0;
        if (std::any_of(works.begin(), works.end(), [](const Work& w) { return !w.started && NeedsCool(w.part); })) {
            CoolBoiler();
        }
    }

    // A well insulated boiler takes days to cool to 50 °C by itself. While it is warmer than that, it is filled to
    // 40 cc with cold water from the supply, whose mix comes out near the air's warmth, and drained again as the
    // training's lesson teaches (the cylinder, turned backwards by the starter, pumps air in that pushes the water
    // out); then the drain stays open to vent it.
    void CoolBoiler() {
        const double fill = engine.BoilerFillVolume();
        if (flushing && fill >= kFlushFill) {
            flushing = false;
        } else if (!flushing && fill < kFlushDrained && engine.WaterTemperature() > kFlushedWater) {
            flushing = true;
        }
        if (flushing) {
            wanted.drain = 0.0;
            wanted.waterInlet = 1.0;
            return;
        }
        wanted.waterInlet = 0.0;
        DrainTo(kFlushDrained);
        wanted.drain = 1.0;
        // Out of gear, so the starter turns the engine alone: held to the generator, which the town's lines load,
        // it stood still, and a cold boiler kept 22 cc under a vacuum for the three days a stop waits to cool.
        if (Frugal()) {
            rig.Input().rangeEngagement = 0.0;
        }
    }

    void PrepareFor(const PartCatalogueEntry& entry) {
        for (int32_t condition : entry.conditions) {
            switch (condition) {
            case 1: // engine stopped
            case 7: // throttle closed
            case 8: // reverser neutral
                wanted.throttle = 1.0;
                wanted.reverser = 0.0;
                break;
            case 3: // depressurised
            case 4: // cool
            case 5: // drained
                wanted.heat = 0.0;
                wanted.waterInlet = 0.0;
                wanted.drain = 1.0;
                break;
            case 6: // burner off
                wanted.heat = 0.0;
                break;
            case 2: // generator stopped: held in gear to the stopped engine, whose friction brings it to rest
                wanted.throttle = 1.0;
                wanted.reverser = 0.0;
                break;
            case 10: // transmission neutral, once the generator has stopped if it has to
                if (!NeedsStoppedGenerator(entry) || std::fabs(sim.generator.rotor.angularVelocity) < kRotorAtRest) {
                    rig.Input().rangeEngagement = 0.0;
                }
                break;
            case 11: // water off
                wanted.waterInlet = 0.0;
                break;
            default:
                break;
            }
        }
    }

    static bool NeedsStoppedGenerator(const PartCatalogueEntry& entry) {
        return std::find(entry.conditions.begin(), entry.conditions.end(), 2) != entry.conditions.end();
    }

    // True when the work's checklist stops the engine (and it has to be started again afterwards).
    static bool StopsEngine(const PartCatalogueEntry& entry) {
        return std::any_of(entry.conditions.begin(), entry.conditions.end(), [](int32_t c) {
            return c == 1 || c == 2 || c == 3 || c == 4 || c == 5 || c == 7 || c == 8;
        });
    }

    // Upgrades are the player's once the controls the work needs are: heat, water, drain, throttle and reverser.
    bool ControlsHandedOver() const {
        return std::all_of(std::begin(kWorkControls), std::end(kWorkControls),
                           [&](ControlSlot slot) { return IsInteractiveState(engine.controlStates[slot]); }) &&
               IsInteractiveState(sim.gearAccess) && sim.trainingActive == 0;
    }

    // Nothing shows what the simulation posts for the interface: free it as the mode would after showing it.
    void DropPosted() {
        rig.Collect();
        for (Message* message : rig.posted) {
            message->Dispose();
            delete message;
        }
        rig.posted.clear();
    }

    void RecordMissions() {
        // Missions are only appended during a run: the new ones are at the end.
        while (seenMissions < sim.progress->missions.size()) {
            const auto& mission = sim.progress->missions[seenMissions++];
            if (mission != nullptr) {
                startedMissions.push_back(mission->tag);
            }
        }
    }

    void HandleLetters() {
        for (Letter& letter : sim.progress->mailbox) {
            const uint16_t sequence = static_cast<uint16_t>(letter.Sequence());
            if (!letter.IsRead()) {
                letter.SetRead(true);
            }
            if (letter.RewardHundreds() != 0 && !letter.IsClaimed()) {
                sim.progress->ClaimLetterReward(sequence);
            }
            if (letter.IsAwaiting() && letter.ResponseType() != 0) {
                sim.RespondToLetter(sequence, Answer(letter.Id()));
            }
        }
    }

    int32_t Answer(int32_t letterId) const {
        if (letterId == kWelcomeLetter) {
            return kEasiest - difficulty;
        }
        return letterId == kTrainingOffer && refuseTraining ? kRefuseAnswer : 0;
    }

    // The boiler's repair as the part viewer's REPAIR asks for it (its request reaches PartsModel::RepairPart), once
    // the repair checklist holds; the repair then takes its time.
    void RepairBoiler() {
        const PartState& boiler = sim.parts->parts[static_cast<size_t>(kPartBoilerStructure)];
        if (engine.boilerIntegrity <= 0.99 && !boiler.repairing && boiler.conditionsMet) {
            sim.parts->RepairPart(sim.city, kPartBoilerStructure, boiler.installedLevel);
        }
    }

    // Control values the open tasks ask for; what no task asks for stays as it is.
    void WorkTasks() {
        wanted = engine.target;
        rig.Input().pricePremium = 0.0; // the market price, unless a task asks for a premium
        for (const auto& task : sim.progress->tasks) {
            if (task == nullptr || task->done) {
                continue;
            }
            switch (task->type) {
            case 3: // every cable slot holds a cable
            case 4: // every cable sound
                ReplaceCables(0.5);
                break;
            case 5: // the boiler repaired
                RepairBoiler();
                break;
            case 7:
                wanted.heat = 1.0;
                break;
            case 9:
                wanted.starter = 1.0;
                break;
            case 10:
                driver.ShiftUp(rig.Input(), actSeconds);
                break;
            case 22:
                wanted.waterInlet = 1.0;
                break;
            case 23:
                wanted.waterInlet = 0.0;
                break;
            case 24:
                wanted.waterInlet = engine.BoilerFillVolume() < 4e-5 ? 1.0 : 0.0;
                break;
            case 25:
                DrainTo(1e-5);
                break;
            case 26:
                wanted.drain = 0.0;
                break;
            case 27:
                wanted.throttle = 1.0;
                break;
            case 28:
                wanted.reverser = 0.0;
                break;
            case 29:
                wanted.whistle = 1.0;
                break;
            case 12: // a price above the fuel cost
            case 34: // a premium high enough to hold demand back
                rig.Input().pricePremium = 1.0;
                break;
            case 35:
                rig.Input().pricePremium = 0.0;
                break;
            case 36:
                rig.Input().pricePremium = 0.5;
                break;
            default:
                break;
            }
        }
        // An overloaded town is asked a premium that holds its draw back around the peaks, unless a task sets the
        // price, or, outside the story's tests of the supply, the town's approval is short of kPremiumApproval: the
        // premium holds the draw back by about half, and below zero each hour of it drives residents out (on
        // EXPERT, whose engine fell short of the cold peaks by more than that, 281 residents fell to 206 in a game
        // day and a half with it and to 231 without it, the supply tripping as often either way); held at zero, the
        // town does not grow either. A town left dark is asked it whatever its approval: the generator comes back
        // only once the engine brings it up under the whole draw, and on EXPERT a cold spell at 2,597 residents
        // (3.3-3.8 W asked of an engine giving 2.1 W) kept the town dark for four game days, $43,000 of fuel without
        // revenue; with the premium it was back within hours each time. Nor does the approval count while the dealer
        // has a power part in stock that the money is saved for: the trips the premium spares are what saves it. At
        // 3,290 residents with the 4,000-resident stock open, the town was dark at four day turns out of five and the
        // balance never reached the $5,000 of the 500 W burner; with the premium it bought the burner and the 200 psi
        // pump within twelve game days.
        const bool tested = TaskOpen(kDeviceTest) || TaskOpen(kAttack);
        const bool approving = sim.city.state.mood.approval >= kPremiumApproval || sim.powered == 0;
        const bool taskPrice = TaskOpen(12) || TaskOpen(34) || TaskOpen(35) || TaskOpen(36);
        const bool saving = Frugal() && PowerPartInStock();
        // On EXPERT the growth price cut (kGrowthDiscount) holds up to the trip, peak or not: a household takes a rise
        // only at its four-hourly payment and the first back up to the market, where it uses as much as under the
        // cut, so a premium asked a few hours ahead of a peak left the draw as it was and only cost the approval of
        // the last hours of growth. Over eight game days from each of twelve saves of one game (days 84-128) the
        // town's peak was higher from every one, by 55 residents at the median; from the day-128 save it reached
        // 4,017 before the morning peak tripped it and the dealer's 4,000-resident stock opened (3,965 with the
        // premium). A new game passed 4,000 residents on day 110 and went on to win.
        const bool growing = Frugal() && !tested && !taskPrice && sim.powered != 0 && PowerStockAwaited() &&
                             HasRoom() && CutLiftsApproval();
        if (growing) {
            rig.Input().pricePremium = kGrowthDiscount;
        } else if (Overloaded() && PeakAhead() && (tested || !Frugal() || approving || saving) && !taskPrice) {
            rig.Input().pricePremium = kHoldBackPremium;
        }
        // Once the lines are the player's, worn cables are renewed before they snap and take a row down.
        if (IsInteractiveState(sim.cableAccess)) {
            ReplaceCables(kCableRenewal);
        }
        // Nothing held open that no task needs any more.
        if (!TaskOpen(9) && !TaskOpen(25)) {
            wanted.starter = 0.0;
        }
        if (Frugal() && SignalDue()) {
            wanted.whistle = 1.0;
        } else if (!TaskOpen(29)) {
            wanted.whistle = 0.0;
        }
        // Without the training (refused, or never offered on the harder levels) the generator is the player's alone
        // to start.
        if (!works.empty()) {
            PrepareForWork();
        } else if (BanksFire()) {
            HoldBoiler();
            wanted.heat = 0.0;
        } else if ((sim.trainingActive == 0 && TaskOpen(39)) || restarting) {
            wanted.drain = restarting ? 0.0 : wanted.drain; // shut again after the work
            RunEngine();
            restarting = restarting && !(driver.Running() && InStep());
        } else if (ControlsHandedOver() && std::fabs(engine.bodies[Varnholt::kCrank].angularVelocity) < kStalledSpeed) {
            // A stalled engine (after work on the burner, or under a peak) is started again as at the beginning.
            restarting = true;
            driver = EngineDriver{};
            rig.Input().rangeGear = 0;
            rig.Input().rangeEngagement = 0.0;
        } else {
            RunHandedOverControls();
        }
    }

    // Every cable missing or with less than `health` left is replaced ($250 each, paid even from an overdrawn
    // account).
    void ReplaceCables(double health) {
        for (int32_t slot = 0; slot < GeneratorDlcSimulation::kCableCount; ++slot) {
            const Cable& cable = sim.cables[static_cast<size_t>(slot)];
            if (!cable.connected || cable.health < health) {
                sim.ReplaceCable(static_cast<uint64_t>(slot));
            }
        }
    }

    // Controls handed over outside any task: a highlighted one is taken (moved a little), and once the player's,
    // the water is held at 10 cc and the heat at the working pressure.
    void RunHandedOverControls() {
        const bool waterTask = TaskOpen(22) || TaskOpen(23) || TaskOpen(24) || TaskOpen(25);
        const bool reverserOffered = !TaskOpen(28) && engine.controlStates[kSlotReverser] == kAccessHighlighted;
        if (reverserOffered && !reverserTaken) {
            wanted.reverser = engine.target.reverser + (engine.target.reverser < 0.9 ? 0.05 : -0.05);
        } else if (!waterTask && !TaskOpen(28) && !TaskOpen(39) &&
                   IsInteractiveState(engine.controlStates[kSlotReverser]) && rig.State().generator.rangeGear >= 1) {
            GovernRotor();
        }
        reverserTaken = reverserOffered;
        if (!waterTask) {
            HoldBoiler();
        }
    }

    // The water held at 10 cc (less while the engine loses money, FuelEconomy) and the heat at the pressure aimed
    // at, where those controls are the player's; the relief valve set to blow a little above the highest aim and
    // well below what the worn boiler bursts at, since the burner takes hours to cool down after a sudden loss of
    // load.
    void HoldBoiler() {
        if (IsInteractiveState(engine.controlStates[kSlotPrvSetPoint])) {
            const EngineReading reading = Reading();
            const double ceiling = Ceiling(reading);
            const double opening = std::min(reading.burstPressure - kReliefMargin, ceiling + kReliefMargin);
            wanted.reliefSetting = std::clamp(1.0 - opening / kReliefScale, 0.0, 1.0);
        }
        if (IsInteractiveState(engine.controlStates[kSlotWater])) {
            wanted.waterInlet =
                engine.BoilerFillVolume() < (Frugal() ? FuelEconomy(sim).WaterMark() : FuelEconomy::kFill) ? 1.0 : 0.0;
        }
        if (!TaskOpen(7) && IsInteractiveState(engine.controlStates[kSlotHeat])) {
            const EngineReading reading = Reading();
            const double aimed = EngineDriver::AimPressure(reading, aim, RatedShare());
            const bool topped = Frugal() && aimed >= Ceiling(reading);
            wanted.heat = EngineDriver::Heat(reading, topped ? aimed + kTopHeatLift : aimed);
            if (engine.controlStates[kSlotHeat] == kAccessHighlighted && wanted.heat == engine.target.heat) {
                wanted.heat = 0.9; // a move the assistant sees
            }
        }
    }

    // The reverser eased back as the generator passes 600 rpm, the middle of the 500-700 rpm band in which the grid
    // holds its voltage, and opened fully below 552 rpm, so a heavy load that makes the speed droop still leaves it
    // well inside the band; never quite to neutral, so the engine keeps turning. The boiler's aim follows the load:
    // up while the reverser stands near full and the rotor still lags, down while a cut-off short of 0.7 holds the
    // speed, so the boiler runs no hotter (and loses no more heat through its walls) than the load needs.
    void GovernRotor() {
        const double rotor = std::fabs(sim.generator.rotor.angularVelocity);
        // Under a test the rotor is held faster, near the top of the band, so that it stores more energy to ride
        // through the peak on; on EXPERT also ahead of a peak like the one the engine last failed to carry: there the
        // first winter's peaks asked only a few hundredths of a watt more than the first engine gave, for some hours,
        // and the first rotor stores some 4 J more at 650 rpm than at 600.
        const bool storing = TaskOpen(kDeviceTest) || TaskOpen(kAttack) || (Frugal() && Overloaded() && PeakAhead());
        const double governed = storing ? TestedSpeed() : kGovernedSpeed;
        wanted.reverser = std::clamp((governed + 5.0 - rotor) / 10.0, 0.1, 1.0);
        const double step = kAimRate * actSeconds;
        if (TaskOpen(kDeviceTest) || TaskOpen(kAttack)) {
            aim = Ceiling(Reading()); // the whole test at the highest pressure: its peak comes faster than the aim
        } else if (wanted.reverser >= 0.9 || (DemandRising() && !(Frugal() && FuelEconomy(sim).RunsLean()))) {
            aim = std::min(aim + step, Ceiling(Reading()));
        } else if (wanted.reverser <= 0.7) {
            aim = std::max(aim - step, kLowestAim);
        }
        if (shiftGears) {
            if (governed > kTestedSpeed) {
                MatchGear(rotor);
            } else {
                ChooseGear(rotor);
            }
        }
    }

    // rad/s the rotor is held at under a test: near the top of the generator's band, or, with a frequency changer
    // fitted and not under work, a little below the changer's limit.
    double TestedSpeed() const {
        const PartState& changer = sim.parts->parts[static_cast<size_t>(kPartFrequencyChanger)];
        if (changer.installedLevel == 0 || changer.installing) {
            return kTestedSpeed;
        }
        return std::max(kTestedSpeed, (sim.converter.limit - kConverterMargin) / kHertzPerRadian);
    }

    // The energy graph's forecast shows the town's demand rising well above today's within the burner's few
    // hours of warming up: the boiler is raised ahead of the load, since the burner cannot catch up under it (not
    // while a bare boiler loses money, FuelEconomy::RunsLean).
    bool DemandRising() const {
        const CityState& town = sim.city.state;
        double coming = 0.0;
        for (double hours = 1.0; hours <= kForecastHours; hours += 1.0) {
            const double t = town.clock + 3600.0 * hours;
            coming = std::max(coming, town.EnergyDemand(t, town.activePopulation, town.AmbientTemperature(t)));
        }
        return coming > kRisingDemand * town.demand;
    }

    // A rotor lagging at full cut-off with the boiler at the highest pressure the feed pump allows asks more torque
    // of a slow crank than the steam gives: one step down lets the crank run faster for the same rotor speed, so the
    // same steam does more work per second. A crank that already runs fast and still cannot bring the rotor up is
    // short of steam for its speed instead: one step up. Under a light load the gear goes up again, so the crank
    // turns slowly and wastes less steam. The steps are the splitter's: a whole range gear changes the crank's
    // speed by three quarters, more than the load asks between a morning's rise and the evening's peak.
    void ChooseGear(double rotor) {
        const EngineReading reading = Reading();
        const double ceiling = Ceiling(reading);
        const bool pressed = reading.boilerPressure - reading.ambientPressure > ceiling - EngineDriver::kHeatBand;
        const bool lagging = wanted.reverser >= 0.99 && rotor < kGovernedSpeed - 4.0;
        const double exhaust = engine.parameters.exhaustSizeFactor / kFirstExhaust;
        const bool slowCrank = CrankAt(step - 1) < kFastestCrank * exhaust;
        const bool fastCrank = reading.crankSpeed > kFastCrank * exhaust;
        // A crank running ahead of what the gear gives the rotor has a slipping clutch: more steam does not help.
        const bool slipping = InStep() && reading.crankSpeed > kSlip * rotor * CrankAt(step) / kGovernedSpeed;
        // On EXPERT a boiler aimed at the ceiling that falls short of it with the burner at full is short of steam: no
        // gear gives more power, and the burner is the part to buy. The first burner, with the game's wall losses, held
        // an EXPERT town of 1,100-1,250 residents to 57-70 psi of the 90 allowed under its peaks.
        const bool steamShort = Frugal() && lagging && aim >= ceiling && !pressed && engine.target.heat >= 1.0;
        lagTimer = lagging && ((aim >= ceiling && pressed) || slipping || steamShort) ? lagTimer + actSeconds : 0.0;
        racingTimer = lagging && fastCrank && !slipping ? racingTimer + actSeconds : 0.0;
        lightTimer = wanted.reverser <= kLightReverser ? lightTimer + actSeconds : 0.0;
        if (lagTimer > kLagSeconds && (!slowCrank || step == 1 || steamShort)) {
            overloadedAt = sim.city.state.clock; // no lower gear gives more power
            overloadDemand = sim.ScalePrice(sim.city.state.demand);
            if (steamShort) {
                steamShortAt = sim.city.state.clock;
            }
        } else if (lagTimer > kLagSeconds) {
            step -= 1;
            lagTimer = 0.0;
        } else if ((lightTimer > kLightSeconds || racingTimer > kRacingSeconds) && step < kTopStep) {
            step += 1;
            lightTimer = 0.0;
            racingTimer = 0.0;
        }
        driver.ShiftToward(rig.Input(), RangeOf(step), SplitterOf(step), actSeconds);
    }

    // Above the generator's band, with the rotor storing energy for a peak and losing it under one, the rotor's
    // speed spans more than two range gears: the gear is matched to it so the crank keeps near the speed at which
    // the engine gives the most (about eight tenths of the fastest its exhaust lets through; at 600 rpm of the
    // rotor, the fully upgraded engine gave 21.3 W in step 8, 17.9 W in steps 5 and 12). A step changes the crank's
    // speed by at most 1.175 times, inside the band kept, so a shift never asks for the one back.
    void MatchGear(double rotor) {
        const EngineReading reading = Reading();
        const double fastest = kFastestCrank * engine.parameters.exhaustSizeFactor / kFirstExhaust;
        const double crank = CrankAt(step) * rotor / kGovernedSpeed;
        const bool pressed =
            reading.boilerPressure - reading.ambientPressure > Ceiling(reading) - EngineDriver::kHeatBand;
        lagTimer = wanted.reverser >= 0.99 && rotor < kGovernedSpeed - 4.0 && pressed ? lagTimer + actSeconds : 0.0;
        if (lagTimer > kLagSeconds) {
            overloadedAt = sim.city.state.clock;
            overloadDemand = sim.ScalePrice(sim.city.state.demand);
        }
        const int32_t wantedStep = crank < kSlowCrankShare * fastest   ? step - 1
                                   : crank > kFastCrankShare * fastest ? step + 1
                                                                       : step;
        matchTimer = wantedStep != step ? matchTimer + actSeconds : 0.0;
        if (matchTimer > kMatchSeconds) {
            step = std::clamp(wantedStep, 1, kTopStep);
            matchTimer = 0.0;
        }
        driver.ShiftToward(rig.Input(), RangeOf(step), SplitterOf(step), actSeconds);
    }

    // True when both sticks stand in the gear step driven in, engaged.
    bool InStep() {
        const GeneratorDlcInput& sticks = rig.Input();
        return sticks.rangeGear == RangeOf(step) && sticks.rangeEngagement == 1.0 &&
               sticks.splitterGear == SplitterOf(step) && sticks.splitterEngagement == 1.0;
    }

    static int32_t RangeOf(int32_t gearStep) { return (gearStep - 1) / kSplitterGears + 1; }
    static int32_t SplitterOf(int32_t gearStep) { return (gearStep - 1) % kSplitterGears + 1; }
    // rad/s of the crank at the governed rotor speed in `gearStep`.
    static double CrankAt(int32_t gearStep) {
        const double splitter = 1.0 + kSplitterStep * (SplitterOf(gearStep) - 1);
        return kGovernedSpeed / (std::pow(kRangeStep, RangeOf(gearStep) - 1) * splitter);
    }

    // While the story tests the town's supply the boiler is worked up further, to 264 of the strongest boiler's 300
    // psi: the relief valve, set 10 psi above, is fully open 20 psi higher, still short of the burst; the test's
    // peak asks about what the fully upgraded engine gives at eight tenths.
    double RatedShare() const {
        return TaskOpen(kDeviceTest) || TaskOpen(kAttack) ? kTestedShare : EngineDriver::kRatedShare;
    }
    double Ceiling(const EngineReading& reading) const { return EngineDriver::CeilingPressure(reading, RatedShare()); }

    EngineReading Reading() const {
        return {engine.BoilerFillVolume(),       BoilerGasPressure(engine),
                AmbientPressure(engine),         std::fabs(engine.bodies[Varnholt::kCrank].angularVelocity),
                engine.feedPump.maximumPressure, engine.BurstPressure()};
    }

    // Everything the player's own: the engine driven and, once it runs, the gears worked up.
    void RunEngine() {
        wanted = driver.Drive(Reading(), wanted);
        if (driver.Running()) {
            driver.ShiftToward(rig.Input(), RangeOf(step), SplitterOf(step), actSeconds);
        }
    }

    // Drains as the lesson's letter teaches until the fill is below `volume`: the drain valve open, the reverser in
    // full reverse, the throttle open and the starter turning the engine forwards, so that the cylinder pumps air
    // into the boiler and its pressure pushes the water out. A sealed cold boiler alone drains hardly at all: the
    // vacuum the leaving water draws soon holds the rest.
    void DrainTo(double volume) {
        const bool draining = engine.BoilerFillVolume() > volume;
        wanted.drain = draining ? 1.0 : 0.0;
        wanted.reverser = draining ? -1.0 : wanted.reverser;
        wanted.throttle = draining ? 0.0 : wanted.throttle;
        wanted.starter = draining ? 1.0 : 0.0;
    }

    bool Frugal() const { return difficulty >= kFrugalDifficulty; }

    // True while a whistle signal the story asks for (the mayor's 5 AM wake-up call, the New Year's fireworks) is in
    // its window: it counts only the whistling inside it, and a missed wake-up call costs the mayor's regard.
    bool SignalDue() const {
        for (const auto& task : sim.progress->tasks) {
            if (task != nullptr && !task->done && (task->type == 19 || task->type == 20)) {
                const auto& signal = static_cast<const BlowWhistleTask&>(*task);
                if (GameClock() >= signal.windowStart && GameClock() <= signal.WindowEnd()) {
                    return true;
                }
            }
        }
        return false;
    }

    bool TaskOpen(int32_t type) const {
        for (const auto& task : sim.progress->tasks) {
            if (task != nullptr && !task->done && task->type == type) {
                return true;
            }
        }
        return false;
    }

    // The interface's view of the engine: the wanted values, and the access states as the model last set them.
    void PublishControls() {
        EngineInput& input = engine.inputChannel.PendingRecord();
        static_cast<EngineControls&>(input) = wanted;
        std::copy(std::begin(engine.controlStates), std::end(engine.controlStates), std::begin(input.controlStates));
        engine.inputChannel.Publish(rig.host->GetSimulatedTime());
    }

    CampaignRig& rig;
    GeneratorDlcSimulation& sim;
    Varnholt& engine;
    EngineControls wanted;
    size_t seenMissions = 0;
    EngineDriver driver;
    double actSeconds = 0.05;
    bool reverserTaken = false;    // moved once while it is offered
    double aim = kWorkingPressure; // Pa above ambient the heat holds the boiler at
    // A level to fit, or the installed level to repair, and whether its work has begun.
    struct Work {
        int32_t part;
        int32_t level;
        bool repair;
        bool started;
    };
    std::vector<Work> works;                // the works of the present stop
    double worksPlannedAt = 0.0;            // town clock when the present stop's works were planned
    double coolGivenUpAt = -kCoolRetry;     // town clock when work waiting for a cool boiler was last given up
    bool flushing = false;                  // cold water going into a boiler that is to cool
    bool waitingForOutage = false;          // a planned outage booked for the next stop
    bool restarting = false;                // the engine being started again after work that stopped it
    int32_t step = kTopStep;                // gear step (range and splitter) the rotor is driven in
    double lagTimer = 0.0;                  // simulated s the rotor has lagged at full cut-off
    double overloadedAt = -kOverloadMemory; // town clock of the last overload the gears could not take
    double overloadDemand = 0.0;            // engine W the town asked then
    double steamShortAt = -kOverloadMemory; // town clock of the last overload with the burner at full, short of steam
    double carried = 0.0;                   // engine W of the most the engine carried lately (RecordCarried)
    double carriedAt = 0.0;                 // town clock when it did
    double lightTimer = 0.0;                // simulated s of a light load
    double racingTimer = 0.0;               // simulated s the rotor has lagged behind a fast crank
    double matchTimer = 0.0;                // simulated s the crank has run outside its band above the rotor's
};

} // namespace campaign
