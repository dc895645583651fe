// A mission: a townsperson's group of tasks, handed to CampaignProgress, which ends it on the first failed task
// or when every task is done. Simulation thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Serializer;

namespace campaign {

class GeneratorDlcSimulation;
class Task;

class Mission {
public:
    // tag: the story number the townsperson chose for the mission.
    explicit Mission(int32_t tag);
    // Frees tasks not yet handed over to CampaignProgress; tasks it has taken are owned there.
    virtual ~Mission();
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;

    virtual void OnStart() {}
    virtual void OnEnd() {}
    // Fields of a subclass, saved after the mission record.
    virtual void SerializeExtra(Serializer* /*archive*/) {}

    // Appends a task before the mission is added to CampaignProgress; the mission keeps it until then.
    void AddTask(std::unique_ptr<Task> task);
    // Hands the tasks added so far over to the caller (CampaignProgress::AddMission); `tasks` keeps listing them.
    std::vector<std::unique_ptr<Task>> ReleaseTasks();

    std::vector<Task*> tasks; // in the order added; the same objects as in the active task list; may hold nulls
    GeneratorDlcSimulation* simulation = nullptr; // set when the mission is added
    int32_t tag = 0;
    int32_t reservedId = -1; // saved and loaded, otherwise unused
    bool done = false;       // ended, with success or failure
    bool failed = false;

private:
    std::vector<std::unique_ptr<Task>> unowned; // tasks added but not yet handed over
};

} // namespace campaign
