// The training assistant's letters beside the training: the mayor's signals, repairs of a control found out of
// order, and the advice on upgrades, sediment, water impurity and throttle habits that runs for the whole
// campaign.
#include <algorithm>
#include <array>

#include "campaign/campaign_math.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/npc_trainer.h"
#include "campaign/part_catalogue.h"
#include "campaign/task_engine_access.h"

namespace campaign::wvdlc {

namespace {

constexpr double kDay = 86400.0;         // game s
constexpr double kAdviceHour = 3600.0;   // game s
constexpr double kFortnight = 1209600.0; // game s between repeated sediment or impurity letters
constexpr double kImpurityShare = 0.09;  // dissolved solids per water mass that draws a letter
constexpr double kDryBoiler = 1e-6;      // m³ of water below which the boiler counts as dry
constexpr double kSealLetterHealth = 0.3; // piston seal health that draws the seal letter
constexpr double kSedimentVolume = 1e-7; // m³ of sediment that draws the filter letter
constexpr double kRepairDelay = 14400.0; // game s until a control out of order is mended
constexpr int32_t kAccessOutOfOrder = 7;
constexpr uint32_t kAdviceSpacingDays = 10; // days before the same upgrade letter again
constexpr int32_t kServiceMission = 10;     // the mayor's day of service

// Parts the upgrade advice is about, in the order of the recommendation table's columns.
constexpr std::array<int32_t, 7> kAdvisedParts = {kPartBurner,        kPartBoilerStructure, kPartBoilerInsulation,
                                                  kPartFlywheel,      kPartPistonSeal,      kPartExhaust,
                                                  kPartGeneratorRotor};
constexpr int32_t kKeep = -1; // the row leaves the level unchanged

struct AdviceRow {
    double population;
    std::array<int32_t, 7> levels; // by kAdvisedParts
};
// clang-format off
constexpr AdviceRow kAdviceRows[] = {
    {0.0,    {0,     0,     0,     0,     0,     0,     0}},
    {300.0,  {kKeep, kKeep, kKeep, kKeep, 1,     kKeep, 1}},
    {400.0,  {kKeep, 1,     1,     1,     kKeep, kKeep, kKeep}},
    {1200.0, {1,     kKeep, kKeep, kKeep, 2,     1,     kKeep}},
    {2500.0, {kKeep, kKeep, kKeep, kKeep, kKeep, 2,     2}},
    {5000.0, {2,     2,     2,     kKeep, 3,     kKeep, kKeep}},
    {7000.0, {3,     3,     3,     3,     3,     3,     3}},
};
// clang-format on

// The part drawn for advice; 9 (the water pump) is in the draw but never advised on.
constexpr std::array<int32_t, 9> kAdviceDraw = {1, 2, 0, 3, 6, 12, 4, 9, 0};

// The upgrade letter for each advised part (the piston seal has two, chosen by its installed level).
int32_t UpgradeLetter(int32_t part) {
    switch (part) {
    case kPartBoilerStructure:
        return 1046;
    case kPartBurner:
        return 1047;
    case kPartBoilerInsulation:
        return 1048;
    case kPartFlywheel:
        return 1049;
    case kPartExhaust:
        return 1052;
    case kPartGeneratorRotor:
        return 1053;
    default:
        return 0;
    }
}

} // namespace

int32_t MrPellow::RecommendedLevel(int32_t part, double population) {
    const auto column = std::find(kAdvisedParts.begin(), kAdvisedParts.end(), part);
    if (column == kAdvisedParts.end()) {
        return 0;
    }
    int32_t level = 0;
    for (const AdviceRow& row : kAdviceRows) {
        const int32_t value = row.levels[static_cast<size_t>(column - kAdvisedParts.begin())];
        if (population >= row.population && value != kKeep) {
            level = value;
        }
    }
    return level;
}

bool MrPellow::SendUpgradeAdvice() {
    if (simulation == nullptr || simulation->parts == nullptr) {
        return false;
    }
    const double population = simulation->city.state.population;
    const int32_t part =
        kAdviceDraw[static_cast<size_t>(UniformInteger(&simulation->city.layoutRandom, 0, kAdviceDraw.size() - 1))];
    if (simulation->assistanceFlag == 0) {
        return false;
    }
    const int32_t installed = simulation->parts->parts[static_cast<size_t>(part)].installedLevel;
    if (installed >= RecommendedLevel(part, population)) {
        return false;
    }
    int32_t letter = UpgradeLetter(part);
    bool due = DaysSinceLetter(letter) > kAdviceSpacingDays;
    if (part == kPartPistonSeal) {
        // Two letters for one part: the ten days count from the last of either, so neither repeats sooner.
        letter = installed == 0 ? 1050 : 1051;
        due = DaysSinceLetter(1050) > kAdviceSpacingDays && DaysSinceLetter(1051) > kAdviceSpacingDays;
    }
    if (letter == 0 || !due) {
        return false;
    }
    SendLetterNow(letter, 0, 0);
    return true;
}

bool MrPellow::HandleAdvice(NpcEvent& event, bool forced) {
    const bool assisting = simulation != nullptr && simulation->assistanceFlag != 0;
    const Varnholt* engine = Engine();
    if (!forced && !IsAwake() &&
        (event.type == kBoilerLetterLater || event.type == kUpgradeAdvice || event.type == kImpurityAdvice ||
         event.type == kThrottleHabit)) {
        return false; // waits until he is up
    }
    switch (event.type) {
    case kBoilerLetterLater:
        if (DaysSinceLetter(1034) != 0) {
            SendLetter(900.0, 1034, 0, 0);
        }
        return true;
    case kHeatRepaired:
        SetAccess(kSlotHeat, kAccessFree);
        SendLetter(900.0, 1036, 0, 0);
        return true;
    case kThrottleRepaired:
        SetAccess(kSlotThrottle, kAccessFree);
        SendLetter(kAdviceHour, 1038, 0, 0);
        return true;
    case kTrainingAccepted:
        AdjustRelationship(0.25);
        SendLetter(900.0, 1024, 0, 0);
        return true;
    case kTrainingRefused:
        AdjustRelationship(0.1);
        SendLetter(900.0, 1045, 0, 2); // answered to collect the keys
        return true;
    case kHeatWave:
        SendLetter(21600.0, 1064, 0, 0);
        return true;
    case kUpgradeAdvice:
        PushEvent(kUpgradeAdvice, SendUpgradeAdvice() ? 2.0 * kDay : 3.0 * kAdviceHour);
        return true;
    case kSedimentAdvice:
        if (assisting && engine != nullptr && engine->sedimentTemperature > engine->parameters.damageTemperature) {
            SendLetterNow(1055, 0, 0);
            PushEvent(kSedimentAdvice, kFortnight);
        } else {
            PushEvent(kSedimentAdvice, kAdviceHour);
        }
        return true;
    case kImpurityAdvice: {
        const double water = engine != nullptr ? engine->WaterMass() : 0.0;
        if (assisting && water > 0.0 && engine->dissolvedMinerals / water > kImpurityShare) {
            SendLetterNow(1056, 0, 0);
            PushEvent(kImpurityAdvice, kFortnight);
        } else {
            PushEvent(kImpurityAdvice, kAdviceHour);
        }
        return true;
    }
    case kThrottleHabit:
        if (ThrottleHalfOpen()) {
            PushEvent(kThrottleHabitConfirm, 0.0);
        }
        PushEvent(kThrottleHabit, kAdviceHour);
        return true;
    case kThrottleHabitConfirm:
        if (ThrottleHalfOpen() && !HasSentOrPending(1060)) {
            SendLetterNow(1060, 0, 0);
        }
        return true;
    default:
        return true;
    }
}

// Running the town on a half-closed throttle wastes steam.
bool MrPellow::ThrottleHalfOpen() const {
    const double closure = Setting(kSlotThrottle);
    return simulation != nullptr && simulation->assistanceFlag != 0 && closure > 0.25 && closure < 0.9 &&
           simulation->IsPowered();
}

void MrPellow::OnTick(double /*gameSeconds*/) {
    Varnholt* engine = Engine();
    if (engine == nullptr) {
        return;
    }
    const bool assisting = simulation->assistanceFlag != 0;
    CampaignProgress* progress = Progress();
    if (progress != nullptr && progress->HasFinishedMission(kServiceMission, false) && assisting &&
        DaysSinceLetter(1030) > 20 && engine->WaterVolume() < kDryBoiler && CountLetters(1030) < 4) {
        SendLetterNow(1030, 0, 0);
    }

    // A control found out of order gets a letter and is mended some hours later.
    const auto watchFault = [&](ControlSlot slot, bool& seen, int32_t letter, uint16_t repair) {
        const bool outOfOrder = engine->controlStates[slot] == kAccessOutOfOrder;
        if (outOfOrder && !seen) {
            SendLetterNow(letter, 0, 0);
            PushEvent(repair, kRepairDelay);
        }
        seen = outOfOrder;
    };
    watchFault(kSlotHeat, burnerFaultSeen, 1035, kHeatRepaired);
    watchFault(kSlotThrottle, throttleFaultSeen, 1037, kThrottleRepaired);

    if (assisting && engine->pistonSealCondition < kSealLetterHealth && HasReceived(1042) &&
        DaysSinceLetter(1043) > 14) {
        SendLetter(kRepairDelay, 1043, 0, 0);
    }
    if (assisting && engine->SedimentVolume() > kSedimentVolume && IsAwake() && !HasSentOrPending(1044)) {
        SendLetterNow(1044, 0, 0);
        if (simulation->parts != nullptr) {
            int32_t& available = simulation->parts->parts[kPartWaterFilter].availableLevel;
            available = std::max(available, 1);
        }
    }
}

} // namespace campaign::wvdlc
