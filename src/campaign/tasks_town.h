// Tasks about the town, its money and the story: letters to read or claim, cables to reconnect and replace, the
// electricity price, debt, population milestones, building, saving energy and the training. Simulation thread
// only.
#pragma once

#include <cstdint>

#include "campaign/held_condition_task.h"
#include "campaign/task.h"

namespace campaign {

// Base of the letter tasks: the newest letter with the id has been read and is no longer awaiting an answer.
// Older letters with the same id do not count.
class ReadLetterTask : public Task {
public:
    ReadLetterTask(int32_t type, const char* text, int32_t letterId) : Task(type, text), letterId(letterId) {}
    bool IsComplete() const override;

    int32_t letterId = 0;
};

// Type 1: the welcome letter; makes the mailbox tab blink until the player has opened it once.
class ReadWelcomeLetterTask : public ReadLetterTask {
public:
    ReadWelcomeLetterTask();
    void OnStart() override;
};

// Type 37: the training assistant's letter with the plant keys.
class CollectKeysTask : public ReadLetterTask {
public:
    CollectKeysTask();
};

// Type 2: the reward of the newest funding letter claimed.
class CollectInitialFundingTask : public Task {
public:
    CollectInitialFundingTask();
    bool IsComplete() const override;
};

// Type 3: all six cable positions hold a cable.
class RebuildPowerlinesTask : public Task {
public:
    RebuildPowerlinesTask();
    void OnStart() override;
    bool IsComplete() const override;
};

// Type 4: every installed cable at half health or better.
class RepairPowerlinesTask : public Task {
public:
    RepairPowerlinesTask();
    void OnStart() override;
    bool IsComplete() const override;
};

// Type 11: the town powered for a whole game day without a break.
class MaintainElectricityServiceTask : public HeldConditionTask {
public:
    MaintainElectricityServiceTask();
    bool ConditionHolds() const override;
};

// Type 12: the price in force covers the average fuel cost per delivered joule; highlights the price control.
class RaiseElectricityPriceTask : public Task {
public:
    RaiseElectricityPriceTask();
    void OnStart() override;
    void OnFinished() override;
    bool IsComplete() const override;
};

// Type 13: funds not negative.
class ClearDebtTask : public Task {
public:
    ClearDebtTask();
    bool IsComplete() const override;
};

// Base of the population milestones: round(population) reaches the target while funds are above 0.
class ReachPopulationTask : public Task {
public:
    ReachPopulationTask(int32_t type, const char* text, double target) : Task(type, text), target(target) {}
    bool IsComplete() const override;

    double target = 0.0; // residents
};

class PopulationMilestone0Task : public ReachPopulationTask { // type 14, 150 residents
public:
    PopulationMilestone0Task();
};

class PopulationMilestone1Task : public ReachPopulationTask { // type 15, 800 residents
public:
    PopulationMilestone1Task();
};

class PopulationMilestone2Task : public ReachPopulationTask { // type 16, 3000 residents
public:
    PopulationMilestone2Task();
};

class PopulationMilestone3Task : public ReachPopulationTask { // type 17, 7000 residents
public:
    PopulationMilestone3Task();
};

class PopulationMilestone4Task : public ReachPopulationTask { // type 38, 9000 residents
public:
    PopulationMilestone4Task();
};

// Type 33: more developed plots than when the task started.
class BuildBuildingTask : public Task {
public:
    BuildBuildingTask();
    void OnStart() override;
    bool IsComplete() const override;
    // countAtStart (from file version 81).
    void Serialize(Serializer* archive) override;

    int32_t countAtStart = 0; // developed plots
};

// Type 34: the town's consumption ratio below 75 %.
class EnergySuppressionTask : public Task {
public:
    EnergySuppressionTask();
    bool IsComplete() const override;
};

// Type 35: the price premium back to (nearly) zero.
class ResetPriceTask : public Task {
public:
    ResetPriceTask();
    bool IsComplete() const override;
};

// Type 36: a premium of 0.05 $/kWh or more; highlights the price control.
class RaisePriceTask : public Task {
public:
    RaisePriceTask();
    void OnStart() override;
    void OnFinished() override;
    bool IsComplete() const override;
};

// Type 40: the training assistant has ended the training.
class CompleteTrainingTask : public Task {
public:
    CompleteTrainingTask();
    bool IsComplete() const override;
};

} // namespace campaign
