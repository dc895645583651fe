// Town, money and story tasks: their tests on the town model, the cables, the Mailbox and the campaign's
// interface access states. Simulation thread only.
#include "campaign/tasks_town.h"

#include <cmath>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/task_engine_access.h"
#include "campaign/task_fields.h"

namespace campaign {

namespace {

// Decides whether the player has met a goal such as a read letter, sound cables, a price, a
// population or a lower energy use. Each IsComplete here works out its answer afresh from the
// simulation's present state and changes nothing. The interface is touched in OnStart and
// OnFinished, which open or highlight the cable and price controls and set the mailbox signal.
// BuildBuildingTask also needs a value taken at its start, so its OnStart must run before its test
// means anything, and that value is saved.
constexpr int32_t kCountAtStartVersion = 81;
// One kWh is 3.6e6 J, so 0.10 / 3.6e6 gives this factor. A control value of 0.5 becomes 1.389e-8
// $/J, which is 0.05 $/kWh.
constexpr double kTownPremiumUnit = 2.777777777777778e-8; // $/J of a premium control value of 1 (0.10 $/kWh)
constexpr double kPremiumCleared = 1.388888888888889e-11; // $/J, 0.00005 $/kWh
// Just under the 0.05 $/kWh named in the task text, so rounding cannot reject a control set to
// 0.5: 1.3889e-8 passes against 1.3875e-8.
constexpr double kPremiumRaised = 1.3875e-8;              // $/J, 0.04995 $/kWh
constexpr double kHealthyCable = 0.5;

const CityState& TownOf(const Task& task) {
    return task.simulation->city.state;
}

// $/J the player adds to the market price: the premium control as last consumed from the interface.
double PremiumPerJoule(const Task& task) {
    return task.simulation->channel.CurrentInput().pricePremium * kTownPremiumUnit;
}

} // namespace

// ---- Letters (types 1, 37)

bool ReadLetterTask::IsComplete() const {
    const Letter* letter = simulation->progress->FindNewestLetter(letterId);
    // No letter yet means not complete. Reading alone is not enough while the letter still awaits
    // an answer.
    return letter != nullptr && letter->IsRead() && !letter->IsAwaiting();
}

ReadWelcomeLetterTask::ReadWelcomeLetterTask() : ReadLetterTask(1, "Read QOR's letter in your mailbox", 3584) {}

void ReadWelcomeLetterTask::OnStart() {
    // A player who has already opened the mailbox gets no signal, and one still showing is
    // switched off.
    simulation->mailboxAttention = !simulation->mailboxVisited;
}

CollectKeysTask::CollectKeysTask() : ReadLetterTask(37, "Collect plant keys from Mr. Pellow", 1045) {}

// ---- Type 2

CollectInitialFundingTask::CollectInitialFundingTask() : Task(2, "Collect initial funding from Oberic") {}

bool CollectInitialFundingTask::IsComplete() const {
    const Letter* letter = simulation->progress->FindNewestLetter(512);
    return letter != nullptr && letter->IsClaimed();
}

// ---- Cables (types 3, 4)

RebuildPowerlinesTask::RebuildPowerlinesTask() : Task(3, "Reconnect all powerline cables") {}

void RebuildPowerlinesTask::OnStart() {
    simulation->cableAccess = kAccessFree;
}

bool RebuildPowerlinesTask::IsComplete() const {
    for (const Cable& cable : simulation->cables) {
        if (!cable.connected) {
            return false;
        }
    }
    return true;
}

RepairPowerlinesTask::RepairPowerlinesTask() : Task(4, "Replace damaged powerline cables") {}

void RepairPowerlinesTask::OnStart() {
    simulation->cableAccess = kAccessFree;
}

bool RepairPowerlinesTask::IsComplete() const {
    for (const Cable& cable : simulation->cables) {
        // Positions without a cable are skipped, so gaps do not block this task;
        // RebuildPowerlinesTask checks those. The negated comparison also counts a NaN health as
        // damaged. Health 0.5 passes, 0.49 does not.
        if (cable.connected && !(cable.health >= kHealthyCable)) {
            return false;
        }
    }
    return true;
}

// ---- Type 11

MaintainElectricityServiceTask::MaintainElectricityServiceTask()
    : HeldConditionTask(11, "Maintain electricity service for 24 hours", 86400.0) {}

bool MaintainElectricityServiceTask::ConditionHolds() const {
    return simulation->IsPowered();
}

// ---- Prices (types 12, 35, 36)

RaiseElectricityPriceTask::RaiseElectricityPriceTask() : Task(12, "Set energy price greater than expenses") {}

void RaiseElectricityPriceTask::OnStart() {
    simulation->priceAccess = kAccessHighlighted;
}

void RaiseElectricityPriceTask::OnFinished() {
    simulation->priceAccess = kAccessFree;
}

bool RaiseElectricityPriceTask::IsComplete() const {
    // Tests the price the town applies, not the control's position, with 0.1 % of slack: at a cost
    // of 2.0e-8 $/J, 1.998e-8 is enough.
    return TownOf(*this).appliedPrice >= 0.999 * simulation->averageCostPerJoule;
}

ResetPriceTask::ResetPriceTask() : Task(35, "Reduce electricity premium to 0") {}

bool ResetPriceTask::IsComplete() const {
    // A small remainder is allowed: control values up to about 0.0005 count as zero.
    return PremiumPerJoule(*this) <= kPremiumCleared;
}

RaisePriceTask::RaisePriceTask() : Task(36, "Raise premium to $0.0500") {}

void RaisePriceTask::OnStart() {
    simulation->priceAccess = kAccessHighlighted;
}

void RaisePriceTask::OnFinished() {
    simulation->priceAccess = kAccessFree;
}

bool RaisePriceTask::IsComplete() const {
    return PremiumPerJoule(*this) >= kPremiumRaised;
}

// ---- Money and population (types 13, 14..17, 38)

ClearDebtTask::ClearDebtTask() : Task(13, "Pay off all debt") {}

bool ClearDebtTask::IsComplete() const {
    // A balance of exactly 0 passes here, whereas the population milestones need more than 0.
    return TownOf(*this).balance >= 0.0;
}

bool ReachPopulationTask::IsComplete() const {
    const CityState& town = TownOf(*this);
    // Both conditions must hold in the same check. For a target of 150, a population of 149.5
    // rounds up and passes, 149.4 does not.
    return std::round(town.population) >= target && town.balance > 0.0;
}

PopulationMilestone0Task::PopulationMilestone0Task()
    : ReachPopulationTask(14, "Reach 150 residents; maintain 0 debt", 150.0) {}

PopulationMilestone1Task::PopulationMilestone1Task()
    : ReachPopulationTask(15, "Reach 800 residents; maintain 0 debt", 800.0) {}

PopulationMilestone2Task::PopulationMilestone2Task()
    : ReachPopulationTask(16, "Reach 3000 residents; maintain 0 debt", 3000.0) {}

PopulationMilestone3Task::PopulationMilestone3Task()
    : ReachPopulationTask(17, "Reach 7000 residents; maintain 0 debt", 7000.0) {}

PopulationMilestone4Task::PopulationMilestone4Task()
    : ReachPopulationTask(38, "Reach 9000 residents; maintain 0 debt", 9000.0) {}

// ---- Type 33

BuildBuildingTask::BuildBuildingTask() : Task(33, "Construct 1 building in the city map") {}

void BuildBuildingTask::OnStart() {
    countAtStart = static_cast<int32_t>(TownOf(*this).developed.size());
}

bool BuildBuildingTask::IsComplete() const {
    // Compares totals, so a plot lost after the start must be made up first: from 5, a drop to 4
    // and a rebuild to 5 is not enough.
    return static_cast<int32_t>(TownOf(*this).developed.size()) > countAtStart;
}

void BuildBuildingTask::Serialize(Serializer* archive) {
    Serializer::VersionGate gate(archive, kCountAtStartVersion);
    // Without the saved count, the default of 0 would let any developed plot complete a loaded
    // task.
    TaskInt32(archive, countAtStart, INT32_MIN, INT32_MAX);
}

// ---- Type 34

EnergySuppressionTask::EnergySuppressionTask() : Task(34, "Reduce energy usage to 75%") {}

bool EnergySuppressionTask::IsComplete() const {
    // Strictly below, so a ratio of exactly 0.75 does not complete the task.
    return simulation->city.ConsumptionRatio() < 0.75;
}

// ---- Type 40

CompleteTrainingTask::CompleteTrainingTask() : Task(40, "Complete training") {}

bool CompleteTrainingTask::IsComplete() const {
    return !simulation->trainingActive;
}

} // namespace campaign
