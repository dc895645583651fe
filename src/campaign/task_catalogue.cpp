// The task factory, one entry per catalogue type.
#include "campaign/task_catalogue.h"

#include "campaign/tasks_engine.h"
#include "campaign/tasks_events.h"
#include "campaign/tasks_town.h"

namespace campaign {

// Turns a type number into a newly built task that the caller owns. Nothing is passed to the
// constructors, so the type stored in the task comes from its class and has to agree with the case
// label, or a saved task would come back as another kind. The result has no simulation and id -1;
// the simulation must be set before the task is started or tested, because tasks reach the engine
// and the clock through that pointer. Callers have to check for null.
std::unique_ptr<Task> CreateTask(int32_t type) {
    switch (type) {
    case 1:
        return std::make_unique<ReadWelcomeLetterTask>();
    case 2:
        return std::make_unique<CollectInitialFundingTask>();
    case 3:
        return std::make_unique<RebuildPowerlinesTask>();
    case 4:
        return std::make_unique<RepairPowerlinesTask>();
    case 5:
        return std::make_unique<RepairEngineTask>();
    case 7:
        return std::make_unique<SetHeatTask>();
    case 8:
        return std::make_unique<Reach100CTask>();
    case 9:
        return std::make_unique<StartTheSteamEngineTask>();
    case 10:
        return std::make_unique<ShiftToSixthGearTask>();
    case 11:
        return std::make_unique<MaintainElectricityServiceTask>();
    case 12:
        return std::make_unique<RaiseElectricityPriceTask>();
    case 13:
        return std::make_unique<ClearDebtTask>();
    case 14:
        return std::make_unique<PopulationMilestone0Task>();
    case 15:
        return std::make_unique<PopulationMilestone1Task>();
    case 16:
        return std::make_unique<PopulationMilestone2Task>();
    case 17:
        return std::make_unique<PopulationMilestone3Task>();
    // The constructor gives only type and text; start and duration must be filled in, by the
    // creator or by Serialize, before the clock tests are meaningful.
    case 18:
        return std::make_unique<KeepConcertPoweredTask>();
    // OnStart copies the required blowing time into the timer, so that time has to be set before
    // the task starts.
    case 19:
        return std::make_unique<WakeUpObericTask>();
    case 20:
        return std::make_unique<SignalNewYearsFireworksTask>();
    case 21:
        return std::make_unique<KeepNewYearsPoweredTask>();
    case 22:
        return std::make_unique<OpenWaterValveTask>();
    case 23:
        return std::make_unique<CloseWaterValveTask>();
    // The target volume comes from the constructor, but the direction stays false until OnStart
    // compares the level or a load restores it.
    case 24:
        return std::make_unique<FillSteamEngine40ccTask>();
    case 25:
        return std::make_unique<FillSteamEngine10ccTask>();
    case 26:
        return std::make_unique<CloseDrainValveTask>();
    case 27:
        return std::make_unique<CloseThrottleValveTask>();
    case 28:
        return std::make_unique<SetReverserNeutralTask>();
    case 29:
        return std::make_unique<EqualizePressureTask>();
    case 30:
        return std::make_unique<KeepSportingEventPoweredTask>();
    case 31:
        return std::make_unique<KeepTheDevicePoweredTask>();
    case 32:
        return std::make_unique<KeepTheAttackPoweredTask>();
    case 33:
        return std::make_unique<BuildBuildingTask>();
    case 34:
        return std::make_unique<EnergySuppressionTask>();
    case 35:
        return std::make_unique<ResetPriceTask>();
    case 36:
        return std::make_unique<RaisePriceTask>();
    case 37:
        return std::make_unique<CollectKeysTask>();
    case 38:
        return std::make_unique<PopulationMilestone4Task>();
    case 39:
        return std::make_unique<StartTheGeneratorTask>();
    case 40:
        return std::make_unique<CompleteTrainingTask>();
    default:
        return nullptr; // 6 and anything outside the catalogue
    }
}

} // namespace campaign
