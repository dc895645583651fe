// The campaign simulation extension: construction, world set-up, small services, the extension slots and the
// town's and parts model's view of the campaign.
//
// Sections: construction and set-up | services | extension slots | town and parts owner | plant
#include "campaign/generator_dlc_simulation.h"

#include <algorithm>
#include <cmath>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/npc.h"
#include "campaign/npc_antagonist.h"
#include "campaign/npc_mayor.h"
#include "campaign/npc_organiser.h"
#include "campaign/npc_short_scripts.h"
#include "campaign/npc_trainer.h"
#include "campaign/task.h"
#include "scs/optimized_nsv_rigid_body_system.h"
#include "simulation/engine_input.h"
#include "simulation/filters.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"

namespace campaign {

namespace {

constexpr double kFreezingPoint = 273.15;      // K: the coldest boiler water at a cold start
constexpr double kStandardPressure = 101325.0; // Pa
constexpr double kTankRepairCost = GeneratorDlcBridge::kTankRepairCost;

// Engine control slot a part lock holds; kControlSlotCount for the transmission, which is the campaign's own.
int ControlSlotOf(PartControl control) {
    // The switch covers the controls that have an engine slot. Whatever falls to the default
    // yields kControlSlotCount, one past the usable slots, and SetControlLock tests for it before
    // it indexes controlStates.
    switch (control) {
    case PartControl::Reverser:
        return kSlotReverser;
    case PartControl::Heat:
        return kSlotHeat;
    case PartControl::Throttle:
        return kSlotThrottle;
    case PartControl::BrakeStop:
        return kSlotBrakeStop;
    case PartControl::WaterValve:
        return kSlotWater;
    default:
        return kControlSlotCount;
    }
}

// A townsperson as the campaign creates it: id, regard in quarters, wake and sleep hours, mood weight, and the
// class of its script.
struct NpcSetup {
    int32_t id, regardQuarters;
    double wake, sleep, moodWeight;
    // Builds the row's script object. As a plain function pointer it lets the table stay constexpr
    // while each row names a different class, and it receives its own row so the numbers stand in
    // one place.
    std::unique_ptr<wvdlc::Npc> (*make)(const NpcSetup& setup, GeneratorDlcSimulation* simulation);
};

// Each instantiation has the same signature, so its address fits NpcSetup::make; T must derive
// from wvdlc::Npc and take these six arguments in this order.
template <typename T> std::unique_ptr<wvdlc::Npc> MakeNpc(const NpcSetup& s, GeneratorDlcSimulation* simulation) {
    return std::make_unique<T>(s.id, s.regardQuarters, s.wake, s.sleep, s.moodWeight, simulation);
}

// In holding order (GeneratorDlcSimulation::NpcIndex).
constexpr NpcSetup kNpcs[GeneratorDlcSimulation::kNpcCount] = {
    {1, 3, 6, 21, 1.0, MakeNpc<wvdlc::Oberic>},    {2, 2, 5, 20, 0.5, MakeNpc<wvdlc::MrPellow>},
    {3, 3, 8, 23, 2.0, MakeNpc<wvdlc::Tobiah>},    {4, 0, 12, 3, 0.0, MakeNpc<wvdlc::Feodor>},
    {5, 4, 8, 22, 0.0, MakeNpc<wvdlc::OilyOswin>}, {6, 2, 8, 23, 0.0, MakeNpc<wvdlc::WeatherOffice>},
    {7, 4, 7, 23, 0.0, MakeNpc<wvdlc::Qor>},
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction and set-up
// ---------------------------------------------------------------------------------------------------------------

GeneratorDlcSimulation::GeneratorDlcSimulation() = default;

GeneratorDlcSimulation::~GeneratorDlcSimulation() {
    // The story's tasks may still reach the townspeople and the parts while they are torn down.
    progress.reset();
    // Members are destroyed in reverse order of declaration, which would take the parts down
    // before the story and its tasks. The explicit resets turn that round: story, then parts, then
    // townspeople.
    parts.reset();
    for (std::unique_ptr<wvdlc::Npc>& npc : npcs) {
        // reset() empties the slot before it deletes the object, so a broadcast made during this
        // teardown skips the townsperson being destroyed and those already gone.
        npc.reset();
    }
}

// engineModel must be valid, since its fuel total is read at once. The order matters: the engine
// pointer and the town come first, because the story, the parts model and the townspeople all
// receive this object and may use it as soon as they are created.
void GeneratorDlcSimulation::SetUpWorld(GeneratorDlc* owner, Varnholt* engineModel) {
    mode = owner;
    engine = engineModel;
    // Starts from the engine's present total, so fuel burnt before the campaign began is not
    // booked as the first sample's consumption.
    lastFuelCounter = engine->fuelBurned;

    generator.Attach(&engine->bodies[Varnholt::kCrank]);
    converter.generator = &generator;
    city.Attach(this);

    progress = std::make_unique<CampaignProgress>();
    progress->BindSimulation(this);
    parts = std::make_unique<PartsModel>();
    // This object serves in both roles, as the owner that takes the parts model's messages and as
    // the plant it reads and writes.
    parts->Attach(this, this);
    // Whatever part values were written through Engine() while attaching reach the engine model
    // here, before the cold start below works on it.
    SyncEngineParts();

    tripTimer = 2.0;
    recoverTimer = 1.0;

    // Two worn cables from before the campaign; neither row is complete.
    const double outdoor = city.state.AmbientTemperature(city.state.clock);
    // Slot 4 is the middle of row 1 (slots 3 to 5) and slot 0 the first of row 0, at 0.1 and 0.01
    // health on a scale that ends in a snap at 0. Each row still lacks two cables, so
    // IsGridConnected stays false unless alwaysPowered is set.
    cables[4] = {outdoor, 0.1, true, true};
    cables[0] = {outdoor, 0.01, true, true};

    for (int32_t i = 0; i < kNpcCount; ++i) {
        // The table row and the slot share the index, so a townsperson added to NpcIndex needs its
        // row at the same position in kNpcs.
        npcs[i] = kNpcs[i].make(kNpcs[i], this);
    }
    // A separate pass, so that all slots are filled before the first townsperson runs its own
    // code.
    for (std::unique_ptr<wvdlc::Npc>& npc : npcs) {
        npc->SyncBoilerFlag();
    }

    gearAccess = cableAccess = priceAccess = storyAccess = kLockedState;
    city.state.requestedPrice = kMaximumPrice;

    UpdateEngineSurroundings();
    if (engine != nullptr) {
        // UpdateEngineSurroundings sets the reserve only during training, so a fresh campaign gets
        // it here: with 500 kg of water in the boiler, 5 kg are kept back from the drain.
        engine->parameters.waterReserve = kWaterReserveShare * engine->WaterMass();
    }
    StartEngineCold();
    LockEngineControls();

    outageSchedulingUnlocked = 1;
    outageCooldown = 0.0;
    forecastEnabled = 1;
    forecastTimer = 0.0;
}

void GeneratorDlcSimulation::StartEngineCold() {
    // The campaign clock decides the starting temperature unless the ambient is fixed at 298.15 K.
    // An outdoor temperature of 263 K is raised to 273.15 K, so the boiler never starts with water
    // below freezing.
    const double t = fixedAmbient != 0 ? kColdStartTemperature
                                       : std::max(kFreezingPoint, city.state.AmbientTemperature(city.state.clock));
    engine->SetWaterTemperature(t);
    GasSystem& steam = engine->volumes[Varnholt::kBoilerSteam];
    // Share of vapour in the gas above the water, taken as the vapour pressure at t over one
    // atmosphere. A vapour pressure of 3200 Pa gives about 0.03; the clamp keeps both shares
    // within 0 to 1.
    const double vapour = std::clamp(Varnholt::WaterVaporPressure(t) / kStandardPressure, 0.0, 1.0);
    // Pressure and volume are passed back in as they stand, so only the temperature and the
    // mixture change. The first share is the remaining gas, the second the vapour.
    steam.Initialize(steam.Pressure(), steam.volume, t, {1.0 - vapour, vapour}, steam.degreesOfFreedom);
}

void GeneratorDlcSimulation::LockEngineControls() {
    // Locks the slots and puts the controls at rest. The locked state alone would leave a control
    // where it last stood, so the target values are reset as well.
    for (int slot : {kSlotHeat, kSlotHeatOffset, kSlotDrain, kSlotWater, kSlotThrottle, kSlotWhistle, kSlotPrvSetPoint,
                     kSlotStarter, kSlotBrake, kSlotReverser, kSlotBrakeStop}) {
        engine->controlStates[slot] = kLockedState;
    }
    EngineControls& target = engine->target;
    target.heat = 0.0;
    target.heatOffset = 0.0;
    target.throttle = 1.0; // closed
    target.whistle = 0.0;
    target.starter = 0.0;
    target.reverser = 0.0;
    target.reliefSetting = 0.0;
    target.drain = 0.0;
    target.whistleVoicing = 0.0;
    // The brake rests on its stop rather than at a fixed value; a negative stop counts as 0.
    target.brake = std::max(0.0, target.brakeStop);
    // The smoothed values are set to the targets too, so the engine starts with its controls
    // already at rest instead of gliding there from earlier positions.
    SmoothedControls& current = engine->current;
    current.heat = target.heat;
    current.throttle = target.throttle;
    current.whistle = target.whistle;
    current.starter = target.starter;
    current.reverser = target.reverser;
    current.reliefSetting = target.reliefSetting;
    current.drain = target.drain;
    current.whistleVoicing = target.whistleVoicing;
    current.brake = target.brake;
    engine->damageForced = 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------------------------------------------

double GeneratorDlcSimulation::DifficultyBlend(int32_t difficultyLevel, double a, double b) {
    // Level 2 (HARD) and 4 (kDifficultyUnchosen) both reach the default, so values needed before
    // the player has chosen are those of HARD. An unknown level is treated the same way.
    switch (difficultyLevel) {
    case 0:
        return a;
    case 1:
        return 0.75 * a + 0.25 * b;
    case 3:
        return b;
    default: // HARD, and the difficulty not yet chosen
        return 0.5 * a + 0.5 * b;
    }
}

double GeneratorDlcSimulation::ScalePrice(double x) const {
    // The blend gives 0.67 at EASY, 0.8775 at NORMAL, 1.085 at HARD and 1.5 at EXPERT. At HARD a
    // town load of 1 MW becomes 1e6 * 1.085 * 1.746e-9 * 400, about 0.76 W at the engine.
    return x * DifficultyBlend(0.67, 1.5) * kEngineWattScale * kGameSpeed;
}

bool GeneratorDlcSimulation::IsRowComplete(int32_t row) const {
    if (row != 0 && row != 1) {
        return false;
    }
    // Row 0 begins at slot 0 and row 1 at slot 3. One missing cable breaks the row, and cables of
    // different rows do not make up for each other.
    const int32_t first = row * 3;
    return cables[first].connected && cables[first + 1].connected && cables[first + 2].connected;
}

bool GeneratorDlcSimulation::IsGridConnected() const {
    // Says only that a path to the town exists. The voltage on it may still be 0 when the
    // converter delivers nothing; GridVoltage tells that.
    return IsRowComplete(0) || IsRowComplete(1) || alwaysPowered != 0;
}

double GeneratorDlcSimulation::GridVoltage() const {
    if (alwaysPowered != 0) {
        return kGridVoltage;
    }
    return IsRowComplete(0) || IsRowComplete(1) ? converter.outputVoltage : 0.0;
}

void GeneratorDlcSimulation::PayTankRepair() {
    city.AddFunds(-kTankRepairCost, false, kLedgerRepairs);
    Post(new GeneratorDlcBridge::TankRepairTransactionEvent(-kTankRepairCost, mode));
}

void GeneratorDlcSimulation::RespondToLetter(int32_t sequence, int32_t answer) {
    // The range is checked before the cast to uint16_t, as a larger number would wrap: 65539 would
    // otherwise name letter 3.
    if (progress == nullptr || sequence < 0 || sequence >= static_cast<int32_t>(Letter::kSequenceCount)) {
        return;
    }
    Letter* letter = progress->GetLetter(static_cast<uint16_t>(sequence));
    if (letter == nullptr || !letter->IsAwaiting()) {
        return;
    }
    // Keeps the two lowest bits, so the stored answer is always 0 to 3; an answer of 5 is recorded
    // as 1.
    const int32_t chosen = answer & 3;
    letter->SetAnswer(chosen);
    // Cleared before the townspeople are told, so a second answer to the same letter, even one
    // sent from a script's reaction, ends at the check above.
    letter->SetAwaiting(false);
    const int32_t id = letter->Id();
    ForEachNpc([&](wvdlc::Npc& npc) { npc.OnLetterAnswered(static_cast<uint16_t>(sequence), id, chosen); });
}

void GeneratorDlcSimulation::QueueNotification(const QueuedNotification& notification) {
    // Appended in the order of the calls, not sorted by due time, so the front entry need not be
    // the next one due.
    notifications.push_back(notification);
}

void GeneratorDlcSimulation::FreezeFinalStatistics() {
    // A full copy: later bookings change statistics alone, while another call replaces the frozen
    // figures.
    finalStatistics = statistics;
}

void GeneratorDlcSimulation::PostTaskCompleted(const Task& task) {
    Post(new GeneratorDlcBridge::TaskCompletedMessage(task.text, task.failed));
}

void GeneratorDlcSimulation::BroadcastCampaignStarted() {
    ForEachNpc([](wvdlc::Npc& npc) { npc.OnCampaignStarted(); });
}

void GeneratorDlcSimulation::BroadcastMissionStarted(int32_t tag) {
    ForEachNpc([tag](wvdlc::Npc& npc) { npc.OnMissionStarted(tag); });
}

void GeneratorDlcSimulation::BroadcastMissionCompleted(int32_t tag) {
    ForEachNpc([tag](wvdlc::Npc& npc) { npc.OnMissionCompleted(tag); });
}

void GeneratorDlcSimulation::BroadcastMissionFailed(int32_t tag) {
    ForEachNpc([tag](wvdlc::Npc& npc) { npc.OnMissionFailed(tag); });
}

void GeneratorDlcSimulation::Post(Message* message) {
    // Ownership passes to this method in either case, so callers hand over a fresh heap object and
    // must not touch it afterwards. Before Attach and after Detach the message is dropped, so
    // nothing that must survive may depend on it.
    if (host != nullptr) {
        host->GetChannel().PendingOutput().messages.Push(message);
        return;
    }
    message->Dispose();
    delete message;
}

bool GeneratorDlcSimulation::IsInOutageWindow(double t) const {
    // Both ends count, and the window is 32 game hours long: a start of 100000 covers 100000 to
    // 215200. With kNoOutageStart the added 115200 vanishes in rounding, so no campaign clock
    // falls inside.
    return t >= outageStart && t <= outageStart + kOutageWindow;
}

bool GeneratorDlcSimulation::IsOutageInProgress() const {
    // While outagePlanned is set the outage still lies ahead and is not in progress, even if the
    // clock already stands inside the window.
    return outagePlanned == 0 && IsInOutageWindow(city.state.clock);
}

bool GeneratorDlcSimulation::IsOutageCovering(double t) const {
    // The outage must be either planned or running now. Once the clock has passed the window, a
    // time inside it no longer counts as covered.
    return (outagePlanned != 0 || IsInOutageWindow(city.state.clock)) && IsInOutageWindow(t);
}

bool GeneratorDlcSimulation::IsOutageCoveringSpan(double a, double b) const {
    // Only the two ends are tested. That finds every overlap as long as the span is no longer than
    // the window itself; a longer one could enclose the window with both ends outside.
    return (outagePlanned != 0 || IsInOutageWindow(city.state.clock)) && (IsInOutageWindow(a) || IsInOutageWindow(b));
}

void GeneratorDlcSimulation::UpdateEngineSurroundings() {
    if (engine == nullptr) {
        return;
    }
    EngineParameters& p = engine->parameters;
    if (trainingActive != 0) {
        p.heatLossCoefficient = kTrainingHeatLoss;
        // Follows the water mass while training runs. Outside training the reserve keeps its last
        // value.
        p.waterReserve = kWaterReserveShare * engine->WaterMass();
    } else {
        // EASY gives 0.01, NORMAL 0.02, HARD 0.03 and EXPERT 0.05, so the boiler cools faster as
        // the difficulty rises.
        p.heatLossCoefficient = DifficultyBlend(kTrainingHeatLoss, kHardestHeatLoss);
    }
    p.ambientTemperature = fixedAmbient != 0 ? kColdStartTemperature : city.state.AmbientTemperature(city.state.clock);
}

// ---------------------------------------------------------------------------------------------------------------
// Extension slots
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcSimulation::PublishInput(uint64_t t) {
    channel.PublishInput(t);
}

void GeneratorDlcSimulation::Attach(SimulationHost* newHost) {
    host = newHost;
    generator.AddToSystem(host->GetRigidBodySystem());
}

void GeneratorDlcSimulation::Detach(SimulationHost* oldHost) {
    // Must be the system the generator was added to in Attach, which is why the old host is passed
    // in. Clearing host afterwards makes Post discard messages until the next Attach.
    generator.RemoveFromSystem(oldHost->GetRigidBodySystem());
    host = nullptr;
}

void GeneratorDlcSimulation::RenderAudio(double* channels, const double* listener) {
    generator.RenderAudio(&channels[0], kAudioTimeStep, listener);
}

void GeneratorDlcSimulation::ConsumeInput(uint64_t t) {
    // Has to come first: the gear sticks and the flags below are all taken from the record it
    // loads.
    channel.ReadInput(t);
    const GeneratorDlcInput& input = channel.CurrentInput();
    // The sticks move the gears only while the player may use them and no part work holds them.
    if (IsInteractiveState(gearAccess) && gearLock == 0) {
        // The sticks' positions are applied anew at each tick, so a stick moved during a lock
        // takes effect at the first tick after the lock ends.
        generator.SetRangeGear(input.rangeGear);
        generator.SetRangeEngagement(input.rangeEngagement);
        generator.SetSplitterGear(input.splitterGear);
        generator.SetSplitterEngagement(input.splitterEngagement);
    }
    fixedAmbient = input.fixedAmbient;
    fastTime = input.fastTime;
    alwaysPowered = input.alwaysPowered;
    reservedValue = 0.0;
    // What the parts model changed since the last tick (new levels, repairs) reaches the engine model here.
    SyncEngineParts();
}

// ---------------------------------------------------------------------------------------------------------------
// Town and parts owner
// ---------------------------------------------------------------------------------------------------------------

bool GeneratorDlcSimulation::OccupancyFrozen() const {
    return channel.input.InterpolatedRecord().developerReserved != 0;
}

void GeneratorDlcSimulation::AddMoneyStatistic(double amount, int32_t category) {
    // A category outside the table is ignored, which keeps the write inside the array; the town's
    // funds are not touched here.
    if (category >= 0 && category < StatisticsBlock::kMoneyCategories) {
        statistics.money[category] += amount;
    }
}

void GeneratorDlcSimulation::SendFireworks(int32_t stage) {
    Post(new GeneratorDlcBridge::FireworksEvent(stage, mode));
}

void GeneratorDlcSimulation::PostHighlightPlot(PlotCoordinate plot) {
    Post(new GeneratorDlcBridge::HighlightPlot(mode, plot));
}

void GeneratorDlcSimulation::PostTransactionRejection(double amount) {
    Post(new GeneratorDlcBridge::TransactionRejectionEvent(amount, mode));
}

void GeneratorDlcSimulation::PostConstructionTransaction(PlotCoordinate plot, double amount) {
    Post(new GeneratorDlcBridge::ConstructionTransactionEvent(plot, amount, mode));
}

void GeneratorDlcSimulation::PostResidentBillPayment(double amount, PlotCoordinate plot) {
    Post(new GeneratorDlcBridge::ResidentBillPaymentEvent(amount, plot, mode));
}

double GeneratorDlcSimulation::GameSpeed() const {
    return city.state.speed;
}

void GeneratorDlcSimulation::PostPartInstalled(int32_t part, int32_t installedLevel) {
    Post(new GeneratorDlcBridge::PartInstalled(mode, part, installedLevel));
}

void GeneratorDlcSimulation::PostPartPurchaseTransaction(int32_t part, int32_t level, double amount) {
    Post(new GeneratorDlcBridge::PartPurchaseTransaction(part, level, amount, mode));
}

// ---------------------------------------------------------------------------------------------------------------
// Plant: what the parts model reads and writes of the engine, generator and converter
// ---------------------------------------------------------------------------------------------------------------

PlantReadings GeneratorDlcSimulation::Readings() const {
    PlantReadings r;
    r.rotorSpeed = generator.rotor.angularVelocity;
    r.gearEngagementA = generator.rangeEngagement;
    r.gearEngagementB = generator.splitterEngagement;
    r.converterActive = converter.converting != 0;
    // Without an engine the generator and converter readings are still valid and the remaining
    // fields keep their defaults.
    if (engine == nullptr) {
        return r;
    }
    r.crankSpeed = engine->bodies[Varnholt::kCrank].angularVelocity;
    const GasSystem& steam = engine->volumes[Varnholt::kBoilerSteam];
    r.gasEnergy = steam.energy;
    r.gasDegreesOfFreedom = steam.degreesOfFreedom;
    r.gasVolume = steam.volume;
    r.gasMoles = steam.moles;
    r.waterTemperature = engine->WaterTemperature();
    r.waterVolume = engine->WaterVolume();
    // Heat in watts from the fuel flow: 0.001 kg/s gives 50.3 kW.
    r.burnerOutput = engine->fuelRate * kFuelEnergyPerKg;
    // Throttle, reverser and water valve are read as targets, so a new setting shows at once,
    // while the brake below is the smoothed value that the engine has reached.
    r.throttleClosure = engine->target.throttle;
    r.reverser = engine->target.reverser;
    r.brakeRelease = 1.0 - engine->current.brake; // 0 with the brake fully on
    r.waterValve = engine->target.waterInlet;
    return r;
}

// The reference stays open for writing after the return. A change made through it reaches the
// engine at the next call here or at the next SyncEngineParts, whichever comes first.
EnginePartParameters& GeneratorDlcSimulation::Engine() {
    // What the parts model wrote through the previous look goes to the engine first, then the wear the engine has
    // done since is read back.
    PushWear();
    if (engine != nullptr) {
        engineParts.boilerIntegrity = engine->boilerIntegrity;
        engineParts.ruptured = engine->burst != 0;
        engineParts.sealCondition = engine->pistonSealCondition;
        engineParts.filterLoad = engine->filterLoad;
        engineParts.sedimentMass = engine->sedimentMass;
    }
    // Sets the baseline for PushWear: only what is written after this point counts as a change by
    // the parts model.
    wearSeen = engineParts;
    return engineParts;
}

void GeneratorDlcSimulation::SyncEngineParts() {
    if (engine == nullptr) {
        return;
    }
    const EnginePartParameters& e = engineParts;
    EngineParameters& p = engine->parameters;
    // These design values are copied without comparison at every input tick, so a value set
    // directly in the engine's parameters lasts only until the next tick. Change them through
    // engineParts.
    p.boilerInsulation = e.boilerInsulation;
    p.burstRating = e.burstRating;
    p.damageTemperature = e.damageTemperature;
    p.wearTemperature = e.wearTemperature;
    p.damageRate = e.damageRate;
    p.burnerPower = e.burnerPower;
    p.burnerRiseTime = e.burnerRiseTime;
    p.burnerFallTime = e.burnerFallTime;
    p.flywheelMass = e.flywheelMass;
    p.pistonFrictionCoefficient = e.pistonFrictionCoefficient;
    p.filterCaptureFraction = e.filterCaptureFraction;
    p.filterCapacity = e.filterCapacity;
    p.pumpFlowFactor = e.pumpFlowFactor;
    p.exhaustSizeFactor = e.exhaustSizeFactor;
    // The engine wears its seal by the level's coefficient (0.0035 times the level's wear factor), not by the
    // level's nominal wear rate, which only grades its durability; its leak widens the piston's blow-by gap.
    p.sealWearRate = e.sealCoefficient;
    p.sealClearanceFactor = e.sealLeak;
    engine->feedPump.maximumPressure = e.waterSupplyPressure;
    PushWear();
}

void GeneratorDlcSimulation::PushWear() {
    // Worn values go to the engine only when the parts model changed them (a repair, a new level), so the
    // engine's own wear since the last look is never undone.
    if (engine == nullptr) {
        return;
    }
    const EnginePartParameters& e = engineParts;
    // Exact comparison works because wearSeen is a plain copy. If the seal was last seen at 0.9
    // and the engine has since worn it to 0.85, the untouched 0.9 is not written back; a repair to
    // 1.0 differs and is.
    if (e.boilerIntegrity != wearSeen.boilerIntegrity) {
        engine->boilerIntegrity = e.boilerIntegrity;
    }
    if (e.ruptured != wearSeen.ruptured) {
        engine->burst = e.ruptured ? 1 : 0;
    }
    if (e.sealCondition != wearSeen.sealCondition) {
        engine->pistonSealCondition = e.sealCondition;
    }
    if (e.filterLoad != wearSeen.filterLoad) {
        engine->filterLoad = e.filterLoad;
    }
    if (e.sedimentMass != wearSeen.sedimentMass) {
        engine->sedimentMass = e.sedimentMass;
    }
    // Without the new baseline the same repair would be written again at each tick and undo the
    // wear that followed it.
    wearSeen = engineParts;
}

void GeneratorDlcSimulation::SetRotorMass(double kg) {
    generator.SetRotorMass(kg);
}

void GeneratorDlcSimulation::SetClutchCapacity(double newtonMetres) {
    generator.clutchCapacity = newtonMetres;
}

void GeneratorDlcSimulation::SetConverterLimit(double hertz) {
    converter.SetLimit(hertz);
}

void GeneratorDlcSimulation::SetControlLock(PartControl control, bool locked) {
    const int slot = ControlSlotOf(control);
    if (slot == kControlSlotCount) {
        // The transmission has no engine slot: ConsumeInput reads this flag and leaves the gears
        // as they are. It works without an engine and does not move the sticks.
        gearLock = locked ? 1 : 0;
        return;
    }
    if (engine == nullptr) {
        return;
    }
    const size_t index = static_cast<size_t>(control);
    // The access state the control had before the lock comes back when it ends.
    if (locked && partLocks[index] == 0) {
        // Saved on the first lock only. With a state of 2, locking stores 2 and sets 6; a repeated
        // lock that saved again would store 6, and the release would leave the control locked for
        // good.
        stateBeforeLock[index] = engine->controlStates[slot];
        engine->controlStates[slot] = kLockedState;
    } else if (!locked && partLocks[index] != 0) {
        engine->controlStates[slot] = stateBeforeLock[index];
    }
    partLocks[index] = locked ? 1 : 0;
    // Runs on release as well as on locking, so the player gets the control back at its rest
    // position: throttle closed, heat, reverser and water inlet at 0, brake stop at 1.
    EngineControls& target = engine->target;
    switch (control) {
    case PartControl::Reverser:
        target.reverser = 0.0;
        break;
    case PartControl::Heat:
        target.heat = 0.0;
        break;
    case PartControl::Throttle:
        target.throttle = 1.0;
        break;
    case PartControl::BrakeStop:
        target.brakeStop = 1.0;
        break;
    case PartControl::WaterValve:
        target.waterInlet = 0.0;
        break;
    default:
        break;
    }
}

} // namespace campaign
