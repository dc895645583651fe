/*
 * Keeps the state of the engine parts and turns it into plant parameters. Update first judges the
 * checklist from the plant's readings, which gates new work, then advances running installations
 * and repairs, and last copies wear from the engine back into the part states. Starting work sets
 * a timer and locks the controls concerned; when the timer runs out, the old level's effect is
 * removed, the new one applied and the locks released. Checklist hold times count in dt, work in
 * game seconds. Without a plant the timers and states still advance, but no engine value is
 * written.
 */
#include "campaign/parts_model.h"

#include <algorithm>
#include <cmath>

#include "campaign/city_model.h"

namespace campaign {
namespace {

constexpr double kStoppedSpeed = 0.00104719755;         // rad/s, 0.01 rpm
constexpr double kDepressurized = 108219.75478950958;   // Pa, 1 psi above the atmosphere
constexpr double kCoolTemperature = 323.15;             // K
constexpr double kDrainedVolume = 6.000000000000001e-6; // m^3
constexpr double kGasConstant = 8.31446261815324;       // J/(mol K)
constexpr double kBoilerHoldTime = 2.0;                 // s, conditions 1..5
constexpr double kControlHoldTime = 0.5;                // s, conditions 6..12
constexpr double kIdleConverterLimit = 70.0;            // Hz, no changer fitted or work under way
// Level 0 removes 0.25 g per game hour (6.94e-8 kg/s times 3600 s) and level 1 twice that.
constexpr std::array<double, 2> kDescalingRates = {6.944444444444444e-8, 1.3888888888888888e-7}; // kg/game s
constexpr double kSecondsPerHour = 3600.0;

double DescalingRate(int32_t level) {
    return kDescalingRates[level == 1 ? 1 : 0];
}

size_t AsIndex(int32_t i) {
    return static_cast<size_t>(i);
}

// The control a checklist condition concerns, or Count for none.
PartControl ControlOf(int32_t condition) {
    switch (condition) {
    case 1:
    case 2:
    case 8:
        return PartControl::Reverser;
    case 3:
    case 4:
    case 5:
    case 6:
        return PartControl::Heat;
    case 7:
        return PartControl::Throttle;
    case 9:
        return PartControl::BrakeStop;
    case 10:
        return PartControl::Transmission;
    case 11:
        return PartControl::WaterValve;
    default:
        return PartControl::Count;
    }
}

// Conditions without a control map to Count, so callers must ask about a real control; Count
// itself would match unused condition slots.
bool NeedsControl(int32_t part, PartControl control) {
    const auto& conditions = PartCatalogue(part).conditions;
    return std::any_of(conditions.begin(), conditions.end(), [control](int32_t c) { return ControlOf(c) == control; });
}

} // namespace

PartsModel::PartsModel() {
    for (int32_t i = 0; i < kPartCount; ++i) {
        parts[AsIndex(i)].availableLevel = PartCatalogue(i).initialAvailableLevel;
    }
}

// Both pointers are stored before Reset, which writes through the plant and takes the game speed
// from the owner. Either may be null; otherwise they must stay valid as long as the model uses
// them.
void PartsModel::Attach(PartsPlant* newPlant, PartsOwner* newOwner) {
    plant = newPlant;
    owner = newOwner;
    Reset();
}

// Burner times are divided by this value, so a missing owner or a zero, negative or non-finite
// speed counts as 1.
double PartsModel::Speed() const {
    const double speed = owner ? owner->GameSpeed() : 1.0;
    return std::isfinite(speed) && speed > 0.0 ? speed : 1.0;
}

// Puts the plant on level 0 values with a burst boiler. Ownership, work timers and the stored
// conditions of the other parts stay as they are.
void PartsModel::Reset() {
    PartState& structure = parts[kPartBoilerStructure];
    // Set before ApplyLevel below, which copies these two fields into the engine's ruptured flag
    // and boiler integrity.
    structure.failed[0] = true;
    structure.condition[0] = 0.0;
    if (plant) {
        EnginePartParameters& engine = plant->Engine();
        engine.boilerInsulation = 0.15;
        ApplyLevel(kPartBoilerStructure, 0);
        engine.burnerPower = 175.0;
        // 14400 and 23400 game seconds are the 4 and 6.5 hours of burner level 0 in ApplyLevel;
        // the two places must agree.
        engine.burnerRiseTime = 14400.0 / (CityModel::kGameSpeed * Speed());
        engine.burnerFallTime = 23400.0 / (CityModel::kGameSpeed * Speed());
        engine.flywheelMass = 1.0;
        plant->SetRotorMass(2.5);
        engine.pistonFrictionCoefficient = 2.0;
        engine.sealCondition = parts[kPartPistonSeal].condition[0];
        engine.sealWearRate = 0.02;
        engine.sealCoefficient = 0.00175;
        engine.sealLeak = 0.5;
        engine.waterSupplyPressure = 344737.73947547894;
        engine.filterCaptureFraction = 0.0;
        engine.filterCapacity = 0.0;
        engine.filterLoad = (1.0 - parts[kPartWaterFilter].condition[0]) * 0.0;
        engine.pumpFlowFactor = 1.0;
        engine.exhaustSizeFactor = 0.4;
        plant->SetConverterLimit(75.0);
        plant->SetClutchCapacity(0.65);
    }
    // Parts 5, 7, 8 and 11 are not in this list and keep their installed and work levels.
    for (int32_t part : {0, 1, 2, 3, 4, 6, 9, 10, 12, 13, 14}) {
        parts[AsIndex(part)].installedLevel = 0;
        parts[AsIndex(part)].workLevel = 0;
    }
}

// Writes a level's values into the plant without touching installedLevel, which is left to the
// caller. The validity check also guards the table lookups, as the level indexes them directly.
// Parts without a case have no engine values to set.
void PartsModel::ApplyLevel(int32_t part, int32_t level) {
    if (!plant || !IsValidPartLevel(part, level)) {
        return;
    }
    const size_t l = AsIndex(level);
    const PartState& state = parts[AsIndex(part)];
    EnginePartParameters& engine = plant->Engine();
    switch (part) {
    case kPartBoilerInsulation:
        engine.boilerInsulation = std::array{0.15, 0.5, 0.9, 0.99}[l];
        break;
    case kPartBoilerStructure:
        engine.burstRating =
            std::array{517106.6092132184, 861844.3486886973, 1551319.8276396552, 2068426.4368528735}[l];
        engine.damageTemperature = std::array{473.15, 573.15, 673.15, 773.15}[l];
        engine.wearTemperature = std::array{373.15, 398.15, 423.15, 473.15}[l];
        engine.damageRate = std::array{1e-4, 8e-5, 6e-5, 4e-5}[l];
        // Wear is stored per level, so refitting an earlier boiler brings back its old integrity
        // and any burst.
        engine.boilerIntegrity = state.condition[l];
        engine.ruptureEvent = false;
        engine.ruptured = state.failed[l];
        break;
    case kPartBurner: {
        // Turns game hours into simulated seconds. At twice the game speed a 4 hour rise takes
        // half as many simulated seconds. The speed is read at this moment, so a later change
        // needs the level applied again.
        const double toSimulated = kSecondsPerHour / (CityModel::kGameSpeed * Speed());
        engine.burnerPower = std::array{175.0, 300.0, 500.0, 1000.0}[l];
        engine.burnerRiseTime = std::array{4.0, 2.5, 1.0, 0.5}[l] * toSimulated;
        engine.burnerFallTime = std::array{6.5, 3.5, 2.5, 0.75}[l] * toSimulated;
        break;
    }
    case kPartFlywheel:
        engine.flywheelMass = std::array{1.0, 5.0, 10.0, 20.0}[l];
        break;
    case kPartGeneratorRotor:
        plant->SetRotorMass(std::array{2.5, 10.0, 30.0, 60.0}[l]);
        break;
    case kPartPistonSeal:
        engine.pistonFrictionCoefficient = std::array{2.0, 1.0, 0.4, 0.05}[l];
        engine.sealCondition = state.condition[l];
        engine.sealWearRate = std::array{0.02, 0.01, 0.004, 0.002}[l];
        engine.sealCoefficient = 0.0035 * std::array{0.5, 0.5, 0.4, 0.25}[l];
        engine.sealLeak = std::array{0.5, 0.25, 0.09, 0.01}[l];
        break;
    case kPartWater:
        // The fourth level is sold as 250 psi and delivers 300 psi.
        engine.waterSupplyPressure =
            std::array{344737.73947547894, 689475.4789509579, 1378950.9579019158, 2068426.4368528735}[l];
        break;
    case kPartWaterFilter:
        engine.filterCaptureFraction = std::array{0.0, 0.5, 0.9, 0.99}[l];
        engine.filterCapacity = std::array{0.0, 0.001, 0.003, 0.012}[l];
        // The inverse of FilterCondition: a level 2 filter at condition 0.75 starts with 0.25 *
        // 0.003 = 0.00075 of load. Capacity must be set first.
        engine.filterLoad = (1.0 - state.condition[l]) * engine.filterCapacity;
        engine.pumpFlowFactor = std::array{1.0, 0.75, 0.5, 0.25}[l];
        break;
    case kPartExhaust:
        engine.exhaustSizeFactor = std::array{0.4, 0.6, 1.0, 1.5}[l];
        break;
    case kPartFrequencyChanger:
        // Gives 75, 80, 90 and 120 Hz for levels 0 to 3.
        plant->SetConverterLimit(kIdleConverterLimit + std::array{5.0, 10.0, 20.0, 50.0}[l]);
        break;
    case kPartClutch:
        // This table has three entries, so the catalogue must not give the clutch a fourth level.
        plant->SetClutchCapacity(std::array{0.65, 2.0, 10.0}[l]);
        break;
    default:
        break;
    }
}

// Rewrites the engine from the stored states, including boiler, seal and filter wear, so any wear
// since the last MirrorWear is replaced by the stored value.
void PartsModel::ApplyInstalledLevels() {
    for (int32_t part = 0; part < kPartCount; ++part) {
        ApplyLevel(part, parts[AsIndex(part)].installedLevel);
    }
}

// Needs a plant; both callers check for one first. A filter with no capacity, as at level 0, reads
// as unworn, which also avoids dividing by zero.
double PartsModel::FilterCondition() const {
    const EnginePartParameters& engine = plant->Engine();
    if (!(engine.filterCapacity > 0.0)) {
        return 1.0;
    }
    return std::clamp(1.0 - engine.filterLoad / engine.filterCapacity, 0.0, 1.0);
}

// Sets the values that apply with the part taken out. FinishWork calls this just before
// ApplyLevel, so fields not reset here, such as the seal leak or filter capacity, are overwritten
// by the new level.
void PartsModel::RemoveLevel(int32_t part, int32_t level) {
    if (!plant || !IsValidPartLevel(part, level)) {
        return;
    }
    EnginePartParameters& engine = plant->Engine();
    switch (part) {
    case kPartBoilerInsulation:
        engine.boilerInsulation = 0.0;
        break;
    case kPartBoilerStructure:
        engine.burstRating = 1378950.9579019158;
        engine.damageTemperature = 773.15;
        engine.wearTemperature = 373.15;
        engine.damageRate = 0.0001;
        engine.boilerIntegrity = 1.0;
        engine.ruptureEvent = false;
        engine.ruptured = false;
        break;
    case kPartBurner:
        engine.burnerPower = 1000.0;
        engine.burnerRiseTime = 0.005;
        engine.burnerFallTime = 0.005;
        break;
    case kPartFlywheel:
        engine.flywheelMass = 1.0;
        break;
    case kPartGeneratorRotor:
        plant->SetRotorMass(2.5);
        break;
    case kPartPistonSeal:
        engine.pistonFrictionCoefficient = 0.1;
        engine.sealWearRate = 0.004;
        engine.sealCoefficient = 0.1;
        break;
    case kPartWater:
        engine.waterSupplyPressure = 1723688.6973773947;
        break;
    case kPartWaterFilter:
        // The replaced filter keeps its remaining life so that refitting it restores it.
        parts[kPartWaterFilter].condition[AsIndex(level)] = FilterCondition();
        engine.filterCaptureFraction = 0.0;
        // Cleared only after the condition was saved above; in the other order every removed
        // filter would be stored as new.
        engine.filterLoad = 0.0;
        engine.pumpFlowFactor = 1.0;
        break;
    case kPartExhaust:
        engine.exhaustSizeFactor = 1.0;
        break;
    case kPartFrequencyChanger:
        plant->SetConverterLimit(kIdleConverterLimit);
        break;
    case kPartClutch:
        plant->SetClutchCapacity(10.0);
        break;
    default:
        break;
    }
}

bool PartsModel::ControlNeededElsewhere(PartControl control, int32_t exceptPart) const {
    for (int32_t i = 0; i < kPartCount; ++i) {
        if (i != exceptPart && workTimers[AsIndex(i)].busy && NeedsControl(i, control)) {
            return true;
        }
    }
    return false;
}

// Releasing is conditional: if two busy parts both list condition 6, finishing the first leaves
// the heat control locked, and finishing the second frees it.
void PartsModel::SetControlLocks(int32_t part, bool locked) {
    if (!plant || !IsValidPart(part)) {
        return;
    }
    for (int32_t condition : PartCatalogue(part).conditions) {
        const PartControl control = ControlOf(condition);
        if (control != PartControl::Count) {
            plant->SetControlLock(control, locked || ControlNeededElsewhere(control, part));
        }
    }
}

// Starts the work without checking ownership, conditions or other work, which InstallPart does
// beforehand. The old level stays in effect until FinishWork, with the new one waiting in
// workLevel.
void PartsModel::StartInstall(int32_t part, int32_t level) {
    if (!IsValidPartLevel(part, level)) {
        return;
    }
    const PartCatalogueEntry& entry = PartCatalogue(part);
    PartState& state = parts[AsIndex(part)];
    state.workLevel = level;
    state.installing = true;
    state.workProgress = 0.0;
    // Uses up the purchase at the start of the work, so the next installation needs a new one.
    if (entry.isService) {
        state.owned[AsIndex(level)] = false;
    }
    double duration = entry.installTime;
    // The time grows with the sediment present at the start: 0.006 kg adds 86400 game seconds at
    // level 0 and 43200 at level 1. UpdateWork removes sediment at the same rate.
    if (part == kPartBoilerDescaling && plant) {
        duration += std::max(0.0, plant->Engine().sedimentMass) / DescalingRate(level);
    }
    workDuration[AsIndex(part)] = duration;
    workTimers[AsIndex(part)] = {duration, true};
    SetControlLocks(part, true);
}

// Takes no level because a repair concerns the fitted one. With installing false, FinishWork takes
// its repair branch.
void PartsModel::StartRepair(int32_t part) {
    if (!IsValidPart(part)) {
        return;
    }
    PartState& state = parts[AsIndex(part)];
    state.repairing = true;
    state.workProgress = 0.0;
    const double duration = PartCatalogue(part).repairTime;
    workDuration[AsIndex(part)] = duration;
    workTimers[AsIndex(part)] = {duration, true};
    SetControlLocks(part, true);
}

// Tests the present reading only; the required hold time is added by UpdateChecklist. Condition 0
// falls to the default and is true, so unused condition slots never block work.
bool PartsModel::ConditionHoldsNow(int32_t i, const PlantReadings& r) const {
    const bool gasPresent = r.gasVolume > 0.0 && r.gasDegreesOfFreedom > 0.0;
    switch (i) {
    case 1:
        return std::fabs(r.crankSpeed) < kStoppedSpeed;
    case 2:
        return std::fabs(r.rotorSpeed) < kStoppedSpeed;
    case 3: {
        // Ideal gas pressure from its energy, p = 2E / (f V). With f = 5, V = 0.001 m³ and E =
        // 253.3 J this gives about 101320 Pa, which passes. No gas counts as zero pressure.
        const double pressure = gasPresent ? 2.0 * r.gasEnergy / (r.gasDegreesOfFreedom * r.gasVolume) : 0.0;
        return pressure < kDepressurized;
    }
    case 4: {
        // Gas temperature is E / (f/2 n R): 6000 J in 1 mol with f = 5 gives about 289 K, which is
        // cool. An empty boiler has no gas temperature, so it passes before the division.
        const bool gasEmpty = !(r.gasMoles > 0.0) || !(r.gasDegreesOfFreedom > 0.0);
        const bool gasCool =
            gasEmpty || r.gasEnergy / (r.gasDegreesOfFreedom / 2.0 * r.gasMoles * kGasConstant) < kCoolTemperature;
        return r.waterTemperature < kCoolTemperature && gasCool;
    }
    case 5:
        return r.waterVolume < kDrainedVolume;
    case 6:
        return r.burnerOutput < 1e-6;
    case 7:
        return r.throttleClosure > 0.999999;
    case 8:
        return std::fabs(r.reverser) <= 0.05;
    case 9:
        return r.brakeRelease < 0.01;
    case 10:
        // One gear out of mesh is enough: 1.0 * 0.05 passes, while 0.5 * 0.5 = 0.25 does not.
        return r.gearEngagementA * r.gearEngagementB < 0.1;
    case 11:
        return r.waterValve < 1e-6;
    case 12:
        return !r.converterActive;
    default:
        return true;
    }
}

// The exact comparison with zero works because UpdateChecklist clamps the timer to 0.0. An unknown
// condition is never met, so a part listing one could not be worked on.
bool PartsModel::ConditionMet(int32_t i) const {
    if (i < 0 || i >= kConditionCount) {
        return false;
    }
    const ConditionState& c = conditionStates[AsIndex(i)];
    return c.holds && c.holdTimer == 0.0;
}

void PartsModel::UpdateChecklist(double dt) {
    const PlantReadings readings = plant ? plant->Readings() : PlantReadings{};
    for (int32_t i = 0; i < kConditionCount; ++i) {
        ConditionState& c = conditionStates[AsIndex(i)];
        // A single failing reading drops the condition, and the full hold time starts over when it
        // next holds. Condition 7 with dt = 0.2 goes 0.5, 0.3, 0.1, 0 and is met on the third call
        // in a row.
        if (!ConditionHoldsNow(i, readings)) {
            c.holds = false;
        } else if (!c.holds) {
            c.holds = true;
            c.holdTimer = i == 0 ? 0.0 : (i <= 5 ? kBoilerHoldTime : kControlHoldTime);
        }
        c.holdTimer = std::max(0.0, c.holdTimer - dt);
    }
    // Runs after the loop above so that every part is judged on this call's conditions.
    for (int32_t i = 0; i < kPartCount; ++i) {
        const auto& conditions = PartCatalogue(i).conditions;
        parts[AsIndex(i)].conditionsMet =
            std::all_of(conditions.begin(), conditions.end(), [this](int32_t c) { return ConditionMet(c); });
    }
}

void PartsModel::UpdateWork(double gameDt) {
    for (int32_t i = 0; i < kPartCount; ++i) {
        PartState& state = parts[AsIndex(i)];
        if (!state.installing && !state.repairing) {
            continue;
        }
        WorkTimer& work = workTimers[AsIndex(i)];
        work.timer = std::max(0.0, work.timer - gameDt);
        if (plant && i == kPartBoilerDescaling && state.installing) {
            double& sediment = plant->Engine().sedimentMass;
            sediment = std::max(0.0, sediment - gameDt * DescalingRate(state.workLevel));
        }
        // Holds the idle limit for as long as the changer is being worked on. It must come before
        // FinishWork below, which sets the new level's limit after an installation.
        if (plant && i == kPartFrequencyChanger) {
            plant->SetConverterLimit(kIdleConverterLimit);
        }
        const double duration = workDuration[AsIndex(i)];
        // With 1800 of 7200 game seconds left this is 0.75. Work of zero duration shows as
        // complete.
        state.workProgress = duration > 0.0 ? std::clamp(1.0 - work.timer / duration, 0.0, 1.0) : 1.0;
        if (work.busy && work.timer == 0.0) {
            FinishWork(i);
        }
    }
}

// Ends an installation or a repair. Clearing busy first matters when two parts finish in the same
// step: the second then no longer sees the first as needing a shared control and can release it.
void PartsModel::FinishWork(int32_t part) {
    PartState& state = parts[AsIndex(part)];
    workTimers[AsIndex(part)].busy = false;
    if (state.installing) {
        // The order matters: removal stores the old filter's condition under the old level, then
        // ApplyLevel reads the condition stored for the new one. Only then may installedLevel
        // change.
        RemoveLevel(part, state.installedLevel);
        ApplyLevel(part, state.workLevel);
        state.installedLevel = state.workLevel;
        state.installing = false;
    } else {
        // A repair restores the engine's values only; MirrorWear copies them into the part state
        // later in the same Update.
        if (plant) {
            EnginePartParameters& engine = plant->Engine();
            if (part == kPartBoilerStructure) {
                engine.boilerIntegrity = 1.0;
                engine.ruptureEvent = false;
                engine.ruptured = false;
            } else if (part == kPartPistonSeal) {
                engine.sealCondition = 1.0;
            } else if (part == kPartWaterFilter) {
                engine.filterLoad = 0.0;
            }
        }
        state.repairing = false;
    }
    SetControlLocks(part, false);
    // Posted after the states are final, for a finished repair as well as an installation.
    if (owner) {
        owner->PostPartInstalled(part, state.installedLevel);
    }
}

// The engine holds the current wear, and this copies it to the fitted level only, so levels not
// fitted keep the condition they had when they were replaced. The main bearing does not wear and
// is held at 1.
void PartsModel::MirrorWear() {
    if (!plant) {
        return;
    }
    const EnginePartParameters& engine = plant->Engine();
    auto level = [this](int32_t part) { return AsIndex(std::clamp(parts[AsIndex(part)].installedLevel, 0, 3)); };
    PartState& structure = parts[kPartBoilerStructure];
    structure.condition[level(kPartBoilerStructure)] = std::clamp(engine.boilerIntegrity, 0.0, 1.0);
    structure.failed[level(kPartBoilerStructure)] = engine.ruptured;
    PartState& seal = parts[kPartPistonSeal];
    seal.condition[level(kPartPistonSeal)] = std::clamp(engine.sealCondition, 0.0, 1.0);
    seal.failed[level(kPartPistonSeal)] = false;
    PartState& filter = parts[kPartWaterFilter];
    filter.condition[level(kPartWaterFilter)] = FilterCondition();
    filter.failed[level(kPartWaterFilter)] = false;
    PartState& bearing = parts[kPartMainBearing];
    bearing.condition[level(kPartMainBearing)] = 1.0;
    bearing.failed[level(kPartMainBearing)] = false;
}

// The checklist goes first and MirrorWear last, so that a repair finished in this call already
// shows in the part states. A NaN or infinite step counts as zero; otherwise the std::max clamps
// would turn it into a timer of 0.0 and complete all running work at once.
void PartsModel::Update(double dt, double gameDt) {
    UpdateChecklist(std::isfinite(dt) ? dt : 0.0);
    UpdateWork(std::isfinite(gameDt) ? gameDt : 0.0);
    MirrorWear();
}

// Conditions are reported with their hold time applied, so one that has only just begun to hold
// still reads as not met.
void PartsModel::FillSnapshot(PartsSnapshot& out) const {
    out.parts = parts;
    for (int32_t i = 0; i < kConditionCount; ++i) {
        out.conditionsMet[AsIndex(i)] = ConditionMet(i);
    }
}

} // namespace campaign
