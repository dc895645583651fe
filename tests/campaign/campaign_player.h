// A scripted player for headless campaign runs on the campaign rig: reads every letter, claims rewards, answers
// questions with fixed choices, works the engine controls and the price premium the open tasks ask for through
// the input channels, lays the cables and repairs the boiler through the same handlers the interface's requests
// reach, and records the order in which missions start. The test plays the main thread between host steps, so it may
// call the simulation's handlers directly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/mission.h"
#include "campaign/task.h"
#include "campaign/task_engine_access.h"
#include "campaign_rig.h"
#include "engine_driver.h"
#include "simulation/engine_events.h"
#include "simulation/varnholt.h"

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
    static constexpr double kCableRenewal = 0.05;         // health below which a cable is renewed
    static constexpr double kStalledSpeed = 0.5;          // rad/s of the crank below which the engine has stalled
    static constexpr double kPartReserve = 250.0;         // $ kept when buying an upgrade
    // Upgrades in the order they are bought: insulation, then the stronger burner.
    static constexpr int32_t kUpgradeOrder[] = {kPartBoilerInsulation, kPartBurner};
    static constexpr ControlSlot kWorkControls[] = {kSlotHeat, kSlotWater, kSlotDrain, kSlotThrottle, kSlotReverser};
    static constexpr double kGovernedSpeed = 62.8318531; // rad/s of the generator rotor (600 rpm)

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

private:
    void Act() {
        DropPosted();
        RecordMissions();
        HandleLetters();
        WorkTasks();
        if (autoBuild || TaskOpen(33)) {
            BuildWhenAffordable();
        }
        if (buyUpgrades) {
            UpgradeParts();
        }
        PublishControls();
    }

    // One building on the first vacant plot while the money covers it with a reserve to spare.
    void BuildWhenAffordable() {
        CityState& town = sim.city.state;
        if (!town.vacant.empty() && town.balance > sim.city.BuildingCost() + kBuildingReserve) {
            sim.city.BuyBuilding(town.vacant.front());
        }
    }

    // The next level of each part that pays for itself, in the order a careful player buys them (the insulation
    // first: the bare boiler loses most of its heat through its walls), once it is on sale and the money covers it
    // with a reserve to spare. Fitting it needs the work's checklist: the player sets the controls the conditions
    // name, waits until they hold, starts the work and, once it is done, brings the engine back.
    void UpgradeParts() {
        PartsModel& parts = *sim.parts;
        if (fittingPart >= 0) {
            const PartState& state = parts.parts[static_cast<size_t>(fittingPart)];
            if (state.installing) {
                return;
            }
            if (state.installedLevel == fittingLevel) {
                restarting = StopsEngine(PartCatalogue(fittingPart));
                fittingPart = -1;
                if (restarting) {
                    driver = EngineDriver{};
                    rig.Input().rangeGear = 0;
                    rig.Input().rangeEngagement = 0.0;
                }
                return;
            }
            if (state.conditionsMet) {
                parts.InstallPart(fittingPart, fittingLevel);
            }
            return;
        }
        if (restarting || !ControlsHandedOver()) {
            return;
        }
        for (int32_t part : kUpgradeOrder) {
            const PartState& state = parts.parts[static_cast<size_t>(part)];
            const int32_t next = state.installedLevel + 1;
            if (state.installing || state.repairing || next > state.availableLevel) {
                continue;
            }
            const auto level = static_cast<size_t>(next);
            if (!state.owned[level] && sim.city.state.balance > PartCatalogue(part).prices[level] + kPartReserve) {
                parts.PurchasePart(sim.city, part, next);
            }
            if (state.owned[level]) {
                fittingPart = part;
                fittingLevel = next;
                return;
            }
        }
    }

    // The controls the fitting part's checklist asks for: the burner out, the boiler drained and vented through
    // the drain (which lets steam out once the water is below its dip tube), the engine stopped, the transmission
    // out of gear.
    void PrepareForWork() {
        for (int32_t condition : PartCatalogue(fittingPart).conditions) {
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
            case 10: // transmission neutral
                rig.Input().rangeEngagement = 0.0;
                break;
            case 11: // water off
                wanted.waterInlet = 0.0;
                break;
            default:
                break;
            }
        }
        wanted.starter = 0.0;
    }

    // True when the work's checklist stops the engine (and it has to be started again afterwards).
    static bool StopsEngine(const PartCatalogueEntry& entry) {
        return std::any_of(entry.conditions.begin(), entry.conditions.end(),
                           [](int32_t c) { return c == 1 || c == 3 || c == 4 || c == 5 || c == 7 || c == 8; });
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
                if (engine.boilerIntegrity <= 0.99) {
                    ::RepairEngineEvent repair(&engine);
                    repair.ApplySimulationSide(rig.host.get());
                    sim.PayTankRepair();
                }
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
        // Once the lines are the player's, worn cables are renewed before they snap and take a row down.
        if (IsInteractiveState(sim.cableAccess)) {
            ReplaceCables(kCableRenewal);
        }
        // Nothing held open that no task needs any more.
        if (!TaskOpen(9) && !TaskOpen(25)) {
            wanted.starter = 0.0;
        }
        if (!TaskOpen(29)) {
            wanted.whistle = 0.0;
        }
        // Without the training (refused, or never offered on the harder levels) the generator is the player's alone
        // to start.
        if (fittingPart >= 0) {
            PrepareForWork();
        } else if ((sim.trainingActive == 0 && TaskOpen(39)) || restarting) {
            wanted.drain = restarting ? 0.0 : wanted.drain; // shut again after the work
            RunEngine();
            restarting =
                restarting && !(driver.Running() && rig.Input().rangeGear == 6 && rig.Input().rangeEngagement == 1.0);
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
        if (!waterTask && IsInteractiveState(engine.controlStates[kSlotWater])) {
            wanted.waterInlet = engine.BoilerFillVolume() < 1e-5 ? 1.0 : 0.0;
        }
        if (!TaskOpen(7) && IsInteractiveState(engine.controlStates[kSlotHeat])) {
            const EngineReading reading = Reading();
            wanted.heat = EngineDriver::Heat(reading, EngineDriver::AimPressure(reading, aim));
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
        wanted.reverser = std::clamp((kGovernedSpeed + 5.0 - rotor) / 10.0, 0.1, 1.0);
        const double step = kAimRate * actSeconds;
        if (wanted.reverser >= 0.9) {
            aim = std::min(aim + step, EngineDriver::kWorkingPressure);
        } else if (wanted.reverser <= 0.7) {
            aim = std::max(aim - step, kLowestAim);
        }
    }

    EngineReading Reading() const {
        return {engine.BoilerFillVolume(), BoilerGasPressure(engine), AmbientPressure(engine),
                std::fabs(engine.bodies[Varnholt::kCrank].angularVelocity), engine.feedPump.maximumPressure};
    }

    // Everything the player's own: the engine driven and, once it runs, the gears worked up.
    void RunEngine() {
        wanted = driver.Drive(Reading(), wanted);
        if (driver.Running()) {
            driver.ShiftUp(rig.Input(), actSeconds);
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
    int32_t fittingPart = -1;      // a part bought and waiting for its checklist, or being fitted
    int32_t fittingLevel = 0;
    bool restarting = false; // the engine being started again after work that stopped it
};

} // namespace campaign
